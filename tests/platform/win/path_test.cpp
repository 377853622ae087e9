#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "test_objects.h"

namespace {

namespace fs = std::filesystem;

class ShortPath : public testing::Test {
protected:
    void SetUp() override { ko_win::set_short_path_dir(temp.dir + "/aliases"); }
    void TearDown() override { ko_win::set_short_path_dir(""); }

    std::string make_file(const std::string& relative) {
        std::string path = temp.dir + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    static std::string short_of(const std::string& path) {
        char buf[MAX_PATH];
        DWORD n = GetShortPathNameA(path.c_str(), buf, MAX_PATH);
        return n > 0 && n < MAX_PATH ? std::string(buf, n) : "<fail>";
    }
    static ino_t inode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    temp_registry temp;
};

TEST_F(ShortPath, APathWithoutWhiteSpaceIsItsOwnShortForm) {
    std::string path = make_file("plain/lib.so");
    EXPECT_EQ(path, short_of(path));
}

TEST_F(ShortPath, WhiteSpaceGetsAStableAliasToTheSameFile) {
    for (const char* relative : {"my folder/lib.so", "a b/c\td/lib.so", "dir/lib file.so"}) {
        SCOPED_TRACE(relative);
        std::string path = make_file(relative);
        std::string short_path = short_of(path);
        EXPECT_EQ(std::string::npos, short_path.find_first_of(" \t")) << short_path;
        EXPECT_EQ(inode(path), inode(short_path));
        EXPECT_EQ(short_path, short_of(path)); // the same alias again
    }
    // Two folders of the same name get two aliases.
    std::string a = make_file("x/my folder/lib.so"), b = make_file("y/my folder/lib.so");
    EXPECT_NE(short_of(a), short_of(b));
    EXPECT_EQ(inode(b), inode(short_of(b)));
}

TEST_F(ShortPath, SizesAndMissingFiles) {
    std::string path = make_file("my folder/lib.so");
    std::string short_path = short_of(path);
    char tiny[4];
    EXPECT_EQ(short_path.size() + 1, GetShortPathNameA(path.c_str(), tiny, sizeof tiny));
    EXPECT_EQ(short_path.size() + 1, GetShortPathNameA(path.c_str(), nullptr, 0));
    SetLastError(0);
    EXPECT_EQ(0u, GetShortPathNameA((temp.dir + "/no such/file").c_str(), tiny, sizeof tiny));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

} // namespace
