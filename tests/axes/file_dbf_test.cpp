/*
 * Checks the table writer by the exact bytes it leaves on disk and by reading its tables back
 * through shapelib. Each test fills a field-definition list through define, creates a table with a
 * starting record count, then moves between records with go_to_record and sets fields by index.
 * The current record is kept in a buffer and written back when another record is chosen or at
 * close, and close returns 1 after earlier refused calls. table_header and descriptor build the
 * expected 32-byte header and 32-byte field descriptors, so most expected files are header,
 * descriptors, the 0x0D terminator, the records and a closing 0x1A. Reports of failures are
 * captured by a Recording_sink and compared as text.
 */
#include "axes/file_dbf.h"

#include "../core/recording_sink.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <fstream>

#include <unistd.h>

namespace {

// One field definition for define: name, one-letter type and width in bytes.
struct Field {
    const char* name;
    char type;
    int width;
};

// Appends one definition per entry in order, so a field's index in set_field is its position in
// the list.
void define(Tko_dbf_prpdefs& defs, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        Tko_dbf_prpdef* def = defs.add_prpdef();
        def->set_name(f.name);
        def->set_type(f.type);
        def->set_width(f.width);
    }
}

// The 32-byte table header with the date bytes 1, 1, 1.
Byte_builder& table_header(Byte_builder& b, int32_t records, uint32_t header_length,
                           uint32_t record_length) {
    // Version byte 3 and three date bytes, then record count, header length and record length
    // little-endian, then 20 zero bytes: 1 + 3 + 4 + 2 + 2 + 20 = 32 bytes.
    b.byte(3).byte(1, 3).le32(records).le16(header_length).le16(record_length).byte(0, 20);
    return b;
}

Byte_builder& descriptor(Byte_builder& b, const std::string& name, char type, int32_t displacement,
                         int width) {
    // The name takes 11 bytes padded with zeros, then the type byte, the displacement (the field's
    // offset in the record, where offset 0 is the deletion flag), the width, zero decimals and 14
    // zero bytes: 11 + 1 + 4 + 1 + 1 + 14 = 32.
    b.text(name).byte(0, 11 - name.size()).byte(static_cast<unsigned char>(type));
    b.le32(displacement).byte(static_cast<unsigned char>(width)).byte(0).byte(0, 14);
    return b;
}

class DbfWriter : public ::testing::Test {
protected:
    // Every table of a test lands in the fixture's temporary folder with the .dbf extension added.
    std::string path(const std::string& name) const { return dir.file(name + ".dbf"); }
    Temp_dir dir;
};

TEST_F(DbfWriter, PrpdefDefaultsAndList) {
    Tko_dbf_prpdefs defs;
    Tko_dbf_prpdef* def = defs.add_prpdef();
    // A new definition defaults to an empty name and a character field of width 20 without
    // decimals.
    EXPECT_STREQ(def->name(), "");
    EXPECT_EQ(def->type(), 'C');
    EXPECT_EQ(def->width(), 20);
    EXPECT_EQ(def->decimals(), 0);
    define(defs, {{"B", 'N', 7}});
    ASSERT_EQ(defs.count(), 2);
    EXPECT_STREQ(defs.item(1)->name(), "B");
    EXPECT_EQ(defs.item(1)->type(), 'N');
    EXPECT_EQ(defs.item(1)->width(), 7);
    defs.clear();
    EXPECT_EQ(defs.count(), 0);
}

TEST_F(DbfWriter, TableWithoutFieldsOrRecords) {
    Tko_dbf_prpdefs defs;
    Tko_file_dbf table;
    EXPECT_EQ(table.create(path("bare").c_str(), defs, 0), 0);
    EXPECT_EQ(table.close(), 0);
    Byte_builder b;
    // Without fields the header is 32 bytes plus the 0x0D terminator, 33, and a record holds only
    // its one-byte deletion flag.
    table_header(b, 0, 33, 1).byte(0x0D).byte(0x1A);
    EXPECT_EQ(read_file(path("bare")), b.bytes);
}

