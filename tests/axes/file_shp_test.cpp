/*
 * Checks the shapefile writer, which keeps a main file and its index as a pair, by the exact bytes
 * of both and by reading them back through shapelib. create opens the pair for one shape type, and
 * write_point or write_polyline appends one record to the main file and one 8-byte entry to the
 * index. After close both 100-byte headers carry the final length in 16-bit words and the bounding
 * box of all points written. A second create finishes the open pair first. Failures from opening,
 * from coordinates that are no finite numbers or from a full device make writes return false and
 * close return 1, with reports captured by a Recording_sink.
 */
#include "axes/file_shp.h"

#include "../core/recording_sink.h"
#include "core/pp2d.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

// A shapefile header as the format describes it.
Bytes header(int32_t length_words, int32_t shape_type, double xmin, double ymin, double xmax,
             double ymax) {
    // Big-endian file code 9994, five zero words and the length in 16-bit words, then
    // little-endian version 1000, shape type and the box, then the Z and M ranges left at 0 to 1:
    // 28 + 8 + 64 = 100 bytes.
    Byte_builder b;
    b.be32(9994).be32(0).be32(0).be32(0).be32(0).be32(0).be32(length_words);
    b.le32(1000).le32(shape_type).f64(xmin).f64(ymin).f64(xmax).f64(ymax);
    b.f64(0.0).f64(1.0).f64(0.0).f64(1.0);
    return b.bytes;
}

// Takes the first argument by value so it can be extended and returned.
Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds one part holding the points in the order given.
void add_path(Tko_op2d& object, std::initializer_list<Tko_point2d> points) {
    Tko_pp2d* part = object.add_part();
    for (const Tko_point2d& p : points)
        part->add_point(p);
}

class ShpWriter : public ::testing::Test {
protected:
    // Both files share a base name in the fixture's temporary folder.
    std::string shp(const std::string& name) const { return dir.file(name + ".shp"); }
    std::string shx(const std::string& name) const { return dir.file(name + ".shx"); }
    Temp_dir dir;
};

