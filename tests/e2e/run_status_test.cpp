// What a run's status and last lines say it left, on both roads (ko_host
// build, and the dialog's Apply in ko_host click): a report that a closed
// pipe or a closed descriptor cuts short, signals the user set aside, a
// file-size limit, a folder for the outputs that cannot be made, a signal
// that comes before or after the document is saved, a build that fails
// before the dialog is closed, and an interrupted click. Every run is on a
// copy of the sample of its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/fail_writes.h"
#include "support/files.h"
#include "support/process.h"
#include "relief_and_faults.h"

namespace {

namespace fs = std::filesystem;

const char* const build_args = e2e::relief_and_faults_build;
const char* const script = e2e::relief_and_faults_script;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every file under a folder with its bytes as two builds compare them.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const std::string& name : ko_test::files_under(folder))
        found[name] = ko_test::build_content(folder + "/" + name);
    return found;
}

class Runs : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(root.path("/script.json"), std::ios::binary) << script;
        int status = -1;
        const std::string out =
            host("", "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
        ASSERT_EQ(0, status) << out;
    }

    // A fresh copy of the sample; its folder.
    std::string copy(const std::string& name) const {
        fs::copy(KO_SAMPLE_DIR, root.path("/" + name), fs::copy_options::recursive);
        fs::create_directories(root.path("/" + name + "/out"));
        return root.path("/" + name);
    }

    std::string environment() const {
        return "KO_REGISTRY_FILE='" + root.path("/registry.reg") + "' KO_SHORT_PATH_DIR='" +
               root.path("/short") + "' ";
    }

    // ko_host through the shell in a folder (the root when empty), what
    // stands before it (shell commands, variables) given; its status as the
    // shell gives it, 128 + n for a process a signal ended.
    std::string host(const std::string& before, const std::string& args, int& status,
                     const std::string& folder = "", const std::string& redirection = "2>&1") const {
        const std::string command = "cd '" + (folder.empty() ? root.path() : folder) + "' && " +
                                    before + environment() + "'" + KO_HOST_EXE + "' " + args +
                                    " " + redirection + "; echo \"status $?\"";
        const std::string out = ko_test::run("bash -c " + quoted(command));
        const size_t at = out.rfind("status ");
        status = at == std::string::npos ? -1 : std::stoi(out.substr(at + 7));
        return out.substr(0, at == std::string::npos ? out.size() : at);
    }

    static std::string quoted(const std::string& text) {
        std::string q = "'";
        for (char c : text)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    // The road's arguments, saving the document to --save when one is given.
    std::string args(const std::string& road, const std::string& save = "") const {
        const std::string saved = save.empty() ? "" : " --save " + save;
        return road == std::string("build")
                   ? build_args + saved
                   : "click --document document.json --script '" + root.path("/script.json") +
                         "'" + saved;
    }

    // The outputs of a run with room on the road.
    std::map<std::string, std::string> room(const std::string& road) {
        const std::string folder = copy(std::string("room-") + road);
        int status = -1;
        const std::string out = host("", args(road), status, folder);
        EXPECT_EQ(0, status) << out;
        return contents(folder + "/out");
    }

    ko_test::temp_folder root;
};

class RunStatus : public Runs, public ::testing::WithParamInterface<const char*> {};