// The labels table of an axis drawing as it is created: two character
// fields of widths 25 and 50, no records.
TEST_F(DbfWriter, CreatedEmptyTableBytes) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"ELEM_TYPE", 'C', 25}, {"ELEM_TEXT", 'C', 50}});
    Tko_file_dbf table;
    ASSERT_EQ(table.create(path("labels").c_str(), defs, 0), 0);
    table.close();
    Byte_builder b;
    // Header length 32 + 2 * 32 + 1 = 97; record length 1 + 25 + 50 = 76; the second field starts
    // at 1 + 25 = 26.
    table_header(b, 0, 97, 76);
    descriptor(b, "ELEM_TYPE", 'C', 1, 25);
    descriptor(b, "ELEM_TEXT", 'C', 26, 50);
    b.byte(0x0D).byte(0x1A);
    EXPECT_EQ(read_file(path("labels")), b.bytes);
}

// One appended record filled with "axis", as the axis-lines table receives it.
TEST_F(DbfWriter, AppendedRecordFilled) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"ELEM_TYPE", 'C', 25}});
    Tko_file_dbf table;
    ASSERT_EQ(table.create(path("lines").c_str(), defs, 0), 0);
    EXPECT_EQ(table.append_records(1), 1);
    EXPECT_EQ(table.go_to_record(0), 0);
    EXPECT_EQ(table.set_field(0, "axis"), 0);
    EXPECT_EQ(table.close(), 0);
    Byte_builder b;
    table_header(b, 1, 65, 26);
    descriptor(b, "ELEM_TYPE", 'C', 1, 25);
    // The record is the space deletion flag, "axis" and 21 spaces filling the width of 25,
    // followed by the end-of-file byte.
    b.byte(0x0D).text(" axis").byte(' ', 21).byte(0x1A);
    EXPECT_EQ(read_file(path("lines")), b.bytes);
}

TEST_F(DbfWriter, BlankRecordsAtCreate) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"A", 'C', 3}, {"B", 'N', 4}});
    Tko_file_dbf table;
    ASSERT_EQ(table.create(path("blank").c_str(), defs, 3), 0);
    table.close();
    Bytes bytes = read_file(path("blank"));
    // 97 header bytes, 3 records of 1 + 3 + 4 = 8 bytes and the closing 0x1A make 122 bytes;
    // records made by create are all spaces, the number field included.
    ASSERT_EQ(bytes.size(), 97u + 3u * 8u + 1u);
    EXPECT_EQ(le32(bytes, 4), 3);
    EXPECT_EQ(Bytes(bytes.begin() + 97, bytes.end() - 1), Bytes(24, ' '));
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST_F(DbfWriter, LongNameCutToTen) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"ABCDEFGHIJKLMNOP", 'C', 5}});
    Tko_file_dbf table;
    table.create(path("names").c_str(), defs, 0);
    table.close();
    Bytes bytes = read_file(path("names"));
    // Only the first 10 characters fit; byte 42, the eleventh name byte, stays zero, and the type
    // follows at 43.
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 42), "ABCDEFGHIJ");
    EXPECT_EQ(bytes[42], 0);
    EXPECT_EQ(bytes[43], 'C');
}

TEST_F(DbfWriter, TextCutPaddedAndEmpty) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"T", 'C', 4}, {"N", 'N', 6}});
    Tko_file_dbf table;
    table.create(path("texts").c_str(), defs, 3);
    const char* values[3][2] = {{"abcdefg", "12"}, {"ab", "-3.5"}, {"", nullptr}};
    for (int r = 0; r < 3; ++r) {
        table.go_to_record(r);
        table.set_field(0, values[r][0]);
        table.set_field(1, values[r][1]);
    }
    table.close();
    Bytes bytes = read_file(path("texts"));
    // Records of 1 + 4 + 6 = 11 bytes begin after the 97-byte header.
    size_t start = 32 + 2 * 32 + 1;
    // Text longer than the field is cut ("abcdefg" keeps "abcd"), shorter text and number text
    // alike are left-aligned and padded with spaces, and an empty or null value leaves the field
    // blank.
    EXPECT_EQ(std::string(bytes.begin() + long(start), bytes.end() - 1), " abcd12    "
                                                                         " ab  -3.5  "
                                                                         "           ");
}

