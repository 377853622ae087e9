// The sample document the build writes: its files, what shapelib and GDAL read
// back from them, and that a fresh run gives the same bytes.
#include "sample_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace sample_test;

namespace {

const std::string root = KO_SAMPLE_DIR;

// Expected dBase column: its name, native type letter, width and decimal places.
struct Field_spec {
    const char* name;
    char type;
    int width;
    int decimals;
};

// Expected layer: the path without extension, a shapelib shape type, the record count and its
// columns in order.
struct Layer_spec {
    const char* path; // without extension
    int shape_type;
    int features; // -1: any number above zero
    std::vector<Field_spec> fields;
};

const std::vector<Field_spec> polygon_fields = {
    {"NAME", 'C', 60, 0}, {"CODE", 'N', 9, 0}, {"AGE", 'N', 10, 2}, {"SURVEYED", 'D', 8, 0}};
const std::vector<Field_spec> line_fields = {
    {"NAME", 'C', 60, 0}, {"CODE", 'N', 9, 0}, {"DIP", 'N', 6, 1}, {"SURVEYED", 'D', 8, 0}};

// The ten layers of the sample, in the order the document lists them.
const std::vector<Layer_spec> layers = {
    {"area1/shape/sectl", SHPT_ARC, 4, {{"NAME", 'C', 40, 0}}},
    {"area1/shape/physl", SHPT_ARC, -1, {{"ID", 'N', 9, 0}, {"ABS", 'N', 12, 3}}},
    {"area1/shape/gravl", SHPT_ARC, -1, {{"ID", 'N', 9, 0}, {"Z", 'N', 12, 3}}},
    {"area1/shape/magnl", SHPT_ARC, -1, {{"ID", 'N', 9, 0}, {"Z", 'N', 12, 3}}},
    {"area1/geology/STRA_units", SHPT_POLYGON, 5, polygon_fields},
    {"area1/geology/TECT_zones", SHPT_POLYGON, 2, polygon_fields},
    {"area1/geology/PETR_bodies", SHPT_POLYGON, 5, polygon_fields},
    {"area1/geology/TECT_faults", SHPT_ARC, 3, line_fields},
    {"area1/geology/drud_veins", SHPT_ARC, 5, line_fields},
    {"area1/geology/faults_misc", SHPT_ARC, 2, line_fields},
};

// Projected extent of the area: every layer must fall within [east, east + width] by [north, north
// + height].
const double east = 420000, north = 6150000, width = 10000, height = 8000;

// Reads one numeric column for all records. The result is empty if the table cannot be opened or
// the field is missing, since column -1 ends the loop at once.
std::vector<double> column_values(const std::string& dbf_path, const char* field) {
    std::vector<double> values;
    DBFHandle dbf = DBFOpen(dbf_path.c_str(), "rb");
    if (dbf == nullptr)
        return values;
    int column = DBFGetFieldIndex(dbf, field);
    for (int r = 0; column >= 0 && r < DBFGetRecordCount(dbf); ++r)
        values.push_back(DBFReadDoubleAttribute(dbf, r, column));
    DBFClose(dbf);
    return values;
}

// Within 0.0015 of any of the four edges of the area: for example, x = 420000.001 counts as on the
// western edge.
bool on_border(const P& p) {
    const double tol = 0.0015;
    return std::fabs(p.x - east) < tol || std::fabs(p.x - east - width) < tol ||
           std::fabs(p.y - north) < tol || std::fabs(p.y - north - height) < tol;
}

} // namespace

// Each layer must have exactly its five companion files, plus document.json and nothing else. The
// list is sorted to match files_under.
TEST(SampleDocument, HoldsExactlyTheListedFiles) {
    std::vector<std::string> expected = {"document.json"};
    for (const Layer_spec& l : layers)
        for (const char* ext : {".cpg", ".dbf", ".prj", ".shp", ".shx"})
            expected.push_back(std::string(l.path) + ext);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_under(root), expected);
}

