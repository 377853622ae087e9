// The host application's build command on a copy of the sample document:
// a whole build from the command line, and the options it refuses.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "profile_test_support.h"

using namespace profile_test;

namespace {

class BuildCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(KO_SAMPLE_DIR, root.path("/sample"),
                              std::filesystem::copy_options::recursive);
    }

    // Runs ko_host build in the sample folder with the arguments.
    std::string build(const std::string& args, int& status) const {
        return run("cd '" + root.path("/sample") + "' && '" + KO_HOST_EXE + "' build " + args,
                   &status);
    }

    temp_folder root;
};

const std::string basic = "--document document.json --section-layer sectl "
                          "--relief-layer physl --relief-file geols1/ramr/ramrl.shp";

TEST_F(BuildCommand, WholeBuildFromTheCommandLine) {
    int status = -1;
    const std::string output =
        build(basic + " --section-oid 1 --x-scale 100000 --y-scale 25000"
                      " --line-cross TECT_faults=geols1/TECT/TECT_faults.shp"
                      // A layer by the name the map shows (UTF-8 on the command line).
                      u8" --polygon-cross 'Тектонические зоны=geols1/TECT/TECT_zones.shp'"
                      " --grav-layer gravl --grav-file geols1/gfys/gravl.shp"
                      " --magn-layer magnl --magn-field Z --magn-file geols1/gfys/magnl.shp"
                      " --save saved.json",
              status);
    ASSERT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("result 0")) << output;
    for (const char* shp :
         {"ramr/ramrl.shp", "ramr/ramrl_axis.shp", "ramr/ramrl_text.shp", "TECT/TECT_faults.shp",
          "TECT/TECT_zones.shp", "gfys/gravl.shp", "gfys/magnl_text.shp"})
        EXPECT_TRUE(file_exists(root.path("/sample/geols1/") + shp)) << shp;
    // The scales are denominators: at 1 : 100 000 the sea line is the section
    // length (all parts joined) times 0.001.
    const shapefile_content relief = read_shapefile(root.path("/sample/geols1/ramr/ramrl.shp"));
    ASSERT_EQ(2u, relief.shapes.size());
    const shapefile_content sections = read_shapefile(root.path("/sample/area1/shape/sectl.shp"));
    coords joined;
    for (const coords& part : sections.shapes[1].parts)
        joined.insert(joined.end(), part.begin(), part.end());
    double length = 0;
    for (size_t i = 2; i + 1 < joined.size(); i += 2)
        length += std::hypot(joined[i] - joined[i - 2], joined[i + 1] - joined[i - 1]);
    expect_parts({{0, 0, length * 0.001, 0}}, relief.shapes[1].parts, 1e-9);
    const nlohmann::json saved = nlohmann::json::parse(read_file(root.path("/sample/saved.json")));
    ASSERT_EQ(2u, saved["maps"].size());
    EXPECT_EQ(u8"Профиль", saved["maps"][1]["name"]);
    EXPECT_EQ(4u, saved["maps"][1]["layers"].size());
    // The document given stays as it was.
    const nlohmann::json original =
        nlohmann::json::parse(read_file(root.path("/sample/document.json")));
    EXPECT_EQ(1u, original["maps"].size());
}

// A relief index whose entries lead to the first isoline would give
// another relief, reported as built. The read fails naming the file and the
// record: the build fails, writes nothing and saves nothing.
TEST_F(BuildCommand, AnIndexThatLeadsElsewhereFailsTheBuild) {
    ko_test::point_index_at_first_record(root.path("/sample/area1/shape/physl.shx"));
    int status = -1;
    const std::string output = build(basic + " --section-oid 1 --save saved.json", status);
    EXPECT_EQ(1, status) << output;
    EXPECT_NE(std::string::npos, output.find("result 1")) << output;
    EXPECT_NE(std::string::npos, output.find("area1/shape/physl.shp, record 2")) << output;
    EXPECT_NE(std::string::npos, output.find("the document is not saved")) << output;
    EXPECT_FALSE(std::filesystem::exists(root.path("/sample/saved.json")));
    EXPECT_FALSE(std::filesystem::exists(root.path("/sample/geols1")));
}