// ko_host with its standard output a pipe whose reader is gone, or closed,
// and its standard error into a file; its wait status.
int run_without_reader(const std::string& folder, const std::string& environment,
                       const std::string& args, bool pipe_closed) {
    const std::string command = "cd '" + folder + "' && exec env " + environment + "'" +
                                KO_HOST_EXE + "' " + args + " 2> err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        int ends[2];
        if (pipe_closed && ::pipe(ends) == 0) {
            ::close(ends[0]);
            ::dup2(ends[1], 1);
            ::close(ends[1]);
        } else {
            ::close(1);
        }
        // The shell's own descriptor 1 must stay as it is: "exec" hands it on.
        ::execl("/bin/bash", "bash", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return status;
}

// A reader that goes away (`ko_host build ... | head -n 1`), or a standard
// output closed from the start: the build and the save go on, the outputs
// are those of a run with room, the sample's own files stay as they were
// (a closed descriptor 1 is never taken for a file the run opens), and the
// run ends 1, saying on standard error that its report is cut short.
TEST_P(RunStatus, AReportWithoutAReaderEndsOneWithEverythingDone) {
    const std::string road = GetParam();
    const auto with_room = room(road);
    const auto sample = contents(KO_SAMPLE_DIR);
    for (const bool pipe_closed : {true, false}) {
        const std::string folder = copy(std::string(pipe_closed ? "pipe-" : "closed-") + road);
        const int status =
            run_without_reader(folder, environment(), args(road, "saved.json"), pipe_closed);
        const std::string err = ko_test::read_file(folder + "/err.txt");
        const std::string why = pipe_closed ? "Broken pipe" : "Bad file descriptor";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << why << " " << status << err;
        EXPECT_TRUE(has(err, "ko_host " + road + ": standard output failed (" + why +
                                 "): the report there is cut short; the run itself ended with "
                                 "status 0, done; the status is 1 for the report\n"))
            << err;
        EXPECT_EQ(with_room, contents(folder + "/out")) << why;
        EXPECT_TRUE(fs::exists(folder + "/saved.json")) << why;
        fs::remove(folder + "/saved.json");
        fs::remove(folder + "/err.txt");
        fs::remove_all(folder + "/out");
        EXPECT_EQ(sample, contents(folder)) << why << ": the sample's files changed";
    }
}

// Waits up to a minute for the process the test started to be ko_host,
// asleep (state S) with its handler for SIGTERM installed; whether it is.
bool wait_until_ko_host_sleeps(pid_t pid) {
    return ko_test::wait_until(
        pid,
        [&] {
            return ko_test::runs_program(pid, KO_HOST_EXE) && ko_test::catches(pid, SIGTERM) &&
                   ko_test::state_of(pid) == 'S';
        },
        60);
}

// ko_host with its standard output a pipe that is full and that no one
// reads, and its standard error into err.txt; its process, and the pipe's
// read end in reader, which the caller holds open and closes.
pid_t start_on_full_pipe(const std::string& folder, const std::string& environment,
                         const std::string& args, int& reader) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    // Filled without waiting; the run then writes as it always does, waiting.
    char block[4096];
    std::memset(block, 'x', sizeof block);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    while (::write(ends[1], block, sizeof block) > 0) {
    }
    while (::write(ends[1], block, 1) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    const std::string command = "cd '" + folder + "' && exec env " + environment + "'" +
                                KO_HOST_EXE + "' " + args + " 2> err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], 1);
        ::execl("/bin/bash", "bash", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    ::close(ends[1]);
    reader = ends[0];
    return pid;
}

// Waits up to a minute for the process to end; whether it did. One that
// goes on is killed.
bool ended_within_a_minute(pid_t pid, int& status) {
    return ko_test::ended_within(pid, 60, status);
}

// A reader that stays but stops reading (a pager not scrolled, a pipe that
// no one drains) holds the run's report, and a signal ends that wait. The
// pipe is full before the run starts, so that its first line on standard
// output waits; SIGTERM, sent once the run sleeps, ends the run with 143
// (a minute is far more than it takes), its outputs whole or removed and no
// document saved, and standard error says that the interruption cut the
// report, not that standard output failed. Without the wait ended, the run
// waits for as long as the reader stays.
TEST_P(RunStatus, ASignalEndsTheWaitForAReaderThatStoppedReading) {
    const std::string road = GetParam();
    const auto with_room = room(road);
    const std::string folder = copy("stalled-" + road);
    int reader = -1;
    const pid_t pid = start_on_full_pipe(folder, environment(), args(road, "saved.json"), reader);
    ASSERT_LT(0, pid);
    // Asleep: in the wait for the reader, or, seldom, elsewhere, where the
    // signal interrupts the run all the same.
    const bool asleep = wait_until_ko_host_sleeps(pid);
    ::kill(pid, SIGTERM);
    int status = -1;
    const bool ended = ended_within_a_minute(pid, status);
    ::close(reader);
    const std::string err = ko_test::read_file(folder + "/err.txt");
    ASSERT_TRUE(asleep) << "the run never slept with its handler of SIGTERM installed\n" << err;
    ASSERT_TRUE(ended) << "the run went on waiting for its reader\n" << err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status << "\n" << err;
    const std::string prefix = "ko_host " + road + ": ";
    EXPECT_TRUE(has(err, prefix + "interrupted (SIGTERM)\n")) << err;
    EXPECT_TRUE(has(err, prefix + "the run was interrupted (SIGTERM) while standard output was "
                                  "not read: the report there is cut short; the run itself "
                                  "ended with status 143, interrupted\n"))
        << err;
    EXPECT_FALSE(has(err, "standard output failed")) << err;
    EXPECT_FALSE(fs::exists(folder + "/saved.json"));
    for (const auto& [name, content] : contents(folder + "/out"))
        EXPECT_TRUE(with_room.count(name) && with_room.at(name) == content)
            << name << " is not as a run with room wrote it\n"
            << err;
}

const char* const geographic_wkt =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// A run that ends 0 with a warning (its map in degrees) on a standard error
// that takes nothing (a full device) ends 1: its report is not whole.
TEST_P(RunStatus, AWarningThatCannotBeWrittenEndsOne) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no full device /dev/full";
    const std::string road = GetParam();
    const struct {
        const char* name;
        const char* errors;
        int status;
    } cases[] = {{"warned", "2> err.txt", 0}, {"full", "2> /dev/full", 1}};
    for (const auto& c : cases) {
        const std::string folder = copy(road + "-" + c.name);
        nlohmann::json description =
            nlohmann::json::parse(ko_test::read_file(folder + "/document.json"));
        description["maps"][0]["spatial_reference"] = {{"wkt", geographic_wkt}};
        std::ofstream(folder + "/document.json", std::ios::binary) << description.dump(2);
        int status = -1;
        host("", args(road), status, folder, std::string("> out.txt ") + c.errors);
        const std::string out = ko_test::read_file(folder + "/out.txt");
        EXPECT_EQ(c.status, status) << c.name << "\n" << out;
        EXPECT_TRUE(has(out, "ko_host " + road + ": written: ")) << c.name << "\n" << out;
    }
    EXPECT_TRUE(has(ko_test::read_file(root.path("/" + road + "-warned/err.txt")),
                    "ko_host " + road + ": warning: the focus map "));
}

// A signal the run was started with ignored (nohup, a background job of a
// script) stays ignored: raised while the relief is written, the build goes
// on and ends 0 with the outputs of a run with room. The shim's count shows
// that the signal was raised: the run came to its 40th event.
TEST_P(RunStatus, ASignalIgnoredAtTheStartStaysIgnored) {
    const std::string road = GetParam();
    const auto with_room = room(road);
    for (const char* signal : {"HUP", "INT", "QUIT"}) {
        const std::string folder = copy(road + "-" + signal);
        const std::string count_file = root.path("/count-" + road + "-" + signal);
        int status = -1;
        const std::string out =
            host(std::string("trap '' ") + signal + "; " +
                     ko_test::fail_writes_env(40, folder + "/out", ko_test::fail_mode::once,
                                              signal, count_file),
                 args(road), status, folder);
        EXPECT_EQ(0, status) << signal << "\n" << out;
        EXPECT_GE(ko_test::read_fail_count(count_file), 40)
            << signal << ": the shim raised no signal\n"
            << out;
        EXPECT_EQ(with_room, contents(folder + "/out")) << signal;
    }
}

// SIGQUIT (Ctrl-\) interrupts a run as SIGINT does. Raised at the first
// write of the gravity graph, and halfway through the graphs' files, it
// leaves each output whole or removed and named, saves no document and ends
// 131; its default action would end the run there, the graph's files cut
// and nothing said.
TEST_P(RunStatus, SigquitInterruptsTheRunAsTheOtherSignalsDo) {
    const std::string road = GetParam();
    // The sample's section, relief and gravity graph: by the build's
    // options, and the dialog's defaults, which add the magnetic graph.
    const std::string graphs =
        road == "build" ? "build --document document.json --section-layer sectl --relief-layer "
                          "physl --relief-file geols1/ramr/ramrl.shp --grav-layer gravl "
                          "--grav-file geols1/gfys/gravl.shp --save saved.json"
                        : "click --document document.json --save saved.json";
    const std::string counted = copy(road + "-graphs");
    const std::string count_file = root.path("/count-" + road);
    int status = -1;
    std::string out = host(ko_test::fail_writes_env(0, counted + "/geols1/gfys",
                                                    ko_test::fail_mode::once, "", count_file),
                           graphs, status, counted);
    ASSERT_EQ(0, status) << out;
    const auto with_room = contents(counted + "/geols1");
    const long events = ko_test::read_fail_count(count_file);
    ASSERT_GT(events, 10) << "the graphs are written through the checked streams";
    for (const unsigned long at : {1ul, static_cast<unsigned long>(events / 2)}) {
        const std::string folder = copy(road + "-quit-" + std::to_string(at));
        out = host(
            ko_test::fail_writes_env(at, folder + "/geols1/gfys", ko_test::fail_mode::once, "QUIT"),
            graphs, status, folder);
        EXPECT_EQ(131, status) << at << "\n" << out;
        EXPECT_TRUE(has(out, "ko_host " + road + ": interrupted (SIGQUIT)\n")) << at << "\n" << out;
        EXPECT_FALSE(fs::exists(folder + "/saved.json")) << at;
        const auto left = contents(folder + "/geols1");
        for (const auto& [name, content] : left)
            EXPECT_TRUE(with_room.count(name) && with_room.at(name) == content)
                << at << ": " << name << " is not as a run with room wrote it\n"
                << out;
        EXPECT_TRUE(left.count("ramr/ramrl.shp")) << at << ": the relief, whole, is kept";
        if (at == 1) {
            EXPECT_FALSE(left.count("gfys/gravl.shp")) << out;
            EXPECT_TRUE(has(out, "not written: " + folder + "/geols1/gfys/gravl.shp")) << out;
        }
    }
}

// Under a file-size limit (ulimit -f) a write past it fails (EFBIG) and is
// told as any failed write: the axis file that cannot grow is removed and
// named, the run ends 1. Without SIGXFSZ set aside the run would end where
// it stood, the file cut and named nowhere.
TEST_P(RunStatus, AFileSizeLimitIsAFailedWrite) {
    const std::string road = GetParam();
    const std::string folder = copy(road + "-limit");
    int status = -1;
    const std::string out = host("ulimit -f 1; ", args(road), status, folder);
    EXPECT_EQ(1, status) << out;
    EXPECT_TRUE(has(out, "not written: " + folder +
                             "/out/ramrl_axis.shp: removed, not complete: " + folder +
                             "/out/ramrl_axis.shp was not written in full: File too large\n"))
        << out;
    EXPECT_FALSE(fs::exists(folder + "/out/ramrl_axis.shp"));
}

// A folder for the outputs that cannot be made (on a read-only mount,
// without permission, on a full disk: the shim fails mkdir so, as root may
// write anywhere) fails the build, and the reason says why, as it does for
// a folder that is there but cannot be written into; nothing is made.
TEST_P(RunStatus, AFolderThatCannotBeMadeIsToldWithWhy) {
    const std::string road = GetParam();
    const struct {
        const char* error;
        int number;
    } cases[] = {{"EROFS", EROFS}, {"EACCES", EACCES}, {"ENOSPC", ENOSPC}};
    for (const auto& c : cases) {
        const std::string folder = copy(road + "-" + c.error);
        fs::remove_all(folder + "/out");
        int status = -1;
        const std::string out =
            host(ko_test::fail_writes_env(0, folder, ko_test::fail_mode::once, "", "", c.error),
                 args(road), status, folder);
        EXPECT_EQ(1, status) << c.error << "\n" << out;
        EXPECT_TRUE(has(out, "ko_host " + road + ": the reason: no folder " + folder +
                                 "/out: it cannot be made: " + std::strerror(c.number) + " — "))
            << c.error << "\n"
            << out;
        EXPECT_FALSE(fs::exists(folder + "/out")) << c.error;
    }
}

// A signal that comes before the document is saved leaves no document and
// ends 130; one that comes once it is saved is too late to undo the save:
// the run ends 0 as it finished and says so. Standard output goes to a file
// under the shim's folder, so that each line it writes is an event: the
// signal comes as the line before "document saved to" is written, or as
// that line is; or as the description itself is written.
TEST_P(RunStatus, ASignalAfterTheSaveIsTooLateToUndoIt) {
    const std::string road = GetParam();
    const std::string counted = copy(road + "-lines");
    fs::create_directories(counted + "/log");
    int status = -1;
    host("", args(road, "saved.json"), status, counted, "> log/out.txt 2> err.txt");
    ASSERT_EQ(0, status) << ko_test::read_file(counted + "/err.txt");
    const std::string lines = ko_test::read_file(counted + "/log/out.txt");
    const size_t saved_at = lines.find("document saved to saved.json");
    ASSERT_NE(std::string::npos, saved_at) << lines;
    const unsigned long saved_line =
        1 + static_cast<unsigned long>(std::count(lines.begin(), lines.begin() + saved_at, '\n'));
    const struct {
        unsigned long at;
        int status;
        bool saved;
        const char* told;
    } cases[] = {
        {saved_line - 1, 130, false,
         "the run was interrupted (SIGINT) before the document was saved to saved.json\n"},
        {saved_line, 0, true,
         "SIGINT came once the document was saved to saved.json, too late to undo it: the run "
         "ends as it finished\n"},
    };
    for (const auto& c : cases) {
        const std::string folder = copy(road + "-signal-" + std::to_string(c.at));
        fs::create_directories(folder + "/log");
        const std::string out =
            host(ko_test::fail_writes_env(c.at, folder + "/log", ko_test::fail_mode::once, "INT"),
                 args(road, "saved.json"), status, folder, "> log/out.txt 2>&1");
        const std::string told = ko_test::read_file(folder + "/log/out.txt");
        EXPECT_EQ(c.status, status) << c.at << "\n" << told;
        EXPECT_EQ(c.saved, fs::exists(folder + "/saved.json")) << c.at << "\n" << told;
        EXPECT_TRUE(has(told, "ko_host " + road + ": " + c.told)) << c.at << "\n" << told;
        EXPECT_EQ(c.status == 130, has(told, "ko_host " + road + ": interrupted (SIGINT)\n"))
            << c.at << "\n"
            << told;
    }
    // A signal as the description itself is written: the file it goes into
    // is not put in place, and the run says the interruption kept it.
    const std::string folder = copy(road + "-saving");
    fs::create_directories(folder + "/saves");
    const std::string out =
        host(ko_test::fail_writes_env(1, folder + "/saves", ko_test::fail_mode::once, "INT"),
             args(road, "saves/saved.json"), status, folder);
    EXPECT_EQ(130, status) << out;
    EXPECT_TRUE(fs::is_empty(folder + "/saves")) << out;
    EXPECT_TRUE(has(out, "ko_host " + road +
                             ": saves/saved.json: the run was interrupted (SIGINT) before the "
                             "description was saved\n"))
        << out;
}

INSTANTIATE_TEST_SUITE_P(Roads, RunStatus, ::testing::Values("build", "click"));

class ClickStatus : public Runs {};

// A click whose Apply fails (the relief's folder is a file) and whose next
// step closes the dialog ends 1 and saves no document: a build it ran
// failed, and its last line says which.
TEST_F(ClickStatus, AFailedBuildThenCloseEndsOneAndSavesNothing) {
    const std::string folder = copy("close");
    std::ofstream(folder + "/blocker") << "a file";
    std::ofstream(root.path("/close.json"), std::ios::binary) << u8R"([
      {"tab": "Рельеф"}, {"file": "blocker/relief.shp", "in": "Файл с линией рельефа"},
      {"click": "Применить"}, {"click": "Закрыть"}])";
    int status = -1;
    const std::string out = host("",
                                 "click --document document.json --script '" +
                                     root.path("/close.json") + "' --save saved.json",
                                 status, folder);
    EXPECT_EQ(1, status) << out;
    EXPECT_FALSE(fs::exists(folder + "/saved.json"));
    EXPECT_TRUE(has(out, u8"ko_host click: step 3 {\"click\":\"Применить\"} ran a build that "
                         u8"failed, as told above\nko_host click: the document is not saved\n"))
        << out;
}

