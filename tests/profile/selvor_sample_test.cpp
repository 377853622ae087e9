// One build on a copy of the generated sample document, as the dialog would
// fill it: section line 0, relief physl/ABS at 1 : 200 000 and 1 : 50 000,
// every geological layer as a crossing layer, gravl and magnl with Z, and
// the output names the dialog derives under <root>\geols1; then the saved
// document.
#include <shapefil.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/geom2d.h"
#include "ko_host_standin.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace profile_test;
using namespace Esricarto_tlb;
using namespace Esriarcmapui_tlb;
using namespace Esriframework_tlb;

namespace {

// One geological layer of the sample: its dataset name in the document, the output path under
// geols1 as the dialog gives it, whether it goes to the polygon list, and the columns its output
// must carry, in order.
struct crossing {
    const char* dataset;
    const char* file; // under geols1
    bool polygon;
    std::vector<std::string> fields;
};

// Three line layers, then three polygon layers; fill adds them in this order, and the saved map's
// crossing group is expected in the same order.
const std::vector<crossing> crossings = {
    {"TECT_faults", "TECT\\TECT_faults.shp", false, {"NAME", "CODE", "DIP", "SURVEYED"}},
    {"drud_veins", "DRUD\\drud_veins.shp", false, {"NAME", "CODE", "DIP", "SURVEYED"}},
    {"faults_misc", "faults_misc.shp", false, {"NAME", "CODE", "DIP", "SURVEYED"}},
    {"STRA_units", "STRA\\STRA_units.shp", true, {"NAME", "CODE", "AGE", "SURVEYED"}},
    {"TECT_zones", "TECT\\TECT_zones.shp", true, {"NAME", "CODE", "AGE", "SURVEYED"}},
    {"PETR_bodies", "PETR\\PETR_bodies.shp", true, {"NAME", "CODE", "AGE", "SURVEYED"}},
};

// Splits each part, stored as x, y pairs, into its consecutive segments: a part of n points gives
// n - 1 segments and a single point gives none, e.g. {0,0, 1,0, 1,1} gives (0,0)-(1,0) and
// (1,0)-(1,1).
std::vector<Tko_seg2d> segments(const std::vector<coords>& parts) {
    std::vector<Tko_seg2d> result;
    for (const coords& xy : parts)
        for (size_t i = 0; i + 3 < xy.size(); i += 2)
            result.push_back(Tko_seg2d(xy[i], xy[i + 1], xy[i + 2], xy[i + 3]));
    return result;
}

// Even-odd test: each edge that straddles the height y gives its x at that height, and one to the
// right of the point flips the flag; all parts count together, so a point in a hole comes out
// outside. The straddle test keeps a vertex exactly at y from counting twice and excludes
// horizontal edges, so the division never has a zero divisor.
bool inside(const std::vector<coords>& rings, double x, double y) {
    bool in = false;
    for (const coords& r : rings)
        for (size_t i = 0; i + 3 < r.size(); i += 2)
            if ((r[i + 1] > y) != (r[i + 3] > y) &&
                x < r[i] + (y - r[i + 1]) * (r[i + 2] - r[i]) / (r[i + 3] - r[i + 1]))
                in = !in;
    return in;
}

// The features of a source that the section meets, found independently of
// the crossing engine: a segment crossing, or (polygons) a section start
// inside.
std::vector<size_t> meeting_features(const shapefile_content& source,
                                     const std::vector<Tko_seg2d>& section, bool polygon) {
    std::vector<size_t> result;
    for (size_t f = 0; f < source.shapes.size(); ++f) {
        // A polygon that holds the section's first point meets it even when no edge is crossed, as
        // when the whole section lies inside.
        bool meets = polygon && inside(source.shapes[f].parts, section[0].p1.x, section[0].p1.y);
        for (const Tko_seg2d& a : segments(source.shapes[f].parts))
            for (const Tko_seg2d& b : section) {
                Tko_point2d p;
                // Once meets is true the || skips the remaining intersection calls; p only
                // receives the point and is not used.
                meets = meets || intersect_segments(a, b, p);
            }
        if (meets)
            result.push_back(f);
    }
    // Indices come out ascending, the order the output's features are compared in.
    return result;
}

class SelvorSample : public ::testing::Test {
protected:
    // Each test works on its own copy of the sample in a temporary folder, so the build writes
    // geols1 beside the copied data and the sample itself stays untouched.
    void SetUp() override {
        std::filesystem::copy(KO_SAMPLE_DIR, root.path("/sample"),
                              std::filesystem::copy_options::recursive);
        application = ko_host::open_document(root.path("/sample/document.json"));
        TComInterface<IDocument> document;
        application->get_Document(&document);
        mx_document = TComInterface<IMxDocument>(document.get());
        // The focus map holds the sample's layers; fill looks up every source layer in it by
        // dataset.
        mx_document->get_FocusMap(&layers);
    }