// The file written is the file the saved document records: a relief file
// typed "relief.shp.bak" is relief.shp.shp with its own index and table,
// which the saved document opens again; a name without a file name, which
// no save dialog returns, is refused before anything is written or saved,
// the document given included.
TEST_F(BuildCommand, TheShapefileWrittenIsTheOneTheDocumentRecords) {
    int status = -1;
    std::string output =
        build("--document document.json --section-layer sectl --section-oid 1 --relief-layer physl "
              "--relief-file out/relief.shp.bak --save saved.json",
              status);
    ASSERT_EQ(0, status) << output;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
        EXPECT_TRUE(file_exists(root.path("/sample/out/relief.shp") + ext)) << ext;
    EXPECT_FALSE(file_exists(root.path("/sample/out/relief.shx")));
    const std::vector<std::string> files = ko_test::files_under(root.path("/sample/out"));
    const nlohmann::json saved = nlohmann::json::parse(read_file(root.path("/sample/saved.json")));
    EXPECT_NE(std::string::npos, saved["maps"][1].dump().find("\"out/relief.shp.shp\""));
    output =
        run("cd '" + root.path("/sample") + "' && '" + KO_HOST_EXE + "' open saved.json", &status);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("layer \"relief.shp.shp\"")) << output;
    const shapefile_content relief = read_shapefile(root.path("/sample/out/relief.shp.shp"));
    EXPECT_EQ(2u, relief.shapes.size());
    EXPECT_EQ(relief.shapes.size(), relief.values.size());
    EXPECT_NE(std::string::npos,
              ogrinfo(root.path("/sample/out/relief.shp.shp")).find("Feature Count: 2"));

    const std::string document = read_file(root.path("/sample/document.json"));
    for (const char* file : {"out/", ".", "out/.shp"}) {
        for (const char* save : {"", " --save failed.json"}) {
            output =
                build(basic.substr(0, basic.find("--relief-file")) + "--relief-file " + file + save,
                      status);
            EXPECT_EQ(2, status) << file << save << "\n" << output;
            EXPECT_NE(std::string::npos, output.find("--relief-file: the path \"" +
                                                     std::string(file) + "\" has no file name"))
                << output;
            EXPECT_EQ(std::string::npos, output.find(u8"Разрез построен!")) << output;
        }
    }
    EXPECT_EQ(document, read_file(root.path("/sample/document.json")));
    EXPECT_FALSE(std::filesystem::exists(root.path("/sample/failed.json")));
    EXPECT_EQ(files, ko_test::files_under(root.path("/sample/out")));
    for (const char* left : {"/.shp", "/.shx", "/.dbf", "/_axis.shp"})
        EXPECT_FALSE(std::filesystem::exists(root.path("/sample") + left)) << left;
}

// Layers whose files do not hold what they say: an isoline of another shape
// type or with its points in no part, a faults' index one entry short (its
// header mended), a table one row short. Each would drop an isoline or a
// tick, or give a tick empty values, and report the section as built; each
// is a read error naming the file and the record or the table, the build
// fails and nothing is saved or written.
TEST_F(BuildCommand, LayersWhoseFilesDisagreeFailTheBuild) {
    const std::string physl = root.path("/sample/area1/shape/physl.shp");
    const std::string faults = root.path("/sample/area1/geology/TECT_faults");
    const struct {
        std::function<void()> spoil;
        std::string message;
    } cases[] = {
        {[&] { ko_test::write_record_number(physl, 1, 0, 5); },
         "area1/shape/physl.shp, record 2: its shape type 5 is not the file's own 3"},
        {[&] { ko_test::write_record_number(physl, 1, 36, 0); },
         "area1/shape/physl.shp, record 2: its "},
        {[&] { ko_test::drop_last_index_entry(faults + ".shx"); },
         "area1/geology/TECT_faults.shp: its index " + faults + ".shx names"},
        {[&] { ko_test::drop_last_table_row(faults + ".dbf"); },
         "its table " + faults + ".dbf has"},
    };
    const std::string clean = root.path("/clean");
    std::filesystem::copy(root.path("/sample"), clean, std::filesystem::copy_options::recursive);
    for (const auto& c : cases) {
        std::filesystem::remove_all(root.path("/sample"));
        std::filesystem::copy(clean, root.path("/sample"),
                              std::filesystem::copy_options::recursive);
        c.spoil();
        int status = -1;
        const std::string output =
            build(basic + " --section-oid 1 --line-cross TECT_faults=geols1/TECT/TECT_faults.shp"
                          " --save saved.json",
                  status);
        EXPECT_EQ(1, status) << c.message << "\n" << output;
        EXPECT_NE(std::string::npos, output.find(c.message)) << output;
        EXPECT_EQ(std::string::npos, output.find(u8"Разрез построен!")) << output;
        EXPECT_FALSE(std::filesystem::exists(root.path("/sample/saved.json")));
        EXPECT_FALSE(std::filesystem::exists(root.path("/sample/geols1")));
    }
}

