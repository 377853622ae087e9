/*
 * Tests conversion between ANSI code pages, UTF-8 and UTF-16, and the finding and showing of
 * control characters. The ANSI code page is 1251 unless a test changes it with
 * ko_win::set_ansi_code_page; code_page_guard puts 1251 back when such a test ends, so later tests
 * see the default. to_wide and to_narrow call each converter twice: once with no buffer to get the
 * size including the terminator, then to fill a buffer of that size, and they drop the terminator.
 */
#include <gtest/gtest.h>

#include "ko_win_standin.h"
#include "windows.h"

namespace {

// "Профиль" in Windows-1251, UTF-8 and UTF-16.
const char profile_1251[] = "\xCF\xF0\xEE\xF4\xE8\xEB\xFC";
const char profile_utf8[] = "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C";
const std::u16string profile_utf16 = u"\u041F\u0440\u043E\u0444\u0438\u043B\u044C";

// Restores 1251 on scope exit, also when an ASSERT ends the test early.
struct code_page_guard {
    ~code_page_guard() { ko_win::set_ansi_code_page(1251); }
};

std::u16string to_wide(UINT cp, const char* text, DWORD flags = 0) {
    // A source length of -1 makes the count include the terminator.
    int n = MultiByteToWideChar(cp, flags, text, -1, nullptr, 0);
    // Zero means failure; the "<fail>" text makes that visible in the expectation.
    if (n == 0)
        return u"<fail>";
    std::u16string out(n, u'\0');
    EXPECT_EQ(n, MultiByteToWideChar(cp, flags, text, -1, &out[0], n));
    out.pop_back(); // the terminator
    return out;
}

// used is set when a character had no form in the code page and the default was written in its
// place.
std::string to_narrow(UINT cp, const std::u16string& text, BOOL* used = nullptr) {
    int n = WideCharToMultiByte(cp, 0, text.c_str(), -1, nullptr, 0, nullptr, used);
    std::string out(n, '\0');
    EXPECT_EQ(n, WideCharToMultiByte(cp, 0, text.c_str(), -1, &out[0], n, nullptr, used));
    out.pop_back();
    return out;
}

TEST(CodePage, AnsiIs1251ByDefaultAndConvertsBothWays) {
    EXPECT_EQ(1251u, GetACP());
    EXPECT_EQ(profile_utf16, to_wide(CP_ACP, profile_1251));
    EXPECT_EQ(profile_1251, to_narrow(CP_ACP, profile_utf16));
    EXPECT_EQ(profile_utf16, to_wide(CP_UTF8, profile_utf8));
    EXPECT_EQ(profile_utf8, to_narrow(CP_UTF8, profile_utf16));
    EXPECT_EQ(profile_utf8, ko_win::ansi_to_utf8(profile_1251));
}

TEST(CodePage, SettingAnotherAnsiCodePageChangesTheLetters) {
    code_page_guard guard;
    ASSERT_TRUE(ko_win::set_ansi_code_page(1252));
    EXPECT_EQ(1252u, GetACP());
    // 0xCF 0xF0 in 1252 are "Ï" and "ð", not Cyrillic.
    EXPECT_EQ(u"\u00CF\u00F0", to_wide(CP_ACP, "\xCF\xF0"));
    BOOL used = FALSE;
    // None of the seven letters has a 1252 form, so each becomes '?' and used is set.
    EXPECT_EQ("???????", to_narrow(CP_ACP, profile_utf16, &used));
    EXPECT_TRUE(used);
    ASSERT_TRUE(ko_win::set_ansi_code_page(866));
    EXPECT_EQ(u"\u041F\u0440", to_wide(CP_ACP, "\x8F\xE0"));
    // An unknown code page is refused and 866 stays in force.
    EXPECT_FALSE(ko_win::set_ansi_code_page(4242));
    EXPECT_EQ(866u, GetACP());
}

TEST(CodePage, InvalidInputFailsOnlyWhenAskedTo) {
    // A lone continuation byte, a truncated sequence and an overlong form.
    for (const char* bad : {"a\x80z", "a\xD0", "\xC0\xAF"}) {
        SCOPED_TRACE(bad);
        SetLastError(0);
        EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, -1, nullptr, 0));
        EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
        // Without MB_ERR_INVALID_CHARS the same bytes convert, with U+FFFD where the bad bytes
        // were.
        EXPECT_NE(std::u16string::npos, to_wide(CP_UTF8, bad).find(u'\uFFFD'));
    }
    // 0x98 is no character of 1251.
    EXPECT_EQ(0, MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, "\x98", 1, nullptr, 0));
    EXPECT_EQ(u"\uFFFD", to_wide(1251, "\x98"));
    // A lone surrogate in UTF-16.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // The lone surrogate becomes U+FFFD in UTF-8; with WC_ERR_INVALID_CHARS the same text fails
    // with 0.
    EXPECT_EQ("a\xEF\xBF\xBD"
              "b",
              to_narrow(CP_UTF8, lone));
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, nullptr, 0, nullptr,
                                     nullptr));
}

