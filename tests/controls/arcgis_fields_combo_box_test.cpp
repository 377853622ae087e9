// The field picker and the layer-field panel.
#include "controls/arcgis_fields_combo_box.h"
#include "controls/arcgis_layer_field_panel.h"

#include "arcgis_controls_support.h"

using namespace controls_test;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using names = std::vector<std::string>;

namespace {

class FieldPicker : public layer_map {
protected:
    FieldPicker() : picker(place(new Tko_arcgis_fields_combo_box(form))) {
        picker->f_on_change = changes.handler();
        // The scene's "sectl" class has FID, SHAPE, NAME and VALUE, in that order.
        scene.feature_class("sectl")->get_Fields(&fields);
    }
    names items() { return items_of(picker->f_combo_box->Items); }
    Tko_arcgis_fields_combo_box* picker;
    TComInterface<IFields> fields;
};

} // namespace

TEST_F(FieldPicker, ListsTheEditableFieldsThatAreNotTheShape) {
    EXPECT_EQ(26, picker->Height);
    EXPECT_EQ(csDropDownList, picker->f_combo_box->Style);
    // The placeholder item is item 0 and is there even before any field set is given.
    EXPECT_EQ(names{"Не выбрано"}, items()) << "a new picker";
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    // With no field set, nothing is listed, so any stored name is cleared.
    picker->set_field_name("NAME");
    EXPECT_EQ(names{"Не выбрано"}, items()) << "no field set";
    EXPECT_EQ("", picker->f_field_name) << "cleared without a field set";

    // FID is not editable; SHAPE is editable but of the geometry type.
    picker->set_fields(fields);
    EXPECT_EQ((names{"Не выбрано", "NAME", "VALUE"}), items());
    EXPECT_EQ(0, picker->f_combo_box->ItemIndex);
    // A set built from an empty list and a null set each leave only the placeholder.
    picker->set_fields(ko_test::make_fields(Esrigeometry_tlb::esriGeometryPolyline, {}));
    EXPECT_EQ(names{"Не выбрано"}, items());
    picker->set_fields(nullptr);
    EXPECT_EQ(names{"Не выбрано"}, items());
    // None of the setters called from code raise the change event; only the user's picks do.
    EXPECT_EQ(0, changes.count);
}

TEST_F(FieldPicker, AStoredNameStaysOnlyWhenListed) {
    picker->set_fields(fields);
    // Item numbers count the placeholder: 0 placeholder, 1 NAME, 2 VALUE. The placeholder's own
    // text is not a field name, so it clears the name.
    struct name_case {
        const char* given;
        const char* kept;
        int item;
    } cases[] = {
        {"VALUE", "VALUE", 2},
        {" value\t", "value", 2}, // trimmed; letter case ignored, the name
                                  // kept as set
        {"Z", "", 0},
        {"Не выбрано", "", 0},
        {"", "", 0},
    };
    for (const name_case& c : cases) {
        picker->set_field_name(c.given);
        EXPECT_EQ(c.kept, picker->f_field_name) << c.given;
        EXPECT_EQ(c.item, picker->f_combo_box->ItemIndex) << c.given;
    }
    // "name" matches NAME at item 1 regardless of letter case, and refilling with the same set
    // keeps both the stored text and the selection.
    picker->set_field_name("name");
    picker->set_fields(fields); // the same set again: refilled, the name stays
    EXPECT_EQ("name", picker->f_field_name);
    EXPECT_EQ(1, picker->f_combo_box->ItemIndex);
    EXPECT_EQ(0, changes.count);
}

// ko_vcl::pick acts as the user; the picker, not its inner combo box, is reported as the sender.
TEST_F(FieldPicker, TheUsersPickSetsTheNameAndRaisesTheEvent) {
    picker->set_fields(fields);
    EXPECT_TRUE(ko_vcl::pick(picker->f_combo_box, String("VALUE")));
    EXPECT_EQ("VALUE", picker->f_field_name);
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(picker, changes.sender);
    // Picking the placeholder clears the name and still counts as a change.
    EXPECT_TRUE(ko_vcl::pick(picker->f_combo_box, 0));
    EXPECT_EQ("", picker->f_field_name);
    EXPECT_EQ(2, changes.count);
}

namespace {

class LayerFieldPanel : public layer_map {
protected:
    // Children exist only after create_controls; the filter, the types and the map are set after
    // the handler, so those calls run with the handler already set, and none of them raises an
    // event (the tests start with a count of 0).
    LayerFieldPanel() : panel(place(new Tko_arcgis_layer_field_panel(form))) {
        EXPECT_EQ(nullptr, panel->f_group_box) << "no children before create_controls";
        panel->create_controls();
        panel->f_on_change = changes.handler();
        panel->set_layer_filter(IID_IFeatureLayer);
        panel->set_geometry_types(geometry_types({3, 13}));
        panel->set_map(scene.map());
    }
    names field_items() { return items_of(panel->f_fields_combo_box->f_combo_box->Items); }
    TComboBox* layer_list() { return panel->f_layers_combo_box->f_combo_box; }
    Tko_arcgis_layer_field_panel* panel;
};

} // namespace

