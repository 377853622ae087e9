// What a build writes and how both roads tell it, ko_host build and the
// dialog's Apply in ko_host click, on copies of the sample document with the
// same choices: message boxes on standard output and failures on standard
// error, the outputs written listed alike; texts that the outputs' code page
// 1251 lacks written with '?' and counted; an output that the build made and
// could not complete removed, so that the corrected run builds.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "profile_test_support.h"
#include "support/ansi_path.h"
#include "support/command.h"

using namespace profile_test;

namespace {

const char* const roads[] = {"build", "click"};

// The section's first line, the relief, gravity and magnetic graphs as the
// dialog's defaults have them, and in out/ the faults (unless left out) and
// the stratigraphy crossed.
const char* const default_outputs = " --section-layer sectl --section-oid 0 --relief-layer physl"
                                    " --relief-file geols1/ramr/ramrl.shp"
                                    " --grav-layer gravl --grav-file geols1/gfys/gravl.shp"
                                    " --magn-layer magnl --magn-file geols1/gfys/magnl.shp";
const char* const faults_step = u8R"(
  {"tab": "Засечки линий"},
  {"check": "Разломы", "in": "Список слоёв"},
  {"select": "Разломы", "in": "Список слоёв"},
  {"file": "out/faults.shp", "in": "Выходной файл"},)";
const char* const units_steps = u8R"(
  {"tab": "Засечки полигонов"},
  {"check": "Стратиграфия", "in": "Список слоёв"},
  {"select": "Стратиграфия", "in": "Список слоёв"},
  {"file": "out/units.shp", "in": "Выходной файл"},
  {"click": "Применить"}
])";

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class OutputsRoads : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* road : roads)
            std::filesystem::copy(KO_SAMPLE_DIR, copy(road),
                                  std::filesystem::copy_options::recursive);
        const outcome registered =
            host("click", "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'");
        ASSERT_EQ(0, registered.status) << registered.out << registered.err;
    }

    std::string copy(const std::string& road) const { return root.path("/" + road); }

    // ko_host in a copy of the sample; its standard output and its standard
    // error apart.
    outcome host(const std::string& road, const std::string& args) const {
        const std::string err = root.path("/" + road + ".err");
        outcome o;
        o.out = ko_test::run("cd '" + copy(road) + "' && KO_REGISTRY_FILE='" +
                                 root.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                                 root.path("/short") + "' '" + KO_HOST_EXE + "' " + args + " 2> '" +
                                 err + "'",
                             &o.status);
        o.err = read_file(err);
        return o;
    }

    // The same choices on each road: the dialog's defaults, the faults
    // (unless left out) and the stratigraphy crossed into out/.
    outcome apply(const std::string& road, bool faults = true) const {
        if (road == "build")
            return host(road, std::string("build --document document.json") + default_outputs +
                                  (faults ? " --line-cross TECT_faults=out/faults.shp" : "") +
                                  " --polygon-cross STRA_units=out/units.shp");
        const std::string script = root.path("/script.json");
        std::ofstream(script, std::ios::binary)
            << "[" << (faults ? faults_step : "") << units_steps;
        return host(road, "click --document document.json --script '" + script + "'");
    }

    std::string units_table(const std::string& road) const {
        return copy(road) + "/area1/geology/STRA_units.dbf";
    }

    temp_folder root;
};

// Writes the texts (UTF-8, as the table's code page file says) into the
// NAME column of the stratigraphy's records, one a record.
void write_names(const std::string& dbf_path, const std::vector<std::string>& names) {
    DBFHandle dbf = DBFOpen(dbf_path.c_str(), "r+b");
    ASSERT_NE(nullptr, dbf);
    ASSERT_EQ(static_cast<int>(names.size()), DBFGetRecordCount(dbf));
    const int column = DBFGetFieldIndex(dbf, "NAME");
    for (size_t r = 0; r < names.size(); ++r)
        DBFWriteStringAttribute(dbf, static_cast<int>(r), column, names[r].c_str());
    DBFClose(dbf);
}

// Gives a column of a table another name, its type and width kept.
void rename_column(const std::string& dbf_path, const std::string& from, const std::string& to) {
    DBFHandle dbf = DBFOpen(dbf_path.c_str(), "r+b");
    ASSERT_NE(nullptr, dbf);
    const int column = DBFGetFieldIndex(dbf, from.c_str());
    ASSERT_LE(0, column) << from;
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, column, nullptr, &width, &decimals);
    EXPECT_TRUE(DBFAlterFieldDefn(dbf, column, to.c_str(), DBFGetNativeFieldType(dbf, column),
                                  width, decimals));
    DBFClose(dbf);
}

