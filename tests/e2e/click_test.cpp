// The main road end to end: ko_host registers the library and clicks its
// command on a copy of the sample document; the user script plays the
// dialog. The outputs are those of ko_host build for the same choices.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/files.h"

namespace {

// A copy of the sample document with a registry in which the library is
// registered.
class sample_click : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* copy : {"/click", "/build"})
            std::filesystem::copy(KO_SAMPLE_DIR, folder.path(copy),
                                  std::filesystem::copy_options::recursive);
        int status = -1;
        const std::string out =
            host("click", "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
        ASSERT_EQ(0, status) << out;
    }

    // ko_host with the arguments in one of the copies, errors included.
    std::string host(const std::string& copy, const std::string& args, int& status) const {
        return ko_test::run("cd '" + folder.path("/" + copy) + "' && KO_REGISTRY_FILE='" +
                                folder.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                                folder.path("/short") + "' '" + KO_HOST_EXE + "' " + args + " 2>&1",
                            &status);
    }
    std::string script(const std::string& name, const std::string& text) const {
        const std::string path = folder.path("/" + name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    ko_test::temp_folder folder;
};

// The names of a saved document's maps, and the layers of one map, groups
// with their members in brackets.
std::string layers_of(const nlohmann::json& layers) {
    std::string out;
    for (const auto& layer : layers) {
        out += (out.empty() ? "" : ", ") + layer.value("name", std::string());
        if (layer.contains("layers"))
            out += " [" + layers_of(layer["layers"]) + "]";
    }
    return out;
}

const char* const crossing_script = u8R"([
  {"tab": "Засечки полигонов"},
  {"check": "Стратиграфия", "in": "Список слоёв"},
  {"check": "Тектонические зоны", "in": "Список слоёв"},
  {"check": "Интрузии", "in": "Список слоёв"},
  {"tab": "Засечки линий"},
  {"check": "Разломы", "in": "Список слоёв"},
  {"check": "Рудные жилы"},
  {"check": "Прочие разрывы"},
  {"click": "Применить"}
])";

TEST_F(sample_click, ClickBuildsWhatTheBuildCommandBuilds) {
    int status = -1;
    const std::string out = host("click",
                                 "click --document document.json --script '" +
                                     script("cross.json", crossing_script) + "' --save saved.json",
                                 status);
    ASSERT_EQ(0, status) << out;
    for (const char* line :
         {u8"toolbar \"Построение профиля\": 1 item(s)\n",
          "item 0: vyt_selvor.ko_selvor_command_impl (starts a group)\n",
          u8"command \"Построение профиля\" in category \"Построение профиля\", 16 x 16 bitmap\n",
          u8"step 9: {\"click\":\"Применить\"}\n[Сообщение] Разрез построен!\n",
          "every object of the click released\n", "document saved to saved.json\n"})
        EXPECT_NE(std::string::npos, out.find(line)) << line << "\n" << out;

    const std::string built =
        host("build",
             std::string("build --document document.json --section-layer sectl --section-oid 0") +
                 ko_test::sample_build_arguments + " --save built.json",
             status);
    ASSERT_EQ(0, status) << built;
    const std::vector<std::string> clicked = ko_test::files_under(folder.path("/click/geols1"));
    EXPECT_EQ(ko_test::files_under(folder.path("/build/geols1")), clicked);
    // Five files of each shapefile made through the host, four of each axis file.
    EXPECT_EQ(9u * 5 + 6 * 4, clicked.size());
    for (const std::string& file : clicked)
        EXPECT_EQ(ko_test::build_content(folder.path("/build/geols1/" + file)),
                  ko_test::build_content(folder.path("/click/geols1/" + file)))
            << file;

    // The saved document: the input stays, the new map with its groups is saved.
    EXPECT_EQ(ko_test::read_file(KO_SAMPLE_DIR "/document.json"),
              ko_test::read_file(folder.path("/click/document.json")));
    const auto saved = nlohmann::json::parse(ko_test::read_file(folder.path("/click/saved.json")));
    std::string profile;
    for (const auto& map : saved["maps"])
        if (map["name"] == u8"Профиль")
            profile = layers_of(map["layers"]);
    for (const char* group : {u8"Пересечения [", u8"Рельеф [", u8"График гравитационного поля [",
                              u8"График магнитного поля [", u8"Оси координат ["})
        EXPECT_NE(std::string::npos, profile.find(group)) << group << "\n" << profile;
}

