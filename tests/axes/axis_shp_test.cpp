// The axis-lines and axis-labels shapefiles of the axis builder, read back
// with shapelib and GDAL's ogrinfo and checked byte by byte where the table
// layout matters.
#include <shapefil.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "axes/axis2d_builder.h"
#include "axes/axis2d_elems.h"
#include "core/pp2d.h"
#include "test_files.h"

namespace {

// Turns off the vertical axis, which leaves the default horizontal axis as the only one.
Tko_axis2d_params bottom_axis_only() {
    Tko_axis2d_params p;
    p.set_vertical_axis(0);
    return p;
}

struct Shape_info {
    int type;
    int parts;
    int vertices;
};

// If shapelib cannot open the file, this records a test failure and returns no shapes.
std::vector<Shape_info> read_shapes(const std::string& path) {
    std::vector<Shape_info> out;
    SHPHandle shp = SHPOpen(path.c_str(), "rb");
    if (shp == nullptr) {
        ADD_FAILURE() << "shapelib cannot open " << path;
        return out;
    }
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(shp, i);
        out.push_back({o->nSHPType, o->nParts, o->nVertices});
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    return out;
}

// The records of a table, each as its field values joined by '|'.
std::vector<std::string> read_records(const std::string& path) {
    std::vector<std::string> out;
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    if (dbf == nullptr) {
        ADD_FAILURE() << "shapelib cannot open " << path;
        return out;
    }
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::string record;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            // The value is copied into a std::string at once, because shapelib returns it in its
            // own buffer, which the next read reuses.
            record += (f > 0 ? "|" : "") + std::string(DBFReadStringAttribute(dbf, r, f));
        }
        out.push_back(record);
    }
    DBFClose(dbf);
    return out;
}

// Checks that field number index is a text field with the given name and width and no decimals.
// decimals starts at -1, so a value that shapelib never writes shows up.
void expect_text_field(const std::string& dbf_path, int index, const char* name, int width) {
    DBFHandle dbf = DBFOpen(dbf_path.c_str(), "rb");
    // In a void helper, ASSERT_NE returns from the helper only, and the calling test goes on.
    ASSERT_NE(dbf, nullptr);
    char field_name[12] = {};
    int field_width = 0, decimals = -1;
    EXPECT_EQ(DBFGetFieldInfo(dbf, index, field_name, &field_width, &decimals), FTString);
    EXPECT_STREQ(field_name, name);
    EXPECT_EQ(field_width, width);
    EXPECT_EQ(decimals, 0);
    DBFClose(dbf);
}

// Pads with spaces to the field width, the way a dBase text field fills its bytes: padded("axis",
// 25) is "axis" followed by 21 spaces.
std::string padded(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// Reads the header length (bytes 8 and 9) and the record length (bytes 10 and 11) of the
// little-endian dBase header, then slices record index at header + length × index. For the lines
// table (header 32 + 32 + 1 = 65, records of 26 bytes), record 2 starts at byte 117.
std::string record_bytes(const Bytes& dbf, int index) {
    const size_t header = le16(dbf, 8);
    const size_t length = le16(dbf, 10);
    const size_t at = header + length * size_t(index);
    return std::string(dbf.begin() + long(at), dbf.begin() + long(at + length));
}

// Each test gets a fresh temporary folder and builder. dir is declared before the paths, so it
// already exists when their initialisers call dir.file.
class AxisShp : public ::testing::Test {
protected:
    Temp_dir dir;
    Tko_axis2d_builder builder;
    std::string lines = dir.file("ramrl_axis.shp");
    std::string labels = dir.file("ramrl_text.shp");
    std::string lines_dbf = dir.file("ramrl_axis.dbf");
    std::string labels_dbf = dir.file("ramrl_text.dbf");
};

} // namespace

