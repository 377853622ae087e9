// The generator's command line: its errors, and the options that make larger
// documents.
#include "sample_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

using namespace sample_test;

namespace {

// One refused command line and a fragment its output must contain.
struct Bad_case {
    std::vector<std::string> args; // "@" stands for a fresh output folder
    const char* message;
};

// Puts the case's own folder in place of "@", so each case writes into a fresh Temp_dir and no
// earlier run can leave the folder behind.
std::vector<std::string> with_folder(const std::vector<std::string>& args,
                                     const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& a : args)
        out.push_back(a == "@" ? folder : a);
    return out;
}

// Flattens nested groups depth-first and returns the shapefile path of each feature entry, in
// document order.
std::vector<std::string> feature_layers(const nlohmann::json& list) {
    std::vector<std::string> out;
    for (const nlohmann::json& e : list) {
        if (e.at("type") == "group") {
            std::vector<std::string> inner = feature_layers(e.at("layers"));
            out.insert(out.end(), inner.begin(), inner.end());
        } else {
            out.push_back(e.at("shapefile"));
        }
    }
    return out;
}

} // namespace

// Each bad line must exit with 2, name the problem, print the usage and create no folder. Cases
// without "@" still check that the unused folder is absent. The too-long number and the empty
// value must both be refused as out of range.
TEST(SampleGenerator, RefusesBadCommandLines) {
    const std::vector<Bad_case> cases = {
        {{}, "no output folder given"},
        {{"--relief-vertices", "100"}, "no output folder given"},
        {{"@", "--frobnicate"}, "unknown option --frobnicate"},
        {{"@", "--relief-vertices"}, "--relief-vertices needs a value"},
        {{"@", "--relief-vertices", "many"}, "whole number from 1 to 10000000, not 'many'"},
        {{"@", "--relief-vertices", "0"}, "from 1 to 10000000, not '0'"},
        {{"@", "--relief-vertices", "-5"}, "from 1 to 10000000, not '-5'"},
        {{"@", "--relief-vertices", "10000001"}, "not '10000001'"},
        {{"@", "--relief-vertices", "12x"}, "not '12x'"},
        {{"@", "--relief-vertices", "99999999999999999999999"}, "from 1 to 10000000"},
        {{"@", "--crossing-layers", "101"}, "from 0 to 100, not '101'"},
        {{"@", "--crossing-layers", ""}, "from 0 to 100, not ''"},
        {{"@", "second"}, "more than one output folder: second"},
    };
    for (const Bad_case& c : cases) {
        Temp_dir dir;
        // A path inside the temp folder that does not exist yet, so any folder the generator made
        // would show up.
        std::string folder = dir.file("doc");
        Run_result r = run_generator(with_folder(c.args, folder));
        SCOPED_TRACE(r.output);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos);
        EXPECT_NE(r.output.find("usage: ko_sample_gen"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

TEST(SampleGenerator, HelpPrintsUsage) {
    // The usage must be the very first thing printed, hence position 0 and not just any match.
    Run_result r = run_generator({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.find("usage: ko_sample_gen <out-folder>"), 0u) << r.output;
}

TEST(SampleGenerator, FailsWhereTheFolderCannotBeMade) {
    Temp_dir dir;
    // An existing plain file stands where the output folder should go. The generator must exit
    // with 1 and leave the file's content untouched.
    std::string file = dir.file("plain");
    std::ofstream(file) << "x";
    Run_result r = run_generator({file});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("cannot create the folder " + file), std::string::npos) << r.output;
    EXPECT_EQ(read_file(file), "x");
}

// The option must raise the relief layer to at least the requested count, while the sample stays
// below it, and the printed summary must name the exact count written.
TEST(SampleGenerator, ReliefVerticesOptionReachesTheCount) {
    Temp_dir dir;
    Run_result r = run_generator({dir.file("big"), "--relief-vertices", "20000"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    Shapefile relief = read_shapes(dir.file("big/area1/shape/physl.shp"));
    Shapefile sample = read_shapes(std::string(KO_SAMPLE_DIR) + "/area1/shape/physl.shp");
    EXPECT_GE(vertex_count(relief), 20000u);
    EXPECT_LT(vertex_count(sample), 20000u);
    EXPECT_NE(r.output.find(std::to_string(vertex_count(relief)) + " vertices"), std::string::npos)
        << r.output;
    // The other layers stay as in the sample.
    for (const char* name : {"area1/shape/sectl.shp", "area1/geology/STRA_units.shp"})
        EXPECT_EQ(read_file(dir.file("big/") + name),
                  read_file(std::string(KO_SAMPLE_DIR) + "/" + name));
}

// With 9, the document lists the four area1/shape layers plus nine geological ones: the six of the
// sample and three named "_extra". The order checked is document order, and the extras must also
// be crossed by every section.
TEST(SampleGenerator, CrossingLayersOptionSetsTheGeologicalLayers) {
    Temp_dir dir;
    Run_result r = run_generator({dir.file("more"), "--crossing-layers", "9"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    nlohmann::json doc = nlohmann::json::parse(read_file(dir.file("more/document.json")));
    std::vector<std::string> listed = feature_layers(doc.at("maps")[0].at("layers"));
    ASSERT_EQ(listed.size(), 4u + 9u);
    std::vector<std::string> extra;
    for (const std::string& path : listed) {
        EXPECT_TRUE(std::filesystem::exists(dir.file("more/" + path))) << path;
        if (path.find("_extra") != std::string::npos)
            extra.push_back(path);
    }
    EXPECT_EQ(extra, (std::vector<std::string>{"area1/geology/BASE_extra7.shp",
                                               "area1/geology/RMET_extra9.shp",
                                               "area1/geology/OVER_extra8.shp"}));
    expect_sections_cross(dir.file("more"), extra);
    EXPECT_EQ(read_shapes(dir.file("more/area1/geology/BASE_extra7.shp")).type, SHPT_POLYGON);
    EXPECT_EQ(read_shapes(dir.file("more/area1/geology/OVER_extra8.shp")).type, SHPT_ARC);

    // With 0, the geological group is left out entirely and no geology folder is written.
    r = run_generator({dir.file("none"), "--crossing-layers", "0"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    doc = nlohmann::json::parse(read_file(dir.file("none/document.json")));
    EXPECT_EQ(feature_layers(doc.at("maps")[0].at("layers")).size(), 4u);
    // The top-level list holds just the four area1/shape layers, so no group entry is left behind.
    EXPECT_EQ(doc.at("maps")[0].at("layers").size(), 4u); // no empty group
    EXPECT_FALSE(std::filesystem::exists(dir.file("none/area1/geology")));
}
