// The flash-and-zoom panel on the host's recording display, and the
// layer-object panel that feeds it.
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_object_flash_panel.h"

#include "arcgis_controls_support.h"

#include <algorithm>

using namespace controls_test;
using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace {

// Fixture with a flash panel on the form, the shared scene, and recorded_sleeps, which captures
// the flash's pauses instead of waiting.
class Flash : public layer_map {
protected:
    Flash() : panel(place(new Tko_arcgis_object_flash_panel(form))) {}
    // Holds the class of the layer, the feature and the display.
    void show(const char* layer, LONG oid) {
        panel->set_feature_class(scene.feature_class(layer));
        panel->set_object_id(oid);
        panel->set_screen_display(scene.display());
        // Clears the host's drawing record so that drawn() shows only what follows.
        ko_host::clear_recorded_drawing(scene.application());
    }
    bool enabled() {
        // Both buttons share one enabled state. The test fails if they ever differ, and the flash
        // button's state is returned.
        EXPECT_EQ(panel->f_flash_button->Enabled.get(), panel->f_zoom_button->Enabled.get());
        return panel->f_flash_button->Enabled;
    }
    std::vector<ko_host::drawing_call> drawn() {
        return ko_host::recorded_drawing(scene.application());
    }
    Tko_arcgis_object_flash_panel* panel;
    recorded_sleeps sleeps;
};

} // namespace

TEST_F(Flash, ButtonsAreEnabledWithAClassAFeatureAndADisplay) {
    // Layout: height 30, flash button 140 wide, zoom button aligned right.
    EXPECT_EQ(30, panel->Height);
    EXPECT_EQ("Подсветить", String(panel->f_flash_button->Caption));
    EXPECT_EQ("Сфокусировать", String(panel->f_zoom_button->Caption));
    EXPECT_EQ(140, panel->f_flash_button->Width);
    EXPECT_EQ(alRight, panel->f_zoom_button->Align);
    // The buttons enable only when a class, an object id other than -1 and a display are all set.
    // Here they are added one at a time.
    EXPECT_FALSE(enabled());
    panel->set_feature_class(scene.feature_class("sectl"));
    EXPECT_FALSE(enabled());
    panel->set_object_id(0);
    EXPECT_FALSE(enabled()) << "no display";
    panel->set_screen_display(scene.display());
    EXPECT_TRUE(enabled());
    panel->set_map(nullptr);
    EXPECT_TRUE(enabled()) << "the map plays no part";
    // An id of -1 stands for no feature and disables the buttons again.
    panel->set_object_id(-1);
    EXPECT_FALSE(enabled());
    panel->set_object_id(0);
    panel->set_feature_class(nullptr);
    EXPECT_FALSE(enabled());
}

TEST_F(Flash, WithoutAClassAFeatureOrADisplayNeitherHandlerDoesAnything) {
    panel->set_map(scene.map());
    TComInterface<IActiveView> view(scene.map());
    TComInterface<IEnvelope> before;
    view->get_Extent(&before);
    // Each pass leaves one input out: pass 0 the class, pass 1 the feature (id -1), pass 2 the
    // display. The map is set, so only these three inputs decide.
    for (int missing = 0; missing < 3; ++missing) {
        show("sectl", missing == 1 ? -1 : 0);
        if (missing == 0)
            panel->set_feature_class(nullptr);
        if (missing == 2)
            panel->set_screen_display(nullptr);
        EXPECT_FALSE(enabled()) << missing;
        // Calls the handlers directly, past the disabled buttons, to show that the handlers check
        // their inputs themselves.
        panel->on_flash_click(nullptr); // called as if the button could be clicked
        panel->on_zoom_click(nullptr);
        EXPECT_TRUE(drawn().empty()) << missing;
        EXPECT_TRUE(sleeps.waits.empty()) << missing;
        TComInterface<IEnvelope> after;
        view->get_Extent(&after);
        double a[4], b[4];
        before->QueryCoords(&a[0], &a[1], &a[2], &a[3]);
        after->QueryCoords(&b[0], &b[1], &b[2], &b[3]);
        // Matching the four extent coordinates before and after shows that zoom moved nothing.
        EXPECT_TRUE(std::equal(a, a + 4, b)) << missing << ": no zoom";
    }
}

