// A build's outputs on a disk that fills, and under an interruption, at
// every point of their writing, on both roads with the same choices (ko_host
// build, and the dialog's Apply in ko_host click). The shim of
// support/fail_writes.h fails the n-th write, truncation or close of a file
// under the output folder with ENOSPC (once, or from then on as a full disk
// does), or raises a signal there, for every n a run with room has. After
// each run every output is either byte-identical to the run with room, or
// has no file of its own left and is named; a run that ends 0 has every
// output whole, one that failed names each output it kept; and the user's
// own projection and code page files beside the faults' output, which the
// build writes over in place, are never removed. A kill that cannot be
// caught leaves every output but the one being written whole on disk. A
// build that fails or is interrupted leaves no folder it made empty.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/fail_writes.h"
#include "support/files.h"
#include "relief_and_faults.h"

namespace {

namespace fs = std::filesystem;
using ko_test::fail_mode;

const char* const build_args = e2e::relief_and_faults_build;
const char* const script = e2e::relief_and_faults_script;

const char* const outputs[] = {"faults", "ramrl", "ramrl_axis", "ramrl_text"};
// Files of the user's that stand beside the faults' output before the build.
const std::map<std::string, std::string> planted = {{"faults.prj", "the user's projection"},
                                                    {"faults.cpg", "866"}};

struct run_result {
    int status = -1;
    std::string out;
};

class FailingWrites : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(KO_SAMPLE_DIR, root.path("/base"), fs::copy_options::recursive);
        fs::create_directories(root.path("/base/out"));
        for (const auto& [name, text] : planted)
            std::ofstream(root.path("/base/out/" + name), std::ios::binary) << text;
        std::ofstream(root.path("/script.json"), std::ios::binary) << script;
        int status = -1;
        const std::string out =
            host("", "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
        ASSERT_EQ(0, status) << out;
    }

    // ko_host in a folder of the root with the environment given before it.
    std::string host(const std::string& env, const std::string& args, int& status,
                     const std::string& folder = "") const {
        return ko_test::run("cd '" + root.path(folder) + "' && " + env + "KO_REGISTRY_FILE='" +
                                root.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
                                root.path("/short") + "' '" + KO_HOST_EXE + "' " + args + " 2>&1",
                            &status);
    }

    std::string args(const std::string& road) const {
        return road == "build"
                   ? build_args
                   : "click --document document.json --script '" + root.path("/script.json") + "'";
    }

    // One road on a fresh copy of the base, the shim's environment given.
    run_result on(const std::string& road, const std::string& copy, const std::string& shim) const {
        fs::copy(root.path("/base"), root.path("/" + copy), fs::copy_options::recursive);
        run_result r;
        // The shell's own note of a process a signal ended stays out.
        r.out = host(shim, args(road), r.status, "/" + copy);
        return r;
    }

    std::string shim(const std::string& copy, unsigned long at, fail_mode mode,
                     const std::string& signal = "", const std::string& count = "") const {
        return ko_test::fail_writes_env(at, root.path("/" + copy + "/out"), mode, signal, count);
    }

    // The files of the run with room, by name, and how many events it has
    // (events); a sweep runs one run for each. A run that ended otherwise
    // than normally, or a shim that counted nothing, fails the test: no
    // count, or one past the bound, would leave nothing to sweep, or a sweep
    // without end.
    void reference(const std::string& road, unsigned long& events) {
        const std::string count = root.path("/count-" + road);
        const run_result r = on(road, "room", shim("room", 0, fail_mode::once, "", count));
        ASSERT_EQ(0, r.status) << r.out;
        for (const std::string& name : ko_test::files_under(root.path("/room/out")))
            room[name] = ko_test::build_content(root.path("/room/out/" + name));
        const long counted = ko_test::read_fail_count(count);
        ASSERT_GT(counted, 0) << "the shim counted no write of the run with room\n" << r.out;
        ASSERT_LE(counted, max_events) << "more events than a sweep runs\n" << r.out;
        events = static_cast<unsigned long>(counted);
    }
    static constexpr long max_events = 5000;

