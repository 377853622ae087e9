/*
 * Tests the path helpers, which split a path into drive, folder, name and extension, join parts
 * back, and replace an extension. Backslash and slash both act as separators, and the extension
 * starts at the last dot after the last separator. path_parse, path_build and path_change_ext keep
 * their results in module strings (path_drive, path_folder, path_name, path_ext, path_built,
 * path_changed), so each call overwrites the last.
 */
#include "core/path_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathChangeExt, Cases) {
    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    };
    // Only the last dot of the final part starts the extension, so "my.dir" keeps its dot and
    // "x.tar.gz" loses only ".gz". An extension without a dot gets one, and an empty one removes
    // it. When the name is empty, as in "c:\dir\" or ".cfg", no extension is added.
    const Case cases[] = {
        {"c:\\data\\prof\\ramrl.shp", ".shx", "c:\\data\\prof\\ramrl.shx"},
        {"c:\\data\\prof\\ramrl.shp", "dbf", "c:\\data\\prof\\ramrl.dbf"},
        {"a\\b\\x.tar.gz", ".shx", "a\\b\\x.tar.shx"},
        {"c:\\my.dir\\file", ".shx", "c:\\my.dir\\file.shx"},
        {"a/b/c.shp", ".shx", "a/b/c.shx"},
        {"a/b.dir\\c", ".shx", "a/b.dir\\c.shx"},
        {"\\\\server\\share\\f.shp", ".shx", "\\\\server\\share\\f.shx"},
        {"name.shp", ".shx", "name.shx"},
        {"c:name.shp", ".shx", "c:name.shx"},
        {"c:\\dir\\", ".shx", "c:\\dir\\"},
        {"c:\\dir\\.cfg", ".shx", "c:\\dir\\"},
        {".cfg", ".shx", ""},
        {"a\\b.shp", "", "a\\b"},
        {"", ".shx", ""},
        {"c:", ".shx", "c:"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(path_change_ext(c.path, c.ext), c.expected) << c.path << " " << c.ext;
}

TEST(PathParse, StoresTheFourParts) {
    // The drive is stored without its colon, and the folder keeps its trailing separator and mixed
    // separators as given.
    EXPECT_TRUE(path_parse("c:\\my.dir\\sub/x.tar.gz"));
    EXPECT_EQ(path_drive, "c");
    EXPECT_EQ(path_folder, "\\my.dir\\sub/");
    EXPECT_EQ(path_name, "x.tar");
    EXPECT_EQ(path_ext, ".gz");
    // A path starting with two backslashes has no drive; both backslashes stay in the folder.
    path_parse("\\\\srv\\f");
    EXPECT_EQ(path_drive, "");
    EXPECT_EQ(path_folder, "\\\\srv\\");
    EXPECT_EQ(path_name, "f");
    EXPECT_EQ(path_ext, "");
    EXPECT_STREQ(path_build(), "\\\\srv\\f");
    EXPECT_EQ(path_built, "\\\\srv\\f");
}

TEST(PathChangeExt, SecondCallOverwritesTheFirst) {
    // The result points into path_changed, so the second call overwrites the first.
    const char* first = path_change_ext("a.shp", ".shx");
    std::string kept = first;
    const char* second = path_change_ext("b.shp", "dbf");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "b.dbf");
    EXPECT_EQ(kept, "a.shx");
    EXPECT_EQ(path_changed, "b.dbf");
    // path_ext holds the extension as given, here without a dot.
    EXPECT_EQ(path_ext, "dbf");
    // The path given may be the previous result itself.
    EXPECT_STREQ(path_change_ext(path_changed.c_str(), ".shx"), "b.shx");
}

TEST(PathSplit, NullBuffersSkipParts) {
    char name[path_part_size] = "?";
    // A null buffer skips that part; only the name is written here.
    path_split("c:\\d\\n.e", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "n");
    char drive[path_drive_size] = "?";
    char ext[path_part_size] = "?";
    // A path with no drive or dot gives empty drive and extension.
    path_split("noext", drive, nullptr, nullptr, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(ext, "");
}

// Each part is cut to 255 characters, so the 300-character folder loses its trailing separator.
TEST(PathSplit, PartsCutTo255) {
    std::string folder(300, 'f');
    std::string name(300, 'n');
    std::string ext = "." + std::string(300, 'e');
    std::string path = "d:" + folder + "\\" + name + ext;
    char drive[path_drive_size], f[path_part_size], n[path_part_size], e[path_part_size];
    path_split(path.c_str(), drive, f, n, e);
    EXPECT_STREQ(drive, "d");
    EXPECT_EQ(std::string(f), folder.substr(0, 255));
    EXPECT_EQ(std::string(n), name.substr(0, 255));
    EXPECT_EQ(std::string(e), ext.substr(0, 255));
    // The cut folder lost its separator; joining adds a backslash.
    EXPECT_EQ(std::string(path_change_ext(path.c_str(), ".shx")),
              "d:" + folder.substr(0, 255) + "\\" + name.substr(0, 255) + ".shx");
}

TEST(PathMerge, Rules) {
    char out[path_merge_size];
    // path_merge adds ":" after the drive, "\" after a folder that lacks a separator, and "."
    // before an extension that lacks one. Only the first character of the drive is used.
    path_merge(out, "c", "dir", "n", "e");
    EXPECT_STREQ(out, "c:dir\\n.e");
    path_merge(out, "cd", "dir/", "n", ".e");
    EXPECT_STREQ(out, "c:dir/n.e");
    // With no name, the extension is dropped too, so the null parts give an empty path and the
    // second call gives the folder alone.
    path_merge(out, nullptr, nullptr, nullptr, "e");
    EXPECT_STREQ(out, "");
    path_merge(out, "", "x\\", "", "e");
    EXPECT_STREQ(out, "x\\");
    path_merge(nullptr, "c", "d", "n", "e"); // nothing happens
}

// A joined path longer than the merge buffer is cut in path_merge; the
// module result of path_change_ext is never cut.
TEST(PathMerge, LongJoinedPath) {
    std::string ext(2000, 'e');
    char out[path_merge_size];
    path_merge(out, "c", "dir\\", "n", ext.c_str());
    // The merged text is cut to path_merge_size - 1 characters, leaving room for the terminator.
    EXPECT_EQ(std::string(out), ("c:dir\\n." + ext).substr(0, path_merge_size - 1));
    // The module string is not cut, so the full 2000-character extension survives.
    EXPECT_EQ(std::string(path_change_ext("c:\\dir\\n.shp", ext.c_str())), "c:\\dir\\n." + ext);
}

} // namespace
