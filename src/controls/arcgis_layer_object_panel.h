// A framed panel for picking one feature of one layer and showing it: a
// layer picker, an object picker over the chosen layer's features and a
// flash-and-zoom panel for the chosen feature. Raises its own change event
// when the user changes the layer or the feature.
#ifndef KO_CONTROLS_ARCGIS_LAYER_OBJECT_PANEL_H
#define KO_CONTROLS_ARCGIS_LAYER_OBJECT_PANEL_H

#include <vcl.h>

#include "controls/arcgis_layers_combo_box.h"
#include "controls/arcgis_object_flash_panel.h"
#include "controls/arcgis_objects_combo_box.h"

class Tko_arcgis_layer_object_panel : public TPanel {
public:
    // Builds no children: the owner sets the parent, then calls
    // create_controls.
    explicit Tko_arcgis_layer_object_panel(TComponent* AOwner);
    ~Tko_arcgis_layer_object_panel() override;

    TGroupBox* f_group_box = nullptr;
    Tko_arcgis_layers_combo_box* f_layers_combo_box = nullptr;
    Tko_arcgis_objects_combo_box* f_objects_combo_box = nullptr;
    Tko_arcgis_object_flash_panel* f_flash_panel = nullptr;
    TNotifyEvent f_on_change;

    void create_controls();
    // Does nothing: the owner sets the three captions itself.
    void set_captions();
    void set_caption(const String& text);
    void set_layer_caption(const String& text);
    void set_object_caption(const String& text);
    // Each passes its argument on, then brings the object picker and the
    // flash panel in line with the chosen layer and feature. No setter raises
    // the event.
    void set_map(Esricarto_tlb::IMap* map);
    void set_layer_filter(TGUID filter);
    // Limits both the listed layers (by their class's shape type) and the
    // listed features (by their shape's type).
    void set_geometry_types(Tko_arcgis_geometry_types geometry_types);
    void set_screen_display(Esridisplay_tlb::IDisplay* display);
    int layer_count() const;
    TComInterface<Esricarto_tlb::ILayer> layer_at(int index) const;
    int object_count() const;
    TComInterface<Esrigeodatabase_tlb::IFeature> object_at(int index) const;
    TComInterface<Esricarto_tlb::ILayer> selected_layer() const;
    void set_selected_layer(Esricarto_tlb::ILayer* layer);
    TComInterface<Esrigeodatabase_tlb::IFeature> selected_object() const;
    void set_selected_object(Esrigeodatabase_tlb::IFeature* feature);

    void update_children();
    void on_child_change(TObject* Sender);
    void do_change();
};

#endif