// Interrupted while its first Apply writes the relief's axes, a click plays
// no further step, tells the interruption as the reason of the build that
// failed, and ends 130.
TEST_F(ClickStatus, AnInterruptedClickPlaysNoFurtherStep) {
    const std::string folder = copy("interrupted");
    std::string steps = script;
    steps.replace(steps.rfind(']'), 1,
                  u8R"(, {"tab": "Рельеф"}, {"pick": "1 : 100 000", "in": "Горизонтальный"}])");
    std::ofstream(root.path("/more.json"), std::ios::binary) << steps;
    const std::string count_file = root.path("/count");
    int status = -1;
    host(ko_test::fail_writes_env(0, copy("counted") + "/out", ko_test::fail_mode::once, "",
                                  count_file),
         "click --document document.json --script '" + root.path("/more.json") + "'", status,
         root.path("/counted"));
    const long events = ko_test::read_fail_count(count_file);
    ASSERT_GT(events, 20) << "the click writes its outputs";
    const std::string out =
        host(ko_test::fail_writes_env(static_cast<unsigned long>(events) * 2 / 3, folder + "/out",
                                      ko_test::fail_mode::once, "INT"),
             "click --document document.json --script '" + root.path("/more.json") + "'", status,
             folder);
    EXPECT_EQ(130, status) << out;
    EXPECT_FALSE(has(out, "step 12:")) << out;
    EXPECT_TRUE(has(out, "ko_host click: the reason: the run was interrupted (SIGINT)")) << out;
    EXPECT_TRUE(has(out, "ko_host click: interrupted (SIGINT) before step 12 ")) << out;
}

} // namespace
