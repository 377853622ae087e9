/*
 * Puts a layer picker and a field picker in one frame and keeps the field list tied to the chosen
 * layer. Every setter that can change the layer ends in update_fields, which gives the field
 * picker the fields of that layer's feature class. A user change in either child reaches
 * on_child_change, which refreshes the fields before it raises the panel's own event, so a handler
 * already sees the matching list.
 */
#include "controls/arcgis_layer_field_panel.h"

#include "controls/arcgis_picker_parts.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;

Tko_arcgis_layer_field_panel::Tko_arcgis_layer_field_panel(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    Height = 90;
}

Tko_arcgis_layer_field_panel::~Tko_arcgis_layer_field_panel() {}

// Until this runs the child pointers are null, and every setter and getter below dereferences
// them, so call it once, after the owner has set the parent and before anything else.
void Tko_arcgis_layer_field_panel::create_controls() {
    f_group_box = new_frame(this);
    f_layers_combo_box = new Tko_arcgis_layers_combo_box(this);
    f_layers_combo_box->Parent = f_group_box;
    stack_below(f_layers_combo_box, nullptr);
    f_fields_combo_box = new Tko_arcgis_fields_combo_box(this);
    f_fields_combo_box->Parent = f_group_box;
    stack_below(f_fields_combo_box, f_layers_combo_box);
    f_layers_combo_box->f_on_change =
        TNotifyEvent(this, &Tko_arcgis_layer_field_panel::on_child_change);
    f_fields_combo_box->f_on_change =
        TNotifyEvent(this, &Tko_arcgis_layer_field_panel::on_child_change);
}

void Tko_arcgis_layer_field_panel::set_captions() {}

void Tko_arcgis_layer_field_panel::set_caption(const String& text) {
    f_group_box->Caption = text;
}

void Tko_arcgis_layer_field_panel::set_layer_caption(const String& text) {
    f_layers_combo_box->set_caption(text);
}

void Tko_arcgis_layer_field_panel::set_field_caption(const String& text) {
    f_fields_combo_box->set_caption(text);
}

void Tko_arcgis_layer_field_panel::set_map(IMap* map) {
    f_layers_combo_box->set_map(map);
    update_fields();
}

void Tko_arcgis_layer_field_panel::set_layer_filter(TGUID filter) {
    f_layers_combo_box->set_layer_filter(filter);
    update_fields();
}

void Tko_arcgis_layer_field_panel::set_geometry_types(Tko_arcgis_geometry_types geometry_types) {
    f_layers_combo_box->set_geometry_types(geometry_types);
    update_fields();
}

int Tko_arcgis_layer_field_panel::layer_count() const {
    return f_layers_combo_box->layer_count();
}

TComInterface<ILayer> Tko_arcgis_layer_field_panel::layer_at(int index) const {
    return f_layers_combo_box->layer_at(index);
}

TComInterface<ILayer> Tko_arcgis_layer_field_panel::selected_layer() const {
    return f_layers_combo_box->f_selected_layer;
}

void Tko_arcgis_layer_field_panel::set_selected_layer(ILayer* layer) {
    f_layers_combo_box->set_selected_layer(layer);
    update_fields();
}

String Tko_arcgis_layer_field_panel::field_name() const {
    return f_fields_combo_box->f_field_name;
}

// The field picker keeps the name only while its current list offers it. update_fields then hands
// it the chosen layer's fields, and set_fields refills again, so the name lasts only when that
// layer lists it.
void Tko_arcgis_layer_field_panel::set_field_name(const String& text) {
    f_fields_combo_box->set_field_name(text);
    update_fields();
}

void Tko_arcgis_layer_field_panel::update_fields() {
    TComInterface<IFields> fields;
    // A layer that is not a feature layer, or that has no class, leaves fields empty. The picker
    // then gets an empty set instead of keeping the previous layer's fields.
    TComInterface<IFeatureClass> feature_class =
        feature_class_of(feature_layer_of(f_layers_combo_box->f_selected_layer));
    if (feature_class)
        feature_class->get_Fields(&fields);
    f_fields_combo_box->set_fields(fields);
}

// The refresh comes before the event, so a dropped field name is already cleared when the owner's
// handler reads field_name.
void Tko_arcgis_layer_field_panel::on_child_change(TObject* /*Sender*/) {
    update_fields();
    do_change();
}

void Tko_arcgis_layer_field_panel::do_change() {
    if (f_on_change)
        f_on_change(this);
}