    std::string out(const std::string& tail) const { return root.path("/sample/geols1/" + tail); }
    // The run gets these backslashed names, as the dialog would give them, while the checks read
    // the same files through out.
    std::string win_out(const std::string& tail) const {
        return root.path("/sample") + "\\geols1\\" + tail;
    }

    void fill(Tko_selvor_params& params) {
        params.set_document(mx_document);
        params.new_map()->set_name("Профиль");
        TComInterface<Esrigeodatabase_tlb::IFeatureClass> sections;
        layer_by_dataset(layers, "sectl")->get_FeatureClass(&sections);
        TComInterface<Esrigeodatabase_tlb::IFeature> section;
        sections->GetFeature(0, &section);
        params.line()->set_feature(section);
        Tko_selvor_relief_params* relief = params.relief();
        relief->set_layer(layer_by_dataset(layers, "physl"));
        relief->set_field_name("ABS");
        // 100 / 200000 is 0.0005 and 100 / 50000 is 0.002, the same factors the hand-made outputs
        // test passes.
        relief->set_x_scale(100.0 / 200000.0);
        relief->set_y_scale(100.0 / 50000.0);
        relief->set_relief_file(win_out("ramr\\ramrl.shp"));
        relief->set_axis_file(win_out("ramr\\ramrl_axis.shp"));
        relief->set_text_file(win_out("ramr\\ramrl_text.shp"));
        for (const crossing& c : crossings) {
            Tko_selvor_crosses_params* list =
                c.polygon ? params.polygon_crosses() : params.line_crosses();
            Tko_selvor_cross_params* item = list->add_new();
            item->set_layer(layer_by_dataset(layers, c.dataset));
            item->set_file_name(win_out(c.file));
        }
        for (auto* entry : {params.grav(), params.magn()}) {
            // The name picks both the source dataset and the three output files, e.g. gravl gives
            // gfys\gravl.shp, gfys\gravl_axis.shp and gfys\gravl_text.shp.
            const std::string name = entry == params.grav() ? "gravl" : "magnl";
            entry->set_enabled(true);
            entry->set_layer(layer_by_dataset(layers, name));
            entry->set_field_name("Z");
            entry->set_graph_file(win_out("gfys\\" + name + ".shp"));
            entry->set_axis_file(win_out("gfys\\" + name + "_axis.shp"));
            entry->set_text_file(win_out("gfys\\" + name + "_text.shp"));
        }
    }

