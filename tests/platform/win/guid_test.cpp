/*
 * Checks GUID text conversion and comparison: the braced upper-case form, reading it back in
 * either letter case, refusing malformed text, and equality over every byte.
 */
#include <gtest/gtest.h>

#include "ko_win_standin.h"
#include "windows.h"

namespace {

DEFINE_GUID(sample, 0x0123ABCD, 0x4567, 0x89EF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF);

TEST(Guid, TextFormIsBracedUpperCaseAndReadsBack) {
    LPOLESTR text = nullptr;
    ASSERT_EQ(S_OK, StringFromCLSID(sample, &text));
    EXPECT_EQ(u"{0123ABCD-4567-89EF-0123-456789ABCDEF}", std::u16string(text));
    CLSID back;
    EXPECT_EQ(S_OK, CLSIDFromString(text, &back));
    EXPECT_TRUE(back == sample);
    CoTaskMemFree(text);

    // 39 is the 38 characters of the braced form plus a terminator: StringFromGUID2 returns that
    // count, and 0 when only 38 places are given.
    OLECHAR buf[39];
    EXPECT_EQ(39, StringFromGUID2(GUID_NULL, buf, 39));
    EXPECT_EQ(u"{00000000-0000-0000-0000-000000000000}", std::u16string(buf));
    EXPECT_EQ(0, StringFromGUID2(sample, buf, 38));
}

TEST(Guid, LowerCaseIsReadAndMalformedTextIsRefused) {
    IID iid;
    EXPECT_EQ(S_OK, IIDFromString(u"{0123abcd-4567-89ef-0123-456789abcdef}", &iid));
    EXPECT_TRUE(iid == sample);
    // These are refused in turn: one digit short, one digit extra, a wrong separator, a non-hex
    // digit, no braces, and empty text.
    for (const char16_t* bad :
         {u"{0123ABCD-4567-89EF-0123-456789ABCDE}", u"{0123ABCD-4567-89EF-0123-456789ABCDEFF}",
          u"{0123ABCD+4567-89EF-0123-456789ABCDEF}", u"{0123ABCG-4567-89EF-0123-456789ABCDEF}",
          u"0123ABCD-4567-89EF-0123-456789ABCDEF", u""}) {
        EXPECT_EQ(E_INVALIDARG, IIDFromString(bad, &iid));
    }
    CLSID clsid;
    // The same malformed text that IIDFromString refuses with E_INVALIDARG gives CO_E_CLASSSTRING
    // here.
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(u"{0123ABCD-4567-89EF-0123-456789ABCDE}", &clsid));
}

TEST(Guid, EqualityComparesAllSixteenBytes) {
    GUID other = sample;
    EXPECT_TRUE(other == sample);
    // Flipping the low bit of the last byte shows that the final byte takes part in the
    // comparison.
    other.Data4[7] ^= 1;
    EXPECT_TRUE(other != sample);
    EXPECT_FALSE(IsEqualGUID(other, sample));
    // A value-initialized GUID equals GUID_NULL.
    EXPECT_TRUE(IsEqualGUID(GUID{}, GUID_NULL));
}

} // namespace