// Links planted at output names, dangling or leading to the document: the
// build fails naming the file, nothing is written through the link, and
// what it leads to stays as it was, byte for byte.
TEST_F(BuildCommand, LinksAtOutputNamesAreNeverWrittenThrough) {
    enum link_kind { dangling, symbolic, hard };
    struct planted {
        const char* name;
        link_kind kind;
        const char* reported;
    };
    const std::vector<planted> cases = {
        {"ramrl.shp", dangling, "ramr/ramrl.shp is a symbolic link"}, // by the host
        {"ramrl.cpg", symbolic, "ramr/ramrl.cpg is a symbolic link"}, // by the host
        {"ramrl_axis.shp", dangling, "ramr/ramrl_axis.shp"},          // by the system
        {"ramrl.prj", symbolic, "ramr/ramrl.prj"},                    // by the system
        {"ramrl.prj", hard, "ramr/ramrl.prj"},                        // by the system
    };
    const std::string document = root.path("/sample/document.json");
    const std::string stray = root.path("/sample/stray.shp");
    const std::string original = read_file(document);
    for (const planted& c : cases) {
        std::filesystem::remove_all(root.path("/sample/geols1"));
        std::filesystem::create_directories(root.path("/sample/geols1/ramr"));
        const std::string link = root.path("/sample/geols1/ramr/") + c.name;
        if (c.kind == hard)
            std::filesystem::create_hard_link(document, link);
        else
            std::filesystem::create_symlink(c.kind == dangling ? stray : document, link);
        int status = -1;
        const std::string output = build(basic + " --section-oid 1 --save saved.json", status);
        EXPECT_EQ(1, status) << c.name << "\n" << output;
        EXPECT_NE(std::string::npos, output.find(c.reported)) << c.name << "\n" << output;
        EXPECT_EQ(original, read_file(document)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(stray)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(root.path("/sample/saved.json"))) << c.name;
    }
}

