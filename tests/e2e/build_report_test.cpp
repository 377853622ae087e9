// What a failed or interrupted build tells, on both roads (ko_host build,
// and the dialog's Apply in ko_host click), at the points where it is
// easiest to get wrong: an output whose files cannot be made on a full
// disk, a report whose reader stalls once the document is saved, a signal
// after the last write of the outputs, and a failure that came before the
// signal. Every run is on a copy of the sample of its own; the signals come
// at given writes (support/fail_writes.h) or at a given wait for the reader
// (stall_after.c), never after a time.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/fail_writes.h"
#include "support/files.h"
#include "host_process.h"
#include "relief_and_faults.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The text as a regular expression that matches it alone.
std::string literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

class BuildReport : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::ofstream(root.path("/script.json"), std::ios::binary) << e2e::relief_and_faults_script;
        int status = -1;
        const std::string out =
            host("", "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
        ASSERT_EQ(0, status) << out;
    }

    // A fresh copy of the sample, with the folder out/ for the outputs.
    std::string copy(const std::string& name) const {
        fs::copy(KO_SAMPLE_DIR, root.path("/" + name), fs::copy_options::recursive);
        fs::create_directories(root.path("/" + name + "/out"));
        return root.path("/" + name);
    }

    std::vector<std::string> environment() const {
        return {"KO_REGISTRY_FILE=" + root.path("/registry.reg"),
                "KO_SHORT_PATH_DIR=" + root.path("/short")};
    }

    // ko_host through the shell in a folder (the root when empty), what
    // stands before it (shell commands, variables) given; its output with
    // its errors, through a pipe; its status as the shell gives it.
    std::string host(const std::string& before, const std::string& args, int& status,
                     const std::string& folder = "") const {
        std::string variables;
        for (const std::string& entry : environment())
            variables += entry.substr(0, entry.find('=') + 1) + "'" +
                         entry.substr(entry.find('=') + 1) + "' ";
        const std::string command = "cd '" + (folder.empty() ? root.path() : folder) + "' && " +
                                    before + variables + "'" + KO_HOST_EXE + "' " + args +
                                    " 2>&1; echo \"status $?\"";
        std::string quoted = "'";
        for (char c : command)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        const std::string out = ko_test::run("bash -c " + quoted + "'");
        const size_t at = out.rfind("status ");
        status = at == std::string::npos ? -1 : std::stoi(out.substr(at + 7));
        return out.substr(0, at == std::string::npos ? out.size() : at);
    }

    // The road's arguments, saving the document to --save when one is given.
    std::vector<std::string> args(const std::string& road, const std::string& save = "") const {
        std::vector<std::string> list;
        if (road == "build") {
            std::istringstream words(e2e::relief_and_faults_build);
            for (std::string word; words >> word;)
                list.push_back(word);
        } else {
            list = {"click", "--document", "document.json", "--script", root.path("/script.json")};
        }
        if (!save.empty())
            list.insert(list.end(), {"--save", save});
        return list;
    }

    std::string shell_args(const std::string& road) const {
        std::string line;
        for (const std::string& arg : args(road))
            line += "'" + arg + "' ";
        return line;
    }

    ko_test::temp_folder root;
};

