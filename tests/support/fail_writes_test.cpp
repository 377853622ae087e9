// The shim that fails file writes (fail_writes.c), preloaded into
// fail_writes_probe, a program built like the rest of the tests (with the
// sanitizers in the test build), through the environment fail_writes_env
// makes. The probe's transcript has one line per call; the test builds the
// transcript it expects from the table of the probe's events.
#include "support/command.h"
#include "support/fail_writes.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct probe_event {
    const char* line;   // its line when it goes well
    const char* failed; // its line when it fails
    bool write_like;    // fails again on a disk that stays full
};

// The probe's events in their order: file a.dat, the stream of b.txt, then
// the close of d.dat, which the probe never wrote through that descriptor.
const probe_event events[] = {
    {"write 3", "write -1 ENOSPC unchanged", true},
    {"writev 3", "writev -1 ENOSPC unchanged", true},
    {"pwrite 3", "pwrite -1 ENOSPC unchanged", true},
    {"pwrite64 3", "pwrite64 -1 ENOSPC unchanged", true},
    {"ftruncate 0", "ftruncate -1 ENOSPC unchanged", false},
    {"ftruncate64 0", "ftruncate64 -1 ENOSPC unchanged", false},
    {"fsync 0", "fsync -1 ENOSPC unchanged", false},
    {"fdatasync 0", "fdatasync -1 ENOSPC unchanged", false},
    {"close 0 closed", "close -1 ENOSPC closed", false},
    {"stream write 7", "stream write -1 ENOSPC unchanged", true},
    {"stream close 0 closed", "stream close -1 ENOSPC closed", false},
    {"unwritten close 0 closed", "unwritten close -1 ENOSPC closed", false},
};
const long event_count = sizeof events / sizeof events[0];

// What never is an event: a file outside the folder, and standard output.
const char* const tail =
    "outside write 3\n"
    "outside close 0 closed\n"
    "stdout\n"
    "stdout write 7\n"
    "exit 0\n";

// The transcript when event `at` fails (0: none), and in full mode every
// later write with it; or, given a signal, when event `at` raises it.
std::string expected(long at, ko_test::fail_mode mode = ko_test::fail_mode::once, int signal = 0) {
    std::string result;
    bool stream_failed = false;
    for (long n = 1; n <= event_count; ++n) {
        const probe_event& event = events[n - 1];
        const bool fails = signal == 0 && at != 0 &&
                           (n == at || (mode == ko_test::fail_mode::full && n > at && event.write_like));
        result += std::string(fails ? event.failed : event.line) + "\n";
        if (signal != 0 && n == at)
            result += "signal " + std::to_string(signal) + "\n";
        stream_failed = stream_failed || (fails && n >= 10);
        if (n == 11)
            result += stream_failed ? "fclose -1\n" : "fclose 0\n";
    }
    return result + tail;
}

class FailWrites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        std::filesystem::create_directories(inside);
        // A sibling whose name begins with the folder's: not under it.
        std::filesystem::create_directories(outside);
    }
    // The probe's transcript with the environment given, its exit status last.
    // The count file of an earlier run goes first. `wait` gives the exit
    // status, 128 + the signal when one ended the probe; the shell's own word
    // on such an end ("Terminated") goes to the group's /dev/null, while the
    // probe's errors (the shim's, the sanitizers') stay in the transcript.
    std::string run(const std::string& environment, const char* arguments = "") {
        std::filesystem::remove(count_file);
        return ko_test::run("{ " + environment + "'" KO_FAIL_WRITES_PROBE "' '" + inside + "' '" +
                            outside + "'" + arguments +
                            " 2>&1 & wait $!; } 2>/dev/null; echo exit $?");
    }
    std::string run(long at, ko_test::fail_mode mode = ko_test::fail_mode::once,
                    const std::string& signal = "", const char* arguments = "") {
        return run(ko_test::fail_writes_env(at, inside, mode, signal, count_file), arguments);
    }

    ko_test::temp_folder folder;
    const std::string inside = folder.file("in");
    const std::string outside = folder.file("in_other");
    const std::string count_file = folder.file("count");
};

TEST_F(FailWrites, CountsTheEventsOfARunWithoutChangingIt) {
    EXPECT_EQ(run(0), expected(0));
    EXPECT_EQ(ko_test::read_fail_count(count_file), event_count);
    EXPECT_EQ(ko_test::read_file(inside + "/a.dat"), "abcdefgh");
    EXPECT_EQ(ko_test::read_file(inside + "/b.txt"), "stream\n");
    EXPECT_EQ(ko_test::read_file(inside + "/d.dat"), "kept");
}

