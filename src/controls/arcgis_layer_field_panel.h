// A framed panel for picking a layer and one of its fields: a layer picker
// over a field picker that always lists the fields of the chosen layer's
// feature class. Raises its own change event when the user changes either.
#ifndef KO_CONTROLS_ARCGIS_LAYER_FIELD_PANEL_H
#define KO_CONTROLS_ARCGIS_LAYER_FIELD_PANEL_H

#include <vcl.h>

#include "controls/arcgis_fields_combo_box.h"
#include "controls/arcgis_layers_combo_box.h"

class Tko_arcgis_layer_field_panel : public TPanel {
public:
    // Builds no children: the owner sets the parent, then calls
    // create_controls.
    explicit Tko_arcgis_layer_field_panel(TComponent* AOwner);
    ~Tko_arcgis_layer_field_panel() override;

    TGroupBox* f_group_box = nullptr;
    Tko_arcgis_layers_combo_box* f_layers_combo_box = nullptr;
    Tko_arcgis_fields_combo_box* f_fields_combo_box = nullptr;
    TNotifyEvent f_on_change;

    void create_controls();
    // Does nothing: the owner sets the three captions itself.
    void set_captions();
    void set_caption(const String& text);
    void set_layer_caption(const String& text);
    void set_field_caption(const String& text);
    // To the layer picker, then the field list follows the chosen layer. No
    // setter raises the event.
    void set_map(Esricarto_tlb::IMap* map);
    void set_layer_filter(TGUID filter);
    void set_geometry_types(Tko_arcgis_geometry_types geometry_types);
    int layer_count() const;
    TComInterface<Esricarto_tlb::ILayer> layer_at(int index) const;
    TComInterface<Esricarto_tlb::ILayer> selected_layer() const;
    void set_selected_layer(Esricarto_tlb::ILayer* layer);
    String field_name() const;
    // The name survives only when the fields of the layer chosen now list
    // it: set the layer first.
    void set_field_name(const String& text);

    // Gives the field picker the fields of the chosen layer's feature class,
    // or none.
    void update_fields();
    void on_child_change(TObject* Sender);
    void do_change();
};

#endif
