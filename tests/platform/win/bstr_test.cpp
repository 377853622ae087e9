/*
 * Tests BSTR strings. The four bytes before the text hold its length in bytes and a terminator
 * follows it. A null source gives null and frees quietly, and reallocation may copy from the
 * string it replaces.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "windows.h"

namespace {

TEST(Bstr, LengthPrefixAndTerminator) {
    BSTR s = SysAllocString(u"abc");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(3u, SysStringLen(s));
    EXPECT_EQ(6u, SysStringByteLen(s));
    uint32_t prefix;
    // The prefix counts bytes, not characters: 3 characters give 6.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(6u, prefix);
    EXPECT_EQ(0, s[3]);
    SysFreeString(s);
}

TEST(Bstr, EmbeddedNullsAndUninitialisedLength) {
    BSTR s = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(3u, SysStringLen(s));
    EXPECT_EQ(u'b', s[2]);
    SysFreeString(s);
    // A null source with length 4 gives four characters of unset content, still terminated after
    // them.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(4u, SysStringLen(blank));
    EXPECT_EQ(0, blank[4]);
    SysFreeString(blank);
}

TEST(Bstr, NullReadsAsEmptyAndFreesQuietly) {
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
    SysFreeString(nullptr);
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, SysStringLen(empty));
    SysFreeString(empty);
}

TEST(Bstr, ReallocationReplacesAndMayReadItsOwnText) {
    BSTR s = SysAllocString(u"hello");
    // s + 1 points into s itself; the result "ell" shows the old text was read correctly while
    // being replaced.
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 1, 3));
    EXPECT_EQ(u"ell", std::u16string(s, SysStringLen(s)));
    ASSERT_TRUE(SysReAllocString(&s, u"x"));
    EXPECT_EQ(1u, SysStringLen(s));
    SysFreeString(s);
}

} // namespace