TEST_F(AxisShp, BottomAxisFiles) {
    // The bottom axis gives three polyline records: additional marks with 20 two-point parts, main
    // marks with 6 and the axis line with 1. That is why each record has twice as many vertices as
    // parts.
    builder.build(bottom_axis_only(), 0, 20, 0, 10, 0, 1000, -40, 40);
    ASSERT_EQ(builder.write_lines(lines.c_str()), 0);
    ASSERT_EQ(builder.write_labels(labels.c_str()), 0);

    const std::vector<Shape_info> shapes = read_shapes(lines);
    ASSERT_EQ(shapes.size(), 3u);
    const int parts[] = {20, 6, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shapes[size_t(i)].type, SHPT_ARC);
        EXPECT_EQ(shapes[size_t(i)].parts, parts[i]);
        EXPECT_EQ(shapes[size_t(i)].vertices, 2 * parts[i]);
    }
    // The records come out as add_tick, main_tick, axis rather than in build order (line,
    // additional, main), because the builder's writes sort by rank first.
    EXPECT_EQ(read_records(lines_dbf), (std::vector<std::string>{"add_tick", "main_tick", "axis"}));
    expect_text_field(lines_dbf, 0, "ELEM_TYPE", 25);

    SHPHandle shp = SHPOpen(labels.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_POINT);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(shp, i);
        // The label points sit at the main marks, 200 values or 4 frame units apart, and 0.6 below
        // the axis at y = 0.
        EXPECT_NEAR(o->padfX[0], 4.0 * i, 1e-12);
        EXPECT_NEAR(o->padfY[0], -0.6, 1e-12);
        SHPDestroyObject(o);
    }
    SHPClose(shp);
    EXPECT_EQ(read_records(labels_dbf),
              (std::vector<std::string>{"main_tick|0", "main_tick|200", "main_tick|400",
                                        "main_tick|600", "main_tick|800", "main_tick|1000"}));
    expect_text_field(labels_dbf, 0, "ELEM_TYPE", 25);
    expect_text_field(labels_dbf, 1, "ELEM_TEXT", 50);

    const Bytes line_table = read_file(lines_dbf);
    // A record length of 26 is one deletion-flag byte plus the 25-byte ELEM_TYPE field. Each
    // record starts with a space, the dBase mark for a record that is not deleted.
    EXPECT_EQ(le16(line_table, 10), 26u);
    EXPECT_EQ(record_bytes(line_table, 0), " " + padded("add_tick", 25));
    EXPECT_EQ(record_bytes(line_table, 2), " " + padded("axis", 25));
    const Bytes label_table = read_file(labels_dbf);
    // Label records are 1 + 25 + 50 = 76 bytes long. The last one, index 5, holds the text 1000.
    EXPECT_EQ(le16(label_table, 10), 76u);
    EXPECT_EQ(record_bytes(label_table, 5), " " + padded("main_tick", 25) + padded("1000", 50));
}

// The writes sort the builder's own lists by rank and leave them sorted.
TEST_F(AxisShp, WritingSortsTheBuilderLists) {
    builder.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, -40, 40);
    ASSERT_EQ(builder.write_lines(lines.c_str()), 0);
    ASSERT_EQ(builder.write_labels(labels.c_str()), 0);
    std::vector<int> types;
    for (int i = 0; i < builder.geom_elems()->count(); ++i) {
        types.push_back(builder.geom_elems()->item(i)->type());
    }
    EXPECT_EQ(types, (std::vector<int>{3, 3, 2, 2, 1, 1}));
    // Stable: the vertical axis's elements stay ahead of the bottom axis's.
    EXPECT_EQ(builder.geom_elems()->item(4)->object()->part(0)->point(1).y, 10.0);
    const std::vector<std::string> records = read_records(labels_dbf);
    ASSERT_EQ(records.size(), 11u);
    // All builder labels are type 1, so the stable sort keeps the build order: the five y labels
    // from -40, then the x labels from 0 at index 5.
    EXPECT_EQ(records[0], "main_tick|-40");
    EXPECT_EQ(records[5], "main_tick|0");
    EXPECT_EQ(read_shapes(lines).size(), 6u);
}

