// Every line a run tells goes to its descriptor in one write, on standard
// output and standard error alike, for every command: runs that share one
// log (`xargs -P4 ko_host ... 2>>log`) or one pipe then never mix within a
// line. Each run here has both descriptors on one end of a socket of
// sequenced packets, which keeps every write apart as a packet of its own,
// in the order the writes came: each packet must end a line, and the lines
// come in the order the command tells them, from both streams.
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/fail_writes.h"
#include "support/files.h"
#include "host_process.h"
#include "relief_and_faults.h"

namespace {

namespace fs = std::filesystem;

// What a run wrote, a packet for each write, and its status.
struct packets {
    std::vector<std::string> writes;
    int status = -1;
};

packets run_on_packets(e2e::host_start start) {
    packets got;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return got;
    start.out = start.err = ends[1];
    const pid_t pid = e2e::start_host(start);
    ::close(ends[1]);
    // Larger than any write of the report, which holds at most a pipe's
    // PIPE_BUF bytes when its descriptor is no regular file.
    std::vector<char> buffer(1 << 17);
    for (;;) {
        struct iovec part = {buffer.data(), buffer.size()};
        struct msghdr message {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t n = ::recvmsg(ends[0], &message, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.writes.emplace_back(buffer.data(), static_cast<size_t>(n));
        if ((message.msg_flags & MSG_TRUNC) != 0)
            got.writes.back() += "<a write larger than the test's buffer>";
    }
    ::close(ends[0]);
    got.status = pid < 0 ? -1 : e2e::wait_for(pid);
    return got;
}

// The writes as the report reads, each shown apart: "|" where one ends.
std::string shown(const packets& got) {
    std::string text;
    for (const std::string& write : got.writes)
        text += write + "|";
    return text;
}

class ReportLines : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(KO_SAMPLE_DIR, root.path("/sample"), fs::copy_options::recursive);
        fs::create_directories(root.path("/sample/out"));
        std::ofstream(root.path("/sample/blocker")) << "a file where the relief's folder goes";
        std::ofstream(root.path("/script.json"), std::ios::binary) << e2e::relief_and_faults_script;
        std::ofstream(root.path("/close.json"), std::ios::binary) << u8R"([
          {"tab": "Рельеф"}, {"file": "blocker/relief.shp", "in": "Файл с линией рельефа"},
          {"click": "Применить"}, {"click": "Закрыть"}])";
        // A map in degrees: a build on it warns on standard error between
        // the lines of standard output.
        nlohmann::json description =
            nlohmann::json::parse(ko_test::read_file(root.path("/sample/document.json")));
        description["maps"][0]["spatial_reference"] = {
            {"wkt", "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
                    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
                    "UNIT[\"Degree\",0.0174532925199433]]"}};
        std::ofstream(root.path("/sample/degrees.json"), std::ios::binary) << description.dump(2);
        const packets registered = run({"register", ko_test::ansi_path_to(KO_VYT_SELVOR)});
        ASSERT_EQ(0, registered.status) << shown(registered);
    }

    packets run(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                const std::string& registry = "/registry.reg") const {
        e2e::host_start start;
        start.args = args;
        start.folder = root.path("/sample");
        start.env = {"KO_REGISTRY_FILE=" + root.path(registry),
                     "KO_SHORT_PATH_DIR=" + root.path("/short")};
        start.unset = unset;
        return run_on_packets(start);
    }

    ko_test::temp_folder root;
};

