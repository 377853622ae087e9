// The layer groups of the drawings in a new map: the groups, their order,
// renderers and labels as the saved document shows them, and the saved
// document opened again.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "arcgis/arcgis_feature_class.h"
#include "arcgis/arcgis_ptr_map.h"
#include "arcgis/arcgis_ptr_mx_doc.h"
#include "arcgis/arcgis_text.h"
#include "arcgis_test_support.h"
#include "axes/axis2d_builder.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "ko_exception.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esriframework_tlb;
using namespace arcgis_test;
using json = nlohmann::json;

namespace {

// A drawing's three shapefiles: its polyline file through the host, its axis
// lines and labels through the axis builder.
struct drawing_files {
    // Builds a profile map from two drawings through the map wrapper and checks the host's JSON
    // form of the document. Each drawing must become a group with a collapsed axes subgroup placed
    // before the drawing layer, carrying the expected renderers and labels. A graph group hides
    // only its axes subgroup, a saved document reopens to the same JSON, and a shapefile that
    // cannot be opened throws after the outer group is already in the map. Each test writes its
    // shapefiles into its own temporary folder.
    std::string drawing, axis, text;
};

drawing_files write_drawing(const temp_folder& dir, const std::string& name) {
    drawing_files files{dir.path("/" + name + ".shp"), dir.path("/" + name + "_axis.shp"),
                        dir.path("/" + name + "_text.shp")};
    EXPECT_TRUE(create_shape_feature_class(files.drawing.c_str(), 3, 0, 0).IsBound());
    Tko_axis2d_params params;
    Tko_axis2d_builder builder;
    // EXPECT rather than ASSERT is used here: a failing builder step marks the test failed but
    // still returns the paths.
    EXPECT_EQ(0, builder.build(params, 0, 10, 0, 5, 0, 1000, 0, 50));
    EXPECT_EQ(0, builder.write_lines(files.axis.c_str()));
    EXPECT_EQ(0, builder.write_labels(files.text.c_str()));
    return files;
}

TComInterface<IMxDocument> new_document(TComInterface<IApplication>& app) {
    // The host document starts with one map, "Layers", so the map created later is index 1 of
    // maps.
    app = ko_host::load_document(R"({"format": "ko-host-document", "version": 1,
        "maps": [{"name": "Layers"}]})",
                                 "/");
    TComInterface<IDocument> document;
    app->get_Document(&document);
    return TComInterface<IMxDocument>(document.get());
}

// The relief drawn by the values of "T" with its axes, and a graph in green
// with its axes hidden, in a new map that is then activated.
TComInterface<IApplication> build_profile_map(const temp_folder& dir) {
    // The file names become the layer names the tests look for, such as ramrl.shp and
    // ramrl_axis.shp.
    drawing_files relief = write_drawing(dir, "ramrl");
    drawing_files graph = write_drawing(dir, "gravl");
    TComInterface<IApplication> app;
    Tko_arcgis_ptr_mx_doc document;
    document.set_interface(new_document(app));
    Tko_arcgis_ptr_map map;
    TComInterface<IMap> made = document.create_map();
    map.set_interface(made);
    map.set_name("Профиль");
    // The values, labels, colours and widths match up by index, so value "2" has the label Линия
    // моря, colour 0xFF0000 and width 1.0.
    const char* values[] = {"1", "2"};
    const char* labels[] = {"Линия рельефа", "Линия моря"};
    const int colors[] = {0x0000FF, 0xFF0000};
    const double widths[] = {2.0, 1.0};
    map.add_profile_group_by_values("Рельеф", 1, 1, relief.drawing.c_str(), relief.axis.c_str(),
                                    relief.text.c_str(), "T", 2, values, labels, colors, widths);
    map.add_profile_group("График гравитационного поля", 1, 0, graph.drawing.c_str(),
                          graph.axis.c_str(), graph.text.c_str(), 0x008000, 2.0);
    // Activating the new map makes it the active view, which the first test reads as active_view
    // 1.
    document.activate_map(made);
    return app;
}

// Finds a group by name rather than by position. A name that is missing records a failure and
// returns a static null json.
const json& member_named(const json& layers, const char* name) {
    for (const json& layer : layers)
        if (layer["name"] == name)
            return layer;
    static const json none;
    ADD_FAILURE() << "no layer " << name;
    return none;
}

} // namespace