// Every kind of call among them: write, writev, pwrite, pwrite64, ftruncate,
// ftruncate64, fsync, fdatasync, close, and the stream's write and close.
TEST_F(FailWrites, FailsEachEventInTurnAndCountsOn) {
    for (long at = 1; at <= event_count; ++at) {
        SCOPED_TRACE("event " + std::to_string(at));
        EXPECT_EQ(run(at), expected(at));
        EXPECT_EQ(ko_test::read_fail_count(count_file), event_count);
    }
}

TEST_F(FailWrites, AFullDiskFailsEveryLaterWrite) {
    for (long at : {1, 5, 9, 11}) {
        SCOPED_TRACE("event " + std::to_string(at));
        EXPECT_EQ(run(at, ko_test::fail_mode::full), expected(at, ko_test::fail_mode::full));
    }
}

TEST_F(FailWrites, RaisesTheSignalAtTheEventAndGoesOn) {
    const struct {
        long at;
        const char* name;
        int number;
    } cases[] = {
        {1, "INT", SIGINT}, {5, "QUIT", SIGQUIT}, {9, "TERM", SIGTERM}, {11, "HUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.at, ko_test::fail_mode::once, c.name, " --handle"),
                  expected(c.at, ko_test::fail_mode::once, c.number));
        EXPECT_EQ(ko_test::read_fail_count(count_file), event_count);
    }
}

// Raised before the call goes on: the file stands as the earlier events left
// it. SIGKILL ends even a program that handles the others.
TEST_F(FailWrites, ASignalNotHandledEndsTheProgramBeforeItsEvent) {
    const struct {
        const char* name;
        int number;
        const char* arguments;
    } cases[] = {{"TERM", SIGTERM, ""}, {"KILL", SIGKILL, " --handle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(4, ko_test::fail_mode::once, c.name, c.arguments),
                  "write 3\nwritev 3\npwrite 3\nexit " + std::to_string(128 + c.number) + "\n");
        EXPECT_EQ(ko_test::read_file(inside + "/a.dat"), "abcdefghi");
        EXPECT_EQ(ko_test::read_fail_count(count_file), -1); // no normal exit
    }
}