// Each command, on both streams: the beginnings of lines it tells, in the
// order it tells them, the streams mixed as the command mixes them.
TEST_F(ReportLines, EveryLineIsOneWriteOnBothStreamsOfEveryCommand) {
    const std::string library = ko_test::ansi_path_to(KO_VYT_SELVOR);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lines;
        std::vector<std::string> unset = {};
        std::string registry = "/registry.reg";
    } cases[] = {
        {"usage (standard error)",
         {},
         2,
         {"usage: ko_host <command>", "  build --document", "        [--save <out.json>]",
          "exit status: "}},
        {"help (standard output)",
         {"--help"},
         0,
         {"usage: ko_host <command>", "  build --document", "        [--save <out.json>]",
          "exit status: "}},
        {"a command's help", {"click", "--help"}, 0, {"usage: ko_host click ", "opens a document"}},
        {"no such command", {"frob"}, 2, {"ko_host: no command frob", "usage: ko_host <command>"}},
        {"a wrong argument",
         {"build", "--frob", "x"},
         2,
         {"ko_host build: no option --frob", "usage: ko_host build --document"}},
        {"open", {"open", "document.json"}, 0, {"map 0 ", "  layer "}},
        {"a build that warns",
         {"build", "--document", "degrees.json", "--section-layer", "sectl", "--relief-layer",
          "physl", "--relief-file", "warned/ramrl.shp"},
         0,
         {"[", "ko_host build: result 0 (built)", "ko_host build: warning: the focus map ",
          "ko_host build: written: "}},
        {"a build that fails",
         {"build", "--document", "document.json", "--section-layer", "sectl", "--relief-layer",
          "physl", "--relief-file", "blocker/ramrl.shp", "--line-cross",
          "TECT_faults=failed/faults.shp"},
         1,
         {"[", "ko_host build: result 1 (failed)",
          "ko_host build: the reason: ", "ko_host build: not written: ", "ko_host build: kept: "}},
        {"a click",
         {"click", "--document", "document.json", "--script", root.path("/script.json")},
         0,
         {"toolbar ", "step 1: ", "[",
          "ko_host click: written: ", "every object of the click released"}},
        {"a click whose build fails",
         {"click", "--document", "document.json", "--script", root.path("/close.json"), "--save",
          "saved.json"},
         1,
         {"step 3: ", "[", "ko_host click: the reason: ", "step 4: ", "ko_host click: step 3 ",
          "ko_host click: the document is not saved"}},
        {"register", {"register", library}, 0, {"ko_host register: "}, {}, "/other.reg"},
        {"unregister", {"unregister", library}, 0, {"ko_host unregister: "}, {}, "/other.reg"},
        {"unregister, not registered",
         {"unregister", library},
         0,
         {"ko_host unregister: "},
         {},
         "/other.reg"},
        {"a library that is not there",
         {"register", root.path("/none.so")},
         1,
         {"ko_host register: " + root.path("/none.so")}},
        {"no registry file",
         {"register", library},
         2,
         {"ko_host register: no registry file"},
         {"KO_REGISTRY_FILE", "XDG_CONFIG_HOME", "HOME"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const packets got = run(c.args, c.unset, c.registry);
        EXPECT_EQ(c.status, got.status) << shown(got);
        ASSERT_FALSE(got.writes.empty()) << "nothing written";
        std::string report;
        for (const std::string& write : got.writes) {
            EXPECT_TRUE(!write.empty() && write.back() == '\n')
                << "a write that ends within a line: \"" << write
                << "\"\nall writes: " << shown(got);
            report += write;
        }
        // Each line begun as expected, in order, after the one before.
        report = "\n" + report;
        size_t at = 0;
        for (const std::string& line : c.lines) {
            const size_t found = report.find("\n" + line, at);
            EXPECT_NE(std::string::npos, found)
                << "no line \"" << line << "\" after the one before:" << report;
            if (found != std::string::npos)
                at = found + 1;
        }
    }
}

// A line longer than a pipe takes at once (PIPE_BUF) still goes to a regular
// file in one write, whole among the lines of other runs that append to the
// same log. The write after the first fails (the write-failing shim, the log
// in its folder), so that the log holds what the first write held: the
// whole line that names an unknown command of 5000 letters.
TEST_F(ReportLines, ALongLineIsOneWriteToAFile) {
    const std::string name(5000, 'x');
    fs::create_directories(root.path("/log"));
    int status = -1;
    ko_test::run("cd '" + root.path() + "' && " + ko_test::fail_writes_env(2, root.path("/log")) +
                     "'" + KO_HOST_EXE + "' " + name + " 2>> log/err.txt",
                 &status);
    EXPECT_EQ(2, status);
    EXPECT_EQ("ko_host: no command " + name + "\n", ko_test::read_file(root.path("/log/err.txt")));
}

} // namespace