TEST_F(DbfWriter, BinaryAndIntegerFields) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"B", 'B', 8}, {"I", 'I', 4}, {"B10", 'B', 10}, {"I2", 'I', 2}});
    Tko_file_dbf table;
    table.create(path("numbers").c_str(), defs, 2);
    table.go_to_record(0);
    table.set_field(0, "-1234.5678e-3");
    table.set_field(1, "-123456789");
    table.set_field(2, "2.5");
    table.set_field(3, "258");
    table.go_to_record(1);
    for (int f = 0; f < 4; ++f)
        table.set_field(f, "not a number");
    table.close();
    Bytes bytes = read_file(path("numbers"));
    // Header 32 + 4 * 32 + 1 = 161; the record length read at offset 10 is 1 + 8 + 4 + 10 + 2 =
    // 25.
    const size_t first = 32 + 4 * 32 + 1;
    EXPECT_EQ(le16(bytes, 10), 25u);
    // A 'B' field holds the parsed text as a little-endian double, an 'I' field as a little-endian
    // integer of its width.
    EXPECT_EQ(le64(bytes, first + 1), -1234.5678e-3);
    EXPECT_EQ(le32(bytes, first + 9), -123456789);
    EXPECT_EQ(le64(bytes, first + 13), 2.5);
    // The 10-byte 'B' field keeps its double in its first 8 bytes and zeros in the last two; 258 =
    // 0x0102 lands in the 2-byte 'I' field low byte first.
    EXPECT_EQ(Bytes(bytes.begin() + long(first) + 21, bytes.begin() + long(first) + 25),
              (Bytes{0, 0, 0x02, 0x01}));
    // The second record starts at first + 25; after its flag, each binary field set from a text
    // that is no number holds only zeros.
    EXPECT_EQ(Bytes(bytes.begin() + long(first) + 26, bytes.begin() + long(first) + 50),
              Bytes(24, 0));
}

// A number field never takes a NaN or an infinity, in binary or as text;
// a text that is no number at all keeps its old handling (0 in binary).
TEST_F(DbfWriter, NumbersThatAreNoFiniteNumbersAreRefused) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"B", 'B', 8}, {"N", 'N', 8}, {"F", 'F', 8}, {"C", 'C', 8}});
    Tko_file_dbf table;
    ASSERT_EQ(table.create(path("finite").c_str(), defs, 1), 0);
    table.go_to_record(0);
    // "1e999" overflows a double to infinity, so it is refused along with the spelled NaN and
    // infinities, in each of the three number fields.
    for (const char* text : {"nan", "inf", "-INF", "1e999"})
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(table.set_field(f, text), 1) << text << " in field " << f;
    EXPECT_EQ(table.set_field(0, "2.5"), 0);
    // An 'N' field takes a text that is no number as it stands.
    EXPECT_EQ(table.set_field(1, "abc"), 0);
    EXPECT_EQ(table.set_field(3, "nan"), 0) << "a text field holds any text";
    // The refusals above decide the result of close, though the accepted values are still written.
    EXPECT_EQ(table.close(), 1);
    Bytes bytes = read_file(path("finite"));
    const size_t record = 32 + 4 * 32 + 1;
    EXPECT_EQ(le64(bytes, record + 1), 2.5);
    // After the flag, N holds "abc" padded to 8, F stays blank because every value given to it was
    // refused, and C holds "nan".
    EXPECT_EQ(std::string(bytes.begin() + long(record) + 9, bytes.begin() + long(record) + 33),
              "abc             nan     ");
}

