// The controls on a host whose answers fail: an item whose host call failed
// is passed over, and no out-value is read that the host did not set.
#include "controls/arcgis_fields_combo_box.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_layers_check_list_box.h"
#include "controls/arcgis_layers_combo_box.h"

#include "arcgis_controls_support.h"
#include "arcgis_fake_host.h"

using namespace controls_test;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using names = std::vector<std::string>;

namespace {

// Builds a feature layer whose class gives polyline shapes. With fail_shape_type set, the class's
// shape-type call fails, so a control that filters by geometry cannot learn this layer's type.
TComInterface<fake_feature_layer> fake_layer(const std::string& name, bool fail_shape_type) {
    auto layer = fake<fake_feature_layer>();
    layer->name = name;
    layer->feature_class = fake<fake_feature_class>();
    layer->feature_class->shape_type = esriGeometryPolyline;
    layer->feature_class->fail_shape_type = fail_shape_type;
    return layer;
}

// A map whose enumeration gives a null layer between two lines and a layer
// whose shape type the host does not give.
TComInterface<fake_map> failing_map() {
    auto map = fake<fake_map>();
    // The null entry and the "no type" layer sit between two good layers. This shows that listing
    // carries on past each failure and keeps the host's order for the layers that remain.
    map->layers = {TComInterface<ILayer>(fake_layer("first", false).get()), nullptr,
                   TComInterface<ILayer>(fake_layer("no type", true).get()),
                   TComInterface<ILayer>(fake_layer("last", false).get())};
    return map;
}

// Makes a feature with the given object id and a fresh geometry. Tests reach that geometry through
// shape_of to make its type call fail.
TComInterface<fake_feature> fake_line(LONG oid) {
    auto feature = fake<fake_feature>();
    feature->oid = oid;
    auto shape = fake<fake_geometry>();
    feature->shape = TComInterface<IGeometry>(shape.get());
    return feature;
}

// The cast holds only because fake_line stores a fake_geometry as the shape. A feature built
// another way must not be passed here.
fake_geometry* shape_of(fake_feature* feature) {
    return static_cast<fake_geometry*>(feature->shape.get());
}

} // namespace

TEST_F(on_form, LayerListingsPassOverNullLayersAndUnknownShapeTypes) {
    auto map = failing_map();
    // The empty geometry type 0 is in the set: a shape type left unread
    // would let the layer in.
    auto* picker = place(new Tko_arcgis_layers_combo_box(form));
    picker->set_layer_filter(IID_IFeatureLayer);
    picker->set_geometry_types(geometry_types({0, 3}));
    picker->set_map(map);
    // The null layer never shows. "no type" is dropped even though 0 is in the set, so a failed
    // call is not treated as the empty type.
    EXPECT_EQ((names{"Не выбран", "first", "last"}), items_of(picker->f_combo_box->Items));
    // An empty set turns the geometry test off, so the layer whose type call fails is listed
    // again. The null layer still is not.
    picker->set_geometry_types(geometry_types({}));
    EXPECT_EQ((names{"Не выбран", "first", "no type", "last"}),
              items_of(picker->f_combo_box->Items));

    auto* list = place(new Tko_arcgis_layers_check_list_box(form));
    list->set_layer_filter(IID_IFeatureLayer);
    list->set_geometry_types(geometry_types({0, 3}));
    list->set_map(map);
    // The check list applies the same rules as the picker but has no leading no-choice item.
    EXPECT_EQ((names{"first", "last"}), items_of(list->f_check_list_box->Items));
}

TEST_F(on_form, TheFieldPickerPassesOverFieldsWhosePropertiesTheHostDoesNotGive) {
    auto fields = fake<fake_fields>();
    // Builds five fields named A to E. B fails its editable call, C its type call and E its name
    // call.
    for (int i = 0; i < 5; ++i) {
        auto field = fake<fake_field>();
        field->name = std::string(1, static_cast<char>('A' + i));
        field->fail_editable = i == 1;
        field->fail_type = i == 2;
        field->fail_name = i == 4;
        fields->fields.push_back(TComInterface<IField>(field.get()));
    }
    auto* picker = place(new Tko_arcgis_fields_combo_box(form));
    picker->set_fields(TComInterface<IFields>(fields.get()));
    // Each field whose editable, type or name call fails is passed over rather than listed with an
    // unset value. A and D are the two whose calls all succeed.
    EXPECT_EQ((names{"Не выбрано", "A", "D"}), items_of(picker->f_combo_box->Items));
}

// A host whose geometry field is editable, and a field whose name is empty:
// the geometry is left out by its type, and an empty name chooses no field.
TEST_F(on_form, TheFieldPickerLeavesOutAnEditableGeometryAndChoosesNoFieldForAnEmptyName) {
    auto fields = fake<fake_fields>();
    for (const char* name : {"SHAPE", "", "Z"}) {
        auto field = fake<fake_field>();
        field->name = name;
        // Only SHAPE gets the geometry type; the other fields keep the fake's default type.
        if (field->name == "SHAPE")
            field->type = esriFieldTypeGeometry;
        fields->fields.push_back(TComInterface<IField>(field.get()));
    }
    auto* picker = place(new Tko_arcgis_fields_combo_box(form));
    picker->set_fields(TComInterface<IFields>(fields.get()));
    // SHAPE is left out by its type even though it is editable. The empty name is still listed as
    // its own item, at index 1.
    EXPECT_EQ((names{"Не выбрано", "", "Z"}), items_of(picker->f_combo_box->Items));
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    // "z" selects "Z" at item 2, so name matching here ignores case.
    picker->set_field_name("z");
    EXPECT_EQ(2, picker->f_combo_box->ItemIndex);
    // A name of one space is stored as empty. An empty name selects the no-choice item, not the
    // listed empty-named field at index 1.
    picker->set_field_name(" ");
    EXPECT_EQ("", picker->f_field_name);
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex) << "an empty name is no field";
}

