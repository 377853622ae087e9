// The outputs of a build on a small hand-made document: crossing files with
// the source's fields, the relief and the graphs stretched onto its frame,
// their projection files, and the new map with its groups.
#include <shapefil.h>

#include <gtest/gtest.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "core/pp2d.h"
#include "profile_test_support.h"

using namespace profile_test;
using namespace Esricarto_tlb;
using namespace Esriarcmapui_tlb;

namespace {

const std::vector<field> z_field = {{"Z", 'N'}};

// The section (0, 0)-(100, 0), the relief 50 at 20 and 20 at 80, a fault at
// 50, a zone over 30 to 60, gravity 980, 985, 990 at 20, 40, 90 and one
// magnetic isoline of 7 at 50.
class SelvorOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
        s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines({{20, "50"}, {80, "20"}}));
        s.add_layer(
            "faults", SHPT_ARC, {{"NAME", 'C'}, {"DIP", 'N'}},
            {feature{{{50, -5, 50, 5}}, {"f1", "45"}}, feature{{{0, 20, 100, 20}}, {"far", "10"}}});
        s.add_layer("zones", SHPT_POLYGON, {{"NAME", 'C'}, {"CODE", 'I'}},
                    {feature{{{30, -5, 30, 5, 60, 5, 60, -5, 30, -5}}, {"z1", "7"}}});
        // As a database exports a layer: with a column OBJECTID of its own.
        s.add_layer("exported", SHPT_POLYGON, {{"OBJECTID", 'I'}, {"NAME", 'C'}},
                    {feature{{{30, -5, 30, 5, 60, 5, 60, -5, 30, -5}}, {"12", "z1"}},
                     feature{{{70, -5, 70, 5, 90, 5, 90, -5, 70, -5}}, {"40", "z2"}}});
        // Columns named like the host's own object id and shape fields.
        s.add_layer("own_names", SHPT_ARC, {{"FID", 'I'}, {"SHAPE", 'C'}, {"NAME", 'C'}},
                    {feature{{{50, -5, 50, 5}}, {"77", "granite", "f1"}},
                     feature{{{0, 20, 100, 20}}, {"5", "far", "f2"}},
                     feature{{{70, -5, 70, 5}}, {"91", "sand", "f3"}}});
        s.add_layer("gravl", SHPT_ARC, z_field,
                    vertical_isolines({{20, "980"}, {40, "985"}, {90, "990"}}));
        s.add_layer("magnl", SHPT_ARC, z_field, vertical_isolines({{50, "7"}}));
        s.open();
        set_basics(params, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramr\\ramrl.shp"));
    }

    scene s;
    Tko_selvor_params params;
};

TEST_F(SelvorOutputs, PolygonAloneGivesTheWorkedRing) {
    add_polygon_cross(params, s, "zones", s.out("areas.shp"));
    ASSERT_EQ(0, run_profile(&params));
    const shapefile_content areas = read_shapefile(s.out("areas.shp"));
    EXPECT_EQ(SHPT_POLYGON, areas.shape_type);
    ASSERT_EQ(1u, areas.shapes.size());
    // (30, 45), (60, 30), (60, 0), (30, 0), (30, 45) on paper.
    expect_parts({{0.015, 0.09, 0.03, 0.06, 0.03, 0, 0.015, 0, 0.015, 0.09}}, areas.shapes[0].parts,
                 1e-12);
    EXPECT_EQ(std::vector<std::string>({"NAME", "CODE"}), areas.field_names);
    EXPECT_EQ(std::vector<std::string>({"z1", "7"}), areas.values[0]);
}

// The source's own OBJECTID column is copied like any other: the output's
// object id is the host's, under a name of its own.
TEST_F(SelvorOutputs, ASourceColumnNamedObjectIdIsCopied) {
    add_polygon_cross(params, s, "exported", s.out("areas.shp"));
    ASSERT_EQ(0, run_profile(&params));
    const shapefile_content areas = read_shapefile(s.out("areas.shp"));
    ASSERT_EQ(2u, areas.shapes.size());
    EXPECT_EQ(std::vector<std::string>({"OBJECTID", "NAME"}), areas.field_names);
    EXPECT_EQ(std::vector<std::string>({"12", "z1"}), areas.values[0]);
    EXPECT_EQ(std::vector<std::string>({"40", "z2"}), areas.values[1]);
    const std::string info = ogrinfo(s.out("areas.shp"));
    EXPECT_NE(std::string::npos, info.find("Feature Count: 2")) << info;
    EXPECT_NE(std::string::npos, info.find("OBJECTID: Integer")) << info;
}