// The lines of a text that begin with the prefix, without it.
std::vector<std::string> lines_after(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

TEST_F(OutputsRoads, BothRoadsPrintBoxesOnStandardOutputAndListTheOutputsWritten) {
    std::vector<std::vector<std::string>> listed;
    for (const char* road : roads) {
        const outcome o = apply(road);
        ASSERT_EQ(0, o.status) << road << "\n" << o.out << o.err;
        EXPECT_TRUE(has(o.out, u8"[Сообщение] Разрез построен!\n")) << road << "\n" << o.out;
        EXPECT_EQ("", o.err) << road;
        std::vector<std::string> written;
        for (const std::string& path :
             lines_after(o.out, "ko_host " + std::string(road) + ": written: ")) {
            EXPECT_TRUE(file_exists(path)) << path;
            EXPECT_EQ(copy(road) + "/", path.substr(0, copy(road).size() + 1)) << path;
            written.push_back(path.substr(copy(road).size() + 1));
        }
        listed.push_back(written);
    }
    EXPECT_EQ(listed[0], listed[1]);
    const std::vector<std::string> expected = {"out/faults.shp",
                                               "out/units.shp",
                                               "geols1/ramr/ramrl.shp",
                                               "geols1/ramr/ramrl_axis.shp",
                                               "geols1/ramr/ramrl_text.shp",
                                               "geols1/gfys/gravl.shp",
                                               "geols1/gfys/gravl_axis.shp",
                                               "geols1/gfys/gravl_text.shp",
                                               "geols1/gfys/magnl.shp",
                                               "geols1/gfys/magnl_axis.shp",
                                               "geols1/gfys/magnl_text.shp"};
    EXPECT_EQ(expected, listed[0]);
}

// Values with letters the code page 1251 lacks are written with '?' in the
// outputs, which keep the code page 1251; each road warns, per output and
// field, how many values changed and the first of them, and ends with 0.
TEST_F(OutputsRoads, TextsTheCodePageLacksAreWrittenWithAWarningOnBothRoads) {
    const std::map<std::string, std::string> given = {{"L?tzebuerg", u8"Lëtzebuerg"},
                                                      {"Marnes ? S?d", u8"Marnes à Süd"}};
    for (const char* road : roads) {
        write_names(units_table(road), {u8"Lëtzebuerg", u8"Marnes à Süd", u8"Четвертичные пески",
                                        u8"Lëtzebuerg", u8"Marnes à Süd"});
        const outcome o = apply(road);
        ASSERT_EQ(0, o.status) << road << "\n" << o.out << o.err;
        const std::string units = copy(road) + "/out/units.shp";
        EXPECT_EQ("1251", read_file(copy(road) + "/out/units.cpg"));
        // The values as written, read back by shapelib in the code page the
        // .cpg names: those that changed are the ones the warning counts.
        const shapefile_content content = read_shapefile(units);
        ASSERT_EQ("NAME", content.field_names.at(0));
        std::vector<std::string> changed;
        for (const auto& row : content.values)
            if (given.count(row[0]))
                changed.push_back(row[0]);
        ASSERT_FALSE(changed.empty()) << road;
        const std::vector<std::string> warnings =
            lines_after(o.err, "ko_host " + std::string(road) + ": warning: ");
        ASSERT_EQ(1u, warnings.size()) << road << "\n" << o.err;
        EXPECT_EQ(units + ", field NAME: " + std::to_string(changed.size()) +
                      (changed.size() == 1 ? " value" : " values") +
                      " changed, holding characters the code page 1251 of its table lacks;"
                      " the first, \"" +
                      given.at(changed[0]) + "\", is written as \"" + changed[0] + "\"",
                  warnings[0]);
        EXPECT_FALSE(has(o.out, "warning")) << road;
        const std::string info = run("ogrinfo -ro -al -q '" + units + "'");
        EXPECT_TRUE(has(info, "NAME (String) = " + changed[0])) << info;
    }
}

// A column name the code page cannot hold ends the build after the faults'
// output was complete and the stratigraphy's created: that one is removed
// and named, the faults stay, a projection file of its name that was there
// stays as it was, and the corrected run builds it.
TEST_F(OutputsRoads, AnOutputTheBuildCouldNotCompleteIsRemovedAndTheCorrectedRunBuilds) {
    for (const char* road : roads) {
        rename_column(units_table(road), "CODE", u8"Größe");
        const std::string out = copy(road) + "/out";
        std::filesystem::create_directories(out);
        std::ofstream(out + "/units.prj") << "the user's projection";
        const outcome failed = apply(road);
        EXPECT_EQ(1, failed.status) << road << "\n" << failed.out << failed.err;
        EXPECT_TRUE(has(failed.out, u8"[Ошибка!] Ошибка при выполнении.\n")) << failed.out;
        // The box itself is printed on standard output only; standard error
        // may name it in a line of its own about the dialog left open.
        EXPECT_FALSE(has("\n" + failed.err, u8"\n[Ошибка!]")) << failed.err;
        EXPECT_TRUE(has(failed.err, "ko_host " + std::string(road) + ": not written: " + out +
                                        "/units.shp: removed, not complete: the build failed "
                                        "before its projection file " +
                                        out + "/units.prj was written\n"))
            << road << "\n"
            << failed.err;
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            EXPECT_FALSE(std::filesystem::exists(out + "/units" + ext)) << road << " " << ext;
        EXPECT_EQ("the user's projection", read_file(out + "/units.prj"));
        EXPECT_FALSE(read_shapefile(out + "/faults.shp").shapes.empty()) << road;
        EXPECT_EQ(381u, std::filesystem::file_size(out + "/faults.prj")) << road;

        rename_column(units_table(road), u8"Größe", "CODE");
        const outcome corrected = apply(road, false);
        ASSERT_EQ(0, corrected.status) << road << "\n" << corrected.out << corrected.err;
        EXPECT_FALSE(read_shapefile(out + "/units.shp").shapes.empty()) << road;
        EXPECT_EQ(381u, std::filesystem::file_size(out + "/units.prj")) << road;
    }
}

// The lines of a failed build's report on standard error, each without the
// command's prefix and with the copy's folder as "<copy>": the reason, each
// output not written and each kept.
std::vector<std::string> report_lines(const std::string& err, const std::string& road,
                                      const std::string& folder) {
    std::vector<std::string> lines;
    for (std::string line : lines_after(err, "ko_host " + road + ": ")) {
        if (line.rfind("the reason: ", 0) != 0 && line.rfind("not written: ", 0) != 0 &&
            line.rfind("kept: ", 0) != 0)
            continue;
        for (size_t at; (at = line.find(folder)) != std::string::npos;)
            line.replace(at, folder.size(), "<copy>");
        lines.push_back(line);
    }
    return lines;
}

// A click whose first Apply fails (its relief under a folder that is a
// file) tells that build as ko_host build tells the same one, at once: the
// reason, the relief's outputs not written, the faults kept. A second Apply
// that builds is told after it; one that the dialog's checks refuse (the
// faults kept are there) does not hide the first. Either way the click
// ends 1: a build it ran failed.
TEST_F(OutputsRoads, EveryBuildOfAClickIsToldAsBuildTellsItsOwn) {
    for (const char* road : roads)
        std::ofstream(copy(road) + "/blocker") << "a file";
    const outcome built = host("build", "build --document document.json --section-layer sectl"
                                        " --relief-layer physl --relief-file blocker/relief.shp"
                                        " --line-cross TECT_faults=out/faults.shp");
    ASSERT_EQ(1, built.status) << built.out << built.err;
    const std::vector<std::string> told = report_lines(built.err, "build", copy("build"));
    const std::vector<std::string> expected_tail = {
        "not written: <copy>/blocker/relief.shp", "not written: <copy>/blocker/relief_axis.shp",
        "not written: <copy>/blocker/relief_text.shp", "kept: <copy>/out/faults.shp"};
    ASSERT_EQ(5u, told.size()) << built.err;
    EXPECT_EQ(0u, told[0].rfind("the reason: no folder <copy>/blocker", 0)) << told[0];
    EXPECT_EQ(expected_tail, std::vector<std::string>(told.begin() + 1, told.end()));

    const std::string first_apply = u8R"([
      {"tab": "Засечки линий"}, {"check": "Разломы", "in": "Список слоёв"},
      {"select": "Разломы", "in": "Список слоёв"},
      {"file": "out/faults.shp", "in": "Выходной файл"},
      {"tab": "Рельеф"}, {"file": "blocker/relief.shp", "in": "Файл с линией рельефа"},
      {"tab": "Гравика"}, {"pick": "Не выбран", "in": "Слой изолиний"},
      {"tab": "Магнитка"}, {"pick": "Не выбран", "in": "Слой изолиний"},
      {"click": "Применить"},)";
    const struct {
        const char* then;
        bool builds_again;
    } cases[] = {
        {u8R"({"tab": "Засечки линий"}, {"uncheck": "Разломы", "in": "Список слоёв"},
              {"tab": "Рельеф"}, {"file": "out/relief.shp", "in": "Файл с линией рельефа"},
              {"click": "Применить"}])",
         true},
        {u8R"({"tab": "Рельеф"}, {"file": "out/relief.shp", "in": "Файл с линией рельефа"},
              {"click": "Применить"}])",
         false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(copy("click") + "/out");
        const std::string script = root.path("/two_applies.json");
        std::ofstream(script, std::ios::binary) << first_apply << c.then;
        const outcome clicked =
            host("click", "click --document document.json --script '" + script + "'");
        EXPECT_EQ(1, clicked.status) << clicked.out << clicked.err;
        EXPECT_TRUE(has(clicked.err, u8"ko_host click: step 11 {\"click\":\"Применить\"}: the "
                                     u8"build failed\n"))
            << clicked.err;
        EXPECT_EQ(told, report_lines(clicked.err, "click", copy("click"))) << clicked.err;
        if (c.builds_again)
            EXPECT_TRUE(
                has(clicked.out, "ko_host click: written: " + copy("click") + "/out/relief.shp\n") &&
                has(clicked.err, u8"ko_host click: step 11 {\"click\":\"Применить\"} ran a build "
                                 u8"that failed, as told above\n"))
                << clicked.out << clicked.err;
        else
            EXPECT_TRUE(has(clicked.err, "still open after the last step; step 14 showed: ") &&
                        has(clicked.err, "/out/faults.shp"))
                << clicked.err;
    }
}

} // namespace