    // What is wrong with the outputs of a run on copy; empty when nothing is.
    std::string fault(const std::string& copy, const run_result& r, int interrupted) const {
        const std::string folder = root.path("/" + copy + "/out/");
        std::string wrong;
        for (const std::string& name : ko_test::files_under(folder))
            if (!room.count(name))
                wrong += " stray file " + name + ";";
        bool all_whole = true;
        for (const std::string output : outputs) {
            bool whole = true, gone = true;
            for (const auto& [name, content] : room) {
                if (name.rfind(output + ".", 0) != 0)
                    continue;
                const bool there = fs::exists(folder + name);
                whole = whole && there && ko_test::build_content(folder + name) == content;
                if (!planted.count(name))
                    gone = gone && !there;
            }
            all_whole = all_whole && whole;
            if (!whole && !gone)
                wrong += " " + output + " neither whole nor gone;";
            if (gone &&
                r.out.find(": not written: " + folder + output + ".shp") == std::string::npos)
                wrong += " " + output + " gone but not named;";
            // Whole after a failure: kept, or written by a build that failed
            // only once it had told its outputs (a close at the end).
            if (whole && r.status != 0 &&
                r.out.find(": kept: " + folder + output + ".shp\n") == std::string::npos &&
                r.out.find(": written: " + folder + output + ".shp\n") == std::string::npos)
                wrong += " " + output + " kept but not named;";
        }
        for (const auto& entry : planted)
            if (!fs::exists(folder + entry.first))
                wrong += " the user's " + entry.first + " removed;";
        const int expected_failure = interrupted ? 128 + interrupted : 1;
        if (r.status != 0 && r.status != expected_failure)
            wrong += " status " + std::to_string(r.status) + ";";
        if (r.status == 0 && !all_whole)
            wrong += " ended 0 with an output not whole;";
        if (interrupted && r.status == 0)
            wrong += " ended 0 though interrupted;";
        return wrong;
    }

    // What is wrong with the outputs of a run on copy that was killed; empty
    // when nothing is. Nothing could be told or removed: every output is
    // whole, not begun (the user's files beside it as they were), or, while
    // the system is not through with it, whole but for its projection file,
    // which the system writes last (for the relief, after its axis and label
    // files): its shapefile then reads in full. One output alone, the one
    // being written, may be anything.
    std::string killed_fault(const std::string& copy) const {
        const std::string folder = root.path("/" + copy + "/out/");
        std::string wrong, being_written;
        for (const std::string& name : ko_test::files_under(folder))
            if (!room.count(name))
                wrong += " stray file " + name + ";";
        for (const std::string output : outputs) {
            bool whole = true, begun = false, but_prj = true;
            for (const auto& [name, content] : room) {
                if (name.rfind(output + ".", 0) != 0)
                    continue;
                const bool there = fs::exists(folder + name);
                const std::string found = there ? ko_test::build_content(folder + name) : "";
                const bool as_planted = planted.count(name) && found == planted.at(name);
                whole = whole && there && found == content;
                begun = begun || (there && !as_planted);
                const bool prj = name == output + ".prj";
                but_prj = but_prj && (prj ? !there || as_planted : there && found == content);
            }
            if (whole || !begun || but_prj)
                continue;
            if (!being_written.empty())
                wrong += " " + being_written + " and " + output + " both unfinished;";
            being_written = output;
        }
        return wrong;
    }

    // Runs every event from 1 to count, a few at once, each on a copy of
    // its own ("n<event>"): run_at(n, copy) runs it and gives what is wrong
    // with it ("" for nothing) and its output. Each copy is removed once it
    // is judged, right or wrong, so that a sweep holds a few copies at most
    // whatever it finds. Empty when every run was right; else how many were
    // wrong and the first of them, with its output.
    template <class Run> std::string sweep(unsigned long count, Run run_at) {
        const std::vector<std::string> faults = every_event(count, [&](unsigned long n) {
            const std::string copy = "n" + std::to_string(n);
            const auto [wrong, out] = run_at(n, copy);
            std::error_code ignored;
            fs::remove_all(root.path("/" + copy), ignored);
            return wrong.empty() ? wrong : "event " + std::to_string(n) + ":" + wrong + "\n" + out;
        });
        return faults.empty() ? "" : std::to_string(faults.size()) + " of " + std::to_string(count) +
                                         " runs wrong; the first:\n" + faults.front();
    }

    // Runs every event from 1 to count, a few at once; the faults found.
    template <class Run> std::vector<std::string> every_event(unsigned long count, Run run_at) {
        std::vector<std::string> faults;
        std::mutex mutex;
        std::atomic<unsigned long> next{1};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&] {
                for (unsigned long n; (n = next++) <= count;) {
                    const std::string found = run_at(n);
                    if (!found.empty()) {
                        std::lock_guard<std::mutex> lock(mutex);
                        faults.push_back(found);
                    }
                }
            });
        for (std::thread& w : workers)
            w.join();
        return faults;
    }

    ko_test::temp_folder root;
    std::map<std::string, std::string> room;
};