TEST_F(sample_click, RefusedInputPrintsItsBoxesAndBuildsNothing) {
    int status = -1;
    const std::string out = host("click",
                                 "click --document document.json --script '" +
                                     script("refuse.json", u8R"([{"tab": "Рельеф"},
                                             {"pick": "Не выбран", "in": "Слой изолиний"},
                                             {"click": "Применить"}])") +
                                     "' --save saved.json",
                                 status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find(u8"step 3: {\"click\":\"Применить\"}\n"
                                          u8"[Ошибка!] Не задан слой изолиний рельефа.\n"
                                          u8"[Ошибка!] Ошибка при задании параметров.\n"))
        << out;
    // The reason is said again with the failure, on standard error.
    EXPECT_NE(std::string::npos,
              out.find(u8"ko_host click: the dialog is still open after the last step; step 3 "
                       u8"showed: [Ошибка!] Не задан слой изолиний рельефа. "
                       u8"[Ошибка!] Ошибка при задании параметров.\n"))
        << out;
    EXPECT_TRUE(ko_test::files_under(folder.path("/click/geols1")).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path("/click/saved.json")));
}

// A field list a step sets to its first item after it picked the field the
// dialog picks by default picks no field: the click says so, names the step
// that picked "Не выбрано" there and the value fields of the layer.
TEST_F(sample_click, AFieldListSetToNoFieldIsToldSo) {
    int status = -1;
    const std::string out = host("click",
                                 "click --document document.json --script '" +
                                     script("no_field.json", u8R"([{"tab": "Рельеф"},
                     {"pick": "ABS", "in": "Поле значений изолиний"},
                     {"pick": "Не выбрано", "in": "Поле значений изолиний"},
                     {"click": "Применить"}])") +
                                     "'",
                                 status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos,
              out.find(u8"; on the tab \"Рельеф\", \"Поле значений изолиний\" has no field "
                       u8"picked (step 3 picked \"Не выбрано\" in it); the value fields of its "
                       u8"layer \"Рельеф\": \"ID\", \"ABS\"\n"))
        << out;
    EXPECT_TRUE(ko_test::files_under(folder.path("/click/geols1")).empty());
}

