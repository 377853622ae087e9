// What both roads to a build tell of a user's own data, on copies of the
// sample document: ko_host build and ko_host click, which plays the dialog
// with its defaults. A value that does not convert is named where it stands,
// coordinates in degrees are warned of, and a document in a folder the
// system's code page cannot hold is refused before the dialog opens.
#include <shapefil.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "profile_test_support.h"

using namespace profile_test;

namespace {

const char* const roads[] = {"build", "click"};

class BothRoads : public ::testing::Test {
protected:
    void SetUp() override {
        int status = -1;
        const std::string out = run("KO_REGISTRY_FILE='" + root.path("/registry.reg") + "' '" +
                                        KO_HOST_EXE + "' register '" + KO_VYT_SELVOR + "'",
                                    &status);
        ASSERT_EQ(0, status) << out;
    }

    // A copy of the sample for each road, in the folder under the root.
    void copy_sample(const std::string& folder = "") const {
        std::filesystem::create_directories(root.path(folder));
        for (const char* road : roads)
            std::filesystem::copy(KO_SAMPLE_DIR, root.path(folder + "/" + road),
                                  std::filesystem::copy_options::recursive);
    }

    // One road on the document of its copy: the build with the sample's
    // section and relief, its relief file where the dialog's default puts
    // it unless one is given, or the click with the dialog's defaults. The
    // document given stays as it is: a build saves to another file.
    std::string on(const std::string& road, int& status, const std::string& folder = "",
                   const std::string& relief_file = "geols1/ramr/ramrl.shp",
                   const std::string& save = "") const {
        const std::string copy = root.path(folder + "/" + road);
        const std::string save_option =
            " --save '" + (save.empty() ? root.path("/saved-" + road + ".json") : save) + "'";
        const std::string args = road == "build"
                                     ? "build --document document.json --section-layer sectl "
                                       "--relief-layer physl --relief-file '" +
                                           relief_file + "'" + save_option
                                     : "click --document document.json" + save_option;
        return run("cd '" + copy + "' && KO_REGISTRY_FILE='" + root.path("/registry.reg") +
                       "' KO_SHORT_PATH_DIR='" + root.path("/short") + "' '" + KO_HOST_EXE + "' " +
                       args,
                   &status);
    }

    nlohmann::json document(const std::string& road) const {
        return nlohmann::json::parse(read_file(root.path("/" + road + "/document.json")));
    }
    void set_document(const std::string& road, const nlohmann::json& description) const {
        std::ofstream(root.path("/" + road + "/document.json")) << description.dump(2);
    }

    temp_folder root;
};

// The line of the output that holds the text; empty when none does.
std::string line_with(const std::string& out, const std::string& text) {
    const size_t at = out.find(text);
    if (at == std::string::npos)
        return "";
    const size_t start = out.rfind('\n', at) + 1; // npos + 1 is 0
    return out.substr(start, out.find('\n', at) - start);
}

// One contour of the relief without a height: the build fails as before,
// and each road says where the value stands and what it is.
TEST_F(BothRoads, AHeightThatIsNoNumberIsNamedWhereItStands) {
    copy_sample();
    int records = 0;
    for (const char* road : roads) {
        DBFHandle dbf =
            DBFOpen(root.path(std::string("/") + road + "/area1/shape/physl.dbf").c_str(), "rb+");
        ASSERT_NE(nullptr, dbf);
        records = DBFGetRecordCount(dbf);
        ASSERT_GT(records, 1);
        ASSERT_TRUE(DBFWriteNULLAttribute(dbf, records - 1, DBFGetFieldIndex(dbf, "ABS")));
        DBFClose(dbf);
    }
    // The last record, by its object id; the layer as the map shows it.
    std::string layer;
    const nlohmann::json description = document("build");
    for (const auto& entry : description["maps"][0]["layers"])
        if (entry.value("shapefile", "") == "area1/shape/physl.shp")
            layer = entry["name"];
    const std::string reason = u8"Значение поля ABS объекта " + std::to_string(records - 1) +
                               u8" слоя \"" + layer +
                               u8"\" не преобразуется в конечное число: пустое значение (null).";
    for (const std::string road : roads) {
        int status = -1;
        const std::string out = on(road, status);
        EXPECT_EQ(1, status) << road << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(u8"Ошибка при выполнении.")) << road << "\n" << out;
        EXPECT_EQ("ko_host " + road + ": the reason: " + reason, line_with(out, reason))
            << out;
        EXPECT_FALSE(file_exists(root.path("/" + road + "/geols1/ramr/ramrl.shp"))) << road;
    }
}

// A height that is a text quotes the text; a control character of it, which
// would act on the user's terminal, is shown escaped.
TEST_F(BothRoads, AHeightThatIsATextIsQuotedOnOneLine) {
    for (const char* road : roads) {
        const std::string data = root.path(std::string("/") + road + "/area1/shape");
        std::filesystem::create_directories(data);
        write_shapefile(data + "/sectl", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "A-A")});
        write_shapefile(data + "/physl", SHPT_ARC, {{"ABS", 'C'}},
                        vertical_isolines({{20, "12"}, {80, "a\x1b[2Jb"}}));
        std::ofstream(root.path(std::string("/") + road + "/document.json"))
            << R"({"format": "ko-host-document", "version": 1, "maps": [{"name": "Map",
                  "spatial_reference": null, "layers": [
                  {"type": "feature", "shapefile": "area1/shape/sectl.shp"},
                  {"type": "feature", "shapefile": "area1/shape/physl.shp"}]}]})";
    }
    const std::string reason = u8"Значение поля ABS объекта 1 слоя \"physl\" не преобразуется в "
                               u8"конечное число: текст \"a\\u001B[2Jb\".";
    for (const std::string road : roads) {
        int status = -1;
        const std::string out = on(road, status);
        EXPECT_EQ(1, status) << road << "\n" << out;
        EXPECT_EQ("ko_host " + road + ": the reason: " + reason, line_with(out, reason))
            << out;
        EXPECT_EQ(std::string::npos, out.find('\x1b')) << out;
    }
}

