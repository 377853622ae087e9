// The object picker on shapefile layers of a host document.
#include "controls/arcgis_objects_combo_box.h"

#include "arcgis_controls_support.h"

#include <cmath>

using namespace controls_test;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using names = std::vector<std::string>;

namespace {

// Lines named "b", "a", "a", a feature without a shape, and one with a null
// value; the same class shown by its text and its number field, by a field
// the class lacks and by its shape field; and a second class of two lines.
class ObjectLayers : public on_form {
protected:
    // Builds two polyline classes, "lines" with five features and "other" with two, then opens
    // five layers. Four of them read lines.shp and differ only in display_field, so a test can
    // switch between labelling rules on the same features without reloading any data.
    ObjectLayers() {
        scene.add_class("lines", esriGeometryPolyline,
                        {{{{0, 0, 1, 0}}, "b", 10},
                         {{{0, 1, 1, 1}}, "a", 20},
                         {{{0, 2, 1, 2}}, "a", 30},
                         {{}, "no shape", 40},
                         {{{0, 4, 1, 4}}, "e", std::nan("")}});
        scene.add_class("other", esriGeometryPolyline,
                        {{{{5, 0, 6, 0}}, "x", 0}, {{{5, 1, 6, 1}}, "y", 0}});
        nlohmann::json by_name = feature_layer("by_name", "lines.shp");
        by_name["display_field"] = "NAME";
        nlohmann::json by_value = feature_layer("by_value", "lines.shp");
        by_value["display_field"] = "VALUE";
        nlohmann::json by_missing = feature_layer("by_missing", "lines.shp");
        by_missing["display_field"] = "NOPE";
        nlohmann::json by_shape = feature_layer("by_shape", "lines.shp");
        by_shape["display_field"] = "SHAPE";
        scene.open({by_name, by_value, by_missing, by_shape, feature_layer("other", "other.shp")});
        // The change handler is wired to a counter so each test can check whether a call raised
        // the picker's event, and how many times.
        picker = place(new Tko_arcgis_objects_combo_box(form));
        picker->f_on_change = changes.handler();
    }
    TComInterface<IFeatureLayer> layer(const char* name) {
        return TComInterface<IFeatureLayer>(scene.layer(name).get());
    }
    names items() { return items_of(picker->f_combo_box->Items); }
    // Starts at -1 so that a get_OID call that writes nothing shows as -1 rather than as an
    // uninitialized value.
    LONG oid_of(IFeature* feature) {
        LONG oid = -1;
        feature->get_OID(&oid);
        return oid;
    }
    host_scene scene;
    event_counter changes;
    Tko_arcgis_objects_combo_box* picker = nullptr;
};

} // namespace

// The items are always the 'Не выбран' entry followed by one label per listed feature, and a new
// layer resets the choice to that entry at index 0.
TEST_F(ObjectLayers, LabelsFeaturesByTheDisplayFieldOrTheirIdentifier) {
    EXPECT_EQ(names{"Не выбран"}, items()) << "a new picker";
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    EXPECT_EQ(26, picker->Height);
    EXPECT_EQ(26, picker->f_top_panel->Height);
    EXPECT_EQ(picker->f_top_panel, picker->f_combo_box->Parent.get());
    picker->set_caption("Объект");
    EXPECT_EQ("Объект", String(picker->f_caption_panel->Caption));

    struct label_case {
        const char* layer;
        names labels;
    } cases[] = {
        {"by_name", {"b", "a", "a", "no shape", "e"}},
        {"by_value", {"10", "20", "30", "40", "4"}}, // a null value: the identifier
        {"by_missing", {"0", "1", "2", "3", "4"}},
        {"by_shape", {"0", "1", "2", "3", "4"}}, // a shape has no text form
    };
    // Identifiers run 0 to 4 in insertion order. The null VALUE of the fifth feature gives "4", a
    // field the class lacks gives the identifier for every feature, and so does the shape field.
    // Five objects are counted in each case because no geometry set filters out the shapeless
    // feature.
    for (const label_case& c : cases) {
        picker->set_layer(layer(c.layer));
        names expected = {"Не выбран"};
        expected.insert(expected.end(), c.labels.begin(), c.labels.end());
        EXPECT_EQ(expected, items()) << c.layer;
        EXPECT_EQ(5, picker->object_count());
        EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    }
    // A null layer leaves only the 'Не выбран' entry and no objects, and none of these setter
    // calls raised the change event.
    picker->set_layer(nullptr);
    EXPECT_EQ(names{"Не выбран"}, items());
    EXPECT_EQ(0, picker->object_count());
    EXPECT_EQ(0, changes.count);
}