// A build that fails: the click says why as the build command does, with
// the host's last error (the host's reason, then what the system met then)
// or the output the system's own writer could not open, and saves nothing.
// A link at the relief's name, which the host refuses to write through; a
// relief file in a folder that is a file, which the reason names as why the
// folder cannot be made; a folder where the relief's axis
// file goes, whose projection file, and that of the label file never made,
// are removed, while the relief, complete, stays.
TEST_F(sample_click, AFailedBuildTellsTheHostsLastErrorAndSavesNothing) {
    const std::string sample = folder.path("/click");
    std::filesystem::create_directories(sample + "/geols1/ramr");
    std::filesystem::create_symlink(sample + "/none.shp", sample + "/geols1/ramr/ramrl.shp");
    std::ofstream(sample + "/blocker") << "a file, not a folder";
    std::filesystem::create_directories(sample + "/axes/r_axis.shp");
    const struct {
        std::string script;
        std::string reported;
    } cases[] = {
        {u8R"([{"click": "Применить"}])",
         "the reason: cannot create the shapefile " + sample + "/geols1/ramr/ramrl.shp: the file " +
             sample +
             "/geols1/ramr/ramrl.shp is a symbolic link; an output is never written through a "
             u8"link — "},
        {u8R"([{"tab": "Рельеф"}, {"file": "blocker/r.shp", "in": "Файл с линией рельефа"},
               {"click": "Применить"}])",
         "the reason: no folder " + sample +
             u8"/blocker: it cannot be made: there is a file of that name — "},
        {u8R"([{"tab": "Рельеф"}, {"file": "axes/r.shp", "in": "Файл с линией рельефа"},
               {"click": "Применить"}])",
         "not written: " + sample + "/axes/r_axis.shp: Is a directory; the projection file " +
             "written for it, " + sample + "/axes/r_axis.prj, is removed\n"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string out = host("click",
                                     "click --document document.json --script '" +
                                         script("failing.json", c.script) + "' --save saved.json",
                                     status);
        EXPECT_EQ(1, status) << out;
        EXPECT_NE(std::string::npos, out.find(u8"[Ошибка!] Ошибка при выполнении.\n")) << out;
        EXPECT_NE(std::string::npos,
                  out.find(u8"ko_host click: the dialog is still open after the last step; step "))
            << out;
        EXPECT_NE(std::string::npos, out.find(u8" showed: [Ошибка!] Ошибка при выполнении.\n"))
            << out;
        EXPECT_NE(std::string::npos, out.find("ko_host click: " + c.reported)) << out;
        EXPECT_NE(std::string::npos, out.find("ko_host click: the document is not saved")) << out;
        EXPECT_FALSE(std::filesystem::exists(sample + "/saved.json"));
    }
    for (const char* file : {"r.shp", "r.shx", "r.dbf", "r.cpg", "r.prj"})
        EXPECT_TRUE(std::filesystem::exists(sample + "/axes/" + file)) << file;
    for (const char* file : {"r_axis.prj", "r_text.prj", "r_text.shp"})
        EXPECT_FALSE(std::filesystem::exists(sample + "/axes/" + file)) << file;
}

TEST_F(sample_click, DefaultsOrAnotherFolderAreAppliedAndNoStepFollowsTheApply) {
    int status = -1;
    std::string out = host("click", "click --document document.json", status);
    ASSERT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find(u8"[Сообщение] Разрез построен!")) << out;
    EXPECT_EQ(3u * 5 + 6 * 4, ko_test::files_under(folder.path("/click/geols1")).size());

    // Another section folder and relief file, picked with their "..."
    // buttons.
    auto in_folder = [&](const std::string& name, const std::string& more) {
        std::filesystem::create_directories(folder.path("/click/" + name));
        const std::string folder_step =
            u8R"({"folder": ")" + name + u8R"(", "in": "Папка разреза"})";
        const std::string file_step =
            u8R"({"file": ")" + name + u8R"(/relief", "in": "Файл с линией рельефа"})";
        return script(name + ".json", "[" + folder_step + u8R"(, {"tab": "Рельеф"}, )" + file_step +
                                          u8R"(, {"click": "Применить"})" + more + "]");
    };
    out = host("click", "click --document document.json --script '" + in_folder("other", "") + "'",
               status);
    ASSERT_EQ(0, status) << out;
    EXPECT_TRUE(std::filesystem::exists(folder.path("/click/other/relief.shp"))) << out;
    EXPECT_TRUE(std::filesystem::exists(folder.path("/click/other/gfys/gravl.shp"))) << out;

    // A step after the successful Apply has closed the dialog cannot be
    // played: the click fails and the document is not saved, although the
    // build has written its files.
    out = host("click",
               "click --document document.json --script '" +
                   in_folder("third", u8R"(, {"click": "Закрыть"})") + "' --save saved.json",
               status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find(u8"[Сообщение] Разрез построен!")) << out;
    EXPECT_NE(std::string::npos, out.find(u8"step 5 {\"click\":\"Закрыть\"}: the dialog closed at "
                                          u8"step 4; no form is open to play it on"))
        << out;
    EXPECT_TRUE(std::filesystem::exists(folder.path("/click/third/relief.shp"))) << out;
    EXPECT_FALSE(std::filesystem::exists(folder.path("/click/saved.json")));
}