TEST(CodePage, SurrogatePairsSurviveUtf8) {
    const std::u16string clef = u"\U0001D11E";
    EXPECT_EQ("\xF0\x9D\x84\x9E", to_narrow(CP_UTF8, clef));
    EXPECT_EQ(clef, to_wide(CP_UTF8, "\xF0\x9D\x84\x9E"));
    BOOL used = FALSE;
    EXPECT_EQ("?", to_narrow(1251, clef, &used)); // one character, one default
}

TEST(CodePage, BufferRulesAndBadArguments) {
    char16_t small[3];
    SetLastError(0);
    // Three places hold neither the seven letters nor the terminator, so the call writes a count
    // of 0 and sets ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, profile_1251, -1, small, 3));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    // An explicit length without the terminator gives no terminator.
    EXPECT_EQ(3, MultiByteToWideChar(CP_ACP, 0, profile_1251, 3, small, 3));
    EXPECT_EQ(u'\u041F', small[0]);
    // A zero source length, a null source, MB_PRECOMPOSED with UTF-8 and the unknown code page
    // 4242 each give 0.
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, profile_1251, 0, small, 3));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, nullptr, -1, small, 3));
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, small, 3));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
    EXPECT_EQ(0, MultiByteToWideChar(4242, 0, "a", -1, small, 3));
    BOOL used;
    // A default character together with UTF-8 is refused as ERROR_INVALID_PARAMETER.
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"a", -1, nullptr, 0, "?", &used));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // The character has no form in the ANSI code page: 2 bytes are its default '#' plus the
    // terminator, and used is set.
    EXPECT_EQ(2, WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", -1, nullptr, 0, "#", &used));
    char out[2];
    WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", -1, out, 2, "#", &used);
    EXPECT_EQ('#', out[0]);
    EXPECT_TRUE(used);
}

// C0, DEL and C1 are found and shown escaped; letters of any script, and
// U+00A0 right after the C1 block, are not control characters.
TEST(ControlText, FoundAndShownOnOneLine) {
    // One text, where the first control character starts (npos when there is none), its code
    // point, and the one-line form printable_text must give.
    struct row {
        std::string text;
        size_t at;
        unsigned code;
        std::string shown;
    };
    const size_t none = std::string::npos;
    const row rows[] = {
        {"plain/Профиль.json", none, 0, "plain/Профиль.json"},
        {"doc\u009b31m.json", 3, 0x9B, "doc\\u009B31m.json"},
        {"a\nb", 1, 0x0A, "a\\u000Ab"},
        {std::string("a\0b", 3), 1, 0, "a\\u0000b"},
        {"del\x7F", 3, 0x7F, "del\\u007F"},
        {"\u0080\u009f", 0, 0x80, "\\u0080\\u009F"},
        {"nbsp\u00a0ok", none, 0, "nbsp\u00a0ok"},
        {"L\u00ebtzebuerg \u51fa\u529b", none, 0, "L\u00ebtzebuerg \u51fa\u529b"},
        // Bytes that are no UTF-8 are shown as bytes; a lone 0x9B is no C1.
        {"raw\x9B[31m", none, 0, "raw\\x9B[31m"},
        {"cut\xC2", none, 0, "cut\\xC2"},
    };
    for (const row& r : rows) {
        // Starts at 0xFFFF so a found code must really be written; the code is checked only when a
        // control character is found.
        unsigned code = 0xFFFF;
        EXPECT_EQ(r.at, ko_win::find_control_character(r.text, &code)) << r.shown;
        if (r.at != none) {
            EXPECT_EQ(r.code, code) << r.shown;
        }
        EXPECT_EQ(r.shown, ko_win::printable_text(r.text));
    }
}

} // namespace