// Two generator runs into separate folders must reproduce the build's sample byte for byte. The
// non-empty check stops two empty files from passing as equal.
TEST(SampleDocument, FreshRunsGiveTheSameBytes) {
    Temp_dir first, second;
    for (const Temp_dir* dir : {&first, &second}) {
        Run_result r = run_generator({dir->file("doc")});
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    std::vector<std::string> names = files_under(root);
    ASSERT_EQ(files_under(first.file("doc")), names);
    ASSERT_EQ(files_under(second.file("doc")), names);
    for (const std::string& name : names) {
        std::string built = read_file(root + "/" + name);
        EXPECT_FALSE(built.empty()) << name;
        EXPECT_EQ(read_file(first.file("doc/" + name)), built) << name;
        EXPECT_EQ(read_file(second.file("doc/" + name)), built) << name;
    }
}

// Every layer shares one single-line projection text, which starts with the UTM definition and is
// checked once on the section layer.
TEST(SampleDocument, ShapelibReadsEveryLayer) {
    const std::string prj = read_file(root + "/area1/shape/sectl.prj");
    EXPECT_EQ(prj.find("PROJCS[\"WGS_1984_UTM_Zone_37N\""), 0u) << prj;
    EXPECT_EQ(prj.find('\n'), std::string::npos);
    for (const Layer_spec& l : layers) {
        SCOPED_TRACE(l.path);
        std::string base = root + "/" + l.path;
        Shapefile shp = read_shapes(base + ".shp");
        ASSERT_TRUE(shp.ok);
        EXPECT_EQ(shp.type, l.shape_type);
        // A count of -1 leaves the exact number open, but the next check still needs at least one
        // shape.
        if (l.features >= 0) {
            EXPECT_EQ(int(shp.shapes.size()), l.features);
        }
        EXPECT_GT(shp.shapes.size(), 0u);
        EXPECT_GE(shp.xmin, east);
        EXPECT_GE(shp.ymin, north);
        EXPECT_LE(shp.xmax, east + width);
        EXPECT_LE(shp.ymax, north + height);

        DBFHandle dbf = DBFOpen((base + ".dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr);
        EXPECT_EQ(DBFGetRecordCount(dbf), int(shp.shapes.size()));
        ASSERT_EQ(DBFGetFieldCount(dbf), int(l.fields.size()));
        for (int i = 0; i < int(l.fields.size()); ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1];
            int w = 0, d = 0;
            DBFGetFieldInfo(dbf, i, name, &w, &d);
            EXPECT_STREQ(name, l.fields[size_t(i)].name);
            EXPECT_EQ(DBFGetNativeFieldType(dbf, i), l.fields[size_t(i)].type) << name;
            EXPECT_EQ(w, l.fields[size_t(i)].width) << name;
            EXPECT_EQ(d, l.fields[size_t(i)].decimals) << name;
        }
        DBFClose(dbf);

        // The table header carries a fixed date and no language driver; the
        // encoding is named by the .cpg file.
        std::string table = read_file(base + ".dbf");
        // The size guard keeps the byte reads inside the 32-byte dBase header. In that header,
        // bytes 1 to 3 hold the last-update date and byte 29 the language driver.
        ASSERT_GT(table.size(), 32u);
        EXPECT_EQ(table[1], char(124));
        EXPECT_EQ(table[2], char(1));
        EXPECT_EQ(table[3], char(15));
        EXPECT_EQ(table[29], char(0));
        EXPECT_EQ(read_file(base + ".cpg"), "UTF-8");
        EXPECT_EQ(read_file(base + ".prj"), prj);
    }
}

TEST(SampleDocument, GeometryIsWellFormed) {
    for (const Layer_spec& l : layers) {
        SCOPED_TRACE(l.path);
        Shapefile shp = read_shapes(root + "/" + l.path + ".shp");
        for (const Shape& s : shp.shapes) {
            ASSERT_FALSE(s.parts.empty());
            for (const Path& p : s.parts) {
                // Polygon rings need at least four vertices, because the first repeats as the
                // last; lines need at least two.
                ASSERT_GE(p.size(), l.shape_type == SHPT_POLYGON ? 4u : 2u);
                for (size_t i = 0; i + 1 < p.size(); ++i)
                    EXPECT_FALSE(p[i].x == p[i + 1].x && p[i].y == p[i + 1].y);
                if (l.shape_type != SHPT_POLYGON)
                    continue;
                EXPECT_TRUE(p.front().x == p.back().x && p.front().y == p.back().y);
                // Outer rings run clockwise, holes (rings inside another ring
                // of the shape) counter-clockwise.
                bool hole = false;
                // A ring is a hole when both its first and its middle vertex lie inside another
                // ring of the same shape. twice_area is positive exactly for counter-clockwise
                // rings.
                for (const Path& other : s.parts)
                    if (&other != &p && inside(p[0], other) && inside(p[p.size() / 2], other))
                        hole = true;
                EXPECT_EQ(twice_area(p) > 0, hole);
            }
        }
    }
}

// The sections carry one two-part line. STRA_units has exactly one hole, and the second tectonic
// zone has two clockwise rings, so it is a two-part polygon with no hole.
TEST(SampleDocument, LayersHaveTheirParticularShapes) {
    Shapefile sect = read_shapes(root + "/area1/shape/sectl.shp");
    int two_part = 0;
    for (const Shape& s : sect.shapes) {
        size_t vertices = 0;
        for (const Path& p : s.parts)
            vertices += p.size();
        EXPECT_GE(vertices, 3u);
        two_part += s.parts.size() == 2;
    }
    EXPECT_EQ(two_part, 1);

    Shapefile stra = read_shapes(root + "/area1/geology/STRA_units.shp");
    int holes = 0;
    for (const Shape& s : stra.shapes)
        for (const Path& p : s.parts)
            holes += twice_area(p) > 0;
    EXPECT_EQ(holes, 1);
    Shapefile zones = read_shapes(root + "/area1/geology/TECT_zones.shp");
    ASSERT_EQ(zones.shapes.size(), 2u);
    EXPECT_EQ(zones.shapes[1].parts.size(), 2u);
    EXPECT_LT(twice_area(zones.shapes[1].parts[0]), 0);
    EXPECT_LT(twice_area(zones.shapes[1].parts[1]), 0);
}

// Relief levels are multiples of ten, with some below zero and some above 200. Open isolines must
// start and end on the area border, and closed ones must also occur.
TEST(SampleDocument, ReliefIsolinesEveryTenMetresAboveAndBelowSeaLevel) {
    std::string base = root + "/area1/shape/physl";
    std::vector<double> levels = column_values(base + ".dbf", "ABS");
    Shapefile shp = read_shapes(base + ".shp");
    ASSERT_EQ(levels.size(), shp.shapes.size());
    std::set<double> distinct(levels.begin(), levels.end());
    for (double v : distinct)
        EXPECT_EQ(std::fmod(v, 10.0), 0.0) << v;
    EXPECT_LT(*distinct.begin(), 0.0);
    EXPECT_GT(*distinct.rbegin(), 200.0);
    int open = 0, closed = 0;
    for (const Shape& s : shp.shapes) {
        ASSERT_EQ(s.parts.size(), 1u);
        const Path& p = s.parts[0];
        if (p.front().x == p.back().x && p.front().y == p.back().y) {
            ++closed;
        } else {
            ++open;
            EXPECT_TRUE(on_border(p.front()) && on_border(p.back()));
        }
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(closed, 0);
    // Keeps the sample below the 20000 vertices that the generator's option test needs to exceed.
    EXPECT_LT(vertex_count(shp), 20000u);
}

// Each field layer must hold at least five distinct Z values.
TEST(SampleDocument, FieldIsolinesHoldSeveralLevels) {
    for (const char* name : {"gravl", "magnl"}) {
        std::vector<double> z = column_values(root + "/area1/shape/" + name + ".dbf", "Z");
        std::set<double> distinct(z.begin(), z.end());
        EXPECT_GE(distinct.size(), 5u) << name;
    }
}

// Record 1 of STRA_units is read field by field: the UTF-8 name, the integer code, the age and the
// date as its raw text. In TECT_zones, AGE is set in the first record and null in the second.
TEST(SampleDocument, GeologyAttributesReadBack) {
    DBFHandle dbf = DBFOpen((root + "/area1/geology/STRA_units.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 0), "Юрские глины");
    EXPECT_EQ(DBFReadIntegerAttribute(dbf, 1, 1), 102);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf, 1, 2), 165.0);
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 3), "20190620");
    DBFClose(dbf);
    dbf = DBFOpen((root + "/area1/geology/TECT_zones.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_FALSE(DBFIsAttributeNULL(dbf, 0, 2));
    EXPECT_TRUE(DBFIsAttributeNULL(dbf, 1, 2));
    DBFClose(dbf);
}

// GDAL reads the folders as shapefile data sources, with the coordinate
// system recognised and the UTF-8 texts and dates decoded.
TEST(SampleDocument, OgrinfoReadsTheFolders) {
    // Skipped when no ogrinfo answering with GDAL is on the path.
    if (run_command("ogrinfo --version").output.find("GDAL") == std::string::npos)
        GTEST_SKIP() << "ogrinfo is not installed";
    for (const char* folder : {"area1/shape", "area1/geology"}) {
        // -so gives one summary block per layer. A block runs to the next "Layer name:"; for the
        // last block, find gives npos, and substr then takes the rest of the output.
        std::string out = run_command("ogrinfo -ro -so -al " + quoted(root + "/" + folder)).output;
        for (const Layer_spec& l : layers) {
            std::string path = l.path;
            // Only the layers stored in this folder are checked against this folder's listing.
            if (path.compare(0, std::string(folder).size(), folder) != 0)
                continue;
            std::string name = path.substr(path.rfind('/') + 1);
            Shapefile shp = read_shapes(root + "/" + path + ".shp");
            std::string expected = "Layer name: " + name + "\n";
            size_t at = out.find(expected);
            ASSERT_NE(at, std::string::npos) << out;
            std::string block = out.substr(at, out.find("Layer name:", at + 1) - at);
            EXPECT_NE(block.find(l.shape_type == SHPT_POLYGON ? "Geometry: Polygon"
                                                              : "Geometry: Line String"),
                      std::string::npos)
                << block;
            EXPECT_NE(block.find("Feature Count: " + std::to_string(shp.shapes.size()) + "\n"),
                      std::string::npos)
                << block;
            // GDAL must resolve the projection text to an EPSG identifier in its WKT output.
            EXPECT_NE(block.find("ID[\"EPSG\",32637]]"), std::string::npos) << block;
        }
    }
    // A full dump without geometry shows the decoded UTF-8 name, the date as GDAL formats it and
    // the null AGE.
    std::string out =
        run_command("ogrinfo -ro -al -geom=NO " + quoted(root + "/area1/geology/TECT_zones.shp"))
            .output;
    EXPECT_NE(out.find("NAME (String) = Зона дробления"), std::string::npos) << out;
    EXPECT_NE(out.find("SURVEYED (Date) = 2018/08/01"), std::string::npos) << out;
    EXPECT_NE(out.find("AGE (Real) = (null)"), std::string::npos) << out;
}