// A click makes the map it adds the focus map of the document it saves, and
// the dialog lists the focus map's layers: on the saved document, a step
// naming a layer of the first map says where the layer is and how to make
// that map the focus map again, after which the step plays; a name that no
// map holds gets the list of items alone.
TEST_F(sample_click, ALayerOfAnotherMapIsToldWithTheWayBackToIt) {
    int status = -1;
    std::string out = host("click", "click --document document.json --save saved.json", status);
    ASSERT_EQ(0, status) << out;
    const auto check = [&](const std::string& layer) {
        return "click --document saved.json --script '" +
               script("check.json", u8R"([{"tab": "Засечки линий"}, {"check": ")" + layer +
                                        u8R"(", "in": "Список слоёв"}, {"click": "Закрыть"}])") +
               "'";
    };
    const std::string first_map = nlohmann::json::parse(
        ko_test::read_file(KO_SAMPLE_DIR "/document.json"))["maps"][0]["name"];
    out = host("click", check(u8"Разломы"), status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos,
              out.find(u8"no item \"Разломы\" in the check list; the items: \"ramrl_axis.shp\""))
        << out;
    EXPECT_NE(std::string::npos,
              out.find(u8"; the dialog works on the focus map \"Профиль\" (map 1), which has no "
                       u8"layer \"Разломы\"; the map \"" +
                       first_map +
                       "\" (map 0) holds it (a build makes the map it adds the active view and "
                       "the focus map: \"focus_map\": 0 and \"active_view\": 0 in the document "
                       "make map 0 the focus map again)\n"))
        << out;

    out = host("click", check(u8"Сбросы"), status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find(u8"no item \"Сбросы\" in the check list; the items: "))
        << out;
    EXPECT_EQ(std::string::npos, out.find("focus map")) << out;

    nlohmann::json saved =
        nlohmann::json::parse(ko_test::read_file(folder.path("/click/saved.json")));
    saved["focus_map"] = 0;
    saved["active_view"] = 0;
    std::ofstream(folder.path("/click/saved.json")) << saved.dump(2);
    out = host("click", check(u8"Разломы"), status);
    EXPECT_EQ(0, status) << out;
}

// A script given by its bare name, and the relative folders and files of
// its steps, are taken from the folder click is called in, not from the
// document's.
TEST_F(sample_click, ABareScriptAndItsRelativeNamesAreTakenFromWhereTheClickIsCalled) {
    const std::string caller = folder.path("/caller");
    std::filesystem::create_directories(caller + "/section");
    std::ofstream(caller + "/actions.json")
        << u8R"([{"folder": "section", "in": "Папка разреза"}, {"tab": "Рельеф"},
                 {"file": "out/relief", "in": "Файл с линией рельефа"},
                 {"click": "Применить"}])";
    int status = -1;
    const std::string out =
        host("caller", "click --document ../click/document.json --script actions.json", status);
    ASSERT_EQ(0, status) << out;
    EXPECT_TRUE(std::filesystem::exists(caller + "/out/relief.shp")) << out;
    EXPECT_TRUE(std::filesystem::exists(caller + "/section/gfys/gravl.shp")) << out;
    EXPECT_FALSE(std::filesystem::exists(folder.path("/click/out")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("/click/section")));
}

