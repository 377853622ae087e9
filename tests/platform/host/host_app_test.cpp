// The host application's commands with bad input and failures: nothing the
// user gave is replaced, a failure is never saved as a document, and what
// went wrong is said.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "host_test_support.h"

using namespace host_test;
namespace fs = std::filesystem;

namespace {

class HostApp : public testing::Test {
protected:
    void SetUp() override {
        fs::copy(KO_SAMPLE_DIR, sample, fs::copy_options::recursive);
        original = read_file(sample + "/document.json");
    }

    // ko_host with the arguments in the sample folder; standard error joins
    // the output, the exit status ends it as "rc=N".
    std::string host(const std::string& args) const {
        return run("cd '" + sample + "' && timeout 60 '" + KO_HOST_EXE + "' " + args +
                   " 2>&1; echo rc=$?");
    }

    // Every table under the folder: exactly header, records and end marker.
    static void expect_exact_tables(const std::string& folder) {
        int tables = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".dbf")
                continue;
            ++tables;
            const std::string bytes = read_file(entry.path().string());
            ASSERT_GE(bytes.size(), 32u) << entry.path();
            auto number = [&](size_t at, size_t size) {
                unsigned long value = 0;
                for (size_t i = size; i-- > 0;)
                    value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
                return value;
            };
            const unsigned long records = number(4, 4), header = number(8, 2),
                                length = number(10, 2);
            EXPECT_EQ(header + records * length + 1, bytes.size()) << entry.path();
            EXPECT_EQ('\x1A', bytes.back()) << entry.path();
        }
        EXPECT_GT(tables, 0);
    }

    temp_folder root;
    const std::string sample = root.path("/sample");
    std::string original;
};

const std::string basic = "build --document document.json --section-layer sectl "
                          "--relief-layer physl --relief-file geols1/ramr/ramrl.shp";

TEST_F(HostApp, ABuiltDocumentIsSavedAndItsTablesEndAtTheirMarker) {
    const std::string out = host(basic + " --line-cross TECT_faults=geols1/TECT/TECT_faults.shp"
                                         " --polygon-cross STRA_units=geols1/STRA/STRA_units.shp"
                                         " --grav-layer gravl --grav-file geols1/gfys/gravl.shp"
                                         " --save saved.json");
    ASSERT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_TRUE(fs::exists(sample + "/saved.json"));
    expect_exact_tables(sample + "/geols1");
}

// A build that fails at the relief's axis file: a link there leads nowhere,
// so the system's file cannot open. Nothing is saved, and the system's report
// and the outputs missing are printed.
TEST_F(HostApp, AFailedBuildSavesNothingAndSaysWhatFailed) {
    fs::create_directories(sample + "/geols1/ramr");
    fs::create_symlink(sample + "/none/x.shp", sample + "/geols1/ramr/ramrl_axis.shp");
    for (const std::string save : {"", " --save failed.json"}) {
        fs::remove(sample + "/geols1/ramr/ramrl.shp");
        fs::remove(sample + "/geols1/ramr/ramrl.shx");
        fs::remove(sample + "/geols1/ramr/ramrl.dbf");
        const std::string out = host(basic + save);
        EXPECT_NE(std::string::npos, out.find("result 1 (failed)")) << out;
        EXPECT_NE(std::string::npos, out.find("rc=1")) << out;
        EXPECT_NE(std::string::npos, out.find("the system reports: Не могу открыть файл: \"" +
                                              sample + "/geols1/ramr/ramrl_axis.shp\""))
            << out;
        EXPECT_NE(std::string::npos,
                  out.find("not written: " + sample + "/geols1/ramr/ramrl_text.shp"))
            << out;
        // The document is saved only to --save: a failed build says so then.
        EXPECT_EQ(save.empty(), out.find("the document is not saved") == std::string::npos)
            << out;
    }
    EXPECT_EQ(original, read_file(sample + "/document.json"));
    EXPECT_FALSE(fs::exists(sample + "/failed.json"));
}