TEST_F(Flash, AFeatureBlinksThreeTimesInWhiteWithTheXorPen) {
    struct flash_case {
        const char* layer;
        const char* draw_call;
        const char* kind;
        double width_or_size;
        bool outline;
    } cases[] = {
        {"wells", "DrawPoint", "marker", 5.0, false},
        {"sectl", "DrawPolyline", "line", 3.0, false},
        {"areas", "DrawPolygon", "fill", 0.0, true},
    };
    for (const flash_case& c : cases) {
        show(c.layer, 0);
        sleeps.waits.clear();
        ASSERT_TRUE(ko_vcl::click(panel->f_flash_button)) << c.layer;
        // Six waits of 500 each, one for each draw.
        EXPECT_EQ(std::vector<DWORD>(6, 500), sleeps.waits) << c.layer;
        auto calls = drawn();
        ASSERT_EQ(9u, calls.size()) << c.layer;
        EXPECT_EQ("StartDrawing", calls[0].call);
        // Drawing starts on device context 0 with no screen cache.
        EXPECT_EQ(0, calls[0].device_context);
        EXPECT_EQ(esriNoScreenCache, calls[0].cache_id);
        EXPECT_EQ("SetSymbol", calls[1].call);
        const ko_host::symbol_state& s = calls[1].symbol;
        EXPECT_EQ(c.kind, s.kind) << c.layer;
        // White with the XOR pen means a second draw of the same shape restores the screen. Six
        // draws make three on-and-off blinks, which is why nothing stays on screen.
        EXPECT_EQ(0xFFFFFF, s.color) << c.layer;
        EXPECT_FALSE(s.null_color);
        EXPECT_EQ(esriROPXOrPen, s.rop2) << c.layer;
        EXPECT_EQ(0, s.style) << c.layer; // circle, solid line, solid fill
        EXPECT_EQ(c.outline, s.outline) << c.layer;
        // A marker's value is read from size, and a line's or fill's from width. For the fill,
        // width is 0 and the outline width is 3.
        EXPECT_EQ(c.width_or_size, std::string(c.kind) == "marker" ? s.size : s.width);
        if (c.outline) {
            EXPECT_EQ(0xFFFFFF, s.outline_color);
            EXPECT_EQ(3.0, s.outline_width);
            EXPECT_EQ(0, s.outline_style);
        }
        for (int i = 2; i < 8; ++i)
            EXPECT_EQ(c.draw_call, calls[i].call) << c.layer << " draw " << i - 1;
        EXPECT_EQ("FinishDrawing", calls[8].call);
        EXPECT_EQ(0, ko_host::xor_shapes_on_screen(scene.application())) << "nothing stays";
    }
    auto calls = drawn();
    // After the loop, drawn() holds the last case, the areas polygon. Its one part is the closed
    // ring (0,0), (1,0), (1,1), (0,0).
    EXPECT_EQ((std::vector<std::vector<double>>{{0, 0, 1, 0, 1, 1, 0, 0}}), calls[2].parts);
}

TEST_F(Flash, TheShapeIsDrawnInTheCoordinateSystemOfTheMap) {
    const char* utm_zone_37n =
        R"(PROJCS["WGS_1984_UTM_Zone_37N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
        R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],)"
        R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
        R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
        R"(PARAMETER["Central_Meridian",39.0],PARAMETER["Scale_Factor",0.9996],)"
        R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";
    const char* wgs_84 =
        R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,)"
        R"(298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
    // Adds a polyline class "far" stored in the projected system below, while the map opens in
    // geographic coordinates.
    scene.add_class("far", esriGeometryPolyline, {{{{500000, 6000000, 510000, 6000000}}, "f", 0}});
    scene.add_projection("far", utm_zone_37n);
    scene.open(nlohmann::json::array({feature_layer("far", "far.shp")}), wgs_84);
    show("far", 0);

    // A map with no coordinate system leaves the shape unprojected, so the stored coordinates
    // reach the draw call.
    panel->set_map(make<IMap>(CLSID_Map)); // a map without a coordinate system
    ASSERT_TRUE(ko_vcl::click(panel->f_flash_button));
    ASSERT_EQ(9u, drawn().size());
    EXPECT_EQ((std::vector<std::vector<double>>{{500000, 6000000, 510000, 6000000}}),
              drawn()[2].parts)
        << "drawn as stored";

    ko_host::clear_recorded_drawing(scene.application());
    panel->set_map(scene.map());
    // With the scene's map, the shape is projected into degrees. Easting 500000 equals the zone's
    // false easting, so the first x lands on the 39-degree central meridian. The point 10000 east
    // lands beyond 39.1.
    ASSERT_TRUE(ko_vcl::click(panel->f_flash_button));
    ASSERT_EQ(9u, drawn().size());
    std::vector<std::vector<double>> parts = drawn()[2].parts;
    ASSERT_EQ(1u, parts.size());
    ASSERT_EQ(4u, parts[0].size());
    EXPECT_NEAR(39.0, parts[0][0], 1e-9) << "the zone's central meridian, in degrees";
    EXPECT_NEAR(54.1, parts[0][1], 0.05);
    EXPECT_GT(parts[0][2], 39.1);
    // Only the first and last of the six draws are compared; they must carry the same projected
    // coordinates.
    EXPECT_EQ(drawn()[2].parts, drawn()[7].parts) << "every draw of the same projected shape";
}