// Columns FID and SHAPE of a crossing layer are columns like the others:
// the output carries them with the values of the features that cross, and
// its own object id and shape take other names.
TEST_F(SelvorOutputs, SourceColumnsNamedFidAndShapeArriveInTheOutput) {
    add_line_cross(params, s, "own_names", s.out("ticks.shp"));
    ASSERT_EQ(0, run_profile(&params));
    const shapefile_content ticks = read_shapefile(s.out("ticks.shp"));
    ASSERT_EQ(2u, ticks.shapes.size());
    EXPECT_EQ(std::vector<std::string>({"FID", "SHAPE", "NAME"}), ticks.field_names);
    EXPECT_EQ(std::vector<std::string>({"77", "granite", "f1"}), ticks.values[0]);
    EXPECT_EQ(std::vector<std::string>({"91", "sand", "f3"}), ticks.values[1]);
    const std::string info = run("ogrinfo -ro -al '" + s.out("ticks.shp") + "'");
    EXPECT_NE(std::string::npos, info.find("Feature Count: 2")) << info;
    for (const char* value : {"FID (Integer64) = 77", "SHAPE (String) = granite",
                              "FID (Integer64) = 91", "SHAPE (String) = sand"})
        EXPECT_NE(std::string::npos, info.find(value)) << value << "\n" << info;
}

TEST_F(SelvorOutputs, EveryOutputAndTheNewMap) {
    add_line_cross(params, s, "faults", s.out("cross\\ticks.shp"));
    add_polygon_cross(params, s, "zones", s.out("cross\\areas.shp"));
    set_graph(params.grav(), s, "gravl", "Z", s.out("gfys\\gravl.shp"));
    set_graph(params.magn(), s, "magnl", "Z", s.out("gfys\\magnl.shp"));
    ASSERT_EQ(0, run_profile(&params));

    // The tick of the fault; the far line crosses nothing and gives nothing.
    const shapefile_content ticks = read_shapefile(s.out("cross/ticks.shp"));
    ASSERT_EQ(1u, ticks.shapes.size());
    expect_parts({{0.025, 0, 0.025, 0.07}}, ticks.shapes[0].parts, 1e-12);
    EXPECT_EQ(std::vector<std::string>({"NAME", "DIP"}), ticks.field_names);
    EXPECT_EQ("f1", ticks.values[0][0]);
    EXPECT_DOUBLE_EQ(45.0, std::stod(ticks.values[0][1]));
    // The area shares the tick's breakpoint at 50 (value 35).
    const shapefile_content areas = read_shapefile(s.out("cross/areas.shp"));
    ASSERT_EQ(1u, areas.shapes.size());
    ASSERT_EQ(1u, areas.shapes[0].parts.size());
    const coords& ring = areas.shapes[0].parts[0];
    EXPECT_NEAR(0.025, ring[2], 1e-12);
    EXPECT_NEAR(0.07, ring[3], 1e-12);
    // The relief line has vertices at 30, 50 and 60 too.
    const shapefile_content relief = read_shapefile(s.out("ramr/ramrl.shp"));
    ASSERT_EQ(2u, relief.shapes.size());
    EXPECT_EQ(10u, relief.shapes[0].parts[0].size());

    // Gravity 980 to 990 stretched onto the relief frame (0, 0)-(0.05, 0.1):
    // 985 at distance 40 lands at (0.02, 0.05).
    const shapefile_content grav = read_shapefile(s.out("gfys/gravl.shp"));
    ASSERT_EQ(1u, grav.shapes.size());
    expect_parts({{0.01, 0, 0.02, 0.05, 0.045, 0.1}}, grav.shapes[0].parts, 1e-12);
    // One magnetic crossing of 7, widened to 6..8, is one point: its axes are
    // written, and no graph, a line of one point.
    const shapefile_content magn = read_shapefile(s.out("gfys/magnl.shp"));
    EXPECT_EQ(0u, magn.shapes.size());

    for (const char* name :
         {"cross/ticks.shp", "cross/areas.shp", "ramr/ramrl.shp", "ramr/ramrl_axis.shp",
          "ramr/ramrl_text.shp", "gfys/gravl.shp", "gfys/gravl_axis.shp", "gfys/gravl_text.shp",
          "gfys/magnl.shp", "gfys/magnl_axis.shp", "gfys/magnl_text.shp"}) {
        const std::string shp = s.out(name);
        EXPECT_EQ(381u, read_file(shp.substr(0, shp.size() - 4) + ".prj").size()) << name;
        const std::string info = ogrinfo(shp);
        EXPECT_NE(std::string::npos, info.find("Feature Count:")) << name << "\n" << info;
        EXPECT_NE(std::string::npos, info.find("VIDUDO")) << name << "\n" << info;
    }

    // The new map, activated, with its four groups in order.
    TComInterface<IMap> map = document_map(s.document(), "Профиль");
    ASSERT_TRUE(map);
    TComInterface<IActiveView> active;
    s.document()->get_ActiveView(&active);
    EXPECT_EQ(identity(active), identity(map));
    std::vector<std::string> groups;
    for (const layer_entry& entry : map_layers(map, false))
        groups.push_back(entry.name);
    EXPECT_EQ(std::vector<std::string>({"Пересечения", "Рельеф", "График гравитационного поля",
                                        "График магнитного поля"}),
              groups);
    ASSERT_EQ(4u, groups.size());
    const std::vector<layer_entry> crossings = group_members(map_layers(map, false)[0].layer);
    ASSERT_EQ(2u, crossings.size());
    EXPECT_EQ("ticks.shp", crossings[0].name);
    EXPECT_EQ("areas.shp", crossings[1].name);
    // Each crossing layer is drawn with its source layer's renderer object.
    TComInterface<IFeatureRenderer> source_renderer, output_renderer;
    TComInterface<IGeoFeatureLayer>(s.layer("faults").get())->get_Renderer(&source_renderer);
    TComInterface<IGeoFeatureLayer>(crossings[0].layer.get())->get_Renderer(&output_renderer);
    EXPECT_TRUE(source_renderer);
    EXPECT_EQ(source_renderer.get(), output_renderer.get());
    const std::vector<layer_entry> relief_group = group_members(map_layers(map, false)[1].layer);
    ASSERT_EQ(2u, relief_group.size());
    EXPECT_EQ("Оси координат", relief_group[0].name);
    EXPECT_EQ("ramrl.shp", relief_group[1].name);
}

