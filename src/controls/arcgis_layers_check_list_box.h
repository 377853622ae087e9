// The layer check list: a caption row and a check list of a map's layers,
// listed as the layer picker lists them but without a leading item. Every
// click and every check-box toggle in the list raises the change event.
#ifndef KO_CONTROLS_ARCGIS_LAYERS_CHECK_LIST_BOX_H
#define KO_CONTROLS_ARCGIS_LAYERS_CHECK_LIST_BOX_H

#include <memory>

#include <vcl.h>

#include "controls/arcgis_layer_listing.h"
#include "controls/arcgis_vectors.h"

class Tko_arcgis_layers_check_list_box : public TPanel {
public:
    // Builds the children at once; the height is left to the owner's
    // alignment.
    explicit Tko_arcgis_layers_check_list_box(TComponent* AOwner);
    ~Tko_arcgis_layers_check_list_box() override;

    TPanel* f_caption_panel = nullptr;
    TCheckListBox* f_check_list_box = nullptr;
    TComInterface<Esricarto_tlb::IMap> f_map;
    // Entry i belongs to item i. Check and selection states live in the list.
    std::unique_ptr<Tko_arcgis_layers_vector> f_layers;
    TGUID f_layer_filter = GUID_NULL;
    Tko_arcgis_geometry_types f_geometry_types;
    TNotifyEvent f_on_change;

    void set_caption(const String& text);
    // Each setter stores its argument and refills: afterwards no item is
    // checked or selected. None raises the event.
    void set_map(Esricarto_tlb::IMap* map);
    void set_layer_filter(TGUID filter);
    void set_geometry_types(Tko_arcgis_geometry_types geometry_types);
    int item_count() const;
    // The caller keeps the index below the item count.
    bool is_selected(int index) const;
    bool is_checked(int index) const;
    TComInterface<Esricarto_tlb::ILayer> layer_at(int index) const;

    void create_controls();
    void fill_layers();
    void on_list_click(TObject* Sender);
    void on_list_click_check(TObject* Sender);
    void do_change();
};

#endif