TEST_F(ShpWriter, EmptyPairIsTwoHeaders) {
    for (int type : {shp_type_point, shp_type_polyline}) {
        Tko_file_shp writer;
        EXPECT_EQ(writer.create(shp("empty").c_str(), type), 0);
        EXPECT_EQ(writer.close(), 0);
        // With no record both files are the bare 100-byte header, 50 words, and the box stays at
        // its default 0, 0, 1, 1.
        Bytes expected = header(50, type, 0.0, 0.0, 1.0, 1.0);
        EXPECT_EQ(read_file(shp("empty")), expected);
        EXPECT_EQ(read_file(shx("empty")), expected);
        SHPHandle h = SHPOpen(shp("empty").c_str(), "rb");
        ASSERT_NE(h, nullptr);
        int count = -1, read_type = -1;
        SHPGetInfo(h, &count, &read_type, nullptr, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(read_type, type);
        SHPClose(h);
    }
}

TEST_F(ShpWriter, OnePoint) {
    Tko_file_shp writer;
    ASSERT_EQ(writer.create(shp("one").c_str(), shp_type_point), 0);
    EXPECT_TRUE(writer.write_point(Tko_point2d(3.5, -2.25)));
    EXPECT_EQ(writer.close(), 0);
    Byte_builder record;
    // Record number 1 and content length 10 words, big-endian, then type 1 and the two doubles: 4
    // + 16 = 20 bytes = 10 words.
    record.be32(1).be32(10).le32(1).f64(3.5).f64(-2.25);
    Bytes shp_bytes = read_file(shp("one"));
    // 100 + 8 + 20 = 128 bytes, 64 words, and the box collapses onto the single point.
    ASSERT_EQ(shp_bytes.size(), 128u);
    EXPECT_EQ(shp_bytes, join(header(64, 1, 3.5, -2.25, 3.5, -2.25), record.bytes));
    Byte_builder entry;
    // The index entry gives the record's offset, 100 bytes = 50 words, and its content length.
    entry.be32(50).be32(10);
    Bytes shx_bytes = read_file(shx("one"));
    ASSERT_EQ(shx_bytes.size(), 108u);
    EXPECT_EQ(shx_bytes, join(header(54, 1, 3.5, -2.25, 3.5, -2.25), entry.bytes));
}

TEST_F(ShpWriter, TwoPointsCountUp) {
    Tko_file_shp writer;
    writer.create(shp("two").c_str(), shp_type_point);
    writer.write_point(Tko_point2d(1, 2));
    writer.write_point(Tko_point2d(-1, 5));
    writer.close();
    Bytes s = read_file(shp("two"));
    // 100 + 2 * 28 = 156 bytes = 78 words; the second record header sits at 128.
    ASSERT_EQ(s.size(), 156u);
    EXPECT_EQ(be32(s, 24), 78);
    EXPECT_EQ(be32(s, 128), 2);
    EXPECT_EQ(be32(s, 132), 10);
    // The box at 36 spans both points: xmin -1, ymin 2, xmax 1, ymax 5.
    EXPECT_EQ(le64(s, 36), -1.0);
    EXPECT_EQ(le64(s, 44), 2.0);
    EXPECT_EQ(le64(s, 52), 1.0);
    EXPECT_EQ(le64(s, 60), 5.0);
    Bytes x = read_file(shx("two"));
    ASSERT_EQ(x.size(), 116u);
    EXPECT_EQ(be32(x, 24), 58);
    // The second index entry at 108 points to byte 128, 64 words.
    EXPECT_EQ(be32(x, 108), 64);
    EXPECT_EQ(be32(x, 112), 10);
}

TEST_F(ShpWriter, TwoPartPolyline) {
    Tko_op2d object;
    add_path(object, {{0, 0}, {10, 5}});
    add_path(object, {{-1, 2}, {3, 8}, {4, 4}});
    Tko_file_shp writer;
    writer.create(shp("line").c_str(), shp_type_polyline);
    EXPECT_TRUE(writer.write_polyline(object));
    EXPECT_EQ(writer.close(), 0);
    Byte_builder record;
    // Content is type 4, box 32, part and point counts 8, two starts 8 and five points 80: 132
    // bytes = 66 words; the second part starts at point 2.
    record.be32(1).be32(66).le32(3).f64(-1).f64(0).f64(10).f64(8).le32(2).le32(5);
    record.le32(0).le32(2);
    for (double v : {0.0, 0.0, 10.0, 5.0, -1.0, 2.0, 3.0, 8.0, 4.0, 4.0})
        record.f64(v);
    ASSERT_EQ(record.bytes.size(), 8u + 132u);
    // 100 + 8 + 132 = 240 bytes = 120 words.
    EXPECT_EQ(read_file(shp("line")), join(header(120, 3, -1, 0, 10, 8), record.bytes));
    Byte_builder entry;
    entry.be32(50).be32(66);
    EXPECT_EQ(read_file(shx("line")), join(header(54, 3, -1, 0, 10, 8), entry.bytes));
}

TEST_F(ShpWriter, OnePartPolylineIs88Bytes) {
    Tko_op2d object;
    add_path(object, {{1, 1}, {2, 3}});
    Tko_file_shp writer;
    writer.create(shp("seg").c_str(), shp_type_polyline);
    writer.write_polyline(object);
    writer.close();
    Bytes s = read_file(shp("seg"));
    // 100 + 8 + 4 + 32 + 4 + 4 + 4 + 2 * 16 = 188 bytes; the content length is 80 bytes = 40
    // words.
    ASSERT_EQ(s.size(), 188u);
    EXPECT_EQ(be32(s, 104), 40);
    EXPECT_EQ(le32(s, 144), 1); // NumParts
    EXPECT_EQ(le32(s, 148), 2); // NumPoints
    EXPECT_EQ(le32(s, 152), 0); // start of the part
}

// No parts, and a part without points: the record box reads 0, 0, 0, 0 and
// the file box is left to the other records.
TEST_F(ShpWriter, ObjectsWithoutPoints) {
    Tko_op2d none;
    Tko_op2d hollow;
    hollow.add_part();
    add_path(hollow, {{5, 6}, {7, 9}});
    Tko_op2d empty_part;
    empty_part.add_part();
    Tko_file_shp writer;
    writer.create(shp("hollow").c_str(), shp_type_polyline);
    EXPECT_TRUE(writer.write_polyline(none));
    EXPECT_TRUE(writer.write_polyline(empty_part));
    EXPECT_TRUE(writer.write_polyline(hollow));
    writer.close();
    Bytes s = read_file(shp("hollow"));
    Byte_builder first;
    // No parts: content 4 + 32 + 4 + 4 = 44 bytes = 22 words, the record spanning 100 to 152.
    first.be32(1).be32(22).le32(3).f64(0).f64(0).f64(0).f64(0).le32(0).le32(0);
    EXPECT_EQ(Bytes(s.begin() + 100, s.begin() + 152), first.bytes);
    Byte_builder second;
    // One empty part adds its start: 48 bytes = 24 words, the record spanning 152 to 208.
    second.be32(2).be32(24).le32(3).f64(0).f64(0).f64(0).f64(0).le32(1).le32(0).le32(0);
    EXPECT_EQ(Bytes(s.begin() + 152, s.begin() + 208), second.bytes);
    // The third record: two parts, starts 0 and 0.
    EXPECT_EQ(le32(s, 208 + 44), 2);
    EXPECT_EQ(le32(s, 208 + 48), 2);
    EXPECT_EQ(le32(s, 208 + 52), 0);
    EXPECT_EQ(le32(s, 208 + 56), 0);
    // The file box comes from the two points of the third record alone; the records without points
    // leave it untouched.
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 100), header(int32_t(s.size() / 2), 3, 5, 6, 7, 9));
    // Only empty objects: the file box stays 0, 0, 1, 1.
    writer.create(shp("none").c_str(), shp_type_polyline);
    writer.write_polyline(none);
    writer.close();
    Bytes n = read_file(shp("none"));
    // 100 + 52 = 152 bytes = 76 words.
    EXPECT_EQ(Bytes(n.begin(), n.begin() + 100), header(76, 3, 0, 0, 1, 1));
}