// A relief file the dialog names "relief.shp.shp" is the file written with
// its own index and table, and the one the saved document records and opens
// again; a name without a file name, which no save dialog returns, is
// refused before the dialog opens, and nothing is written.
TEST_F(sample_click, TheShapefileWrittenIsTheOneTheDocumentRecords) {
    auto relief_file = [&](const std::string& name) {
        return script(name.empty() ? "none.json" : name + ".json",
                      u8R"([{"tab": "Рельеф"}, {"file": "out/)" + name +
                          u8R"(", "in": "Файл с линией рельефа"}, {"click": "Применить"}])");
    };
    int status = -1;
    std::string out = host("click",
                           "click --document document.json --script '" +
                               relief_file("relief.shp.bak") + "' --save saved.json",
                           status);
    ASSERT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find(u8"[Сообщение] Разрез построен!")) << out;
    for (const char* ext : {".shp", ".shx", ".dbf"})
        EXPECT_TRUE(std::filesystem::exists(folder.path("/click/out/relief.shp") + ext)) << ext;
    EXPECT_FALSE(std::filesystem::exists(folder.path("/click/out/relief.shx")));
    EXPECT_NE(std::string::npos,
              ko_test::read_file(folder.path("/click/saved.json")).find("\"out/relief.shp.shp\""));
    out = host("click", "open saved.json", status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("layer \"relief.shp.shp\"")) << out;
    out =
        ko_test::run("ogrinfo -ro -al -so '" + folder.path("/click/out/relief.shp.shp") + "' 2>&1");
    EXPECT_NE(std::string::npos, out.find("Feature Count: 2")) << out;

    std::filesystem::create_directories(folder.path("/build/out"));
    out =
        host("build",
             "click --document document.json --script '" + relief_file("") + "' --save saved.json",
             status);
    EXPECT_EQ(2, status) << out;
    EXPECT_NE(std::string::npos,
              out.find("none.json: step 2: the path \"out/\" has no file name: it names a folder"))
        << out;
    EXPECT_FALSE(std::filesystem::exists(folder.path("/build/saved.json")));
    EXPECT_TRUE(ko_test::files_under(folder.path("/build/out")).empty());
    EXPECT_TRUE(ko_test::files_under(folder.path("/build/geols1")).empty());
}

// Both roads at every scale of the dialog: a denominator given to the build
// is the dialog's scale of that label, so their outputs are equal byte for
// byte. Scale i across goes with scale 13 - i up, so that 14 runs see every
// scale on both axes.
class scales_click : public sample_click, public ::testing::WithParamInterface<int> {};

const struct {
    const char* label;
    const char* denominator;
} dialog_scales[14] = {
    {"1 : 1", "1"},
    {"1 : 2", "2"},
    {"1 : 4", "4"},
    {"1 : 10", "10"},
    {"1 : 100", "100"},
    {"1 : 1000", "1000"},
    {"1 : 10 000", "10000"},
    {"1 : 25 000", "25000"},
    {"1 : 50 000", "50000"},
    {"1 : 100 000", "100000"},
    {"1 : 200 000", "2e5"},
    {"1 : 1 000 000", "1000000"},
    {"1 : 3 000 000", "3000000"},
    {"1 : 5 000 000", "5000000"},
};

TEST_P(scales_click, BothRoadsWriteTheSameBytes) {
    const auto& across = dialog_scales[GetParam()];
    const auto& up = dialog_scales[13 - GetParam()];
    std::string steps = crossing_script;
    steps.insert(steps.rfind("  {\"click\""),
                 std::string(u8"  {\"tab\": \"Рельеф\"},\n") + u8"  {\"pick\": \"" + across.label +
                     u8"\", \"in\": \"Горизонтальный\"},\n" + u8"  {\"pick\": \"" + up.label +
                     u8"\", \"in\": \"Вертикальный\"},\n");
    int status = -1;
    const std::string clicked_out =
        host("click", "click --document document.json --script '" + script("s.json", steps) + "'",
             status);
    ASSERT_EQ(0, status) << clicked_out;
    const std::string built_out =
        host("build",
             std::string("build --document document.json --section-layer sectl") +
                 ko_test::sample_build_arguments + " --x-scale " + across.denominator +
                 " --y-scale " + up.denominator,
             status);
    ASSERT_EQ(0, status) << built_out;
    const std::vector<std::string> clicked = ko_test::files_under(folder.path("/click/geols1"));
    ASSERT_EQ(ko_test::files_under(folder.path("/build/geols1")), clicked);
    for (const std::string& file : clicked)
        EXPECT_EQ(ko_test::build_content(folder.path("/build/geols1/" + file)),
                  ko_test::build_content(folder.path("/click/geols1/" + file)))
            << across.label << " across, " << up.label << " up: " << file;
}

INSTANTIATE_TEST_SUITE_P(EveryScale, scales_click, ::testing::Range(0, 14));

} // namespace
