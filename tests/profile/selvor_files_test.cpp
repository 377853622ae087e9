// Output folders and projection files of the run object.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sysutils.hpp>

#include "profile/selvor_execute.h"
#include "profile_test_support.h"

using namespace profile_test;

namespace {

// Runs in the folder while it lives: "c:\..." paths are relative on Linux.
class current_folder {
public:
    explicit current_folder(const std::string& folder) {
        char buffer[4096];
        f_old = getcwd(buffer, sizeof buffer) ? buffer : "/";
        EXPECT_EQ(0, chdir(folder.c_str()));
    }
    ~current_folder() { EXPECT_EQ(0, chdir(f_old.c_str())); }

private:
    std::string f_old;
};

TEST(SelvorFiles, FoldersAndProjectionFilesOfTheRelief) {
    temp_folder t;
    current_folder here(t.path());
    Tko_selvor_execute execute;
    EXPECT_TRUE(execute.make_folders("c:\\vidudo\\ramr\\ramrl.shp"));
    EXPECT_TRUE(std::filesystem::is_directory(t.path("/c:/vidudo/ramr")));
    for (const char* shp : {"c:\\vidudo\\ramr\\ramrl.shp", "c:\\vidudo\\ramr\\ramrl_axis.shp",
                            "c:\\vidudo\\ramr\\ramrl_text.shp"})
        execute.write_prj(shp);
    for (const char* prj : {"ramrl.prj", "ramrl_axis.prj", "ramrl_text.prj"}) {
        const std::string text = read_file(t.path("/c:/vidudo/ramr/") + prj);
        EXPECT_EQ(381u, text.size()) << prj;
        EXPECT_EQ(selvor_prj_text, text) << prj;
    }
    // A name without extension gets ".prj" appended; an old file is replaced.
    std::ofstream(t.path("/c:/vidudo/ramr/bare.prj")) << "an older and much longer text " << 1234;
    execute.write_prj("c:\\vidudo\\ramr\\bare");
    EXPECT_EQ(selvor_prj_text, read_file(t.path("/c:/vidudo/ramr/bare.prj")));
}

TEST(SelvorFiles, FolderRules) {
    temp_folder t;
    Tko_selvor_execute execute;
    std::filesystem::create_directories(t.path("/a"));
    // An existing folder, with a closing separator in the folder part.
    EXPECT_TRUE(execute.make_folders((t.path("/a") + "\\\\x.shp").c_str()));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(t.path()),
                               std::filesystem::directory_iterator()));
    // A file standing where a folder should be: false, and no error.
    std::ofstream(t.path("/file")) << "x";
    EXPECT_FALSE(execute.make_folders((t.path("/file") + "\\sub\\x.shp").c_str()));
    // No folder part: the class library's input-output error.
    EXPECT_THROW(execute.make_folders(""), EInOutError);
    EXPECT_THROW(execute.make_folders("x.shp"), EInOutError);
    // A projection file that cannot be written is an error too.
    std::filesystem::create_directories(t.path("/a/y.prj"));
    EXPECT_THROW(execute.write_prj(t.path("/a/y.shp").c_str()), EInOutError);
}

} // namespace