TEST_F(ShpWriter, IndexPathTakesShxExtension) {
    Tko_file_shp writer;
    // A path without an extension gets .shx appended for the index.
    ASSERT_EQ(writer.create(dir.file("noext").c_str(), shp_type_point), 0);
    writer.close();
    EXPECT_TRUE(file_exists(dir.file("noext.shx")));
    // Only the last extension is replaced, so "a.b.main" pairs with "a.b.shx".
    ASSERT_EQ(writer.create(dir.file("a.b.main").c_str(), shp_type_point), 0);
    writer.close();
    EXPECT_TRUE(file_exists(dir.file("a.b.shx")));
}

// Many records of both kinds, read back by shapelib and checked against
// our own reading of the headers.
TEST_F(ShpWriter, ShapelibReadsManyRecords) {
    const int count = 500;
    Tko_file_shp lines;
    Tko_file_shp points;
    ASSERT_EQ(lines.create(shp("many_lines").c_str(), shp_type_polyline), 0);
    ASSERT_EQ(points.create(shp("many_points").c_str(), shp_type_point), 0);
    for (int i = 0; i < count; ++i) {
        Tko_op2d object;
        // Object i has 1 + i % 4 parts, part p holding 2 + (i + p) % 5 points, so record sizes
        // vary across the file.
        for (int p = 0; p <= i % 4; ++p) {
            Tko_pp2d* part = object.add_part();
            for (int v = 0; v < 2 + (i + p) % 5; ++v)
                part->add_point(Tko_point2d(i + 0.5 * v, -i * 0.25 + p * v));
        }
        ASSERT_TRUE(lines.write_polyline(object));
        ASSERT_TRUE(points.write_point(Tko_point2d(i * 1.5, 100.0 - i)));
    }
    EXPECT_EQ(lines.close(), 0);
    EXPECT_EQ(points.close(), 0);

    SHPHandle h = SHPOpen(shp("many_lines").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    int entities = 0, type = 0;
    double min[4], max[4];
    SHPGetInfo(h, &entities, &type, min, max);
    EXPECT_EQ(entities, count);
    EXPECT_EQ(type, SHPT_ARC);
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(h, i);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->nParts, 1 + i % 4);
        int vertex = 0;
        for (int p = 0; p < o->nParts; ++p) {
            // Each part starts where the previous part's points end.
            EXPECT_EQ(o->panPartStart[p], vertex);
            for (int v = 0; v < 2 + (i + p) % 5; ++v, ++vertex) {
                EXPECT_EQ(o->padfX[vertex], i + 0.5 * v);
                EXPECT_EQ(o->padfY[vertex], -i * 0.25 + p * v);
            }
        }
        EXPECT_EQ(o->nVertices, vertex);
        SHPDestroyObject(o);
    }
    SHPClose(h);
    Bytes s = read_file(shp("many_lines"));
    // The header length in words times two matches the file size.
    EXPECT_EQ(be32(s, 24) * 2, int32_t(s.size()));
    // The index is the header plus 8 bytes per record.
    EXPECT_EQ(read_file(shx("many_lines")).size(), 100u + 8u * count);

    h = SHPOpen(shp("many_points").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    SHPGetInfo(h, &entities, &type, min, max);
    EXPECT_EQ(entities, count);
    EXPECT_EQ(type, SHPT_POINT);
    // The box spans x from 0 to 499 * 1.5 = 748.5 and y from 100 - 499 = -399 to 100.
    EXPECT_EQ(min[0], 0.0);
    EXPECT_EQ(max[0], (count - 1) * 1.5);
    EXPECT_EQ(min[1], 100.0 - (count - 1));
    EXPECT_EQ(max[1], 100.0);
    SHPObject* o = SHPReadObject(h, 77);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->padfX[0], 77 * 1.5);
    // Point 77 lies at 77 * 1.5 = 115.5 and 100 - 77 = 23.
    EXPECT_EQ(o->padfY[0], 23.0);
    SHPDestroyObject(o);
    SHPClose(h);
}

