// The layer picker: a caption and a drop-down list of a map's layers, "Не
// выбран" first. It keeps the chosen layer across refills while the layer is
// listed, and raises its change event when the user picks an item.
#ifndef KO_CONTROLS_ARCGIS_LAYERS_COMBO_BOX_H
#define KO_CONTROLS_ARCGIS_LAYERS_COMBO_BOX_H

#include <memory>

#include <vcl.h>

#include "controls/arcgis_layer_listing.h"
#include "controls/arcgis_vectors.h"

class Tko_arcgis_layers_combo_box : public TPanel {
public:
    // Builds the children at once.
    explicit Tko_arcgis_layers_combo_box(TComponent* AOwner);
    ~Tko_arcgis_layers_combo_box() override;

    TPanel* f_caption_panel = nullptr;
    TComboBox* f_combo_box = nullptr;
    TComInterface<Esricarto_tlb::IMap> f_map;
    // Entry i belongs to item i + 1.
    std::unique_ptr<Tko_arcgis_layers_vector> f_layers;
    // The chosen layer: empty, or the very pointer of an entry of f_layers.
    TComInterface<Esricarto_tlb::ILayer> f_selected_layer;
    TGUID f_layer_filter = GUID_NULL;
    Tko_arcgis_geometry_types f_geometry_types;
    // Raised after the user picked an item, and only then.
    TNotifyEvent f_on_change;

    void set_caption(const String& text);
    // Each setter stores its argument and refills; none raises the event.
    void set_map(Esricarto_tlb::IMap* map);
    void set_layer_filter(TGUID filter);
    void set_geometry_types(Tko_arcgis_geometry_types geometry_types);
    // The refill keeps the layer when it is listed and drops it otherwise.
    void set_selected_layer(Esricarto_tlb::ILayer* layer);
    // Listed layers, "Не выбран" not counted; the caller keeps the index
    // below the count.
    int layer_count() const;
    TComInterface<Esricarto_tlb::ILayer> layer_at(int index) const;

    void create_controls();
    void fill_layers();
    void on_combo_box_change(TObject* Sender);
    void do_change();
};

#endif
