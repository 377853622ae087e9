#include "axes/bin.h"

#include "axes/file.h"
#include "../core/recording_sink.h"
#include "test_files.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Lets a request beyond 1 GiB fail with null instead of stopping the test.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif

namespace {

const uint32_t MiB = 1048576;

Bytes content(const Tko_bin& bin) {
    return Bytes(bin.data(), bin.data() + bin.size());
}

TEST(Bin, NewBufferIsEmpty) {
    Tko_bin bin;
    EXPECT_EQ(bin.capacity(), 0u);
    EXPECT_EQ(bin.size(), 0u);
    EXPECT_EQ(bin.cursor(), 0u);
    EXPECT_EQ(bin.data(), nullptr);
}

TEST(Bin, GrowthTakesOneMiBBeyondTheSizeAsked) {
    Tko_bin bin;
    unsigned char bytes[100] = {};
    EXPECT_EQ(bin.write(100, bytes), 100u);
    EXPECT_EQ(bin.size(), 100u);
    EXPECT_EQ(bin.cursor(), 100u);
    EXPECT_EQ(bin.capacity(), MiB + 100);
    const unsigned char* block = bin.data();
    for (int i = 0; i < 1000; ++i)
        bin.write(100, bytes);
    EXPECT_EQ(bin.data(), block); // no reallocation within the capacity
    EXPECT_EQ(bin.capacity(), MiB + 100);
    std::vector<unsigned char> big(MiB, 7);
    bin.write(int(big.size()), big.data());
    EXPECT_EQ(bin.size(), 100100u + MiB);
    EXPECT_EQ(bin.capacity(), 100100u + 2 * MiB);
}

TEST(Bin, SeekBackOverwritesWithoutGrowing) {
    Tko_bin bin;
    std::vector<unsigned char> first(108, 1), second(100, 2);
    bin.write(108, first.data());
    bin.seek(0);
    EXPECT_EQ(bin.write(100, second.data()), 100u);
    EXPECT_EQ(bin.size(), 108u);
    EXPECT_EQ(bin.cursor(), 100u);
    Bytes expected(100, 2);
    expected.insert(expected.end(), 8, 1);
    EXPECT_EQ(content(bin), expected);
}

TEST(Bin, SeekResizeReserveArithmetic) {
    Tko_bin bin;
    bin.seek(200);
    EXPECT_EQ(bin.size(), 200u);
    EXPECT_EQ(bin.cursor(), 200u);
    EXPECT_EQ(bin.capacity(), 200 + MiB);
    bin.resize(0);
    EXPECT_EQ(bin.size(), 0u);
    EXPECT_EQ(bin.cursor(), 0u);
    EXPECT_EQ(bin.capacity(), 200 + MiB);
    bin.seek(80);
    bin.reserve(50);
    EXPECT_EQ(bin.capacity(), 50u);
    EXPECT_EQ(bin.size(), 50u);
    EXPECT_EQ(bin.cursor(), 50u);
    bin.reserve(50); // the same capacity: nothing
    EXPECT_EQ(bin.capacity(), 50u);
    bin.resize(40);
    EXPECT_EQ(bin.capacity(), 50u);
    EXPECT_EQ(bin.cursor(), 40u);
    bin.resize(60); // above the capacity: grows by the step
    EXPECT_EQ(bin.capacity(), 60 + MiB);
    EXPECT_EQ(bin.size(), 60u);
    EXPECT_EQ(bin.cursor(), 40u);
    bin.reserve(0);
    EXPECT_EQ(bin.capacity(), 0u);
    EXPECT_EQ(bin.size(), 0u);
    EXPECT_EQ(bin.data(), nullptr);
}

TEST(Bin, TypedWritesAndByteOrder) {
    Tko_bin bin;
    EXPECT_EQ(bin.put_i32_be(9994), 4u);
    EXPECT_EQ(bin.put_i32(1000), 8u);
    EXPECT_EQ(bin.put_f64(1.0), 16u);
    EXPECT_EQ(bin.put_u8(0xAB), 17u);
    EXPECT_EQ(bin.put_i32_be(-2), 21u);
    EXPECT_EQ(bin.put_i32(-2), 25u);
    Bytes expected = {0x00, 0x00, 0x27, 0x0A, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0x00, 0xF0, 0x3F, 0xAB, 0xFF, 0xFF, 0xFF, 0xFE, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(content(bin), expected);
}

TEST(Bin, OverlappingWriteFromItself) {
    Tko_bin bin;
    const unsigned char text[] = "abcdef";
    bin.write(6, text);
    bin.seek(2);
    bin.write(4, bin.data()); // copies "abcd" over "cdef"
    EXPECT_EQ(content(bin), (Bytes{'a', 'b', 'a', 'b', 'c', 'd'}));
}

TEST(Bin, WriteToWritesTheWholeContent) {
    Temp_dir dir;
    Tko_file file;
    ASSERT_EQ(file.create(dir.file("bin.dat").c_str()), 0);
    Tko_bin empty;
    EXPECT_EQ(empty.write_to(file), 0);
    Tko_bin bin;
    bin.write(4, "wxyz");
    bin.seek(1); // the cursor does not limit what is written
    EXPECT_EQ(bin.write_to(file), 0);
    EXPECT_EQ(bin.write_to(file), 0);
    bin.seek(0);
    bin.write(1, "A");
    EXPECT_EQ(bin.write_to_start(file), 0);
    file.close();
    Bytes expected = {'A', 'x', 'y', 'z', 'w', 'x', 'y', 'z'};
    EXPECT_EQ(read_file(dir.file("bin.dat")), expected);
    EXPECT_NE(bin.write_to(file), 0); // the file is closed now
}

// A growth the heap cannot give is reported; the buffer keeps its block and
// its true capacity and does not write.
TEST(Bin, FailedGrowthKeepsTheBuffer) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a failing allocation is arranged through the address sanitizer";
#endif
    Recording_sink sink;
    Tko_bin bin;
    bin.write(3, "abc");
    bin.seek(0xC0000000u);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Недостаточно свободной памяти. Размер выделяемой паяти: " +
                                 std::to_string(int(0xC0000000u + MiB)));
    EXPECT_EQ(bin.capacity(), 3 + MiB);
    EXPECT_EQ(bin.size(), 3u);
    EXPECT_EQ(bin.cursor(), 3u);
    // A write that needs such a growth copies nothing (the source is never read).
    std::vector<unsigned char> small(8, 0);
    EXPECT_EQ(bin.write(0x40000000, small.data()), 3u);
    bin.resize(0xC0000000u);
    EXPECT_EQ(bin.size(), 3u);
    EXPECT_EQ(content(bin), (Bytes{'a', 'b', 'c'}));
    // Near the 32-bit limit the step is cut, the size never wraps.
    bin.resize(0xFFFFFFFFu);
    EXPECT_EQ(bin.size(), 3u);
    EXPECT_EQ(bin.write(-1, small.data()), 3u);
}

} // namespace
