// What both roads to a build tell of a user's own data, on copies of the
// sample document: ko_host build and ko_host click, which plays the dialog
// with its defaults. A value that does not convert is named where it stands.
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
        EXPECT_EQ("ko_host " + road + ": the host reports: " + reason, line_with(out, reason))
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
        EXPECT_EQ("ko_host " + road + ": the host reports: " + reason, line_with(out, reason))
            << out;
        EXPECT_EQ(std::string::npos, out.find('\x1b')) << out;
    }
}

} // namespace
