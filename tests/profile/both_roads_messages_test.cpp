// What both roads to a build tell of a user's own data, on copies of the
// sample document: ko_host build and ko_host click, which plays the dialog
// with its defaults. A value that does not convert is named where it stands,
// coordinates in degrees are warned of, and a folder the system's code page
// cannot hold is refused where an output would go under it.
#include <shapefil.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "profile_test_support.h"
#include "support/ansi_path.h"

using namespace profile_test;

namespace {

const char* const roads[] = {"build", "click"};

class BothRoads : public ::testing::Test {
protected:
    void SetUp() override {
        int status = -1;
        const std::string out =
            run("KO_REGISTRY_FILE='" + root.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                    root.path("/short") + "' '" + KO_HOST_EXE + "' register '" +
                    ko_test::ansi_path_to(KO_VYT_SELVOR) + "'",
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
        EXPECT_EQ("ko_host " + road + ": the reason: " + reason, line_with(out, reason)) << out;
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
        EXPECT_EQ("ko_host " + road + ": the reason: " + reason, line_with(out, reason)) << out;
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
    // No system of the map's own: the layers the build reads decide. One
    // it does not read (the faults, not crossed) is not warned of; the
    // relief, which it reads, is, and it alone.
    for (const std::string road : roads) {
        nlohmann::json description = document(road);
        description["maps"][0]["spatial_reference"] = nullptr;
        set_document(road, description);
        const std::string data = root.path("/" + road + "/area1");
        std::ofstream(data + "/geology/TECT_faults.prj") << geographic_wkt;
        int status = -1;
        std::string out = on(road, status);
        EXPECT_EQ(0, status) << road << "\n" << out;
        EXPECT_EQ(std::string::npos, out.find("warning: the focus map")) << out;
        std::filesystem::remove_all(root.path("/" + road + "/geols1"));

        std::ofstream(data + "/shape/physl.prj") << geographic_wkt;
        out = on(road, status);
        EXPECT_EQ(0, status) << road << "\n" << out;
        const std::string warning =
            "ko_host " + road + ": warning: the focus map \"" + map_name +
            u8"\" has no coordinate system, and the coordinate system of the layer \"Рельеф\", "
            "which the build read, is geographic: its coordinates are degrees, but the scales "
            "take metres";
        EXPECT_EQ(0u, line_with(out, warning).rfind(warning, 0)) << out;
        std::filesystem::remove_all(root.path("/" + road + "/geols1"));
    }
}

// Moves the folder of a copy's data to another name, and its document's
// paths with it.
void move_data(const std::string& copy, const std::string& from, const std::string& to) {
    std::filesystem::rename(copy + "/" + from, copy + "/" + to);
    std::string text = read_file(copy + "/document.json");
    for (size_t at; (at = text.find(from + "/")) != std::string::npos;)
        text.replace(at, from.size() + 1, to + "/");
    std::ofstream(copy + "/document.json") << text;
}

// A folder that the ANSI code page 1251 cannot hold is refused only where
// an output would go under it. Data the build does not write under (the
// geology, not crossed) passes on both roads;
// the section layer's folder, from which the dialog derives its output
// folder, passes the build, which names its outputs, and is refused at the
// click's Apply, naming the folder and the layer, before anything is built.
TEST_F(BothRoads, AFolderTheCodePageCannotHoldIsRefusedOnlyWhereOutputsGo) {
    const std::string outside = root.path("/out");
    copy_sample();
    for (const std::string road : roads) {
        const std::string copy = root.path("/" + road);
        move_data(copy, "area1/geology", u8"area1/façade");
        int status = -1;
        const std::string out = on(road, status, "", outside + "/" + road + ".shp");
        EXPECT_EQ(0, status) << road << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(u8"Разрез построен!")) << road << "\n" << out;
        std::filesystem::remove_all(copy + "/geols1");
    }
    for (const std::string road : roads) {
        const std::string copy = root.path("/" + road);
        move_data(copy, "area1/shape", u8"area1/Қарағанды");
        int status = -1;
        const std::string out = on(road, status, "", outside + "/section.shp");
        std::filesystem::remove(root.path("/saved-click.json"));
        if (road == "build") {
            EXPECT_EQ(0, status) << out;
            continue;
        }
        EXPECT_EQ(2, status) << out;
        const std::string refusal = u8"ko_host click: step 1 {\"click\":\"Применить\"}: the ANSI "
                                    u8"code page 1251 cannot hold " +
                                    copy +
                                    u8"/area1/Қарағанды, the folder of the section layer "
                                    u8"\"Линии разрезов\", from which the dialog derives "
                                    u8"its output folder";
        EXPECT_EQ(0u, line_with(out, refusal).rfind(refusal, 0)) << out;
        EXPECT_EQ(std::string::npos, out.find(u8"Разрез построен!")) << out;
        EXPECT_FALSE(std::filesystem::exists(copy + "/geols1"));
    }
    EXPECT_FALSE(std::filesystem::exists(root.path("/saved-click.json")));
}

// A projection file the build cannot make (a folder bears its name): both
// roads give the same reason, naming the file as the user's system names
// it, though the dialog composes the path with '\\' where it derives it.
TEST_F(BothRoads, TheReasonNamesAFileAsTheUsersSystemDoes) {
    copy_sample();
    for (const std::string road : roads) {
        std::filesystem::create_directories(root.path("/" + road + "/geols1/ramr/ramrl.prj"));
        int status = -1;
        const std::string out = on(road, status);
        EXPECT_EQ(1, status) << road << "\n" << out;
        const std::string prj = root.path("/" + road + "/geols1/ramr/ramrl.prj");
        EXPECT_EQ("ko_host " + road + u8": the reason: Не создаётся файл " + prj + ".",
                  line_with(out, "the reason: "))
            << out;
    }
}

} // namespace
