#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "test_objects.h"

namespace {

namespace fs = std::filesystem;

// "Профиль" in 1251 and in UTF-8.
const std::string folder_1251 = "\xCF\xF0\xEE\xF4\xE8\xEB\xFC";
const std::string folder_utf8 = "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C";

struct code_page_guard {
    ~code_page_guard() { ko_win::set_ansi_code_page(1251); }
};

// This test program is linked with ko_win_crt: its fopen is the 8-bit one.
TEST(Crt, PathsAreReadInTheAnsiCodePageWithBackslashes) {
    temp_registry temp;
    fs::create_directories(temp.dir + "/" + folder_utf8);
    std::string path = temp.dir + "\\" + folder_1251 + "\\a.txt";
    FILE* f = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(nullptr, f);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(temp.dir + "/" + folder_utf8 + "/a.txt"));
    std::string moved = temp.dir + "\\" + folder_1251 + "\\b.txt";
    EXPECT_EQ(0, std::rename(path.c_str(), moved.c_str()));
    EXPECT_TRUE(fs::exists(temp.dir + "/" + folder_utf8 + "/b.txt"));
    EXPECT_EQ(0, std::remove(moved.c_str()));
    EXPECT_FALSE(fs::exists(temp.dir + "/" + folder_utf8 + "/b.txt"));
    EXPECT_EQ(nullptr, std::fopen((temp.dir + "\\missing\\c.txt").c_str(), "rb"));
}

TEST(Crt, AnotherCodePageNamesAnotherFolder) {
    code_page_guard guard;
    temp_registry temp;
    ASSERT_TRUE(ko_win::set_ansi_code_page(1252));
    std::string path = temp.dir + "/\xCF.txt"; // "Ï" in 1252
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(temp.dir + "/\xC3\x8F.txt"));
    EXPECT_EQ(temp.dir + "/\xC3\x8F.txt", ko_win::native_path(path));
    EXPECT_EQ(path, ko_win::ansi_path(temp.dir + "/\xC3\x8F.txt"));
}

// A name the platform does not allow is refused, not made: a '?' stands for
// a character the ANSI code page lacks, and would join unrelated names.
TEST(Crt, NamesThePlatformDoesNotAllowAreRefused) {
    temp_registry temp;
    for (const char* name : {"/a?b.txt", "\\x*.txt", "/a:b.txt", "/a|b.txt", "/a\tb.txt"}) {
        errno = 0;
        EXPECT_EQ(nullptr, std::fopen((temp.dir + name).c_str(), "wb")) << name;
        EXPECT_EQ(EINVAL, errno) << name;
        EXPECT_NE(0, std::rename((temp.dir + "/k.txt").c_str(), (temp.dir + name).c_str()));
    }
    EXPECT_TRUE(fs::is_empty(temp.dir));
    std::string ansi;
    for (const char* name : {"/t/Ελληνικά", "/t/出力", "/t/Straße", "/t/\xFF"})
        EXPECT_FALSE(ko_win::exact_ansi_path(name, ansi)) << name;
    EXPECT_TRUE(ansi.empty());
    ASSERT_TRUE(ko_win::exact_ansi_path("/t/" + folder_utf8, ansi));
    EXPECT_EQ("/t/" + folder_1251, ansi);
    EXPECT_TRUE(ko_win::valid_path("c:\\a\\b.shp"));
}

} // namespace