TEST_F(BuildCommand, RefusesBadOptionsAndWritesNothing) {
    struct refused {
        std::string args;
        std::string message;
    };
    std::filesystem::create_directories(root.path("/sample/old"));
    std::ofstream(root.path("/sample/old/r.dbf")) << "old";
    // The object ids a layer's data has, as --section-oid takes them: its
    // record numbers; all of a few, the first ten of many and how many.
    const auto ids = [this](const std::string& shp, size_t shown) {
        const size_t count = read_shapefile(root.path("/sample/area1/shape/" + shp)).shapes.size();
        std::string text;
        for (size_t i = 0; i < std::min(count, shown); ++i)
            text += (i ? ", " : "") + std::to_string(i);
        return count > shown
                   ? "its " + std::to_string(count) + " object ids begin " + text + ", ..."
                   : "its object ids are " + text;
    };
    const std::vector<refused> cases = {
        {"--section-layer sectl", "--document is needed"},
        {basic + " --colour red", "no option --colour"},
        {basic + " --x-scale abc", "--x-scale takes a scale denominator"},
        {basic + " --y-scale 0", "--y-scale takes a scale denominator"},
        {basic + " --section-oid -1", "--section-oid takes an object id"},
        {basic + " --section-oid 99",
         "the layer sectl has no object 99: " + ids("sectl.shp", 10) + "\n"},
        {"--document document.json --section-layer physl --section-oid 999999 "
         "--relief-layer physl --relief-file r.shp",
         "the layer physl has no object 999999: " + ids("physl.shp", 10) + "\n"},
        {basic + " --line-cross TECT_faults", "--line-cross takes LAYER=FILE.shp"},
        {basic + " --line-cross nothing=x.shp", "no feature layer nothing"},
        // A field the layer lacks: the value fields it has, and where the
        // option was left out, that its default was taken.
        {basic + " --relief-field HEIGHT", "has no value field HEIGHT; its value fields: ID, ABS\n"},
        // The dialog's field picker does not offer the object id.
        {basic + " --relief-field FID", "has no value field FID; its value fields: ID, ABS\n"},
        {basic + " --grav-layer physl --grav-file g.shp",
         "the layer physl has no value field Z, the field --grav-field takes when it is not "
         "given; its value fields: ID, ABS\n"},
        {basic + u8" --relief-field 'Высота出力'", "ANSI code page 1251 cannot hold"},
        {basic + " --grav-layer gravl", "--grav-file is needed"},
        // The dialog's own checks, with its messages.
        {basic + " --line-cross TECT_faults=geols1/ramr/RAMRL_axis.shp",
         u8"Имя файла \"" + root.path("/sample/geols1/ramr/ramrl_axis.shp") +
             u8"\" используется более одного раза"},
        {basic + " --line-cross TECT_faults=old/r.shp",
         u8"Файл \"" + root.path("/sample/old/r.dbf") + u8"\" уже существует."},
        // The name the dialog's file panel makes of a typed "r.txt".
        {basic + " --line-cross TECT_faults=old/r.txt",
         u8"вместо \"" + root.path("/sample/old/r.shp") + "\""},
        // Only the layers the dialog lists in each place.
        {basic + " --line-cross STRA_units=s.shp", "the layer STRA_units cannot serve here"},
        {basic + " --polygon-cross TECT_faults=f.shp", "the layer TECT_faults cannot serve here"},
        {"--document document.json --section-layer STRA_units --relief-layer physl "
         "--relief-file r.shp",
         "--section-layer takes one of the line layers"},
        {"--document document.json --section-layer sectl --relief-layer STRA_units "
         "--relief-file r.shp",
         "--relief-layer takes one of the line layers"},
        {basic + " --grav-layer TECT_zones --grav-file g.shp", "--grav-layer takes one of the"},
        {basic + " --line-cross TECT_faults=a.shp --line-cross TECT_faults=b.shp",
         "--line-cross names the layer TECT_faults twice"},
        // A control character in a path would cut the name short.
        {basic + " --line-cross \"TECT_faults=$(printf 'a\\001b.shp')\"",
         "the control character \\u0001 at byte 2"},
        {"--document \"$(printf 'doc\\tument.json')\" --section-layer sectl --relief-layer physl "
         "--relief-file r.shp",
         "--document: the path \"doc\\u0009ument.json\" has the control character"},
        // C1 controls as C0 ones: U+009B is the terminal's CSI.
        {"--document \"$(printf 'doc\\302\\23331m.json')\" --section-layer sectl "
         "--relief-layer physl --relief-file r.shp",
         "--document: the path \"doc\\u009B31m.json\" has the control character \\u009B at byte 4"},
        {basic + " --grav-layer gravl --grav-file \"$(printf 'g\\302\\205.shp')\"",
         "--grav-file: the path \"g\\u0085.shp\" has the control character \\u0085 at byte 2"},
        {basic + " --save \"$(printf 'saved\\302\\237.json')\"",
         "--save: the path \"saved\\u009F.json\" has the control character \\u009F"},
        {basic + " stray", "unexpected argument stray"},
        {basic + " --save ''", "--save needs a value"},
        {basic + " --relief-layer gravl", "--relief-layer is given twice"},
    };
    for (const refused& c : cases) {
        int status = -1;
        const std::string output = build(c.args, status);
        EXPECT_EQ(2, status) << c.args << "\n" << output;
        EXPECT_NE(std::string::npos, output.find(c.message)) << c.args << "\n" << output;
    }
    EXPECT_FALSE(std::filesystem::exists(root.path("/sample/geols1")));
    // Out of the assertion, whose text is converted to code page 1251: the
    // path is the checkout's, in which any letter may stand.
    const std::string sample = read_file(std::string(KO_SAMPLE_DIR) + "/document.json");
    EXPECT_EQ(sample, read_file(root.path("/sample/document.json")));
}