// A failed close loses the last half of a file written through its
// descriptor, as a deferred write lost at close does; a file only opened
// and closed keeps its bytes.
TEST_F(FailWrites, AFailedCloseLosesTheEndOfWhatItsDescriptorWrote) {
    const struct {
        long at;
        const char* file;
        const char* left;
    } cases[] = {{9, "/a.dat", "abcd"}, {11, "/b.txt", "str"}, {12, "/d.dat", "kept"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(run(c.at), expected(c.at));
        EXPECT_EQ(ko_test::read_file(inside + c.file), c.left);
    }
}

// The calls on the outside file are events when their folder is the shim's.
TEST_F(FailWrites, CountsOnlyUnderItsFolder) {
    std::string transcript = expected(0);
    transcript.replace(transcript.find("outside write 3\n"), 16, "outside write -1 ENOSPC unchanged\n");
    EXPECT_EQ(run(ko_test::fail_writes_env(1, outside, ko_test::fail_mode::once, "", count_file)),
              transcript);
    EXPECT_EQ(ko_test::read_fail_count(count_file), 2);
}

// A folder made under the shim's folder fails with the error asked for,
// whether its path is absolute or taken from the current folder, and
// leaves nothing; one made elsewhere is made, and none is an event.
TEST_F(FailWrites, FailsEveryFolderMadeUnderItsFolderWithTheErrorAsked) {
    const struct {
        const char* name;
        int number;
    } errors[] = {{"EROFS", EROFS}, {"EACCES", EACCES}, {"ENOSPC", ENOSPC}};
    for (const auto& error : errors) {
        SCOPED_TRACE(error.name);
        const std::string env = ko_test::fail_writes_env(0, inside, ko_test::fail_mode::once, "",
                                                         count_file, error.name);
        const std::string made = outside + "/" + error.name;
        const std::string out = ko_test::run(
            "{ export LC_ALL=C; " + env + "mkdir '" + inside + "/a'; echo $?; cd '" + inside +
            "' && " + env + "mkdir b; echo $?; " + env + "mkdir '" + made + "'; echo $?; } 2>&1");
        const std::string why = std::strerror(error.number);
        EXPECT_NE(std::string::npos, out.find("'" + inside + "/a': " + why + "\n1\n")) << out;
        EXPECT_NE(std::string::npos, out.find("'b': " + why + "\n1\n0\n")) << out;
        EXPECT_FALSE(std::filesystem::exists(inside + "/a"));
        EXPECT_FALSE(std::filesystem::exists(inside + "/b"));
        EXPECT_TRUE(std::filesystem::is_directory(made));
        EXPECT_EQ(0, ko_test::read_fail_count(count_file));
    }
}

// A malformed variable is told and leaves the run as it is, with no count.
TEST_F(FailWrites, AMalformedVariableIsToldAndChangesNothing) {
    const std::string env = ko_test::fail_writes_env(0, inside, ko_test::fail_mode::once, "",
                                                     count_file);
    const struct {
        std::string environment;
        const char* message;
    } cases[] = {
        {env + "KO_FAIL_AT=3x ", "KO_FAIL_AT=\"3x\" is not an event number from 1"},
        {env + "KO_FAIL_AT=0 ", "KO_FAIL_AT=\"0\" is not an event number from 1"},
        {env + "KO_FAIL_MODE=empty ", "KO_FAIL_MODE=\"empty\" is not once or full"},
        {env + "KO_FAIL_SIGNAL=STOP ",
         "KO_FAIL_SIGNAL=\"STOP\" is not INT, TERM, HUP, QUIT or KILL"},
        {env + "KO_FAIL_MKDIR=EIO ",
         "KO_FAIL_MKDIR=\"EIO\" is not EROFS, EACCES, EPERM, ENOSPC or EDQUOT"},
        {ko_test::fail_writes_env(1, "in", ko_test::fail_mode::once, "", count_file),
         "KO_FAIL_UNDER=\"in\" is not an absolute path"},
        {env + "KO_FAIL_UNDER= KO_FAIL_AT=1 ", nullptr}, // not asked for: silent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string message =
            c.message != nullptr ? std::string("ko_fail_writes: ") + c.message +
                                       "; the shim does nothing\n"
                                 : "";
        EXPECT_EQ(run(c.environment), message + expected(0));
        EXPECT_EQ(ko_test::read_fail_count(count_file), -1);
    }
}

// A shim in a folder whose path has spaces and letters of another script,
// as in a checkout under "My Projects", loads all the same: the loader would
// split a path with a space given in LD_PRELOAD, and the program would run
// without the shim, failing nothing and counting nothing.
TEST_F(FailWrites, LoadsFromAFolderWithSpacesAndAnyLetters) {
    const std::string library = folder.file(u8"My Projects/Проект 1/libko_fail_writes.so");
    std::filesystem::create_directories(library.substr(0, library.rfind('/')));
    std::filesystem::copy_file(ko_test::fail_writes_library, library);
    std::string env = ko_test::fail_writes_env(2, inside, ko_test::fail_mode::once, "", count_file);
    const std::string own = ko_test::preload_env(ko_test::fail_writes_library);
    ASSERT_EQ(0u, env.find(own));
    env.replace(0, own.size(), ko_test::preload_env(library));
    EXPECT_EQ(run(env), expected(2));
    EXPECT_EQ(ko_test::read_fail_count(count_file), event_count);
}

// The test's own ASan options stay, the one the shim needs last; every
// value is quoted for the shell.
TEST(FailWritesEnv, KeepsTheTestsOptionsAndQuotesEveryValue) {
    const char* const own = std::getenv("ASAN_OPTIONS");
    const std::string saved = own != nullptr ? own : "";
    setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
    const std::string env = ko_test::fail_writes_env(3, "/a b/it's", ko_test::fail_mode::full,
                                                     "HUP", "/count", "EROFS");
    if (own != nullptr)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    const std::string library = ko_test::fail_writes_library;
    const char* const preload = std::getenv("LD_PRELOAD");
    const char* const path = std::getenv("LD_LIBRARY_PATH");
    EXPECT_EQ(env, "LD_PRELOAD='" + library.substr(library.rfind('/') + 1) +
                       (preload != nullptr && *preload != '\0' ? ":" + std::string(preload) : "") +
                       "' LD_LIBRARY_PATH='" + library.substr(0, library.rfind('/')) +
                       (path != nullptr && *path != '\0' ? ":" + std::string(path) : "") +
                       "' KO_FAIL_UNDER='/a b/it'\\''s' KO_FAIL_AT='3' KO_FAIL_MODE='full'"
                       " KO_FAIL_SIGNAL='HUP' KO_FAIL_COUNT_FILE='/count' KO_FAIL_MKDIR='EROFS'"
                       " ASAN_OPTIONS='detect_leaks=1:verify_asan_link_order=0' ");
}

} // namespace
