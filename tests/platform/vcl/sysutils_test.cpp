// Text, number, file-name and file functions of the run-time unit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "ko_win_standin.h"
#include "vcl.h"

TEST(Text, TrimDropsCodesUpTo32AndKeepsCyrillic) {
    EXPECT_EQ(Trim(" \t\r\n\x01 abc \x1f"), "abc");
    EXPECT_EQ(Trim(String("\0x\0", 3)), "x");
    EXPECT_EQ(Trim("  Слой  "), "Слой");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Text, CompareTextFoldsAsciiLettersOnly) {
    EXPECT_EQ(CompareText("SECTL", "sectl"), 0);
    EXPECT_TRUE(SameText("Base", "bASE"));
    EXPECT_NE(CompareText("Слой", "СЛОЙ"), 0); // Cyrillic letters compare as they are
    EXPECT_LT(CompareText("abc", "abd"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_NE(CompareText("a\\b", "a/b"), 0);
    // The list search of list controls ignores case in the ANSI code page.
    EXPECT_EQ(AnsiCompareText("Слой", "СЛОЙ"), 0);
    EXPECT_EQ(UpperCase("abcЯя"), "ABCЯя");
}

TEST(FileNames, ExtensionsFoldersAndDrives) {
    struct {
        const char* name;
        const char* ext;
        const char* changed;
        const char* path;
        const char* file;
    } cases[] = {
        {"c:\\a.b\\file", "", "c:\\a.b\\file.shp", "c:\\a.b\\", "file"},
        {"c:\\a\\file.txt", ".txt", "c:\\a\\file.shp", "c:\\a\\", "file.txt"},
        {"c:file.TXT", ".TXT", "c:file.shp", "c:", "file.TXT"},
        {"c:", "", "c:.shp", "c:", ""},
        {"a/b.c\\d", "", "a/b.c\\d.shp", "a/b.c\\", "d"},
        {"a\\b.c/d.e", ".e", "a\\b.c/d.shp", "a\\b.c/", "d.e"},
        {"x.tar.gz", ".gz", "x.tar.shp", "", "x.tar.gz"},
        {"dir\\", "", "dir\\.shp", "dir\\", ""},
        {"file.", ".", "file.shp", "", "file."},
        {"", "", ".shp", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ChangeFileExt(c.name, ".shp"), c.changed);
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
    }
    EXPECT_EQ(ChangeFileExt("D:\\p\\ramr\\ramrl.shp", "_axis.shp"), "D:\\p\\ramr\\ramrl_axis.shp");
    EXPECT_EQ(ExtractFileDir("c:\\a\\b.txt"), "c:\\a");
    EXPECT_EQ(ExtractFileDir("c:\\b.txt"), "c:\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("c:\\a"), "c:\\a\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("c:\\a/"), "c:\\a");
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ko_vcl_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_; // native (UTF-8) and ANSI alike: ASCII only
};

TEST_F(Files, ExistenceThroughThePathLayer) {
    String ansi = dir_ + "\\Папка.1";
    ASSERT_TRUE(ForceDirectories(ansi + "\\sub\\deeper\\"));
    EXPECT_TRUE(DirectoryExists(ansi + "\\sub/deeper"));
    struct stat st;
    EXPECT_EQ(::stat(ko_win::native_path(ansi + "/sub").c_str(), &st), 0);
    EXPECT_EQ(::stat((dir_ + u8"/Папка.1/sub/deeper").c_str(), &st), 0); // UTF-8 on disk

    String file = ansi + "\\sub\\файл.shp";
    FILE* f = std::fopen(file.c_str(), "w"); // the run-time library reads ANSI paths
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(dir_ + "/Папка.1/sub\\файл.shp"));
    EXPECT_FALSE(FileExists(ansi + "\\sub")); // a folder is no file
    EXPECT_FALSE(DirectoryExists(file));      // a file is no folder
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(DirectoryExists(""));
    // A file in the way of a folder.
    EXPECT_FALSE(ForceDirectories(file + "\\x"));
    EXPECT_TRUE(ForceDirectories(ansi)); // exists already
    EXPECT_THROW(ForceDirectories(""), EInOutError);
    // A name the platform does not allow ('?' for a character the ANSI code
    // page lacks) is not made.
    EXPECT_FALSE(ForceDirectories(ansi + "\\a?b\\c"));
    EXPECT_FALSE(DirectoryExists(ansi + "\\a?b"));
}

// The record of folders made holds each folder ForceDirectories made, the
// outer first, with the identity of the folder made, and none that was
// there before or that it could not make.
TEST_F(Files, ForceDirectoriesRecordsOnlyTheFoldersItMade) {
    ASSERT_TRUE(ForceDirectories(dir_ + "\\there"));
    ko_win::clear_made_folders();
    ASSERT_TRUE(ForceDirectories(dir_ + "\\there\\new\\deeper\\"));
    EXPECT_TRUE(ForceDirectories(dir_ + "\\there\\new"));     // there now
    EXPECT_FALSE(ForceDirectories(dir_ + "\\there\\a?b\\c")); // not allowed, not made
    const std::vector<ko_win::made_folder> made = ko_win::made_folders();
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(dir_ + "/there/new", made[0].path);
    EXPECT_EQ(dir_ + "/there/new/deeper", made[1].path);
    struct stat st;
    ASSERT_EQ(0, ::stat(made[1].path.c_str(), &st));
    EXPECT_EQ(static_cast<unsigned long long>(st.st_ino), made[1].identity.inode);
    EXPECT_EQ(static_cast<unsigned long long>(st.st_dev), made[1].identity.device);
    ko_win::clear_made_folders();
    EXPECT_TRUE(ko_win::made_folders().empty());
}

// Why a folder could not be made is kept where a host that finds no folder
// for an output looks (ko_win::folder_refusal): for the folder itself and
// for every folder under it, until the record is started anew.
TEST_F(Files, AFolderThatCannotBeMadeIsKeptWithWhy) {
    const std::string file = dir_ + "/taken";
    std::fclose(std::fopen(file.c_str(), "w"));
    ko_win::clear_output_files();
    EXPECT_FALSE(ForceDirectories(file + "\\deeper\\deepest"));
    EXPECT_EQ("it cannot be made: there is a file of that name", ko_win::folder_refusal(file));
    EXPECT_EQ("the folder " + file + " cannot be made: there is a file of that name",
              ko_win::folder_refusal(file + "/deeper//deepest/"));
    EXPECT_EQ("", ko_win::folder_refusal(dir_ + "/takenx"));
    EXPECT_EQ("", ko_win::folder_refusal(dir_));
    ko_win::clear_output_files();
    EXPECT_EQ("", ko_win::folder_refusal(file));
}

TEST(Numbers, IntFloatAndGuidTexts) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(int64_t(1) << 40), "1099511627776");
    EXPECT_EQ(FloatToStr(0.5), "0.5");
    EXPECT_EQ(FloatToStr(1e-05), "1E-5");
    EXPECT_EQ(FloatToStr(0.0001), "0.0001");
    EXPECT_EQ(FloatToStr(123456.75), "123456.75");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(-2.5e-7), "-2.5E-7");
    EXPECT_EQ(FloatToStr(100.0), "100");
    EXPECT_EQ(StrToInt(" 12 "), 12);
    EXPECT_THROW(StrToInt("12a"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
    EXPECT_THROW(StrToFloat("x"), EConvertError);
    GUID g = {0x40A9E885, 0x5533, 0x11D0, {0x98, 0xBE, 0x00, 0x80, 0x5F, 0x7C, 0xED, 0x21}};
    EXPECT_EQ(GUIDToString(g), "{40A9E885-5533-11D0-98BE-00805F7CED21}");
    EXPECT_TRUE(IsEqualGUID(StringToGUID("{40a9e885-5533-11d0-98be-00805f7ced21}"), g));
    EXPECT_THROW(StringToGUID("{40A9E885-5533}"), EConvertError);
}

TEST(Numbers, FormatStrings) {
    EXPECT_EQ(Format("Файл \"%s\" уже существует.", String("a.shp")),
              "Файл \"a.shp\" уже существует.");
    EXPECT_EQ(Format("%d|%5d|%-5d|%.3d|%x", 7, 42, 42, 5, 255), "7|   42|42   |005|FF");
    EXPECT_EQ(Format("%.2f|%e|%g|%n", 3.14159, 1234.5, 0.25, 1234567.891),
              "3.14|1.23450000000000E+003|0.25|1,234,567.89");
    EXPECT_EQ(Format("%1:s %0:s %s", "a", "b"), "b a b");
    EXPECT_EQ(Format("%*d|%.*s|%%", 4, 7, 2, "abcdef"), "   7|ab|%");
    EXPECT_THROW(Format("%d", "text"), EConvertError);
    EXPECT_THROW(Format("%s %s", "one"), EConvertError);
    EXPECT_THROW(Format("%f", 3), EConvertError);
}

TEST(Variants, ToTextAndToNumber) {
    EXPECT_EQ(VarToStr(Variant()), "");
    EXPECT_EQ(VarToStr(Variant::Null()), "");
    EXPECT_EQ(VarToStr(Variant(17)), "17");
    EXPECT_EQ(VarToStr(Variant(2.5)), "2.5");
    EXPECT_EQ(VarToStr(Variant(true)), "True");
    EXPECT_EQ(VarToStr(Variant(String("Разрез"))), "Разрез");
    EXPECT_DOUBLE_EQ(VarToDouble(Variant(String("12.5"))), 12.5);
    EXPECT_DOUBLE_EQ(double(Variant(3)), 3.0);
    EXPECT_DOUBLE_EQ(VarToDouble(Variant()), 0.0);
    EXPECT_DOUBLE_EQ(VarToDouble(Variant(true)), -1.0);
    EXPECT_THROW(VarToDouble(Variant::Null()), EVariantError);
    EXPECT_THROW(VarToDouble(Variant(String("abc"))), EVariantError);
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_I2;
    raw.iVal = -3;
    EXPECT_EQ(VarToStr(Variant(raw)), "-3");
}