// A name that a save dialog never returns, a folder or an extension alone,
// is refused by every output option before anything is written: built, the
// relief would be written before the nameless output failed, and its files
// would then refuse the corrected run.
TEST_F(BuildCommand, OutputNamesWithoutAFileNameAreRefusedBeforeAnythingIsWritten) {
    const std::string inputs = "--document document.json --section-layer sectl "
                               "--relief-layer physl --save saved.json";
    const std::string relief = inputs + " --relief-file out/r.shp";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {inputs + " --relief-file out/",
         "--relief-file: the path \"out/\" has no file name: it names a folder"},
        {relief + " --grav-layer gravl --grav-file .",
         "--grav-file: the path \".\" has no file name: it names a folder"},
        {relief + " --magn-layer magnl --magn-file 'out\\'",
         "--magn-file: the path \"out\\\" has no file name: it names a folder"},
        {relief + " --line-cross TECT_faults=out/..",
         "--line-cross: the path \"out/..\" has no file name: it names a folder"},
        {relief + " --polygon-cross STRA_units=out/.shp",
         "--polygon-cross: the path \"out/.shp\" has no file name, only an extension"},
        {inputs + " --relief-file ' .shp '",
         "--relief-file: the path \" .shp \" has no file name, only an extension"},
    };
    const std::vector<std::string> files = ko_test::files_under(root.path("/sample"));
    for (const auto& c : cases) {
        int status = -1;
        const std::string output = build(c.args, status);
        EXPECT_EQ(2, status) << c.args << "\n" << output;
        EXPECT_NE(std::string::npos, output.find(c.message)) << c.args << "\n" << output;
        EXPECT_EQ(files, ko_test::files_under(root.path("/sample"))) << c.args;
    }
}

// A build makes the map it adds the focus map, and saves the document so:
// the same build on the saved document finds no section layer there. The
// refusal names the focus map and the map that has the layer, and the way
// back, which builds.
TEST_F(BuildCommand, ASecondBuildOnTheSavedDocumentSaysWhichMapHasTheLayer) {
    int status = -1;
    std::string output = build(basic + " --save saved.json", status);
    ASSERT_EQ(0, status) << output;
    const std::string first_map =
        nlohmann::json::parse(read_file(root.path("/sample/document.json")))["maps"][0]["name"];
    output = build("--document saved.json --section-layer sectl --relief-layer physl "
                   "--relief-file again/ramrl.shp",
                   status);
    EXPECT_EQ(2, status) << output;
    const std::string refusal =
        u8"ko_host build: the focus map \"Профиль\" (map 1) has no feature layer sectl: "
        "--section-layer takes one of the line layers (polylines or lines) the dialog lists "
        "there: ";
    EXPECT_NE(std::string::npos, output.find(refusal)) << output;
    const std::string where =
        "; the map \"" + first_map +
        "\" (map 0) holds it (a build makes the map it adds the active view and the focus map: "
        "\"focus_map\": 0 and \"active_view\": 0 in the document make map 0 the focus map "
        "again)\n";
    EXPECT_NE(std::string::npos, output.find(where)) << output;
    EXPECT_FALSE(std::filesystem::exists(root.path("/sample/again")));

    nlohmann::json saved = nlohmann::json::parse(read_file(root.path("/sample/saved.json")));
    saved["focus_map"] = 0;
    saved["active_view"] = 0;
    std::ofstream(root.path("/sample/saved.json")) << saved.dump(2);
    output = build("--document saved.json --section-layer sectl --relief-layer physl "
                   "--relief-file again/ramrl.shp",
                   status);
    EXPECT_EQ(0, status) << output;
}

TEST_F(BuildCommand, DocumentThatDoesNotOpenOrBuildThatFails) {
    int status = -1;
    std::string output = build("--document none.json --section-layer a --relief-layer b "
                               "--relief-file r.shp",
                               status);
    EXPECT_EQ(1, status) << output;
    EXPECT_NE(std::string::npos, output.find("none.json")) << output;
    // A folder of the output that cannot be made: the build runs, fails with
    // 1 and the dialog's failure box says so.
    std::ofstream(root.path("/sample/blocker")) << "a file, not a folder";
    output = build(basic + " --line-cross TECT_faults=blocker/f.shp --save failed.json", status);
    EXPECT_EQ(1, status) << output;
    EXPECT_NE(std::string::npos, output.find("result 1")) << output;
    EXPECT_NE(std::string::npos, output.find(u8"Ошибка при выполнении.")) << output;
    EXPECT_FALSE(std::filesystem::exists(root.path("/sample/failed.json")));
}

} // namespace