// Refused before anything is built: no output folder, every file as it was.
TEST_F(HostApp, BuildRefusesWhereItWouldReplaceOrMisreadAndBuildsNothing) {
    const std::string physl = read_file(sample + "/area1/shape/physl.shp");
    fs::create_directories(sample + "/folder.json");
    std::ofstream(sample + "/notes.json") << "{\"format\": \"other\"}";
    fs::copy_file(sample + "/document.json", sample + "/locked.json");
    fs::permissions(sample + "/locked.json", fs::perms::owner_read | fs::perms::group_read);
    fs::copy_file(sample + "/document.json", sample + "/locked_doc.json");
    fs::permissions(sample + "/locked_doc.json", fs::perms::owner_read);
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {basic + " --save area1/shape/physl.shp", "is not a document description"},
        {basic + " --save area1/shape/physl.dbf", "is not a document description"},
        {basic + " --save notes.json", "is not a document description"},
        {basic + " --save folder.json", "is not a document description"},
        {basic + " --save geols1/ramr/ramrl.dbf", "is a file of the output"},
        {basic + " --save geols1/ramr/RAMRL_text.prj", "is a file of the output"},
        {basic + " --save missing/saved.json", "no folder"},
        {basic + " --save locked.json", "is read-only"},
        {"build --document locked_doc.json --section-layer sectl --relief-layer physl "
         "--relief-file geols1/ramr/ramrl.shp --save locked_doc.json",
         "is read-only"},
        {basic + " --section-oid 4294967296", "object id from 0 to 2147483647"},
        {basic + " --section-oid 2147483648", "object id from 0 to 2147483647"},
        // Names the ANSI code page cannot hold would become "?".
        {basic + " --line-cross 'TECT_faults=Ελληνικά/f.shp'", "ANSI code page 1251 cannot hold"},
        {basic + " --line-cross 'TECT_faults=出力/f.shp'", "ANSI code page 1251 cannot hold"},
        {basic + " --line-cross 'TECT_faults=Straße.shp'", "ANSI code page 1251 cannot hold"},
    };
    for (const auto& c : cases) {
        const std::string out = host(c.args);
        EXPECT_NE(std::string::npos, out.find("rc=2")) << c.args << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.args << "\n" << out;
    }
    EXPECT_FALSE(fs::exists(sample + "/geols1"));
    EXPECT_EQ(physl, read_file(sample + "/area1/shape/physl.shp"));
    EXPECT_EQ(original, read_file(sample + "/locked.json"));
    EXPECT_EQ(original, read_file(sample + "/document.json"));
    for (const auto& entry : fs::directory_iterator(sample))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find('?')) << entry.path();

    // A save through a link writes the file the link names: a description
    // standing where an output's projection file goes is that output's.
    fs::create_directories(sample + "/linked");
    fs::copy_file(sample + "/document.json", sample + "/linked/r.prj");
    fs::create_symlink("linked/r.prj", sample + "/link.json");
    const std::string out =
        host("build --document document.json --section-layer sectl --relief-layer physl "
             "--relief-file linked/r.shp --save link.json");
    EXPECT_NE(std::string::npos, out.find("rc=2")) << out;
    EXPECT_NE(std::string::npos, out.find("is a file of the output")) << out;
    EXPECT_EQ(original, read_file(sample + "/linked/r.prj"));
    EXPECT_FALSE(fs::exists(sample + "/linked/r.shp"));
}

// ko_host open refuses as the other commands do, before it reads or writes
// anything: a path with a control character, a save over a file that is no
// description, a --save that is empty or given twice.
TEST_F(HostApp, OpenRefusesPathsAndSavesLikeTheOtherCommands) {
    const std::string sectl = read_file(sample + "/area1/shape/sectl.shp");
    const std::vector<std::string> files = ko_test::files_under(sample);
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"open document.json --save \"$(printf 'sa\\nved.json')\"",
         R"(ko_host open: --save: the path "sa\u000Aved.json" has the control character \u000A at byte 3)"},
        {"open \"$(printf 'doc\\033.json')\"",
         R"(ko_host open: the path "doc\u001B.json" has the control character \u001B at byte 4)"},
        // A C1 control as a C0 one: U+009B is the terminal's CSI.
        {"open \"$(printf 'doc\\302\\23331m.json')\"",
         R"(ko_host open: the path "doc\u009B31m.json" has the control character \u009B at byte 4)"},
        {"open document.json --save \"$(printf 'sa\\302\\205ved.json')\"",
         R"(ko_host open: --save: the path "sa\u0085ved.json" has the control character \u0085)"},
        {"open document.json --save area1/shape/sectl.shp", "is not a document description"},
        {"open document.json --save ''", "--save needs a file name"},
        {"open document.json --save a.json --save b.json", "--save is given twice"},
    };
    for (const auto& c : cases) {
        const std::string out = host(c.args);
        EXPECT_NE(std::string::npos, out.find("rc=2")) << c.args << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.args << "\n" << out;
        EXPECT_EQ(files, ko_test::files_under(sample)) << c.args;
    }
    EXPECT_EQ(sectl, read_file(sample + "/area1/shape/sectl.shp"));
}

TEST_F(HostApp, HelpShowsTheUsage) {
    const struct {
        const char* args;
        const char* text;
    } cases[] = {
        {"--help", "usage: ko_host <command>"},
        {"-h", "  build --document"},
        {"build --help", "usage: ko_host build --document"},
        {"open x.json --help", "usage: ko_host open <document.json>"},
    };
    for (const auto& c : cases) {
        const std::string out = host(c.args);
        EXPECT_NE(std::string::npos, out.find(c.text)) << c.args << "\n" << out;
        EXPECT_NE(std::string::npos, out.find("rc=0")) << c.args << "\n" << out;
    }
}

