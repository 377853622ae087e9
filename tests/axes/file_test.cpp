#include "axes/file.h"

#include "../core/recording_sink.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(File, CreateInMissingFolderFails) {
    Recording_sink sink;
    Temp_dir dir;
    std::string path = dir.file("no/such/a.shp");
    Tko_file file;
    EXPECT_EQ(file.create(path.c_str()), 1);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(std::string(file.path()), path);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Не могу открыть файл: \"" + path + "\"");
    EXPECT_EQ(file.close(), 0);
    // Nothing is reached for on a handle without a stream.
    char bytes[4] = {};
    EXPECT_NE(file.write(bytes, 4), 0);
    EXPECT_NE(file.read(bytes, 4), 0);
    EXPECT_NE(file.seek(0), 0);
    EXPECT_NE(file.seek_from_end(0), 0);
    EXPECT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(file.create(nullptr), 0);
}

TEST(File, CreateEmptiesAnExistingFile) {
    Temp_dir dir;
    std::string path = dir.file("a.bin");
    std::ofstream(path) << "old content";
    Tko_file file;
    ASSERT_EQ(file.create(path.c_str()), 0);
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(file.close(), 0);
    EXPECT_TRUE(read_file(path).empty());
}

TEST(File, WriteSeekReadBackAndAppend) {
    Temp_dir dir;
    std::string path = dir.file("rw.bin");
    Tko_file file;
    ASSERT_EQ(file.create(path.c_str()), 0);
    Bytes data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    EXPECT_EQ(file.write(data.data(), 100), 0);
    EXPECT_EQ(file.seek(0), 0);
    Bytes back(100);
    EXPECT_EQ(file.read(back.data(), 100), 0);
    EXPECT_EQ(back, data);
    // A write right after a read, and a read right after a write, with no
    // seek of the caller's in between.
    EXPECT_EQ(file.seek(50), 0);
    EXPECT_EQ(file.read(back.data(), 10), 0);
    EXPECT_EQ(file.write("XY", 2), 0);
    EXPECT_EQ(file.read(back.data(), 1), 0);
    EXPECT_EQ(back[0], data[62]);
    EXPECT_EQ(file.seek_from_end(0), 0);
    EXPECT_EQ(file.write("END", 3), 0);
    EXPECT_EQ(file.write("", 0), 0);
    EXPECT_EQ(file.close(), 0);
    Bytes expected = data;
    expected[60] = 'X';
    expected[61] = 'Y';
    expected.insert(expected.end(), {'E', 'N', 'D'});
    EXPECT_EQ(read_file(path), expected);
}

TEST(File, ShortReadIsReported) {
    Recording_sink sink;
    Temp_dir dir;
    std::string path = dir.file("short.bin");
    Tko_file file;
    ASSERT_EQ(file.create(path.c_str()), 0);
    file.write("abc", 3);
    file.seek(0);
    char back[10];
    EXPECT_EQ(file.read(back, 10), 1);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Ошибка чтения из файла: \"" + path + "\"");
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(file.seek(1), 0);
    EXPECT_EQ(file.read(back, 2), 0);
    EXPECT_EQ(std::string(back, 2), "bc");
}

TEST(File, CloseTwiceAndCreateOnAnOpenHandle) {
    Temp_dir dir;
    std::string first = dir.file("first.bin"), second = dir.file("second.bin");
    Tko_file file;
    ASSERT_EQ(file.create(first.c_str()), 0);
    file.write("1234", 4);
    // The old stream is closed (and its bytes written out) first.
    ASSERT_EQ(file.create(second.c_str()), 0);
    EXPECT_EQ(read_file(first), (Bytes{'1', '2', '3', '4'}));
    file.write("5", 1);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(std::string(file.path()), second);
    EXPECT_EQ(read_file(second), (Bytes{'5'}));
}

// A full device: the bytes are buffered first, so the failure may show at
// the write or at the flush of a seek or of close; either way it is given
// back and reported, never passed over.
TEST(File, FullDeviceFailureIsGivenBack) {
    if (!file_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    Recording_sink sink;
    Tko_file file;
    ASSERT_EQ(file.create("/dev/full"), 0);
    Bytes big(1 << 20, 1);
    EXPECT_EQ(file.write(big.data(), int(big.size())), 1);
    EXPECT_EQ(file.write("x", 1), 0); // buffered
    EXPECT_NE(file.close(), 0);
    ASSERT_GE(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0], "Ошибка записи в файл: \"/dev/full\"");
}

} // namespace
