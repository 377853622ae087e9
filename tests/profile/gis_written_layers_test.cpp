// Layers as a GIS user brings them, written by GDAL itself (ogr2ogr) into a
// copy of the sample: a unit's area in m² in GDAL's Real, N(24,15), a
// postcode in an Integer of width 5, texts in KOI8-R and ISO-8859-1 that
// their .cpg names. A whole build copies every value, read back with
// ogrinfo and dbfdump; a .cpg the host cannot read fails it, naming the
// layer's file and the text.
#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "profile_test_support.h"
#include "support/command.h"

using namespace profile_test;

namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The values of a field as ogrinfo prints them ("  NAME (String) = ...").
std::vector<std::string> values_of(const std::string& info, const std::string& field) {
    std::vector<std::string> found;
    std::istringstream lines(info);
    const std::string start = "  " + field + " (";
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, start.size(), start) == 0)
            found.push_back(line.substr(line.find(") = ") + 4));
    return found;
}

class GisWrittenLayers : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(KO_SAMPLE_DIR, sample(), std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(root.path("/gdal"));
    }

    std::string sample(const std::string& tail = "") const { return root.path("/sample" + tail); }
    std::string geology(const std::string& layer) const {
        return sample("/area1/geology/" + layer);
    }

    // Writes a geological layer of the sample anew with ogr2ogr from the
    // SQL over its own features, its texts in the encoding, which GDAL
    // names in the .cpg; the layer's projection file stays.
    void rewrite(const std::string& layer, const std::string& encoding,
                 const std::string& sql) const {
        const std::string written = root.path("/gdal/" + layer);
        int status = -1;
        const std::string output =
            run("ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=" + encoding + " '" + written +
                    ".shp' '" + geology(layer) + ".shp' -sql \"" + sql + "\" 2>&1",
                &status);
        ASSERT_EQ(0, status) << output;
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
            std::filesystem::rename(written + ext, geology(layer) + ext);
    }

    // ko_host build on the copy, crossing the units and the faults into
    // out/; its standard error into err.
    std::string build(int& status, std::string& err) const {
        const std::string err_file = root.path("/build.err");
        const std::string out = ko_test::run(
            "cd '" + sample() +
                "' && '" KO_HOST_EXE "' build --document document.json"
                " --section-layer sectl --section-oid 1 --relief-layer physl"
                " --relief-file geols1/ramr/ramrl.shp --polygon-cross STRA_units=out/units.shp"
                " --line-cross TECT_faults=out/faults.shp 2> '" +
                err_file + "'",
            &status);
        err = read_file(err_file);
        return out;
    }

    temp_folder root;
};

// GDAL writes 1.5e8 into its N(24,15) with 14 decimals, the width being
// too narrow for 15, and a postcode of 40000 into an N(5,0); the build
// copies both into the output's columns of the same width and decimals,
// 1.5e8 with as many decimals as fit. The units' names in KOI8-R are
// written right in the output's code page 1251; the faults' "Rémich" in
// ISO-8859-1 is written "R?mich", with the warning of a value changed.
TEST_F(GisWrittenLayers, ABuildCopiesTheirFieldsAndTextsWhole) {
    const std::vector<std::string> names =
        values_of(run("ogrinfo -ro -al -q '" + geology("STRA_units.shp") + "'"), "NAME");
    ASSERT_EQ(5u, names.size());
    rewrite("STRA_units", "KOI8-R",
            "SELECT NAME, CAST(150000000 AS float) AS AREA_M2, CAST(40000 AS integer(5)) AS ZIP "
            "FROM STRA_units");
    rewrite("TECT_faults", "ISO-8859-1", u8"SELECT 'Rémich' AS PLACE FROM TECT_faults");
    EXPECT_EQ("KOI8-R", read_file(geology("STRA_units.cpg")));
    EXPECT_EQ("ISO-8859-1", read_file(geology("TECT_faults.cpg")));
    EXPECT_TRUE(has(run("dbfdump -r '" + geology("STRA_units.dbf") + "'"),
                    "150000000.00000000000000 40000"));

    int status = -1;
    std::string err;
    const std::string out = build(status, err);
    ASSERT_EQ(0, status) << out << err;

    const std::string units = run("ogrinfo -ro -al '" + sample("/out/units.shp") + "' 2>&1");
    EXPECT_TRUE(has(units, "\nAREA_M2: Real (24.15)\n")) << units;
    EXPECT_TRUE(has(units, "\nZIP: Integer (5.0)\n")) << units;
    const std::vector<std::string> areas = values_of(units, "AREA_M2"),
                                   zips = values_of(units, "ZIP"),
                                   copied = values_of(units, "NAME");
    ASSERT_FALSE(copied.empty()) << units;
    EXPECT_EQ(std::vector<std::string>(copied.size(), "150000000.000000000000000"), areas);
    EXPECT_EQ(std::vector<std::string>(copied.size(), "40000"), zips);
    for (const std::string& name : copied)
        EXPECT_EQ(1u, std::set<std::string>(names.begin(), names.end()).count(name)) << name;
    const std::string table = run("dbfdump -r '" + sample("/out/units.dbf") + "'");
    EXPECT_TRUE(has(table, "150000000.00000000000000 40000")) << table;
    EXPECT_EQ("1251", read_file(sample("/out/units.cpg")));

    const std::string faults = run("ogrinfo -ro -al -q '" + sample("/out/faults.shp") + "'");
    const std::vector<std::string> places = values_of(faults, "PLACE");
    ASSERT_FALSE(places.empty()) << faults;
    EXPECT_EQ(std::vector<std::string>(places.size(), "R?mich"), places);
    // (The warning apart: a test's condition is also a text of the code page
    // 1251, which has no "é".)
    const std::string warning = "ko_host build: warning: " + sample("/out/faults.shp") +
                                ", field PLACE: " + std::to_string(places.size()) +
                                (places.size() == 1 ? " value" : " values") +
                                u8" changed, holding characters the code page 1251 of its "
                                u8"table lacks; the first, \"Rémich\", is written as \"R?mich\"\n";
    EXPECT_TRUE(has(err, warning)) << err;
}

// A .cpg that GDAL wrote for a code page the host does not read (GB18030)
// fails the build as the document is opened, naming the layer's file, its
// .cpg and the text; nothing is written.
TEST_F(GisWrittenLayers, ACpgTheHostCannotReadFailsTheBuildNamingIt) {
    rewrite("STRA_units", "GB18030", "SELECT NAME FROM STRA_units");
    int status = -1;
    std::string err;
    const std::string out = build(status, err);
    EXPECT_EQ(1, status) << out << err;
    EXPECT_TRUE(has(err, ": cannot open the shapefile " + geology("STRA_units.shp") +
                             ": its code page file " + geology("STRA_units.cpg") +
                             " names \"GB18030\", a code page the host does not read, so its "
                             "texts cannot be read\n"))
        << err;
    EXPECT_FALSE(std::filesystem::exists(sample("/out")));
    EXPECT_FALSE(std::filesystem::exists(sample("/geols1")));
}

} // namespace