    temp_folder root;
    TComInterface<IApplication> application;
    TComInterface<IMxDocument> mx_document;
    TComInterface<IMap> layers;
};

std::string unix_path(std::string path) {
    // E.g. "TECT\\TECT_faults.shp" becomes "TECT/TECT_faults.shp", a path the checks can open
    // here.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

TEST_F(SelvorSample, FullBuild) {
    Tko_selvor_params params;
    fill(params);
    ASSERT_EQ(0, run_profile(&params));
    ko_host::flush_shapefiles();

    const shapefile_content relief = read_shapefile(out("ramr/ramrl.shp"));
    ASSERT_EQ(2u, relief.shapes.size());
    // Field T takes 1 and 2, the two values the unique-value renderer checked below gives labels
    // and symbols.
    EXPECT_EQ(std::vector<std::string>({"T"}), relief.field_names);
    EXPECT_EQ("1", relief.values[0][0]);
    EXPECT_EQ("2", relief.values[1][0]);
    EXPECT_GT(relief.shapes[0].parts.size(), 0u);

    const shapefile_content section = read_shapefile(root.path("/sample/area1/shape/sectl.shp"));
    // The first shape of sectl is taken as the feature fill passes as the section.
    const std::vector<Tko_seg2d> section_segments = segments(section.shapes[0].parts);
    for (const crossing& c : crossings) {
        const std::string path = out(unix_path(c.file));
        const shapefile_content result = read_shapefile(path);
        const shapefile_content source =
            read_shapefile(root.path(std::string("/sample/area1/geology/") + c.dataset + ".shp"));
        EXPECT_EQ(c.polygon ? SHPT_POLYGON : SHPT_ARC, result.shape_type) << c.dataset;
        EXPECT_EQ(c.fields, result.field_names) << c.dataset;
        // The expected features come from meeting_features, apart from the engine; each dataset
        // must meet the section at least once, so the comparison cannot pass on two empty lists,
        // and the output must keep the source's order and values unchanged.
        const std::vector<size_t> meeting = meeting_features(source, section_segments, c.polygon);
        EXPECT_FALSE(meeting.empty()) << c.dataset;
        ASSERT_EQ(meeting.size(), result.shapes.size()) << c.dataset;
        for (size_t i = 0; i < meeting.size(); ++i)
            EXPECT_EQ(source.values[meeting[i]], result.values[i]) << c.dataset << " " << i;
        EXPECT_TRUE(all_finite(result)) << c.dataset;
    }

    std::vector<std::string> shapefiles;
    for (const crossing& c : crossings)
        shapefiles.push_back(out(unix_path(c.file)));
    // Besides the six crossing files, the relief and both graphs each give a drawing, axis and
    // text file; each must have its projection file and read back without errors or non-finite
    // numbers.
    for (const char* name : {"ramr/ramrl", "gfys/gravl", "gfys/magnl"})
        for (const char* tail : {".shp", "_axis.shp", "_text.shp"})
            shapefiles.push_back(out(std::string(name) + tail));
    for (const std::string& shp : shapefiles) {
        // The projection name swaps the last four characters, ".shp", for ".prj".
        const std::string prj = shp.substr(0, shp.size() - 4) + ".prj";
        EXPECT_EQ(selvor_prj_text, read_file(prj)) << prj;
        EXPECT_EQ(381u, std::filesystem::file_size(prj)) << prj;
        const std::string info = ogrinfo(shp);
        EXPECT_NE(std::string::npos, info.find("Feature Count:")) << shp << "\n" << info;
        EXPECT_EQ(std::string::npos, info.find("ERROR")) << shp << "\n" << info;
        EXPECT_TRUE(all_finite(read_shapefile(shp))) << shp;
    }
    const shapefile_content labels = read_shapefile(out("ramr/ramrl_text.shp"));
    EXPECT_EQ(std::vector<std::string>({"ELEM_TYPE", "ELEM_TEXT"}), labels.field_names);
    // More than two label points are required.
    EXPECT_GT(labels.shapes.size(), 2u);

    // The saved document: the new map, active, with its groups.
    ko_host::save_document(application, root.path("/saved.json"));
    const nlohmann::json saved = nlohmann::json::parse(read_file(root.path("/saved.json")));
    // The sample's own map stays at index 0, and the new map is at 1, which active_view must point
    // at.
    ASSERT_EQ(2u, saved["maps"].size());
    const nlohmann::json& map = saved["maps"][1];
    EXPECT_EQ(u8"Профиль", map["name"]);
    EXPECT_EQ(1, saved["active_view"]);
    const nlohmann::json& groups = map["layers"];
    ASSERT_EQ(4u, groups.size());
    const char* const names[] = {u8"Пересечения", u8"Рельеф", u8"График гравитационного поля",
                                 u8"График магнитного поля"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(names[i], groups[i]["name"]) << i;
    std::vector<std::string> crossing_layers;
    for (const nlohmann::json& layer : groups[0]["layers"])
        crossing_layers.push_back(layer["name"]);
    EXPECT_EQ(std::vector<std::string>({"TECT_faults.shp", "drud_veins.shp", "faults_misc.shp",
                                        "STRA_units.shp", "TECT_zones.shp", "PETR_bodies.shp"}),
              crossing_layers);
    // Each drawing: its collapsed axes group first (hidden for the graphs),
    // then its own layer in its colours.
    const int colors[] = {0, 32768, 16711680};
    for (size_t i = 1; i < 4; ++i) {
        const nlohmann::json& members = groups[i]["layers"];
        ASSERT_EQ(2u, members.size()) << i;
        EXPECT_EQ(u8"Оси координат", members[0]["name"]);
        EXPECT_EQ(false, members[0]["expanded"]);
        // The axes are visible only in the relief group, and every axes group is collapsed.
        EXPECT_EQ(i == 1, members[0]["visible"]) << i;
        const nlohmann::json& renderer = members[1]["renderer"];
        if (i == 1) {
            EXPECT_EQ("unique_value", renderer["type"]);
            EXPECT_EQ(nlohmann::json::array({"T"}), renderer["fields"]);
            ASSERT_EQ(2u, renderer["values"].size());
            EXPECT_EQ(u8"Линия рельефа", renderer["values"][0]["label"]);
            EXPECT_EQ(255, renderer["values"][0]["symbol"]["color"]);
            EXPECT_EQ(2.0, renderer["values"][0]["symbol"]["width"]);
            EXPECT_EQ(u8"Линия моря", renderer["values"][1]["label"]);
            EXPECT_EQ(16711680, renderer["values"][1]["symbol"]["color"]);
            EXPECT_EQ(1.0, renderer["values"][1]["symbol"]["width"]);
        } else {
            EXPECT_EQ("simple", renderer["type"]);
            EXPECT_EQ(colors[i - 1], renderer["symbol"]["color"]) << i;
            EXPECT_EQ(2.0, renderer["symbol"]["width"]);
        }
    }
}

} // namespace