TEST(SelvorEmptyOutputs, EmptyGraphIsSkippedAndItemsWithoutClassAreLeftOut) {
    // Gravity isolines that miss the section: a curve of one empty part.
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines({{20, "50"}}));
    s.add_layer("gravl", SHPT_ARC, z_field, {line({0, 10, 100, 10}, "980")});
    s.add_layer("faults", SHPT_ARC, name_field, {line({50, -5, 50, 5}, "f1")});
    s.open();
    Tko_selvor_params p;
    set_basics(p, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramrl.shp"));
    set_graph(p.grav(), s, "gravl", "Z", s.out("gravl.shp"));
    Tko_selvor_cross_params* bare = p.line_crosses()->add_new();
    bare->set_layer(make<IFeatureLayer>(CLSID_FeatureLayer));
    bare->set_file_name(s.out("bare.shp"));
    add_line_cross(p, s, "faults", s.out("ticks.shp"));

    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&p));
    ASSERT_EQ(1u, execute.grav_graph()->count());
    EXPECT_EQ(0u, execute.grav_graph()->part(0)->count());
    EXPECT_FALSE(file_exists(s.out("gravl.shp")));
    EXPECT_FALSE(file_exists(s.out("gravl_axis.shp")));
    EXPECT_FALSE(file_exists(s.out("bare.shp")));
    EXPECT_FALSE(file_exists(s.out("bare.prj")));
    TComInterface<IMap> map = document_map(s.document(), "Профиль");
    ASSERT_TRUE(map);
    const std::vector<layer_entry> top = map_layers(map, false);
    ASSERT_EQ(2u, top.size());
    EXPECT_EQ("Рельеф", top[1].name);
    const std::vector<layer_entry> crossings = group_members(top[0].layer);
    ASSERT_EQ(1u, crossings.size());
    EXPECT_EQ("ticks.shp", crossings[0].name);
}

TEST(SelvorEmptyOutputs, SectionOfLengthZeroEndsWithFiniteFiles) {
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({5, 0, 5, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines({{5, "50"}}));
    s.add_layer("faults", SHPT_ARC, name_field, {line({5, -5, 5, 5}, "f1")});
    s.add_layer("gravl", SHPT_ARC, z_field, vertical_isolines({{5, "980"}}));
    s.open();
    Tko_selvor_params p;
    set_basics(p, s, "sect", 0, "relief", "ABS", 0.0005, 0.002, s.out("ramrl.shp"));
    add_line_cross(p, s, "faults", s.out("ticks.shp"));
    set_graph(p.grav(), s, "gravl", "Z", s.out("gravl.shp"));
    Tko_selvor_execute execute;
    ASSERT_EQ(0, execute.run(&p));
    EXPECT_EQ(0.0, execute.section_path()->length());
    for (const char* name : {"ramrl.shp", "ramrl_axis.shp", "ramrl_text.shp", "ticks.shp"}) {
        EXPECT_TRUE(all_finite(read_shapefile(s.out(name)))) << name;
        EXPECT_EQ(std::string::npos, ogrinfo(s.out(name)).find("nan")) << name;
    }
    EXPECT_EQ(0u, read_shapefile(s.out("ticks.shp")).shapes.size());
    EXPECT_FALSE(file_exists(s.out("gravl.shp")));
}

} // namespace