TEST_F(LayerFieldPanel, LayoutAndCaptions) {
    EXPECT_EQ(90, panel->Height);
    EXPECT_EQ(bvNone, panel->BevelOuter);
    EXPECT_EQ(panel, panel->f_group_box->Parent.get());
    EXPECT_EQ(panel->f_group_box, panel->f_layers_combo_box->Parent.get());
    EXPECT_EQ(panel->f_group_box, panel->f_fields_combo_box->Parent.get());
    EXPECT_LT(panel->f_layers_combo_box->Top, panel->f_fields_combo_box->Top);
    panel->set_captions();
    panel->set_caption("Рельеф");
    panel->set_layer_caption("Слой изолиний");
    panel->set_field_caption("Поле значений");
    EXPECT_EQ("Рельеф", String(panel->f_group_box->Caption));
    EXPECT_EQ("Слой изолиний", String(panel->f_layers_combo_box->f_caption_panel->Caption));
    EXPECT_EQ("Поле значений", String(panel->f_fields_combo_box->f_caption_panel->Caption));
    // With this filter and these types, three layers are listed, "rivers" second.
    EXPECT_EQ(3, panel->layer_count());
    EXPECT_EQ("rivers", layer_name(panel->layer_at(1)));
}

// A field name set before any layer is chosen is dropped.
TEST_F(LayerFieldPanel, TheFieldsFollowTheLayerChosenFromCode) {
    panel->set_field_name("VALUE");
    EXPECT_EQ("", panel->field_name()) << "no layer yet";
    EXPECT_EQ(names{"Не выбрано"}, field_items());

    panel->set_selected_layer(scene.layer("sectl"));
    EXPECT_EQ(scene.layer("sectl").get(), panel->selected_layer().get());
    EXPECT_EQ((names{"Не выбрано", "NAME", "VALUE"}), field_items());
    panel->set_field_name("value");
    EXPECT_EQ("value", panel->field_name());
    // "bare" has only the Id field, so "value" does not survive the change of layer.
    panel->set_selected_layer(scene.layer("bare"));
    EXPECT_EQ((names{"Не выбрано", "Id"}), field_items());
    EXPECT_EQ("", panel->field_name()) << "not a field of the new layer";
    // A layer outside the listed ones is not selected, and the field list falls back to the
    // placeholder.
    panel->set_selected_layer(scene.layer("wells")); // not listed
    EXPECT_FALSE(panel->selected_layer().IsBound());
    EXPECT_EQ(names{"Не выбрано"}, field_items());
    EXPECT_EQ(0, changes.count);
}

// Each user pick of a layer rebuilds the field list, yet the panel raises exactly one event per
// pick.
TEST_F(LayerFieldPanel, TheUsersPicksRaiseThePanelsEventOnce) {
    panel->set_selected_layer(scene.layer("sectl"));
    panel->set_field_name("VALUE");

    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("rivers")));
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(panel, changes.sender);
    // The stored name is matched again after the rebuild: VALUE is item 2 in the rivers list.
    EXPECT_EQ("VALUE", panel->field_name()) << "rivers has a field of that name";
    EXPECT_EQ(2, panel->f_fields_combo_box->f_combo_box->ItemIndex);

    EXPECT_TRUE(ko_vcl::pick(panel->f_fields_combo_box->f_combo_box, String("NAME")));
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ("NAME", panel->field_name());
    EXPECT_EQ(1, panel->f_fields_combo_box->f_combo_box->ItemIndex)
        << "picked again after the rebuild";

    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("bare")));
    EXPECT_EQ(3, changes.count);
    EXPECT_EQ("", panel->field_name());

    // Picking the layer placeholder empties the field list and the name.
    EXPECT_TRUE(ko_vcl::pick(layer_list(), 0));
    EXPECT_EQ(4, changes.count);
    EXPECT_EQ(names{"Не выбрано"}, field_items());
    EXPECT_EQ("", panel->field_name());
}

// With GUID_NULL no interface filter applies, so group layers appear; picking G1 shows one
// recorded message box, selects the group, and leaves only the placeholder in the field list.
TEST_F(LayerFieldPanel, ALayerWithoutFeaturesOfItsOwnGivesNoFieldsAfterTheHoldersBox) {
    message_boxes boxes;
    panel->set_layer_filter(GUID_NULL); // groups are listed too
    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("G1")));
    EXPECT_EQ(1u, boxes.calls.size()) << "the holder reports the failed conversion";
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(names{"Не выбрано"}, field_items());
    EXPECT_EQ("", panel->field_name());
    EXPECT_EQ("G1", layer_name(panel->selected_layer()));
}