// The current record stays in the buffer: going to it again neither reads
// it back (which would lose the change) nor writes it.
TEST_F(DbfWriter, RecordBufferWrittenBackOnMoveOrClose) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"V", 'C', 2}});
    Tko_file_dbf table;
    table.create(path("buffer").c_str(), defs, 0);
    table.append_records(1);
    table.go_to_record(0);
    table.set_field(0, "aa");
    // Going to the current record again keeps "aa" in the buffer instead of reloading the blank
    // record from the file.
    EXPECT_EQ(table.go_to_record(0), 0);
    table.append_records(1); // the changed record 0 stays in the buffer
    table.go_to_record(1);   // now it is written back
    table.set_field(0, "bb");
    table.go_to_record(0);
    table.set_field(0, "cc");
    table.close();
    Bytes bytes = read_file(path("buffer"));
    EXPECT_EQ(le32(bytes, 4), 2);
    // Records start at 32 + 32 + 1 = 65, each a flag and two bytes: " cc" then " bb", then 0x1A.
    EXPECT_EQ(std::string(bytes.begin() + 65, bytes.end()), " cc bb\x1A");
}

TEST_F(DbfWriter, SecondCreateClosesTheFirstTable) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"V", 'C', 3}});
    Tko_file_dbf table;
    table.create(path("one").c_str(), defs, 1);
    table.go_to_record(0);
    table.set_field(0, "one");
    // create on an open writer first finishes the open table, so "one" keeps the value set in its
    // buffered record.
    EXPECT_EQ(table.create(path("two").c_str(), defs, 0), 0);
    table.close();
    Bytes bytes = read_file(path("one"));
    EXPECT_EQ(std::string(bytes.begin() + 65, bytes.end()), " one\x1A");
    // An empty second table is its 65 header bytes and the closing 0x1A.
    EXPECT_EQ(read_file(path("two")).size(), 66u);
}

// Read back by shapelib: fields, record count and values.
TEST_F(DbfWriter, ShapelibReadsTheTable) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"ELEM_TYPE", 'C', 25}, {"ELEM_TEXT", 'C', 50}, {"VALUE", 'N', 10}});
    Tko_file_dbf table;
    ASSERT_EQ(table.create(path("read").c_str(), defs, 0), 0);
    const int count = 300;
    // Each record is appended before it is made current and filled.
    for (int r = 0; r < count; ++r) {
        table.append_records(1);
        table.go_to_record(r);
        table.set_field(0, r % 3 == 0 ? "main_tick" : "add_tick");
        table.set_field(1, ("label " + std::to_string(r)).c_str());
        table.set_field(2, std::to_string(r * 7).c_str());
    }
    ASSERT_EQ(table.close(), 0);
    DBFHandle h = DBFOpen(path("read").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), count);
    ASSERT_EQ(DBFGetFieldCount(h), 3);
    char name[12];
    int width = 0, decimals = -1;
    // shapelib reports a 'C' field as FTString, with decimals 0.
    EXPECT_EQ(DBFGetFieldInfo(h, 1, name, &width, &decimals), FTString);
    EXPECT_STREQ(name, "ELEM_TEXT");
    EXPECT_EQ(width, 50);
    EXPECT_EQ(decimals, 0);
    EXPECT_EQ(DBFGetNativeFieldType(h, 2), 'N');
    for (int r = 0; r < count; ++r) {
        EXPECT_STREQ(DBFReadStringAttribute(h, r, 0), r % 3 == 0 ? "main_tick" : "add_tick");
        EXPECT_EQ(std::string(DBFReadStringAttribute(h, r, 1)), "label " + std::to_string(r));
        EXPECT_EQ(DBFReadIntegerAttribute(h, r, 2), r * 7);
    }
    DBFClose(h);
}

TEST_F(DbfWriter, FailedCreateLeavesTheWriterClosed) {
    Recording_sink sink;
    Tko_dbf_prpdefs defs;
    define(defs, {{"V", 'C', 3}});
    Tko_file_dbf table;
    std::string missing = dir.file("missing/a.dbf");
    // The folder does not exist, so the file cannot be opened; create returns 1 and reports once.
    EXPECT_EQ(table.create(missing.c_str(), defs, 0), 1);
    // After a failed create every later call fails and close returns 1, with no further report.
    EXPECT_EQ(table.append_records(1), 1);
    EXPECT_NE(table.go_to_record(0), 0);
    EXPECT_NE(table.set_field(0, "x"), 0);
    EXPECT_EQ(table.close(), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Не могу открыть файл: \"" + missing + "\"");
}

