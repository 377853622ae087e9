// The writers' files as GDAL's ogrinfo reads them: a line set and a label
// set, each a .shp, .shx and .dbf, like the axis drawings.
#include "axes/file_dbf.h"
#include "axes/file_shp.h"
#include "core/path_util.h"
#include "core/pp2d.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// Reports whether ogrinfo can run: run_command gives the merged output, empty when the command
// cannot run, and the version line is expected to name GDAL.
bool has_ogrinfo() {
    return run_command("ogrinfo --version").find("GDAL") != std::string::npos;
}

// Writes three polyline records with a 25-character ELEM_TYPE field. Record r has 3 - r vertical
// parts, each from (2p, 0) down to (2p, -0.5 - r). So "add_tick" gets three parts down to -0.5,
// "main_tick" two parts down to -1.5 and "axis" one part down to -2.5, which gives the extent x
// 0..4, y -2.5..0 checked below.
void write_lines(const std::string& path) {
    Tko_file_shp shp;
    Tko_file_dbf dbf;
    Tko_dbf_prpdefs defs;
    Tko_dbf_prpdef* def = defs.add_prpdef();
    def->set_name("ELEM_TYPE");
    def->set_width(25);
    ASSERT_EQ(shp.create(path.c_str(), shp_type_polyline), 0);
    // The table lies beside the shapes, with the same name and the dbf extension.
    ASSERT_EQ(dbf.create(path_change_ext(path.c_str(), "dbf"), defs, 0), 0);
    const char* types[] = {"add_tick", "main_tick", "axis"};
    for (int r = 0; r < 3; ++r) {
        Tko_op2d object;
        for (int p = 0; p < 3 - r; ++p) {
            Tko_pp2d* part = object.add_part();
            part->add_point(Tko_point2d(p * 2.0, 0.0));
            part->add_point(Tko_point2d(p * 2.0, -0.5 - r));
        }
        ASSERT_TRUE(shp.write_polyline(object));
        // Each row is appended, then selected, before its field is set.
        dbf.append_records(1);
        dbf.go_to_record(r);
        dbf.set_field(0, types[r]);
    }
    EXPECT_EQ(dbf.close(), 0);
    EXPECT_EQ(shp.close(), 0);
}

// Two point records at (0, -1) and (10, -1), each with ELEM_TYPE "main_tick" and ELEM_TEXT "0" or
// "1000", in fields 25 and 50 characters wide.
void write_labels(const std::string& path) {
    Tko_file_shp shp;
    Tko_file_dbf dbf;
    Tko_dbf_prpdefs defs;
    defs.add_prpdef()->set_name("ELEM_TYPE");
    defs.item(0)->set_width(25);
    defs.add_prpdef()->set_name("ELEM_TEXT");
    defs.item(1)->set_width(50);
    ASSERT_EQ(shp.create(path.c_str(), shp_type_point), 0);
    ASSERT_EQ(dbf.create(path_change_ext(path.c_str(), "dbf"), defs, 0), 0);
    for (int r = 0; r < 2; ++r) {
        ASSERT_TRUE(shp.write_point(Tko_point2d(10.0 * r, -1.0)));
        dbf.append_records(1);
        dbf.go_to_record(r);
        dbf.set_field(0, "main_tick");
        dbf.set_field(1, r == 0 ? "0" : "1000");
    }
    EXPECT_EQ(dbf.close(), 0);
    EXPECT_EQ(shp.close(), 0);
}

TEST(OgrReadback, LineAndLabelSets) {
    if (!has_ogrinfo())
        GTEST_SKIP() << "ogrinfo is not installed";
    Temp_dir dir;
    std::string lines = dir.file("relief_axis.shp");
    std::string labels = dir.file("relief_text.shp");
    write_lines(lines);
    write_labels(labels);

    // -ro opens the data read-only and -al lists every layer with all its features; the path is
    // single-quoted for the shell.
    std::string out = run_command("ogrinfo -ro -al '" + lines + "'");
    EXPECT_NE(out.find("Geometry: Line String"), std::string::npos) << out;
    EXPECT_NE(out.find("Feature Count: 3"), std::string::npos) << out;
    EXPECT_NE(out.find("Extent: (0.000000, -2.500000) - (4.000000, 0.000000)"), std::string::npos)
        << out;
    EXPECT_NE(out.find("ELEM_TYPE: String (25.0)"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TYPE (String) = add_tick"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TYPE (String) = axis"), std::string::npos) << out;
    // Coordinates are checked by the shapelib tests; here the shapes' kinds.
    EXPECT_NE(out.find("  MULTILINESTRING ((0 0,"), std::string::npos) << out;
    // The records with several parts read as MULTILINESTRING and the one-part "axis" record reads
    // as LINESTRING.
    EXPECT_NE(out.find("  LINESTRING (0 0,"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;

    out = run_command("ogrinfo -ro -al '" + labels + "'");
    EXPECT_NE(out.find("Geometry: Point"), std::string::npos) << out;
    EXPECT_NE(out.find("Feature Count: 2"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TEXT: String (50.0)"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TEXT (String) = 1000"), std::string::npos) << out;
    // The second label, written at (10, -1).
    EXPECT_NE(out.find("POINT (10 -1)"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

} // namespace