class FailingWritesOnRoad
    : public FailingWrites,
      public ::testing::WithParamInterface<std::tuple<const char*, fail_mode>> {};

TEST_P(FailingWritesOnRoad, EveryOutputIsWholeOrGoneAndNamed) {
    const std::string road = std::get<0>(GetParam());
    const fail_mode mode = std::get<1>(GetParam());
    unsigned long count = 0;
    ASSERT_NO_FATAL_FAILURE(reference(road, count));
    ASSERT_GT(count, 50u) << "the run with room writes its outputs through the checked streams";
    EXPECT_EQ("", sweep(count, [&](unsigned long n, const std::string& copy) {
        const run_result r = on(road, copy, shim(copy, n, mode));
        return std::make_pair(fault(copy, r, 0), r.out);
    }));
}

INSTANTIATE_TEST_SUITE_P(Roads, FailingWritesOnRoad,
                         ::testing::Combine(::testing::Values("build", "click"),
                                            ::testing::Values(fail_mode::once, fail_mode::full)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == fail_mode::once ? "_once"
                                                                                : "_full");
                         });

// What is wrong with the words of an interrupted run; empty when nothing
// is. Each line of the command names the interruption (the signal's name),
// not what failed because the run was stopped (a file refused or not
// written in full, a host call, the system's own reports): it tells an
// output written, kept or not written (an output the build never came to
// needs no why), the build's result (interrupted), or the interruption.
std::string wording_fault(const std::string& out, const std::string& road,
                          const std::string& signal) {
    const std::string prefix = "ko_host " + road + ": ";
    const std::string interrupted = "interrupted (" + signal + ")";
    std::string wrong;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string said = line.substr(prefix.size());
        const bool plain =
            said.rfind("written: ", 0) == 0 || said.rfind("kept: ", 0) == 0 ||
            said == "result 1 (interrupted)" ||
            (said.rfind("not written: ", 0) == 0 &&
             said.find(": ", std::string("not written: ").size()) == std::string::npos);
        const bool names_it = said.find(interrupted) != std::string::npos;
        if ((!plain && !names_it) || said.find("Interrupted system call") != std::string::npos ||
            said.find("failed") != std::string::npos ||
            (said.rfind("the reason: ", 0) == 0 &&
             said != "the reason: the run was " + interrupted))
            wrong += " told \"" + said + "\";";
    }
    return wrong;
}

// Interrupted at every point of its writing by Ctrl-C, a run removes and
// names what it made and could not complete, keeps what was whole, and ends
// with 130, every line of it naming the interruption where it tells why;
// SIGTERM, SIGHUP and SIGQUIT, at a point within the relief's writing, end
// it with 143, 129 and 131 alike.
class InterruptedRoad : public FailingWrites, public ::testing::WithParamInterface<const char*> {};

TEST_P(InterruptedRoad, EveryOutputIsWholeOrGoneAndNamed) {
    const std::string road = GetParam();
    unsigned long count = 0;
    ASSERT_NO_FATAL_FAILURE(reference(road, count));
    EXPECT_EQ("", sweep(count, [&](unsigned long n, const std::string& copy) {
        const run_result r = on(road, copy, shim(copy, n, fail_mode::once, "INT"));
        std::string wrong = fault(copy, r, SIGINT) + wording_fault(r.out, road, "SIGINT");
        if (r.out.find("ko_host " + road + ": interrupted (SIGINT)\n") == std::string::npos)
            wrong += " the interruption not told;";
        return std::make_pair(wrong, r.out);
    }));
    const struct {
        const char* name;
        int signal;
    } others[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"QUIT", SIGQUIT}};
    for (const auto& other : others) {
        const std::string copy = other.name;
        const run_result r = on(road, copy, shim(copy, count / 2, fail_mode::once, other.name));
        EXPECT_EQ(128 + other.signal, r.status) << r.out;
        EXPECT_EQ("", fault(copy, r, other.signal)) << r.out;
        EXPECT_EQ("", wording_fault(r.out, road, std::string("SIG") + other.name)) << r.out;
    }
}