const char* const geographic_wkt =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// The feature layers of a described map, into groups, by name.
void feature_layer_names(const nlohmann::json& layers, std::vector<std::string>& names) {
    for (const auto& layer : layers) {
        if (layer["type"] == "group")
            feature_layer_names(layer["layers"], names);
        else
            names.push_back(layer["name"]);
    }
}

// A map in degrees: its own coordinate system geographic, or none and its
// layers' geographic. Both roads build as before and warn; the sample's own
// map, in UTM metres, gives no warning.
TEST_F(BothRoads, CoordinatesInDegreesAreWarnedOf) {
    copy_sample();
    const std::string map_name = document("build")["maps"][0]["name"];
    for (const std::string road : roads) {
        int status = -1;
        const std::string out = on(road, status);
        ASSERT_EQ(0, status) << road << "\n" << out;
        EXPECT_EQ(std::string::npos, out.find("warning: the focus map")) << out;
        std::filesystem::remove_all(root.path("/" + road + "/geols1"));
    }
    const std::string in_degrees = u8": its coordinates are degrees, but the scales take metres";
    for (const std::string road : roads) {
        nlohmann::json description = document(road);
        description["maps"][0]["spatial_reference"] = {{"wkt", geographic_wkt}};
        set_document(road, description);
        int status = -1;
        const std::string out = on(road, status);
        EXPECT_EQ(0, status) << road << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(u8"Разрез построен!")) << out;
        const std::string warning = line_with(out, in_degrees);
        EXPECT_EQ(0u, warning.rfind("ko_host " + road + ": warning: the focus map \"" + map_name +
                                        "\" has the geographic coordinate system ",
                                    0))
            << out;
        std::filesystem::remove_all(root.path("/" + road + "/geols1"));
    }
    // No system of the map's own: the layers' are geographic, every one.
    for (const std::string road : roads) {
        nlohmann::json description = document(road);
        description["maps"][0]["spatial_reference"] = nullptr;
        set_document(road, description);
        std::vector<std::string> names;
        feature_layer_names(description["maps"][0]["layers"], names);
        std::string layers;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(root.path("/" + road + "/area1")))
            if (entry.path().extension() == ".prj")
                std::ofstream(entry.path()) << geographic_wkt;
        for (const std::string& name : names)
            layers += (layers.empty() ? "\"" : ", \"") + name + "\"";
        int status = -1;
        const std::string out = on(road, status);
        EXPECT_EQ(0, status) << road << "\n" << out;
        const std::string warning =
            "ko_host " + road + ": warning: the focus map \"" + map_name +
            "\" has no coordinate system, and the coordinate systems of its layers " + layers +
            " are geographic: their coordinates are degrees, but the scales take metres";
        EXPECT_EQ(0u, line_with(out, warning).rfind(warning, 0)) << out;
        std::filesystem::remove_all(root.path("/" + road + "/geols1"));
    }
}

// A document whose folder, or the folder of one of whose layers, the ANSI
// code page 1251 cannot hold: both roads refuse it before anything is
// done, naming the folder; the click opens no dialog.
TEST_F(BothRoads, AFolderTheCodePageCannotHoldIsRefusedFirst) {
    const std::string outside = root.path("/out");
    const std::string save = root.path("/saved.json");
    // The document in a folder of its own name.
    copy_sample(u8"/Müller");
    for (const std::string road : roads) {
        int status = -1;
        const std::string out = on(road, status, u8"/Müller", outside + "/r.shp", save);
        EXPECT_EQ(2, status) << road << "\n" << out;
        const std::string refusal = "ko_host " + road + ": the ANSI code page 1251 cannot hold " +
                                    root.path(u8"/Müller/" + road) +
                                    ", the folder of the document document.json\n";
        EXPECT_NE(std::string::npos, out.find(refusal)) << out;
        EXPECT_EQ(std::string::npos, out.find("step 1")) << out;
    }
    // The first layer's data in such a folder.
    copy_sample();
    for (const std::string road : roads) {
        std::filesystem::rename(root.path("/" + road + "/area1/shape"),
                                root.path("/" + road + u8"/area1/façade"));
        std::string text = read_file(root.path("/" + road + "/document.json"));
        for (size_t at; (at = text.find("area1/shape/")) != std::string::npos;)
            text.replace(at, 12, u8"area1/façade/");
        std::ofstream(root.path("/" + road + "/document.json")) << text;
        const nlohmann::json description = document(road);
        int status = -1;
        const std::string out = on(road, status, "", outside + "/r.shp", save);
        EXPECT_EQ(2, status) << road << "\n" << out;
        const std::string refusal =
            "ko_host " + road + ": the ANSI code page 1251 cannot hold " +
            root.path("/" + road + u8"/area1/façade") + ", the folder of the layer \"" +
            description["maps"][0]["layers"][0]["name"].get<std::string>() + "\" of the map \"" +
            description["maps"][0]["name"].get<std::string>() + "\"\n";
        EXPECT_NE(std::string::npos, out.find(refusal)) << out;
        EXPECT_EQ(std::string::npos, out.find("step 1")) << out;
        EXPECT_FALSE(std::filesystem::exists(root.path("/" + road + "/geols1"))) << road;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(root.path("/saved.json")));
}

} // namespace