// With the set {3, 13}, only the shapeless feature (identifier 3) is left out. object_at counts
// listed features from 0 without the 'Не выбран' entry: 0 b, 1 a, 2 a, 3 e, so index 3 is
// identifier 4. The set {4} admits no line, and an empty set lists all five features, giving six
// items.
TEST_F(ObjectLayers, AGeometrySetLeavesOutFeaturesWithoutAnAdmittedShape) {
    picker->set_layer(layer("by_name"));
    picker->set_geometry_types(geometry_types({3, 13}));
    EXPECT_EQ((names{"Не выбран", "b", "a", "a", "e"}), items());
    EXPECT_EQ(4, oid_of(picker->object_at(3)));
    picker->set_geometry_types(geometry_types({4}));
    EXPECT_EQ(names{"Не выбран"}, items());
    picker->set_geometry_types(geometry_types({}));
    EXPECT_EQ(6u, items().size());
}

// Item index is identifier plus one here: identifier 2 sits at item 3. The picker keeps its own
// listed feature with the same identifier, not the object it was given.
TEST_F(ObjectLayers, TheChosenFeatureIsKeptByItsIdentifier) {
    TComInterface<IFeatureLayer> lines = layer("by_name");
    picker->set_layer(lines);
    // A feature of the layer fetched elsewhere: its item, and the listed object.
    TComInterface<IFeature> elsewhere = scene.feature("by_name", 2);
    picker->set_selected_object(elsewhere);
    EXPECT_EQ(3, picker->f_combo_box->ItemIndex);
    ASSERT_TRUE(picker->f_selected_object.IsBound());
    EXPECT_NE(elsewhere.get(), picker->f_selected_object.get());
    EXPECT_EQ(2, oid_of(picker->f_selected_object));

    // Another layer: the feature there with the same identifier, if listed.
    picker->set_layer(layer("other"));
    EXPECT_FALSE(picker->f_selected_object.IsBound()) << "other has no feature 2";
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    picker->set_selected_object(scene.feature("by_name", 1));
    EXPECT_EQ(2, picker->f_combo_box->ItemIndex);
    EXPECT_EQ(1, oid_of(picker->f_selected_object));
    EXPECT_EQ("y", String(picker->f_combo_box->Text));

    // Not listed under the geometry set: dropped.
    picker->set_layer(lines);
    picker->set_selected_object(scene.feature("by_name", 3));
    EXPECT_EQ(4, picker->f_combo_box->ItemIndex);
    picker->set_geometry_types(geometry_types({3}));
    EXPECT_FALSE(picker->f_selected_object.IsBound());
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    EXPECT_EQ(0, changes.count);
}

// The added "marker" item shows whether the list was rebuilt. Passing the same layer, or the
// already listed feature, again leaves it in place.
TEST_F(ObjectLayers, TheSameLayerOrFeatureAgainDoesNotRefill) {
    TComInterface<IFeatureLayer> lines = layer("by_name");
    picker->set_layer(lines);
    picker->f_combo_box->Items->Add("marker");
    picker->set_layer(lines);
    EXPECT_EQ("marker", items().back()) << "not refilled";
    TComInterface<IFeature> chosen = picker->object_at(0);
    picker->set_selected_object(chosen);
    TComInterface<IFeature> listed = picker->f_selected_object;
    picker->f_combo_box->Items->Add("marker");
    picker->set_selected_object(listed);
    EXPECT_EQ("marker", items().back()) << "not refilled";
}

// Item 3 is the second of the two "a" labels, so its feature has identifier 2. Each user pick
// raises the event once with the picker as sender, and picking item 0 clears the choice.
TEST_F(ObjectLayers, TheUsersPickFetchesTheFeatureAnewAndRaisesTheEvent) {
    picker->set_layer(layer("by_name"));
    EXPECT_TRUE(ko_vcl::pick(picker->f_combo_box, 3));
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(picker, changes.sender);
    ASSERT_TRUE(picker->f_selected_object.IsBound());
    EXPECT_EQ(2, oid_of(picker->f_selected_object)) << "the second of two equal labels";
    EXPECT_TRUE(ko_vcl::pick(picker->f_combo_box, 0));
    EXPECT_FALSE(picker->f_selected_object.IsBound());
    EXPECT_EQ(2, changes.count);
}