// Files a description names are read only when they are regular files of a
// bounded size: a FIFO would hold the reader, /dev/zero never ends.
TEST_F(HostApp, OpenReadsOnlyRegularFilesAndNamesTheProblem) {
    ASSERT_EQ(0, ::mkfifo((sample + "/pipe.prj").c_str(), 0644));
    ASSERT_EQ(0, ::mkfifo((sample + "/pipe.json").c_str(), 0644));
    std::ofstream(sample + "/big.prj") << std::string((1u << 20) + 1, ' ');
    const std::string head = R"({"format": "ko-host-document", "version": 1, "maps": [)";
    const struct {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"fifo.json", head + R"({"spatial_reference": "pipe.prj"}]})",
         "fifo.json: maps[0].spatial_reference: the file " + sample +
             "/pipe.prj is not a regular file"},
        {"zero.json", head + R"({"spatial_reference": "/dev/zero"}]})",
         "/dev/zero is not a regular file"},
        {"big.json", head + R"({"spatial_reference": "big.prj"}]})", "is larger than 1048576"},
        {"huge.json", head + R"({"extent": [0, 0, 1e400, 1]}]})",
         "huge.json: not a JSON text: line 1, column 73: "},
    };
    for (const auto& c : cases) {
        std::ofstream(sample + "/" + c.name) << c.text;
        const std::string out = host("open " + c.name);
        EXPECT_NE(std::string::npos, out.find("rc=1")) << c.name << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.name << "\n" << out;
    }
    const std::string out = host("open pipe.json");
    EXPECT_NE(std::string::npos, out.find("pipe.json is not a regular file")) << out;
}

// Every file of a layer is read only when it is a regular file: a fifo at
// the index, the table, the projection or the code page file would hold
// open and build for ever, a link to /dev/zero feed them without end. Each
// is refused by name, and nothing is built or saved. (A short timeout: a
// host that waits fails the test rather than holding it.)
TEST_F(HostApp, EveryFileOfALayerIsReadOnlyWhenItIsARegularFile) {
    const std::string physl = sample + "/area1/shape/physl";
    for (const char* ext : {".shx", ".dbf", ".prj", ".cpg"}) {
        for (const bool fifo : {true, false}) {
            const std::string kept = read_file(physl + ext);
            fs::remove(physl + ext);
            if (fifo)
                ASSERT_EQ(0, ::mkfifo((physl + ext).c_str(), 0644));
            else
                fs::create_symlink("/dev/zero", physl + ext);
            for (const std::string& args : {std::string("open document.json --save saved.json"),
                                            basic + " --save saved.json"}) {
                const std::string out = run("cd '" + sample + "' && timeout 20 '" + KO_HOST_EXE +
                                            "' " + args + " 2>&1; echo rc=$?");
                const std::string what = std::string(ext) + (fifo ? " fifo: " : " /dev/zero: ");
                EXPECT_NE(std::string::npos, out.find("rc=1")) << what << args << "\n" << out;
                EXPECT_NE(std::string::npos, out.find("area1/shape/physl" + std::string(ext) +
                                                      " is not a regular file"))
                    << what << args << "\n"
                    << out;
            }
            fs::remove(physl + ext);
            std::ofstream(physl + ext, std::ios::binary) << kept;
        }
    }
    EXPECT_FALSE(fs::exists(sample + "/saved.json"));
    EXPECT_FALSE(fs::exists(sample + "/geols1"));
    EXPECT_EQ(original, read_file(sample + "/document.json"));
}

// The demo writes into a fresh folder: one that holds files, even of an
// earlier demo, stays as it was.
TEST_F(HostApp, TheDemoNeverEmptiesAFolder) {
    const std::string mine = root.path("/mine");
    fs::create_directories(mine);
    std::ofstream(mine + "/document.json") << "mine";
    std::ofstream(mine + "/document_profile.json") << "mine too";
    const std::string out = run(
        "KO_DEMO_NO_BUILD=1 KO_DEMO_BUILD='" + ko_test::ansi_path_to(KO_BUILD_DIR) +
        "' KO_REGISTRY_FILE='" + root.path("/demo.reg") + "' KO_SHORT_PATH_DIR='" +
        root.path("/short") + "' '" KO_SOURCE_DIR "/scripts/demo' '" + mine + "' 2>&1; echo rc=$?");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_EQ("mine", read_file(mine + "/document.json"));
    EXPECT_EQ("mine too", read_file(mine + "/document_profile.json"));
    EXPECT_TRUE(fs::exists(mine + "-2/document_profile.json")) << out;
    EXPECT_TRUE(fs::exists(mine + "-2/geols1/ramr/ramrl.shp")) << out;
}

} // namespace