// Definitions the format cannot hold are refused and the file is left as
// it was.
TEST_F(DbfWriter, DefinitionsThatDoNotFitAreRefused) {
    std::string existing = path("existing");
    std::ofstream(existing) << "keep";
    // Widths 0, 256 and -1 do not fit the single width byte of a descriptor or leave the field
    // empty.
    const std::vector<std::vector<Field>> bad = {
        {{"W0", 'C', 0}}, {{"W256", 'C', 256}}, {{"NEG", 'C', -1}}};
    for (const auto& fields : bad) {
        Tko_dbf_prpdefs defs;
        for (const Field& f : fields)
            define(defs, {f});
        Tko_file_dbf table;
        EXPECT_EQ(table.create(existing.c_str(), defs, 0), 1) << fields[0].name;
        EXPECT_EQ(table.close(), 1);
    }
    Tko_dbf_prpdefs wide;
    // 258 fields of 255 bytes make records of 1 + 258 * 255 = 65791 bytes, beyond the two bytes of
    // the record-length field.
    for (int i = 0; i < 258; ++i)
        define(wide, {{"F", 'C', 255}}); // records of more than 65535 bytes
    Tko_file_dbf table;
    EXPECT_EQ(table.create(existing.c_str(), wide, 0), 1);
    Tko_dbf_prpdefs ok;
    define(ok, {{"V", 'C', 1}});
    // A negative starting record count is refused as well.
    EXPECT_EQ(table.create(existing.c_str(), ok, -1), 1);
    // None of the refused creates touched the file, so its content stays.
    EXPECT_EQ(read_file(existing), (Bytes{'k', 'e', 'e', 'p'}));
}

// Calls outside the table are refused; the record that was current keeps
// its content and the failure shows at close.
TEST_F(DbfWriter, RefusedCallsDoNotTouchOtherRecords) {
    Tko_dbf_prpdefs defs;
    define(defs, {{"V", 'C', 2}});
    Tko_file_dbf table;
    table.create(path("refused").c_str(), defs, 2);
    // create with 2 records leaves none current until go_to_record.
    EXPECT_NE(table.set_field(0, "no"), 0); // no record current yet
    table.go_to_record(0);
    table.set_field(0, "ok");
    EXPECT_NE(table.set_field(1, "xx"), 0);
    EXPECT_NE(table.set_field(-1, "xx"), 0);
    // The records are 0 and 1, so 2 is out of range; after this refused move set_field fails too,
    // so no record is current any more.
    EXPECT_NE(table.go_to_record(2), 0);
    EXPECT_NE(table.set_field(0, "zz"), 0);
    EXPECT_NE(table.go_to_record(-1), 0);
    EXPECT_EQ(table.append_records(-1), 1);
    EXPECT_EQ(table.close(), 1);
    Bytes bytes = read_file(path("refused"));
    // Record 0 holds " ok" and record 1 stays three spaces.
    EXPECT_EQ(std::string(bytes.begin() + 65, bytes.end()), " ok   \x1A");
    EXPECT_EQ(le32(bytes, 4), 2);
}

TEST_F(DbfWriter, FullDeviceReportedFromClose) {
    if (!file_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::string full = path("full");
    // Every write to /dev/full fails, so the table's bytes cannot reach it.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    Recording_sink sink;
    Tko_dbf_prpdefs defs;
    // 100 records of 1 + 200 = 201 bytes, about 20 KB.
    define(defs, {{"V", 'C', 200}});
    Tko_file_dbf table;
    table.create(full.c_str(), defs, 0);
    for (int r = 0; r < 100; ++r) {
        table.append_records(1);
        table.go_to_record(r);
        table.set_field(0, "value");
    }
    EXPECT_EQ(table.close(), 1);
    ASSERT_FALSE(sink.texts.empty());
    // The first report is the write error naming the path given to create.
    EXPECT_EQ(sink.texts[0], "Ошибка записи в файл: \"" + full + "\"");
}

} // namespace
