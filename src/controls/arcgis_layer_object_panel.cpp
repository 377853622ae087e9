/*
 * Puts a layer picker, an object picker and a flash panel in one frame. Every setter and every
 * user change ends in update_children, which gives the object picker the chosen layer and gives
 * the flash panel that layer's class and the chosen feature's object identifier. The map goes to
 * both the layer picker and the flash panel, and the geometry set goes to both pickers. A user
 * change refreshes the children before the panel raises its own event, so the handler reads a
 * layer, feature and flash state that agree.
 */
#include "controls/arcgis_layer_object_panel.h"

#include "controls/arcgis_picker_parts.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;

Tko_arcgis_layer_object_panel::Tko_arcgis_layer_object_panel(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    Height = 120;
}

Tko_arcgis_layer_object_panel::~Tko_arcgis_layer_object_panel() {}

// Until this runs the child pointers are null, and every setter and getter dereferences them, so
// call it once, after the owner has set a parent.
void Tko_arcgis_layer_object_panel::create_controls() {
    f_group_box = new_frame(this);
    f_layers_combo_box = new Tko_arcgis_layers_combo_box(this);
    f_layers_combo_box->Parent = f_group_box;
    stack_below(f_layers_combo_box, nullptr);
    f_objects_combo_box = new Tko_arcgis_objects_combo_box(this);
    f_objects_combo_box->Parent = f_group_box;
    stack_below(f_objects_combo_box, f_layers_combo_box);
    f_flash_panel = new Tko_arcgis_object_flash_panel(this);
    f_flash_panel->Parent = f_group_box;
    stack_below(f_flash_panel, f_objects_combo_box);
    f_layers_combo_box->f_on_change =
        TNotifyEvent(this, &Tko_arcgis_layer_object_panel::on_child_change);
    f_objects_combo_box->f_on_change =
        TNotifyEvent(this, &Tko_arcgis_layer_object_panel::on_child_change);
}

void Tko_arcgis_layer_object_panel::set_captions() {}

void Tko_arcgis_layer_object_panel::set_caption(const String& text) {
    f_group_box->Caption = text;
}

void Tko_arcgis_layer_object_panel::set_layer_caption(const String& text) {
    f_layers_combo_box->set_caption(text);
}

void Tko_arcgis_layer_object_panel::set_object_caption(const String& text) {
    f_objects_combo_box->set_caption(text);
}

// The flash panel needs the map for projecting and zooming, so it gets the map as well as the
// layer picker.
void Tko_arcgis_layer_object_panel::set_map(IMap* map) {
    f_layers_combo_box->set_map(map);
    f_flash_panel->set_map(map);
    update_children();
}

void Tko_arcgis_layer_object_panel::set_layer_filter(TGUID filter) {
    f_layers_combo_box->set_layer_filter(filter);
    update_children();
}

void Tko_arcgis_layer_object_panel::set_geometry_types(Tko_arcgis_geometry_types geometry_types) {
    f_layers_combo_box->set_geometry_types(geometry_types);
    f_objects_combo_box->set_geometry_types(geometry_types);
    update_children();
}

void Tko_arcgis_layer_object_panel::set_screen_display(IDisplay* display) {
    f_flash_panel->set_screen_display(display);
    update_children();
}

int Tko_arcgis_layer_object_panel::layer_count() const {
    return f_layers_combo_box->layer_count();
}

TComInterface<ILayer> Tko_arcgis_layer_object_panel::layer_at(int index) const {
    return f_layers_combo_box->layer_at(index);
}

int Tko_arcgis_layer_object_panel::object_count() const {
    return f_objects_combo_box->object_count();
}

TComInterface<IFeature> Tko_arcgis_layer_object_panel::object_at(int index) const {
    return f_objects_combo_box->object_at(index);
}

TComInterface<ILayer> Tko_arcgis_layer_object_panel::selected_layer() const {
    return f_layers_combo_box->f_selected_layer;
}

void Tko_arcgis_layer_object_panel::set_selected_layer(ILayer* layer) {
    f_layers_combo_box->set_selected_layer(layer);
    update_children();
}

TComInterface<IFeature> Tko_arcgis_layer_object_panel::selected_object() const {
    return f_objects_combo_box->f_selected_object;
}

void Tko_arcgis_layer_object_panel::set_selected_object(IFeature* feature) {
    f_objects_combo_box->set_selected_object(feature);
    update_children();
}

// A chosen feature whose object identifier the host does not give leaves
// the flash panel without a feature.
void Tko_arcgis_layer_object_panel::update_children() {
    // A chosen layer that is not a feature layer gives an empty interface. The object picker then
    // gets no layer, and the flash panel gets no class.
    TComInterface<IFeatureLayer> layer = feature_layer_of(f_layers_combo_box->f_selected_layer);
    // This is passed on every refresh, even when the layer has not changed. The object picker's
    // f_selected_object, read below, is the state after this call.
    f_objects_combo_box->set_layer(layer);
    f_flash_panel->set_feature_class(feature_class_of(layer));
    // -1 means no feature. has_feature needs an identifier of 0 or more, so both flash buttons
    // turn off when no feature is chosen or the host does not give its identifier.
    LONG object_id = -1;
    IFeature* feature = f_objects_combo_box->f_selected_object;
    if (feature && FAILED(feature->get_OID(&object_id)))
        object_id = -1;
    f_flash_panel->set_object_id(object_id);
}

// The children are refreshed first, so the owner's handler never sees a flash panel still pointing
// at the previous feature.
void Tko_arcgis_layer_object_panel::on_child_change(TObject* /*Sender*/) {
    update_children();
    do_change();
}

void Tko_arcgis_layer_object_panel::do_change() {
    if (f_on_change)
        f_on_change(this);
}