// Interrupted at the first write of its outputs, a run writes no more:
// after the write that the signal came with, its events are the closes of
// the files it had open and of its looks at them as it tells and removes
// them, a few. A stream that went on to the end of its file would write the
// whole first output before the build could stop.
TEST_P(InterruptedRoad, ASignalAtTheFirstWriteStopsTheWritingThere) {
    const std::string road = GetParam();
    const std::string count = root.path("/count-first");
    const run_result r = on(road, "first", shim("first", 1, fail_mode::once, "INT", count));
    EXPECT_EQ(130, r.status) << r.out;
    const long events = ko_test::read_fail_count(count);
    EXPECT_GT(events, 0) << r.out;
    EXPECT_LE(events, 10) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Roads, InterruptedRoad, ::testing::Values("build", "click"));

// Killed (SIGKILL, the OOM killer) at every point of its writing, on both
// roads: once the system is through with an output, it is whole on disk, so
// that a kill while a later one is written breaks none of those before.
class KilledRoad : public FailingWrites, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledRoad, EveryOutputButTheOneBeingWrittenIsWholeOrNotBegun) {
    const std::string road = GetParam();
    unsigned long count = 0;
    ASSERT_NO_FATAL_FAILURE(reference(road, count));
    EXPECT_EQ("", sweep(count, [&](unsigned long n, const std::string& copy) {
        const run_result r = on(road, copy, shim(copy, n, fail_mode::once, "KILL"));
        std::string wrong = killed_fault(copy);
        if (r.status == 0)
            wrong += " ended 0 though killed;";
        return std::make_pair(wrong, r.out);
    }));
}

INSTANTIATE_TEST_SUITE_P(Roads, KilledRoad, ::testing::Values("build", "click"));

// A build that fails or is interrupted removes the folders it made for its
// outputs once they are left empty, on both roads: the faults go into a
// folder the build makes first (new/, or there/new/ in a folder there/ that
// was there before the run), the relief after them into ramr/ in it. The
// folder there before stays, and so does one the build made that holds an
// output it kept.
class MadeFolders : public FailingWrites, public ::testing::WithParamInterface<const char*> {
protected:
    // Everything under the folder, by relative path, sorted and each
    // followed by a space; "gone" when the folder is not there.
    static std::string left_in(const std::string& folder) {
        if (!fs::exists(folder))
            return "gone";
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        std::string left;
        for (const std::string& name : names)
            left += name + " ";
        return left;
    }
};

TEST_P(MadeFolders, AFailedBuildLeavesNoFolderItMadeEmpty) {
    const std::string road = GetParam();
    const struct {
        const char* name;
        const char* folder;      // the outputs' folder
        const char* fails_under; // the first write under it fails, or raises the signal
        const char* signal;
        int status;
        const char* left; // what the run leaves of the folder's first part (new or there)
    } cases[] = {
        {"full", "new", "new", "", 1, "gone"},
        {"interrupted", "new", "new", "INT", 128 + SIGINT, "gone"},
        {"there", "there/new", "there/new", "", 1, ""},
        {"kept", "new", "new/ramr", "", 1,
         "faults.cpg faults.dbf faults.prj faults.shp faults.shx "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = road + "-" + c.name, folder = root.path("/" + copy) + "/";
        fs::copy(root.path("/base"), root.path("/" + copy), fs::copy_options::recursive);
        fs::remove_all(folder + "out");
        const std::string outputs = c.folder, first = outputs.substr(0, outputs.find('/'));
        if (first == "there")
            fs::create_directory(folder + first);
        const std::string relief = outputs + "/ramr/ramrl.shp";
        std::string run_args = road == "build" ? build_args : script;
        for (const auto& [from, to] : {std::make_pair("out/ramrl.shp", relief),
                                       std::make_pair("out/faults.shp", outputs + "/faults.shp")})
            run_args.replace(run_args.find(from), std::string(from).size(), to);
        if (road == "click") {
            std::ofstream(folder + "script.json", std::ios::binary) << run_args;
            run_args = "click --document document.json --script script.json";
        }
        int status = -1;
        const std::string out =
            host(ko_test::fail_writes_env(1, folder + c.fails_under, fail_mode::full, c.signal),
                 run_args, status, "/" + copy);
        EXPECT_EQ(c.status, status) << out;
        EXPECT_EQ(c.left, left_in(folder + first)) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, MadeFolders, ::testing::Values("build", "click"));

} // namespace