// An output whose files cannot be made as the disk fills (its .shp, .shx,
// .dbf or .cpg, each at its first write or close), or as a signal comes,
// is told as made and removed, as every output made and not completed is:
// "not written: <path>.shp: removed, not complete: <why>"; none of its files
// is left. The files the host makes of a new shapefile, made and removed
// again within its creation, were told as never made, and those before a
// code page file that failed not at all.
TEST_P(BuildReport, AnOutputWhoseFilesCannotBeMadeIsToldMadeAndRemoved) {
    const std::string road = GetParam();
    const std::string faults = "/out/faults";
    std::set<std::string> parts_failed;
    unsigned long at = 1;
    for (; at <= 40; ++at) {
        SCOPED_TRACE("event " + std::to_string(at));
        const std::string folder = copy(road + "-full-" + std::to_string(at));
        int status = -1;
        const std::string out =
            host(ko_test::fail_writes_env(at, folder + "/out", ko_test::fail_mode::full),
                 shell_args(road), status, folder);
        if (!has(out, "the reason: cannot create the shapefile " + folder + faults + ".shp"))
            break;
        EXPECT_EQ(1, status) << out;
        const std::string output = literal(folder + faults);
        const std::regex told("ko_host " + road + ": not written: " + output +
                              "\\.shp: removed, not complete: " + output +
                              "\\.(shp|shx|dbf|cpg) was not written in full: No space left on "
                              "device\n");
        std::smatch found;
        EXPECT_TRUE(std::regex_search(out, found, told)) << out;
        if (!found.empty())
            parts_failed.insert(found[1]);
        for (const char* extension : {".shp", ".shx", ".dbf", ".cpg"})
            EXPECT_FALSE(fs::exists(folder + faults + extension)) << extension << "\n" << out;
        // A signal at the same write: told as made and removed, the
        // interruption its why.
        const std::string stopped = copy(road + "-int-" + std::to_string(at));
        const std::string interrupted =
            host(ko_test::fail_writes_env(at, stopped + "/out", ko_test::fail_mode::once, "INT"),
                 shell_args(road), status, stopped);
        EXPECT_EQ(130, status) << interrupted;
        EXPECT_TRUE(has(interrupted, "ko_host " + road + ": not written: " + stopped + faults +
                                         ".shp: removed, not complete: the run was interrupted "
                                         "(SIGINT) before "))
            << interrupted;
        for (const char* extension : {".shp", ".shx", ".dbf", ".cpg"})
            EXPECT_FALSE(fs::exists(stopped + faults + extension)) << extension << "\n"
                                                                   << interrupted;
        fs::remove_all(folder);
        fs::remove_all(stopped);
    }
    EXPECT_LT(at, 40u) << "the faults' shapefile is never made";
    EXPECT_EQ((std::set<std::string>{"cpg", "dbf", "shp", "shx"}), parts_failed)
        << "the creation failed at a write of each of its files";
}

// The stall shim's path as LD_PRELOAD takes it: the loader splits that list
// at spaces and colons, so a path with either is copied into the folder
// given first; "" when it cannot be had without them.
std::string preloadable(const std::string& library, const std::string& folder) {
    const auto fits = [](const std::string& path) {
        return path.find_first_of(" :") == std::string::npos;
    };
    if (fits(library))
        return library;
    const std::string copy = folder + "/" + fs::path(library).filename().string();
    std::error_code error;
    if (!fits(copy) || !fs::copy_file(library, copy, fs::copy_options::overwrite_existing, error))
        return "";
    return copy;
}