TEST_F(AxisShp, NoAxesGiveFilesWithoutRecords) {
    // With both flags off the build makes no elements at all.
    Tko_axis2d_params none;
    none.set_horizontal_axis(0);
    none.set_vertical_axis(0);
    builder.build(none, 0, 20, 0, 10, 0, 1000, -40, 40);
    ASSERT_EQ(builder.write_lines(lines.c_str()), 0);
    ASSERT_EQ(builder.write_labels(labels.c_str()), 0);

    // The expected shape types are the shapefile codes for polyline (3) and point (1). The tables
    // have one field and two fields.
    const struct {
        std::string shp, shx, dbf;
        int shape_type, fields;
    } sets[] = {{lines, dir.file("ramrl_axis.shx"), lines_dbf, 3, 1},
                {labels, dir.file("ramrl_text.shx"), labels_dbf, 1, 2}};
    for (const auto& s : sets) {
        for (const std::string& path : {s.shp, s.shx}) {
            const Bytes b = read_file(path);
            // An empty .shp or .shx is just the 100-byte header. Bytes 24 to 27 hold the file
            // length as a big-endian count of 16-bit words (50 for 100 bytes), and bytes 32 to 35
            // hold the little-endian shape type.
            ASSERT_EQ(b.size(), 100u) << path;
            EXPECT_EQ(be32(b, 24), 50) << path;
            EXPECT_EQ(le32(b, 32), s.shape_type) << path;
        }
        const Bytes t = read_file(s.dbf);
        // A dBase header is 32 bytes, plus 32 per field descriptor, plus the 0x0D terminator: 65
        // bytes for the lines table and 97 for the labels table. The record count at byte 4 is 0,
        // and only the 0x1A end-of-file byte follows the header.
        const size_t header = 32 + 32 * size_t(s.fields) + 1;
        ASSERT_EQ(t.size(), header + 1);
        EXPECT_EQ(le32(t, 4), 0);
        EXPECT_EQ(le16(t, 8), header);
        EXPECT_EQ(t[header - 1], 0x0D);
        EXPECT_EQ(t[header], 0x1A);
        EXPECT_TRUE(read_records(s.dbf).empty());
    }
}

// Elements of a type the files do not know leave no trace, and the records
// of the following elements close up; label texts are cut to 50 bytes.
TEST_F(AxisShp, UnknownTypesAreSkipped) {
    Tko_axis2d_geom_elems line_elems;
    // Types 0 and 7 have no name in the files and are dropped. Each element's x records its type,
    // so the shapes that stay can be told apart.
    for (unsigned char type : {0, 1, 7, 3}) {
        Tko_axis2d_geom_elem* e = line_elems.add_elem();
        e->set_type(type);
        Tko_pp2d* part = e->object()->add_part();
        part->add_point(Tko_point2d(type, 0));
        part->add_point(Tko_point2d(type, 1));
    }
    // write_shp on a list writes in list order without sorting, so axis (type 1) comes before
    // add_tick (type 3).
    ASSERT_EQ(line_elems.write_shp(lines.c_str()), 0);
    EXPECT_EQ(read_records(lines_dbf), (std::vector<std::string>{"axis", "add_tick"}));
    ASSERT_EQ(read_shapes(lines).size(), 2u);

    Tko_axis2d_text_elems label_elems;
    const std::string long_text(60, 'x');
    const struct {
        unsigned char type;
        std::string text;
    } items[] = {{0, "zero"}, {2, "sub"}, {9, "nine"}, {1, long_text}};
    for (const auto& item : items) {
        Tko_axis2d_text_elem* e = label_elems.add_elem();
        e->set_type(item.type);
        e->set_text(item.text.c_str());
        e->set_anchor(Tko_point2d(item.type, 2));
    }
    ASSERT_EQ(label_elems.write_shp(labels.c_str()), 0);
    EXPECT_EQ(read_records(labels_dbf),
              (std::vector<std::string>{"add_tick|sub", "main_tick|" + long_text.substr(0, 50)}));
    const std::vector<Shape_info> shapes = read_shapes(labels);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].type, SHPT_POINT);
}