TEST_F(on_form, TheObjectPickerPassesOverFeaturesWithoutIdentifierOrGeometryType) {
    auto layer = fake_layer("lines", false);
    // Builds four features with ids 10 to 13. Feature 11 then fails its id call, and feature 12's
    // geometry fails its type call.
    for (LONG oid : {10, 11, 12, 13})
        layer->feature_class->features.push_back(fake_line(oid));
    layer->feature_class->features[1]->fail_oid = true;
    shape_of(layer->feature_class->features[2])->fail_type = true;

    auto* picker = place(new Tko_arcgis_objects_combo_box(form));
    picker->set_layer(layer);
    // Without a geometry set, only the feature whose id fails is left out. Feature 12 stays
    // because its type is not needed.
    EXPECT_EQ((names{"Не выбран", "10", "12", "13"}), items_of(picker->f_combo_box->Items));
    picker->set_geometry_types(geometry_types({0, 3}));
    // Once a geometry set is given, feature 12's failed type call drops it as well, leaving 10 and
    // 13.
    EXPECT_EQ((names{"Не выбран", "10", "13"}), items_of(picker->f_combo_box->Items));

    // A chosen feature whose identifier the host does not give is dropped.
    TComInterface<fake_feature> chosen = fake_line(13);
    chosen->fail_oid = true;
    // A listed feature has id 13, but the chosen object cannot give its id. It is therefore
    // neither matched nor held, and the combo falls back to item 0.
    picker->set_selected_object(chosen);
    EXPECT_FALSE(picker->f_selected_object.IsBound());
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
}

TEST_F(on_form, TheFlashNeedsAGeometryTypeOfAPointLineOrArea) {
    auto feature_class = fake<fake_feature_class>();
    feature_class->features.push_back(fake_line(0));
    auto display = fake<fake_display>();
    auto* panel = place(new Tko_arcgis_object_flash_panel(form));
    panel->set_feature_class(feature_class);
    panel->set_object_id(0);
    panel->set_screen_display(display);
    // Captures the flash's waits for the rest of the test so the pauses can be counted.
    recorded_sleeps sleeps;

    fake_geometry* shape = shape_of(feature_class->features[0]);
    // Two cases follow: first the geometry's type call fails, then the geometry is an envelope.
    // Neither is a point, line or area, so each click succeeds but nothing reaches the display.
    shape->fail_type = true;
    EXPECT_TRUE(ko_vcl::click(panel->f_flash_button));
    shape->fail_type = false;
    shape->type = esriGeometryEnvelope;
    EXPECT_TRUE(ko_vcl::click(panel->f_flash_button));
    EXPECT_EQ(0, display->calls);
    EXPECT_TRUE(sleeps.waits.empty()) << "no wait without a drawing";

    // A multipoint is accepted. The 9 display calls are one start, one symbol, six draws and one
    // finish, with one wait for each draw.
    shape->type = esriGeometryMultipoint;
    EXPECT_TRUE(ko_vcl::click(panel->f_flash_button));
    EXPECT_EQ(9, display->calls) << "start, symbol, six draws, finish";
    EXPECT_EQ(6u, sleeps.waits.size());
}

TEST_F(on_form, ALayerObjectPanelGivesTheFlashNoFeatureWhoseIdentifierFails) {
    auto map = fake<fake_map>();
    auto layer = fake_layer("lines", false);
    layer->feature_class->features.push_back(fake_line(4));
    map->layers = {TComInterface<ILayer>(layer.get())};
    auto* panel = place(new Tko_arcgis_layer_object_panel(form));
    panel->create_controls();
    panel->set_map(map);
    panel->set_screen_display(TComInterface<Esridisplay_tlb::IDisplay>(fake<fake_display>().get()));
    // Item 1 in each combo is the first entry after the no-choice item. Picking it chooses the
    // layer, then its feature 4, whose id reaches the flash panel.
    EXPECT_TRUE(ko_vcl::pick(panel->f_layers_combo_box->f_combo_box, 1));
    EXPECT_TRUE(ko_vcl::pick(panel->f_objects_combo_box->f_combo_box, 1));
    EXPECT_EQ(4, panel->f_flash_panel->f_object_id);

    // Once the feature's id call fails, update_children refills the children. The feature can no
    // longer be listed, so the flash panel gets -1 and disables its buttons.
    layer->feature_class->features[0]->fail_oid = true;
    panel->update_children();
    EXPECT_EQ(-1, panel->f_flash_panel->f_object_id);
    EXPECT_FALSE(panel->f_flash_panel->f_flash_button->Enabled);
}
