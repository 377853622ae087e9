/*
 * Checks the string helpers: trimming, the blank check, %g formatting of doubles, reading a
 * leading int or double, splitting on any of several separators, and the Tko_str_vec list. Several
 * of them write their result into the shared string str_shared_result, which the next such call
 * overwrites.
 */
#include "core/str_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StrTrim, FourCharactersOnly) {
    // Only space, tab, CR and LF are stripped, and from both ends.
    EXPECT_STREQ(str_trim("  \tabc \r\n"), "abc");
    EXPECT_STREQ(str_trim("a b"), "a b");
    EXPECT_STREQ(str_trim(""), "");
    EXPECT_STREQ(str_trim(" \t\r\n"), "");
    // Form feed, vertical tab and the non-breaking space (0xA0) stay.
    EXPECT_STREQ(str_trim("\f x \v"), "\f x \v");
    EXPECT_STREQ(str_trim("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(StrTrim, ArgumentMayBeTheSharedResult) {
    str_trim("  x  y  ");
    // The argument may point into str_shared_result itself; the first call left "x  y" there.
    EXPECT_STREQ(str_trim(str_shared_result.c_str()), "x  y");
    str_from_double(1.5);
    EXPECT_STREQ(str_trim(str_shared_result.c_str()), "1.5");
}

TEST(StrIsBlank, SetsSharedResult) {
    EXPECT_TRUE(str_is_blank("\t \n"));
    EXPECT_TRUE(str_is_blank(""));
    EXPECT_FALSE(str_is_blank(" x "));
    // The non-blank case leaves the trimmed text in str_shared_result.
    EXPECT_EQ(str_shared_result, "x");
}

TEST(StrFromDouble, PercentG) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},       {100000, "100000"}, {1000000, "1e+06"}, {0.0001, "0.0001"},
        {1.0, "1"},         {-2.5, "-2.5"},     {1e-5, "1e-05"},    {123456789, "1.23457e+08"},
        {-1e300, "-1e+300"}};
    // %g keeps six significant digits and switches to exponent form when the exponent is below -4
    // or at least 6, so 123456789 becomes 1.23457e+08.
    for (const auto& c : cases)
        EXPECT_STREQ(str_from_double(c.first), c.second);
}

TEST(StrToInt, ReadsLeadingNumber) {
    int v = -1;
    EXPECT_TRUE(str_to_int("42", &v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(str_to_int(" 7", &v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(str_to_int("12abc", &v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(str_to_int("-2147483648", &v));
    // The most negative int is accepted, while 2147483648 is one above the largest int and is
    // rejected.
    EXPECT_EQ(v, -2147483648);
    v = 5;
    // Each failure leaves v at 5; a bare sign, blanks only, or a value out of int range all fail.
    for (const char* bad : {"x1", "", "  ", "-", "+x", "99999999999", "2147483648"}) {
        EXPECT_FALSE(str_to_int(bad, &v)) << bad;
        EXPECT_EQ(v, 5) << bad;
    }
}

TEST(StrToDouble, ReadsLeadingNumber) {
    double v = -1;
    EXPECT_TRUE(str_to_double("2.5", &v));
    EXPECT_EQ(v, 2.5);
    // Leading whitespace is skipped, and reading stops at the first character that cannot continue
    // the number.
    EXPECT_TRUE(str_to_double("\n -1e3x", &v));
    EXPECT_EQ(v, -1000.0);
    EXPECT_TRUE(str_to_double("12", &v));
    EXPECT_EQ(v, 12.0);
    v = 3;
    EXPECT_FALSE(str_to_double("abc", &v));
    EXPECT_FALSE(str_to_double("", &v));
    EXPECT_EQ(v, 3.0);
}

std::vector<std::string> split(const char* text, const char* separators) {
    Tko_str_vec list;
    EXPECT_TRUE(str_split(text, separators, list));
    std::vector<std::string> pieces;
    for (int i = 0; i < list.count(); ++i)
        pieces.push_back(list.item(i));
    return pieces;
}

TEST(StrSplit, KeepsEmptyPieces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split("c:\\gis\\sect\\geols1", "\\/"), (V{"c:", "gis", "sect", "geols1"}));
    // Every separator ends a piece, so leading, doubled and trailing separators give empty pieces.
    EXPECT_EQ(split("\\a\\\\b\\", "\\/"), (V{"", "a", "", "b", ""}));
    // The empty string gives one empty piece.
    EXPECT_EQ(split("", "\\/"), (V{""}));
    EXPECT_EQ(split("abc", ",;"), (V{"abc"}));
    EXPECT_EQ(split("a/b\\c", "\\/"), (V{"a", "b", "c"}));
}

TEST(StrSplit, ClearsTheListFirst) {
    Tko_str_vec list;
    list.add("old");
    // str_split clears the list first, so "old" is gone.
    str_split("a,b", ",", list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_STREQ(list.item(0), "a");
    EXPECT_STREQ(list.item(1), "b");
}

TEST(StrVec, ItemIsACopyInTheWorkString) {
    Tko_str_vec list;
    list.add("one");
    list.add("two");
    const char* first = list.item(0);
    const char* second = list.item(1);
    // item copies into a work string, so both pointers are equal and hold the last item read; copy
    // the text before calling item again.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "two");
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

} // namespace
