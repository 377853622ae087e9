/*
 * Checks GetShortPathNameA. A path without white space comes back unchanged; otherwise the result
 * is an alias path free of spaces and tabs that reaches the same file, and the same path gets the
 * same alias again. The fixture points the alias folder into the temporary folder and resets it to
 * "" in TearDown. The last test runs each environment case in a child process through
 * text_in_child and compares the alias, last error and refusal text it returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "test_objects.h"

namespace {

namespace fs = std::filesystem;

class ShortPath : public testing::Test {
protected:
    void SetUp() override { ko_win::set_short_path_dir(temp.dir + "/aliases"); }
    void TearDown() override { ko_win::set_short_path_dir(""); }

    // Creates the missing parent folders and a one-byte file, and returns its path.
    std::string make_file(const std::string& relative) {
        std::string path = temp.dir + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    static std::string short_of(const std::string& path) {
        char buf[MAX_PATH];
        DWORD n = GetShortPathNameA(path.c_str(), buf, MAX_PATH);
        // Gives "<fail>" on 0 or on a result of at least MAX_PATH, the size a too-small buffer
        // would need.
        return n > 0 && n < MAX_PATH ? std::string(buf, n) : "<fail>";
    }
    static ino_t inode(const std::string& path) {
        struct stat st;
        // stat follows symbolic links, so the inode is the one of the file reached; 0 means stat
        // failed.
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    temp_registry temp;
};

TEST_F(ShortPath, APathWithoutWhiteSpaceIsItsOwnShortForm) {
    std::string path = make_file("plain/lib.so");
    EXPECT_EQ(path, short_of(path));
}

TEST_F(ShortPath, WhiteSpaceGetsAStableAliasToTheSameFile) {
    // White space is tried inside a folder name, as a tab, and inside the file name.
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
    // Folders with the same name under different parents get different aliases.
    EXPECT_NE(short_of(a), short_of(b));
    EXPECT_EQ(inode(b), inode(short_of(b)));
}

TEST_F(ShortPath, SizesAndMissingFiles) {
    std::string path = make_file("my folder/lib.so");
    std::string short_path = short_of(path);
    char tiny[4];
    // With a 4-byte buffer or a null one, the call returns the length needed including the
    // terminator and writes nothing.
    EXPECT_EQ(short_path.size() + 1, GetShortPathNameA(path.c_str(), tiny, sizeof tiny));
    EXPECT_EQ(short_path.size() + 1, GetShortPathNameA(path.c_str(), nullptr, 0));
    SetLastError(0);
    // SetLastError(0) first shows that the call itself sets ERROR_FILE_NOT_FOUND for a missing
    // path.
    EXPECT_EQ(0u, GetShortPathNameA((temp.dir + "/no such/file").c_str(), tiny, sizeof tiny));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// The folder of the aliases comes from the environment, the first variable
// set deciding, and a relative one from the current folder: the alias, which
// a registration writes into the registry, is absolute wherever it is read
// from. Without a folder whose path has no white space, the aliases go into
// a folder of the user's own in $TMPDIR (else /tmp), which anyone may write:
// one that another user may write, or a link there, is refused, and so is a
// variable with a control character. Each runs in a child process, which
// alone changes its environment and current folder.
TEST_F(ShortPath, TheEnvironmentNamesTheFolderOfTheAliasesOrIsRefused) {
    // Clears the fixture's folder so that the environment decides.
    ko_win::set_short_path_dir("");
    const std::string path = make_file("my folder/lib.so");
    // The folder under TMPDIR is named with the user id.
    const std::string own = "ko-short-" + std::to_string(::getuid());
    struct place {
        std::vector<std::pair<const char*, std::string>> environment;
        std::function<void(const std::string& folder)> prepare;
        // Relative to the child's current folder; an empty string marks a case that must be
        // refused.
        std::string aliases; // in the current folder; empty: refused
        DWORD error;
        std::string refusal;
    };
    const auto nothing = [](const std::string&) {};
    const std::string held = ", which no file name of the stand-in may hold: ";
    const std::string not_own = " is not the user's own folder that no one else may write; set "
                                "KO_SHORT_PATH_DIR";
    // Cases in order: KO_SHORT_PATH_DIR used as is; XDG_CACHE_HOME plus ko/short; HOME plus
    // .cache/ko/short; a HOME with a space skipped for TMPDIR; a missing TMPDIR; a folder anyone
    // may write; another owner's folder; a link; and three control characters.
    const place places[] = {
        {{{"KO_SHORT_PATH_DIR", "aliases"}}, nothing, "aliases", ERROR_SUCCESS, ""},
        {{{"XDG_CACHE_HOME", "./cache"}}, nothing, "cache/ko/short", ERROR_SUCCESS, ""},
        {{{"HOME", "home"}}, nothing, "home/.cache/ko/short", ERROR_SUCCESS, ""},
        {{{"HOME", "my home"}, {"TMPDIR", "temp"}},
         [](const std::string& folder) { fs::create_directory(folder + "/temp"); },
         "temp/" + own,
         ERROR_SUCCESS,
         ""},
        {{{"TMPDIR", "temp"}},
         nothing,
         "",
         ERROR_ACCESS_DENIED,
         "the short-path folder <here>/temp/" + own + " cannot be made: No such file or directory"},
        {{{"HOME", "my home"}, {"TMPDIR", "temp"}},
         [&](const std::string& folder) {
             fs::create_directories(folder + "/temp/" + own);
             fs::permissions(folder + "/temp/" + own, fs::perms::all);
         },
         "",
         ERROR_ACCESS_DENIED,
         "the short-path folder <here>/temp/" + own + not_own},
        // Another user's: only the super-user can make one.
        {{{"TMPDIR", "temp"}},
         [&](const std::string& folder) {
             fs::create_directories(folder + "/temp/" + own);
             // When chown is not possible, the folder is made writable by all instead, which is
             // refused with the same message.
             if (::geteuid() != 0 || ::chown((folder + "/temp/" + own).c_str(), 65534, 65534) != 0)
                 fs::permissions(folder + "/temp/" + own, fs::perms::all); // refused as well
         },
         "",
         ERROR_ACCESS_DENIED,
         "the short-path folder <here>/temp/" + own + not_own},
        {{{"TMPDIR", "temp"}},
         [&](const std::string& folder) {
             fs::create_directories(folder + "/temp/elsewhere");
             // A symbolic link at the user's folder name is refused even though it leads to a real
             // folder.
             fs::create_directory_symlink(folder + "/temp/elsewhere", folder + "/temp/" + own);
         },
         "",
         ERROR_ACCESS_DENIED,
         "the short-path folder <here>/temp/" + own + not_own},
        {{{"KO_SHORT_PATH_DIR", "a\nb"}},
         nothing,
         "",
         ERROR_INVALID_NAME,
         "the environment variable KO_SHORT_PATH_DIR holds the control character \\u000A" + held +
             "\"a\\u000Ab\""},
        {{{"HOME", "h\xC2\x9B"}},
         nothing,
         "",
         ERROR_INVALID_NAME,
         "the environment variable HOME holds the control character \\u009B" + held +
             "\"h\\u009B\""},
        {{{"TMPDIR", "t\x1B"}},
         nothing,
         "",
         ERROR_INVALID_NAME,
         "the environment variable TMPDIR holds the control character \\u001B" + held +
             "\"t\\u001B\""},
    };
    int n = 0;
    for (const place& p : places) {
        const std::string folder = temp.dir + "/called_from_" + std::to_string(++n);
        fs::create_directory(folder);
        p.prepare(folder);
        // The child clears all four variables, sets only this case's ones and changes folder, so
        // the parent's environment stays as it was.
        const std::string answer = text_in_child([&] {
            for (const char* name : {"KO_SHORT_PATH_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"})
                ::unsetenv(name);
            for (const auto& [name, value] : p.environment)
                ::setenv(name, value.c_str(), 1);
            if (::chdir(folder.c_str()) != 0)
                return std::string("no chdir");
            // Clears the last error and the refusal so that only this call's values are returned.
            SetLastError(0);
            ko_win::clear_file_refusal();
            const std::string made = short_of(path);
            return made + "\n" + std::to_string(GetLastError()) + "\n" + ko_win::file_refusal();
        });
        std::string refusal = p.refusal;
        // 6 is the length of "<here>", which is replaced by the case's folder.
        if (const size_t here = refusal.find("<here>"); here != std::string::npos)
            refusal.replace(here, 6, folder);
        if (p.aliases.empty()) {
            EXPECT_EQ("<fail>\n" + std::to_string(p.error) + "\n" + refusal, answer) << n;
            continue;
        }
        const std::string aliases = folder + "/" + p.aliases + "/";
        // The alias must begin with the expected folder under the child's current folder.
        EXPECT_EQ(0u, answer.find(aliases)) << n << ": " << answer;
        const std::string alias = answer.substr(0, answer.find('\n'));
        EXPECT_EQ(inode(path), inode(alias)) << n;
        struct stat st {};
        ASSERT_EQ(0, ::lstat(aliases.c_str(), &st)) << n;
        // The alias folder must not be writable by group or others.
        EXPECT_EQ(0u, st.st_mode & (S_IWGRP | S_IWOTH)) << n;
    }
}

} // namespace