TEST_F(AxisShp, OgrinfoReadsBothFiles) {
    // ogrinfo runs as an outside command. Without GDAL the test is skipped rather than failed.
    if (run_command("ogrinfo --version").find("GDAL") == std::string::npos) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    builder.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, -40, 40);
    ASSERT_EQ(builder.write_lines(lines.c_str()), 0);
    ASSERT_EQ(builder.write_labels(labels.c_str()), 0);

    // The path goes in single quotes so that the shell passes it as one argument.
    std::string out = run_command("ogrinfo -ro -al '" + lines + "'");
    EXPECT_NE(out.find("Geometry: Line String"), std::string::npos) << out;
    // Both axes give six line features, ELEM_TYPE is reported with width 25, and the vertical axis
    // line runs from (0, 0) to (0, 10).
    EXPECT_NE(out.find("Feature Count: 6"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TYPE: String (25.0)"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TYPE (String) = add_tick"), std::string::npos) << out;
    EXPECT_NE(out.find("LINESTRING (0 0,0 10)"), std::string::npos) << out;

    out = run_command("ogrinfo -ro -al '" + labels + "'");
    EXPECT_NE(out.find("Geometry: Point"), std::string::npos) << out;
    EXPECT_NE(out.find("Feature Count: 11"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TEXT: String (50.0)"), std::string::npos) << out;
    EXPECT_NE(out.find("ELEM_TEXT (String) = -40"), std::string::npos) << out;
    // One label point lies at x = 20, the right edge of the frame.
    EXPECT_NE(out.find("POINT (20"), std::string::npos) << out;
}

// A file set that cannot be created or written gives a nonzero result, so
// the caller stops instead of taking a broken drawing for a good one.
TEST_F(AxisShp, FailedFilesGiveNonzero) {
    builder.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, -40, 40);
    // Writing into a folder that does not exist fails for both writers and leaves no table behind.
    // A null path fails as well.
    const std::string missing = dir.file("no_such_folder/ramrl_axis.shp");
    EXPECT_NE(builder.write_lines(missing.c_str()), 0);
    EXPECT_NE(builder.write_labels(missing.c_str()), 0);
    EXPECT_FALSE(file_exists(dir.file("no_such_folder/ramrl_axis.dbf")));
    EXPECT_NE(builder.geom_elems()->write_shp(nullptr), 0);

    // A table that cannot be created: its name is taken by a folder.
    ASSERT_TRUE(std::filesystem::create_directory(lines_dbf));
    EXPECT_NE(builder.write_lines(lines.c_str()), 0);
    // read_shapes adds a failure if the .shp does not open, so this checks that the geometry file
    // is left readable but with no shapes.
    EXPECT_EQ(read_shapes(lines).size(), 0u);
}

// Files that open but cannot be written: a full device.
TEST_F(AxisShp, FilesOnAFullDeviceGiveNonzero) {
    // /dev/full can be opened but fails every write for lack of space, so a link to it lets a file
    // be created and then fail when it is written.
    if (!file_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    builder.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, -40, 40);
    // Only the labels table points at the full device, so the failure comes from writing the
    // table.
    ASSERT_EQ(symlink("/dev/full", labels_dbf.c_str()), 0);
    EXPECT_NE(builder.write_labels(labels.c_str()), 0);
    const std::string full_shp = dir.file("full.shp");
    // Here the .shp itself is the full device, so the write of the geometry fails.
    ASSERT_EQ(symlink("/dev/full", full_shp.c_str()), 0);
    EXPECT_NE(builder.write_lines(full_shp.c_str()), 0);
}
