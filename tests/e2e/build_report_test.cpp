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
        std::ofstream(root.path("/script.json"), std::ios::binary)
            << e2e::relief_and_faults_script;
        int status = -1;
        const std::string out = host("", "register '" + std::string(KO_VYT_SELVOR) + "'", status);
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
        const std::string out = host(
            ko_test::fail_writes_env(at, folder + "/out", ko_test::fail_mode::full), shell_args(road),
            status, folder);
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
        const std::string interrupted = host(
            ko_test::fail_writes_env(at, stopped + "/out", ko_test::fail_mode::once, "INT"),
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

INSTANTIATE_TEST_SUITE_P(Roads, BuildReport, ::testing::Values("build", "click"));

} // namespace