// A reader that stops reading once the document is saved (a pager not
// scrolled), then SIGTERM: the save was the run's change, committed, so
// the run ends as it finished, says that the signal came too late to undo
// it, and that the interruption cut its report; it ends 1, not 0, for the
// report it could not write in full. Standard output is a pipe that the
// test holds open and reads only once the run is over.
TEST_P(BuildReport, AReportThatStallsAfterTheSaveThenASignalEndsOne) {
    const std::string road = GetParam();
    const std::string folder = copy("stalled-" + road);
    const std::string shim = preloadable(KO_STALL_AFTER_LIB, root.path());
    ASSERT_NE("", shim) << "the stall shim cannot be preloaded from " << KO_STALL_AFTER_LIB
                        << " or " << root.path() << ": LD_PRELOAD splits a path at spaces";
    int report[2];
    ASSERT_EQ(0, ::pipe2(report, O_CLOEXEC));
    const int errors =
        ::open((folder + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_LE(0, errors);
    e2e::host_start start;
    start.args = args(road, "saved.json");
    start.folder = folder;
    start.env = environment();
    const char* preloaded = std::getenv("LD_PRELOAD");
    const char* asan = std::getenv("ASAN_OPTIONS");
    start.env.insert(start.env.end(),
                     {"LD_PRELOAD=" + shim + (preloaded ? ":" + std::string(preloaded) : ""),
                      "ASAN_OPTIONS=" + (asan && *asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0",
                      "KO_STALL_AFTER=" + folder + "/saved.json",
                      "KO_STALL_SIGNAL=" + std::to_string(SIGTERM)});
    start.out = report[1];
    start.err = errors;
    const pid_t pid = e2e::start_host(start);
    ::close(report[1]);
    ::close(errors);
    ASSERT_LT(0, pid);
    const int status = e2e::wait_for(pid);
    std::string piped;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        piped.append(buffer, static_cast<size_t>(n));
    ::close(report[0]);
    const std::string err = ko_test::read_file(folder + "/err.txt");
    ASSERT_TRUE(has(piped, std::string(1, '\0')))
        << "the stall did not take effect (the shim was not loaded, or the report does not wait "
           "for its reader with ppoll)\n"
        << err;
    EXPECT_EQ(1, status) << err;
    EXPECT_TRUE(fs::exists(folder + "/saved.json")) << err;
    EXPECT_FALSE(has(piped, "document saved to")) << err;
    const std::string prefix = "ko_host " + road + ": ";
    EXPECT_TRUE(has(err, prefix + "SIGTERM came once the document was saved to saved.json, too "
                                  "late to undo it: the run ends as it finished\n"))
        << err;
    EXPECT_TRUE(has(err, prefix + "the run was interrupted (SIGTERM) while standard output was "
                                  "not read: the report there is cut short; the run itself "
                                  "ended with status 0, done; the status is 1 for the report\n"))
        << err;
}

// A signal after the last write of the outputs (as the host closes the
// files it finished) interrupts the run all the same: no line says an
// output was written, the outputs are kept and named so, and the run ends
// 130. The build's own line says it was built but interrupted.
TEST_P(BuildReport, ASignalAfterTheLastWriteLeavesNoWrittenLine) {
    const std::string road = GetParam();
    const std::string counted = copy(road + "-counted");
    const std::string count_file = root.path("/count-" + road);
    int status = -1;
    std::string out = host(
        ko_test::fail_writes_env(0, counted + "/out", ko_test::fail_mode::once, "", count_file),
        shell_args(road), status, counted);
    ASSERT_EQ(0, status) << out;
    const long events = ko_test::read_fail_count(count_file);
    ASSERT_GT(events, 10) << "the outputs are written through the checked streams\n" << out;
    const std::string folder = copy(road + "-last");
    out = host(ko_test::fail_writes_env(static_cast<unsigned long>(events), folder + "/out",
                                        ko_test::fail_mode::once, "INT"),
               shell_args(road), status, folder);
    EXPECT_EQ(130, status) << out;
    EXPECT_FALSE(has(out, ": written: ")) << out;
    EXPECT_TRUE(has(out, "ko_host " + road + ": kept: " + folder + "/out/faults.shp\n")) << out;
    EXPECT_TRUE(has(out, "ko_host " + road + ": interrupted (SIGINT)\n")) << out;
    if (road == "build") {
        EXPECT_TRUE(has(out, "ko_host build: result 0 (built, but the run was interrupted "
                             "(SIGINT))\n"))
            << out;
    }
}

// A failure that came before the signal (the relief's axis file past a
// file-size limit) stays in the reason after the interruption, which came
// at the last write or close of the run: "the run was interrupted (SIGINT)
// — <the failure>". A failure the interruption caused would not.
TEST_P(BuildReport, AFailureBeforeTheSignalStaysInTheReason) {
    const std::string road = GetParam();
    const std::string counted = copy(road + "-limited");
    const std::string count_file = root.path("/count-" + road);
    int status = -1;
    std::string out =
        host("ulimit -f 1; " + ko_test::fail_writes_env(0, counted + "/out",
                                                        ko_test::fail_mode::once, "", count_file),
             shell_args(road), status, counted);
    ASSERT_EQ(1, status) << out;
    ASSERT_TRUE(has(out, counted + "/out/ramrl_axis.shp was not written in full: File too large"))
        << out;
    const long events = ko_test::read_fail_count(count_file);
    ASSERT_GT(events, 10) << out;
    const std::string folder = copy(road + "-limited-int");
    out = host("ulimit -f 1; " + ko_test::fail_writes_env(static_cast<unsigned long>(events),
                                                          folder + "/out", ko_test::fail_mode::once,
                                                          "INT"),
               shell_args(road), status, folder);
    EXPECT_EQ(130, status) << out;
    const std::regex reason("ko_host " + road +
                            ": the reason: the run was interrupted \\(SIGINT\\) — [^\n]*" +
                            literal(folder + "/out/ramrl_axis.shp"));
    EXPECT_TRUE(std::regex_search(out, reason)) << out;
}

INSTANTIATE_TEST_SUITE_P(Roads, BuildReport, ::testing::Values("build", "click"));

} // namespace