TEST_F(Flash, AFeatureThatIsGoneOrHasNoShapeIsNotDrawn) {
    // "gaps" holds one feature, id 0, with an empty shape.
    scene.add_class("gaps", esriGeometryPolyline, {{{}, "no shape", 0}});
    scene.open(nlohmann::json::array({feature_layer("gaps", "gaps.shp")}));
    show("gaps", 0);
    EXPECT_TRUE(ko_vcl::click(panel->f_flash_button));
    panel->set_object_id(7);
    // Id 7 is not in the class. Like the shapeless feature, the click succeeds but draws nothing
    // and waits nothing.
    EXPECT_TRUE(ko_vcl::click(panel->f_flash_button));
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(sleeps.waits.empty());
}

TEST_F(Flash, ZoomMovesTheMapToTheFeatureAndNeedsAMap) {
    show("rivers", 0);
    TComInterface<IActiveView> view(scene.map());
    auto extent_of_map = [&] {
        TComInterface<IEnvelope> extent;
        view->get_Extent(&extent);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        extent->QueryCoords(&x0, &y0, &x1, &y1);
        return std::vector<double>{x0, y0, x1, y1};
    };
    std::vector<double> before = extent_of_map();

    // Clears the thread's error info, so any error info found after the click can only come from
    // it.
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(ko_vcl::click(panel->f_zoom_button));
    EXPECT_EQ(before, extent_of_map()) << "no map held: nothing zoomed";
    IErrorInfo* error = nullptr;
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &error)) << "no zoom was asked of a null map";
    if (error)
        error->Release();

    panel->set_map(scene.map());
    EXPECT_TRUE(ko_vcl::click(panel->f_zoom_button));
    // With a map held, zoom sets the view's extent, read back as xmin, ymin, xmax, ymax.
    EXPECT_EQ((std::vector<double>{0, 1, 10, 1}), extent_of_map());
    EXPECT_TRUE(drawn().empty()) << "the zoom draws nothing itself";
}

namespace {

class LayerObjectPanel : public layer_map {
protected:
    // Fixture that builds the children with create_controls first, then gives the panel the
    // feature-layer filter, the line set, the scene's map and its display.
    LayerObjectPanel() : panel(place(new Tko_arcgis_layer_object_panel(form))) {
        EXPECT_EQ(nullptr, panel->f_group_box) << "no children before create_controls";
        panel->create_controls();
        panel->f_on_change = changes.handler();
        panel->set_layer_filter(IID_IFeatureLayer);
        panel->set_geometry_types(geometry_types({3, 13}));
        panel->set_map(scene.map());
        panel->set_screen_display(scene.display());
    }
    TComboBox* layer_list() { return panel->f_layers_combo_box->f_combo_box; }
    TComboBox* object_list() { return panel->f_objects_combo_box->f_combo_box; }
    bool buttons_enabled() { return panel->f_flash_panel->f_flash_button->Enabled; }
    LONG chosen_oid() {
        // -1 stands for no chosen feature, the same convention the flash panel uses.
        LONG oid = -1;
        if (panel->selected_object())
            panel->selected_object()->get_OID(&oid);
        return oid;
    }
    Tko_arcgis_layer_object_panel* panel;
};

} // namespace

TEST_F(LayerObjectPanel, LayoutAndCaptions) {
    EXPECT_EQ(120, panel->Height);
    EXPECT_EQ(bvNone, panel->BevelOuter);
    // The layer picker sits above the objects picker, which sits above the flash panel.
    EXPECT_LT(panel->f_layers_combo_box->Top, panel->f_objects_combo_box->Top);
    EXPECT_LT(panel->f_objects_combo_box->Top, panel->f_flash_panel->Top);
    panel->set_captions();
    panel->set_caption("Линия разреза");
    panel->set_layer_caption("Слой");
    panel->set_object_caption("Объект");
    EXPECT_EQ("Линия разреза", String(panel->f_group_box->Caption));
    EXPECT_EQ("Слой", String(panel->f_layers_combo_box->f_caption_panel->Caption));
    EXPECT_EQ("Объект", String(panel->f_objects_combo_box->f_caption_panel->Caption));
    // The line set lists three layers, with rivers second.
    EXPECT_EQ(3, panel->layer_count());
    EXPECT_EQ("rivers", layer_name(panel->layer_at(1)));
}