TEST(ArcgisAxes, EachDrawingIsAGroupWithItsCollapsedAxesFirst) {
    temp_folder dir;
    auto app = build_profile_map(dir);
    json top = json::parse(ko_host::document_json(app, dir.path()));
    EXPECT_EQ(1, top["active_view"]);
    // The document's own map "Layers" is index 0, so the profile map is index 1.
    const json& profile = top["maps"][1];
    EXPECT_EQ(u8"Профиль", profile["name"]);
    // ASSERT stops the test here, so the indexing below never runs past the array.
    ASSERT_EQ(2u, profile["layers"].size()) << "two separate groups";

    const json& relief = profile["layers"][0];
    EXPECT_EQ(u8"Рельеф", relief["name"]);
    EXPECT_TRUE(relief["expanded"]) << "the outer group keeps the host's default";
    ASSERT_EQ(2u, relief["layers"].size());
    // Inside each drawing's group the axes subgroup comes first, then the drawing layer.
    const json& axes = relief["layers"][0];
    EXPECT_EQ(u8"Оси координат", axes["name"]) << "the axes before the drawing";
    EXPECT_FALSE(axes["expanded"]);
    EXPECT_TRUE(axes["visible"]);
    ASSERT_EQ(2u, axes["layers"].size());
    EXPECT_EQ("ramrl_axis.shp", axes["layers"][0]["name"]) << "the lines before the labels";
    EXPECT_EQ("ramrl_text.shp", axes["layers"][1]["name"]);
    EXPECT_EQ("ramrl_axis.shp", axes["layers"][0]["shapefile"]);

    const json& lines = axes["layers"][0]["renderer"];
    EXPECT_EQ("simple", lines["type"]);
    EXPECT_EQ(0, lines["symbol"]["color"]) << "black";
    EXPECT_EQ(1.0, lines["symbol"]["width"]);
    const json& text = axes["layers"][1];
    EXPECT_EQ("marker", text["renderer"]["symbol"]["type"]);
    // The labels draw the ELEM_TEXT field on top of each point, using a marker symbol with a null
    // colour and no outline.
    EXPECT_TRUE(text["renderer"]["symbol"]["null_color"]);
    EXPECT_FALSE(text["renderer"]["symbol"]["outline"]);
    EXPECT_EQ("[ELEM_TEXT]", text["labels"][0]["expression"]);
    EXPECT_TRUE(text["labels"][0]["point_placement_on_top"]);
    EXPECT_TRUE(text["display_annotation"]);

    const json& drawing = relief["layers"][1];
    EXPECT_EQ("ramrl.shp", drawing["name"]);
    EXPECT_TRUE(drawing["visible"]);
    EXPECT_EQ("unique_value", drawing["renderer"]["type"]);
    // The unique-value renderer keys on "T", and value index 1 is the second entry of the arrays
    // given at build time.
    EXPECT_EQ(json::array({"T"}), drawing["renderer"]["fields"]);
    ASSERT_EQ(2u, drawing["renderer"]["values"].size());
    EXPECT_EQ(u8"Линия моря", drawing["renderer"]["values"][1]["label"]);
    EXPECT_EQ(0xFF0000, drawing["renderer"]["values"][1]["symbol"]["color"]);
}

TEST(ArcgisAxes, AGraphShowsItsDrawingAndHidesItsAxesGroupOnly) {
    temp_folder dir;
    auto app = build_profile_map(dir);
    json top = json::parse(ko_host::document_json(app, dir.path()));
    const json& graph = member_named(top["maps"][1]["layers"], u8"График гравитационного поля");
    const json& axes = graph["layers"][0];
    // For the graph, the hidden flag sits on the axes subgroup itself, not on its layers.
    EXPECT_FALSE(axes["visible"]);
    EXPECT_FALSE(axes["expanded"]);
    EXPECT_TRUE(axes["layers"][0]["visible"]) << "the axis layers keep their own visibility";
    EXPECT_TRUE(axes["layers"][1]["visible"]);
    EXPECT_EQ(0, axes["layers"][0]["renderer"]["symbol"]["color"]);
    const json& drawing = graph["layers"][1];
    EXPECT_TRUE(drawing["visible"]);
    EXPECT_EQ("simple", drawing["renderer"]["type"]);
    // These are the colour and width passed to add_profile_group for the graph.
    EXPECT_EQ(0x008000, drawing["renderer"]["symbol"]["color"]);
    EXPECT_EQ(2.0, drawing["renderer"]["symbol"]["width"]);
}

TEST(ArcgisAxes, TheSavedDocumentOpensAgainWithTheSameStructure) {
    temp_folder dir;
    auto app = build_profile_map(dir);
    std::string path = dir.path("/document.json");
    ko_host::save_document(app, path);
    auto again = ko_host::open_document(path);
    // The whole JSON of both documents is compared, so any field lost in saving or reopening fails
    // the test.
    EXPECT_EQ(ko_host::document_json(app, dir.path()), ko_host::document_json(again, dir.path()));
}

TEST(ArcgisAxes, AFileThatCannotBeOpenedLeavesTheGroupAsFarAsItWasBuilt) {
    temp_folder dir;
    TComInterface<IMap> map = create_host_object<IMap>(CLSID_Map);
    Tko_arcgis_ptr_map holder;
    // This call comes before any map is attached. It must not throw, and it adds nothing to the
    // map attached next, since the layer count below is 1.
    holder.add_profile_group("x", 1, 1, "a.shp", "b.shp", "c.shp", 0, 1);
    holder.set_interface(map);
    std::string missing = dir.path("/none/ramrl.shp");
    // All three paths point into a folder that does not exist, so opening them fails with the
    // class library's Exception.
    EXPECT_THROW(holder.add_profile_group("Рельеф", 1, 1, missing.c_str(), missing.c_str(),
                                          missing.c_str(), 0xFF, 2.0),
                 Exception);
    LONG count = 0;
    map->get_LayerCount(&count);
    ASSERT_EQ(1, count) << "the outer group went into the map first";
    TComInterface<ILayer> group;
    map->get_Layer(0, &group);
    // The outer group stays in the map but is empty: nothing of the failed drawing was added to
    // it.
    TComInterface<ICompositeLayer>(group.get())->get_Count(&count);
    EXPECT_EQ(0, count);
}