// A writer used again starts afresh: numbers, lengths and box of the new
// pair only; the first pair was finished by the second create.
TEST_F(ShpWriter, SecondCreateFinishesTheFirstPair) {
    Tko_file_shp writer;
    writer.create(shp("first").c_str(), shp_type_point);
    writer.write_point(Tko_point2d(9, 9));
    writer.create(shp("second").c_str(), shp_type_point);
    writer.write_point(Tko_point2d(1, 1));
    writer.close();
    // The first pair holds its single point: 128 and 108 bytes.
    EXPECT_EQ(read_file(shp("first")).size(), 128u);
    EXPECT_EQ(read_file(shx("first")).size(), 108u);
    Bytes s = read_file(shp("second"));
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 100), header(64, 1, 1, 1, 1, 1));
    EXPECT_EQ(be32(s, 100), 1);
    EXPECT_EQ(writer.close(), 0); // a second close finds nothing to do
    // The second close leaves the file as it was.
    EXPECT_EQ(read_file(shp("second")).size(), 128u);
}

TEST_F(ShpWriter, FailedCreateIsReportedAndWritesNothing) {
    Recording_sink sink;
    std::string path = dir.file("missing/a.shp");
    Tko_file_shp writer;
    // The folder is missing, so the pair cannot be opened; create returns 1 with one report.
    EXPECT_EQ(writer.create(path.c_str(), shp_type_point), 1);
    EXPECT_FALSE(writer.write_point(Tko_point2d(1, 2)));
    Tko_op2d object;
    add_path(object, {{0, 0}, {1, 1}});
    EXPECT_FALSE(writer.write_polyline(object));
    EXPECT_EQ(writer.close(), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Не могу открыть файл: \"" + path + "\"");
    // A fresh pair afterwards succeeds again.
    EXPECT_EQ(writer.create(shp("after").c_str(), shp_type_point), 0);
    EXPECT_EQ(writer.close(), 0);
}

// An index that cannot be created: the main file is closed again and the
// writer stays closed.
TEST_F(ShpWriter, FailedIndexCreate) {
    Recording_sink sink;
    std::filesystem::create_directory(shx("blocked")); // a folder in the index's place
    Tko_file_shp writer;
    // The index path is a folder, so create returns 1 and the report names the index path.
    EXPECT_EQ(writer.create(shp("blocked").c_str(), shp_type_point), 1);
    EXPECT_FALSE(writer.write_point(Tko_point2d(1, 2)));
    EXPECT_EQ(writer.close(), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Не могу открыть файл: \"" + shx("blocked") + "\"");
}

// A main path with the index's own extension would make the two files one.
TEST_F(ShpWriter, MainPathWithIndexExtensionRefused) {
    Recording_sink sink;
    Tko_file_shp writer;
    std::string path = dir.file("clash.SHX");
    // The extension is compared without regard to case, so ".SHX" is refused like ".shx", before
    // the main file is created.
    EXPECT_EQ(writer.create(path.c_str(), shp_type_point), 1);
    EXPECT_FALSE(file_exists(path));
    EXPECT_EQ(writer.close(), 1);
    EXPECT_EQ(sink.texts.size(), 1u);
}

