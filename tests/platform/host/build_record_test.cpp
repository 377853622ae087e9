// The host application's record of one build (app/build_report.h) on files
// and folders made here as a build makes them: what a failed build removes
// is only what it made, and only while the name still names that very file
// or folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "build_report.h"
#include "ko_win_standin.h"
#include "support/files.h"

namespace {

using ko_test::read_file;
using ko_test::temp_folder;

// A file made new, as the host makes an output's files, and noted so.
void make_noted(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(5, ::write(fd, "built", 5));
    ko_win::note_output_file(path, true, ko_win::identity_of(fd));
    ::close(fd);
}

// The build made an output's .shp, .shx and .dbf and failed before its
// projection file. Meanwhile another file was put at the .shx's name: that
// one stays, and the line that names the output says so; the user's .prj
// beside it, which the build never opened, stays as it was.
TEST(BuildRecord, AFailedBuildRemovesOnlyTheVeryFilesItMade) {
    temp_folder dir;
    const std::string base = dir.file("out");
    std::ofstream(base + ".prj") << "the user's";
    ko_host_app::start_build_record();
    for (const char* ext : {".shp", ".shx", ".dbf"})
        make_noted(base + ext);
    std::filesystem::remove(base + ".shx");
    std::ofstream(base + ".shx") << "another";

    const ko_host_app::build_outcome outcome = ko_host_app::finish_build_record(false);
    EXPECT_FALSE(outcome.built);
    ASSERT_EQ(1u, outcome.not_written.size());
    EXPECT_EQ(base + ".shp: removed, not complete: the build failed before its projection file " +
                  base + ".prj was written; " + base +
                  ".shx is no longer the file the build made (another was put at its name): "
                  "left as it is",
              outcome.not_written[0]);
    EXPECT_FALSE(std::filesystem::exists(base + ".shp"));
    EXPECT_FALSE(std::filesystem::exists(base + ".dbf"));
    EXPECT_EQ("another", read_file(base + ".shx"));
    EXPECT_EQ("the user's", read_file(base + ".prj"));
    EXPECT_TRUE(outcome.kept.empty());
}

// A write that failed marks its output not whole even when the system
// reported the build built: the build fails, the output goes, and an output
// complete before stays and is named as kept.
TEST(BuildRecord, AnOutputWithAFailedWriteFailsABuildReportedBuilt) {
    temp_folder dir;
    ko_host_app::start_build_record();
    for (const std::string name : {"whole", "cut"}) {
        for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
            make_noted(dir.file(name + ext));
    }
    ko_win::note_output_failure(dir.file("cut.shx"), ENOSPC);

    const ko_host_app::build_outcome outcome = ko_host_app::finish_build_record(true);
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ("the cross-section was reported built, but the output " + dir.file("cut.shp") +
                  " is not whole: " + dir.file("cut.shx") +
                  " was not written in full: No space left on device",
              outcome.broken);
    ASSERT_EQ(1u, outcome.not_written.size());
    EXPECT_EQ(0u,
              outcome.not_written[0].rfind(dir.file("cut.shp") + ": removed, not complete: ", 0))
        << outcome.not_written[0];
    EXPECT_EQ(std::vector<std::string>{dir.file("whole.shp")}, outcome.kept);
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::string("cut") + ext))) << ext;
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("whole") + ext))) << ext;
    }
}

// A folder made new, as the class library makes an output's folder, and
// noted so.
void make_noted_folder(const std::string& path) {
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0777)) << path;
    ko_win::note_made_folder(path);
}

// A failed build removes the folders it made once they are left empty, the
// deepest first; it keeps a folder that was there before, one that holds a
// user's file put there meanwhile (and so the one that holds it), one that
// another folder took the place of, and a link put at a folder's name, with
// the folder it leads to. A build that built removes none.
TEST(BuildRecord, AFailedBuildRemovesOnlyTheEmptyFoldersItMade) {
    namespace fs = std::filesystem;
    temp_folder dir;
    ASSERT_TRUE(fs::create_directories(dir.file("before/target")));
    ko_host_app::start_build_record();
    for (const char* made : {"before/a", "before/a/b", "before/a/b/c", "kept", "kept/user",
                             "kept/empty", "replaced", "link"})
        make_noted_folder(dir.file(made));
    std::ofstream(dir.file("kept/user/notes.txt")) << "the user's";
    fs::rename(dir.file("replaced"), dir.file("moved"));
    fs::create_directory(dir.file("replaced"));
    fs::remove(dir.file("link"));
    fs::create_directory_symlink(dir.file("before/target"), dir.file("link"));

    ko_host_app::finish_build_record(false);
    for (const char* gone : {"before/a", "kept/empty"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(gone)))) << gone;
    for (const char* there :
         {"before", "before/target", "kept/user/notes.txt", "replaced", "moved"})
        EXPECT_TRUE(fs::is_directory(dir.file(there)) || fs::is_regular_file(dir.file(there)))
            << there;
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));

    ko_host_app::start_build_record();
    make_noted_folder(dir.file("built"));
    EXPECT_TRUE(ko_host_app::finish_build_record(true).built);
    EXPECT_TRUE(fs::is_directory(dir.file("built")));
}

} // namespace
