// The object picker: a caption and a drop-down list of the features of one
// feature layer, "Не выбран" first, each labelled by its value in the
// layer's display field or by its object identifier. It keeps the chosen
// feature across refills by its object identifier.
#ifndef KO_CONTROLS_ARCGIS_OBJECTS_COMBO_BOX_H
#define KO_CONTROLS_ARCGIS_OBJECTS_COMBO_BOX_H

#include <memory>

#include <vcl.h>

#include "controls/arcgis_layer_listing.h"
#include "controls/arcgis_vectors.h"

class Tko_arcgis_objects_combo_box : public TPanel {
public:
    // Builds the children at once.
    explicit Tko_arcgis_objects_combo_box(TComponent* AOwner);
    ~Tko_arcgis_objects_combo_box() override;

    TPanel* f_top_panel = nullptr;
    TPanel* f_caption_panel = nullptr;
    TComboBox* f_combo_box = nullptr;
    TComInterface<Esricarto_tlb::IFeatureLayer> f_layer;
    // Empty: every feature; otherwise only features whose shape has one of
    // the types.
    Tko_arcgis_geometry_types f_geometry_types;
    // Entry i belongs to item i + 1.
    std::unique_ptr<Tko_arcgis_id_vector> f_ids;
    // The chosen feature: empty, or the listed feature object of the
    // selected item.
    TComInterface<Esrigeodatabase_tlb::IFeature> f_selected_object;
    // Raised after the user picked an item, and only then.
    TNotifyEvent f_on_change;

    void set_caption(const String& text);
    // Refills unless the layer is the very pointer already held.
    void set_layer(Esricarto_tlb::IFeatureLayer* layer);
    void set_geometry_types(Tko_arcgis_geometry_types geometry_types);
    // Refills unless the feature is the very pointer already chosen; the
    // refill keeps the listed feature of the same object identifier, if any.
    void set_selected_object(Esrigeodatabase_tlb::IFeature* feature);
    // Listed features, "Не выбран" not counted; the caller keeps the index
    // below the count.
    int object_count() const;
    // The feature of that item fetched anew from the layer's class; empty
    // when the class or the feature is missing.
    TComInterface<Esrigeodatabase_tlb::IFeature> object_at(int index) const;

    void create_controls();
    void fill_objects();
    void on_combo_box_change(TObject* Sender);
    void do_change();

private:
    bool admits(Esrigeodatabase_tlb::IFeature* feature) const;
};

#endif