// A folder longer than a path part can hold: the index would not land
// beside the main file, so the pair is refused before anything is created.
TEST_F(ShpWriter, FolderTooLongForTheIndexRefused) {
    Recording_sink sink;
    std::string folder = dir.path();
    // Adds 60-character folders until the path passes 300 characters.
    while (folder.size() < 300)
        folder += "/" + std::string(60, 'd');
    std::filesystem::create_directories(folder);
    std::string path = folder + "/deep.shp";
    Tko_file_shp writer;
    EXPECT_EQ(writer.create(path.c_str(), shp_type_point), 1);
    EXPECT_FALSE(file_exists(path));
    EXPECT_EQ(writer.close(), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Не могу открыть файл: \"" + path + "\"");
}

// Either file on a full device: the failure reaches the results.
TEST_F(ShpWriter, FullDeviceReportedFromResults) {
    if (!file_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const char* full : {".shp", ".shx"}) {
        // full + 1 skips the dot, giving the base names "fullshp" and "fullshx", so each round has
        // its own pair.
        std::string name = std::string("full") + (full + 1);
        // Only one file of the pair points to /dev/full, where every write fails.
        ASSERT_EQ(symlink("/dev/full", dir.file(name + full).c_str()), 0);
        Recording_sink sink;
        Tko_file_shp writer;
        writer.create(shp(name).c_str(), shp_type_point);
        // 10000 points make 100 + 10000 * 28 bytes in the main file and 100 + 10000 * 8 in the
        // index.
        for (int i = 0; i < 10000; ++i)
            writer.write_point(Tko_point2d(i, i));
        EXPECT_EQ(writer.close(), 1) << full;
        std::string report = "Ошибка записи в файл: \"" + dir.file(name + full) + "\"";
        // Other reports may come too; the test only asks that the write error for the full file is
        // among them.
        EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), report), sink.texts.end());
    }
}

// A NaN or an infinity is refused like a record that cannot be written: the
// records before it stay, nothing of it reaches either file, close reports it.
TEST_F(ShpWriter, CoordinatesThatAreNoFiniteNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Tko_file_shp points;
    ASSERT_EQ(points.create(shp("points").c_str(), shp_type_point), 0);
    EXPECT_TRUE(points.write_point(Tko_point2d(1, 2)));
    EXPECT_FALSE(points.write_point(Tko_point2d(nan, 0)));
    EXPECT_FALSE(points.write_point(Tko_point2d(0, -inf)));
    EXPECT_EQ(points.close(), 1);
    // Only the first point's record is in either file: 128 and 108 bytes.
    EXPECT_EQ(read_file(shp("points")).size(), 128u);
    EXPECT_EQ(read_file(shx("points")).size(), 108u);

    Tko_file_shp lines;
    ASSERT_EQ(lines.create(shp("lines").c_str(), shp_type_polyline), 0);
    Tko_op2d object;
    add_path(object, {Tko_point2d(0, 0), Tko_point2d(1, 1)});
    add_path(object, {Tko_point2d(2, 2), Tko_point2d(inf, 3)});
    EXPECT_FALSE(lines.write_polyline(object));
    EXPECT_EQ(lines.close(), 1);
    // The bad point is in the second part, yet nothing of the object is written: the main file
    // stays a bare header with the default box.
    EXPECT_EQ(read_file(shp("lines")), header(50, shp_type_polyline, 0.0, 0.0, 1.0, 1.0));
}

TEST_F(ShpWriter, WritesAfterCloseAreFailures) {
    Tko_file_shp writer;
    writer.create(shp("closed").c_str(), shp_type_point);
    EXPECT_EQ(writer.close(), 0);
    EXPECT_FALSE(writer.write_point(Tko_point2d(1, 1)));
    // The refused write makes this close return 1, unlike the repeated close after a clean pair in
    // SecondCreateFinishesTheFirstPair.
    EXPECT_EQ(writer.close(), 1);
    // The write after close added nothing to the 100-byte header.
    EXPECT_EQ(read_file(shp("closed")).size(), 100u);
}

} // namespace
