/*
 * Tests the memory helpers. They cover mem_realloc with zero size, growing and shrinking, mem_free
 * that sets the caller's pointer to null, and report_out_of_memory, which formats a size into an
 * error text for the error sink. While a Recording_sink is in scope it collects the reported
 * texts, so tests can check what was reported or that nothing was.
 */
#include "core/mem_util.h"

#include "recording_sink.h"

#include <gtest/gtest.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// Lets a request beyond 1 GiB fail with null instead of stopping the test.
extern "C" const char* __asan_default_options() {
    // Makes the allocator return null instead of aborting, with a 1024 MB cap so the 3 GiB request
    // below fails.
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif

namespace {

TEST(MemRealloc, ZeroSizeFreesAndGivesNull) {
    Recording_sink sink;
    EXPECT_EQ(mem_realloc(nullptr, 0), nullptr);
    void* block = mem_realloc(nullptr, 16);
    ASSERT_NE(block, nullptr);
    // A size of zero frees the block and gives null.
    EXPECT_EQ(mem_realloc(block, 0), nullptr); // freed: the leak checker would see it
    EXPECT_TRUE(sink.texts.empty());
}

TEST(MemRealloc, KeepsContentsWhenGrowingAndShrinking) {
    auto* block = static_cast<char*>(mem_realloc(nullptr, 8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcdefgh", 8);
    block = static_cast<char*>(mem_realloc(block, 1 << 20));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
    // Shrinking keeps the leading bytes that still fit.
    block = static_cast<char*>(mem_realloc(block, 3));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
    mem_free(&block);
    EXPECT_EQ(block, nullptr);
}

TEST(MemFree, NullSlotLeftAloneAndSecondFreeDoesNothing) {
    void* slot = nullptr;
    mem_free(&slot);
    EXPECT_EQ(slot, nullptr);
    slot = mem_realloc(nullptr, 10);
    mem_free(&slot);
    EXPECT_EQ(slot, nullptr);
    mem_free(&slot);
    EXPECT_EQ(slot, nullptr);
}

TEST(ReportOutOfMemory, SizeAsSignedDecimal) {
    Recording_sink sink;
    report_out_of_memory(1048676);
    // The size is an int, so 0x80000000 becomes -2147483648 and is printed signed.
    report_out_of_memory(static_cast<int>(0x80000000u));
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0], "Недостаточно свободной памяти. Размер выделяемой паяти: 1048676");
    EXPECT_EQ(sink.texts[1], "Недостаточно свободной памяти. Размер выделяемой паяти: -2147483648");
}

TEST(MemRealloc, FailureReportedAndBlockKept) {
#if !defined(__SANITIZE_ADDRESS__)
    // Without the address sanitizer the large request might succeed, so the test is skipped.
    GTEST_SKIP() << "a failing allocation is arranged through the address sanitizer";
#endif
    Recording_sink sink;
    auto* block = static_cast<char*>(mem_realloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "keep", 4);
    // The failing request is reported once, printed signed as -1073741824. The old block keeps its
    // contents and stays with the caller, who must still free it.
    EXPECT_EQ(mem_realloc(block, 0xC0000000u), nullptr);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Недостаточно свободной памяти. Размер выделяемой паяти: -1073741824");
    EXPECT_EQ(std::memcmp(block, "keep", 4), 0);
    mem_free(&block);
}

} // namespace