TEST_F(LayerObjectPanel, TheUsersPicksListFeaturesEnableTheButtonsAndRaiseTheEventOnce) {
    // Picking a layer fills the objects list with that layer's features after the no-choice item
    // and passes its class to the flash panel. The panel's event is raised once.
    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("sectl")));
    EXPECT_EQ(1, changes.count);
    EXPECT_EQ(panel, changes.sender);
    EXPECT_EQ((std::vector<std::string>{"Не выбран", "a", "b"}), items_of(object_list()->Items));
    EXPECT_EQ(2, panel->object_count());
    EXPECT_FALSE(buttons_enabled()) << "no feature yet";
    EXPECT_EQ(scene.feature_class("sectl").get(), panel->f_flash_panel->f_feature_class.get());

    // Picking "b" chooses oid 1, which reaches the flash panel. With the display already set, this
    // enables the buttons.
    EXPECT_TRUE(ko_vcl::pick(object_list(), String("b")));
    EXPECT_EQ(2, changes.count);
    EXPECT_EQ(1, chosen_oid());
    EXPECT_EQ(1, panel->f_flash_panel->f_object_id);
    EXPECT_TRUE(buttons_enabled());

    // Another layer without a feature 1: the feature is dropped.
    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("rivers")));
    // The layer pick raises one event, even though it also drops the chosen feature.
    EXPECT_EQ(3, changes.count);
    EXPECT_FALSE(panel->selected_object().IsBound());
    EXPECT_EQ(-1, panel->f_flash_panel->f_object_id);
    EXPECT_FALSE(buttons_enabled());
    EXPECT_EQ(1, panel->object_count());

    // Back with feature 0 chosen: sectl lists a feature 0, which is kept.
    EXPECT_TRUE(ko_vcl::pick(object_list(), 1));
    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("sectl")));
    EXPECT_EQ(0, chosen_oid());
    EXPECT_EQ(scene.feature_class("sectl").get(), panel->f_flash_panel->f_feature_class.get());
    EXPECT_TRUE(buttons_enabled());

    EXPECT_TRUE(ko_vcl::pick(layer_list(), 0));
    // Picking item 0 clears the layer. The count reaches 6: after 3 come the object pick, the pick
    // of sectl and this pick.
    EXPECT_EQ(6, changes.count);
    EXPECT_EQ(std::vector<std::string>{"Не выбран"}, items_of(object_list()->Items));
    EXPECT_FALSE(buttons_enabled());
    EXPECT_FALSE(panel->f_flash_panel->f_feature_class.IsBound());
}

TEST_F(LayerObjectPanel, ChoicesFromCodeAndANewMapRaiseNoEvent) {
    panel->set_selected_layer(scene.layer("sectl"));
    // A feature fetched separately from the scene, not the instance in the list.
    TComInterface<IFeature> elsewhere = scene.feature("sectl", 1);
    panel->set_selected_object(elsewhere);
    EXPECT_EQ(1, chosen_oid());
    // The panel keeps the listed feature with the matching id, not the object passed in.
    EXPECT_NE(elsewhere.get(), panel->selected_object().get()) << "the listed object";
    EXPECT_EQ(panel->selected_object().get(), panel->f_objects_combo_box->f_selected_object.get());
    LONG fetched = -1;
    panel->object_at(1)->get_OID(&fetched);
    EXPECT_EQ(1, fetched);
    EXPECT_TRUE(buttons_enabled());

    // A new map without the chosen layer.
    auto empty_map = make<IMap>(CLSID_Map);
    // A map without sectl drops the layer, its feature and the objects, yet the flash panel still
    // follows the new map. Setters called from code raise no event.
    panel->set_map(empty_map);
    EXPECT_FALSE(panel->selected_layer().IsBound());
    EXPECT_FALSE(panel->selected_object().IsBound());
    EXPECT_EQ(0, panel->object_count());
    EXPECT_FALSE(buttons_enabled());
    EXPECT_EQ(empty_map.get(), panel->f_flash_panel->f_map.get());
    EXPECT_EQ(0, changes.count);
}

TEST_F(LayerObjectPanel, ALayerWithoutFeaturesOfItsOwnLeavesNoLayerAfterTheHoldersBox) {
    message_boxes boxes;
    // With no filter, group layers are listed too. G1 gives the objects picker no feature class,
    // so one message box is shown and no layer is held below it.
    panel->set_layer_filter(GUID_NULL);
    EXPECT_TRUE(ko_vcl::pick(layer_list(), String("G1")));
    EXPECT_EQ(1u, boxes.calls.size()) << "the holder reports the failed conversion";
    EXPECT_EQ(1, changes.count);
    EXPECT_FALSE(panel->f_objects_combo_box->f_layer.IsBound());
    EXPECT_FALSE(panel->f_flash_panel->f_feature_class.IsBound());
    EXPECT_FALSE(buttons_enabled());
}
