// The demo script as a user calls it from a folder of their own: relative
// names are that folder's, as for any command; and on a machine that lacks
// what only the tests need.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "host_test_support.h"

using namespace host_test;
namespace fs = std::filesystem;

namespace {

TEST(Demo, RelativeFoldersAreTakenFromWhereTheDemoIsCalled) {
    temp_folder root;
    const std::string called = root.path("/called");
    fs::create_directories(called);
    auto demo = [&](const std::string& folder) {
        return run("cd '" + called + "' && KO_DEMO_NO_BUILD=1 KO_DEMO_BUILD='" +
                   ko_test::ansi_path_to(KO_BUILD_DIR) +
                   "' KO_REGISTRY_FILE=demo.reg KO_SHORT_PATH_DIR='" + root.path("/short") +
                   "' '" KO_SOURCE_DIR "/scripts/demo' '" + folder + "' 2>&1; echo rc=$?");
    };
    std::string out = demo("relative-sample");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_TRUE(fs::exists(called + "/relative-sample/document_profile.json")) << out;
    EXPECT_TRUE(fs::exists(called + "/relative-sample/geols1/ramr/ramrl.shp")) << out;
    EXPECT_TRUE(fs::exists(called + "/demo.reg")) << out;

    // The folder holds the first sample now: the second goes beside it,
    // though the name ends with '/'.
    out = demo("relative-sample/");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_TRUE(fs::exists(called + "/relative-sample-2/document_profile.json")) << out;
    EXPECT_FALSE(fs::exists(called + "/relative-sample/-2")) << out;
}

// A script in the folder that the machine's own commands of that name give
// way to, being first on the PATH.
void fake_command(const std::string& folder, const std::string& name, const std::string& body) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

// Two demos started at once into the same folder, from one build folder
// with one registry, as two calls of the demo by default are: each writes
// its sample and its script into places of its own, and both build. The
// build folder is the tests' own, but for a generator that waits until both
// runs have reached it, so that both have chosen their folder before either
// writes anything there.
TEST(Demo, TwoRunsAtOnceEachBuildInAFolderOfTheirOwn) {
    temp_folder root;
    const std::string build = root.path("/build");
    fs::create_directories(build + "/data/generator");
    fs::create_directories(root.path("/arrived"));
    fs::create_directories(root.path("/tmp"));
    fs::create_directory_symlink(KO_BUILD_DIR "/src", build + "/src");
    fs::create_directory_symlink(KO_BUILD_DIR "/platform", build + "/platform");
    fake_command(build + "/data/generator", "ko_sample_gen",
                 "touch \"$ARRIVED/$$\"\n"
                 "n=0\n"
                 "while [ \"$(ls \"$ARRIVED\" | wc -l)\" -lt 2 ] && [ $n -lt 600 ]; do\n"
                 "  sleep 0.1; n=$((n + 1))\n"
                 "done\n"
                 "exec '" KO_BUILD_DIR "/data/generator/ko_sample_gen' \"$@\"\n");

    auto demo = [&](const std::string& log) {
        return "(ARRIVED='" + root.path("/arrived") + "' TMPDIR='" + root.path("/tmp") +
               "' KO_DEMO_NO_BUILD=1 KO_DEMO_BUILD='" + build + "' KO_REGISTRY_FILE='" +
               root.path("/demo.reg") + "' KO_SHORT_PATH_DIR='" + root.path("/short") + "' '"
               KO_SOURCE_DIR "/scripts/demo' '" +
               root.path("/sample") + "' > '" + log + "' 2>&1; echo rc=$? >> '" + log + "')";
    };
    const std::string first = root.path("/first.log"), second = root.path("/second.log");
    run(demo(first) + " & " + demo(second) + " & wait");
    EXPECT_NE(std::string::npos, read_file(first).find("rc=0")) << read_file(first);
    EXPECT_NE(std::string::npos, read_file(second).find("rc=0")) << read_file(second);
    for (const std::string folder : {"/sample", "/sample-2"}) {
        EXPECT_TRUE(fs::exists(root.path(folder + "/document_profile.json"))) << folder;
        EXPECT_TRUE(fs::exists(root.path(folder + "/geols1/ramr/ramrl.shp"))) << folder;
        EXPECT_FALSE(fs::exists(root.path(folder + "/.demo-claim"))) << folder;
    }
    EXPECT_FALSE(fs::exists(root.path("/sample-3")));
    // Nothing of theirs is left in the build folder, nor a temporary file.
    auto names = [](const std::string& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ((std::vector<std::string>{"data", "platform", "src"}), names(build));
    EXPECT_EQ(std::vector<std::string>{}, names(root.path("/tmp")));
}

// A machine without the tests' packages and no way to install them: apt-get
// fails as without a network. The demo sets up only what its build needs,
// so it runs all the same; the tests' set-up stops. Its build is the
// tests' own, made already, which a cmake that does nothing stands for.
TEST(Demo, AMissingTestToolNeverStopsIt) {
    temp_folder root;
    const std::string bin = root.path("/bin"), build = root.path("/build");
    fs::create_directories(bin);
    fs::create_directories(build);
    for (const std::string folder : {"/src", "/platform", "/data"})
        fs::create_directory_symlink(KO_BUILD_DIR + folder, build + folder);
    fake_command(bin, "dpkg-query",
                 "for p; do :; done\n"
                 "case ' libgtest-dev libgmock-dev libbenchmark-dev shapelib gdal-bin proj-bin "
                 "clang-14 libclang-rt-14-dev ' in *\" $p \"*) exit 1;; esac\n"
                 "printf 'install ok installed'\n");
    fake_command(bin, "apt-get",
                 "echo \"apt-get $*\" >> '" + root.path("/apt.log") + "'\nexit 100\n");
    fake_command(bin, "sudo", "exec \"$@\"\n");
    fake_command(bin, "cmake", "echo \"cmake $*\" >> '" + root.path("/cmake.log") + "'\n");
    const std::string path = "PATH='" + bin + "':\"$PATH\" ";

    std::string out =
        run(path + "KO_DEMO_BUILD='" + build + "' KO_REGISTRY_FILE='" + root.path("/demo.reg") +
            "' KO_SHORT_PATH_DIR='" + root.path("/short") + "' '" KO_SOURCE_DIR "/scripts/demo' '" +
            root.path("/sample") + "' 2>&1; echo rc=$?");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_TRUE(fs::exists(root.path("/sample/document_profile.json"))) << out;
    EXPECT_NE(std::string::npos, read_file(root.path("/cmake.log")).find("cmake --build")) << out;
    EXPECT_FALSE(fs::exists(root.path("/apt.log"))) << read_file(root.path("/apt.log"));

    out = run(path + "'" KO_SOURCE_DIR "/scripts/setup' 2>&1; echo rc=$?");
    EXPECT_EQ(std::string::npos, out.find("rc=0")) << out;
    EXPECT_NE(std::string::npos, out.find("setup: installing libgtest-dev")) << out;
    EXPECT_NE(std::string::npos, read_file(root.path("/apt.log")).find("apt-get update")) << out;
}

// The demo on programs built already (KO_DEMO_NO_BUILD=1, as the tests run
// it) installs nothing, as it needs none of the build's packages: not even
// on a machine where dpkg knows none of them (a CMake from pip, say), which
// the set-up would install, through sudo when not root.
TEST(Demo, ProgramsBuiltAlreadyInstallNothing) {
    temp_folder root;
    const std::string bin = root.path("/bin");
    fs::create_directories(bin);
    fake_command(bin, "dpkg-query", "exit 1\n");
    for (const char* tool : {"apt-get", "sudo"})
        fake_command(bin, tool,
                     std::string("echo \"") + tool + " $*\" >> '" + root.path("/apt.log") +
                         "'\nexit 100\n");
    const std::string out =
        run("PATH='" + bin + "':\"$PATH\" KO_DEMO_NO_BUILD=1 KO_DEMO_BUILD='" +
            ko_test::ansi_path_to(KO_BUILD_DIR) + "' KO_REGISTRY_FILE='" + root.path("/demo.reg") +
            "' KO_SHORT_PATH_DIR='" + root.path("/short") + "' '" KO_SOURCE_DIR "/scripts/demo' '" +
            root.path("/sample") + "' 2>&1; echo rc=$?");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_TRUE(fs::exists(root.path("/sample/document_profile.json"))) << out;
    EXPECT_FALSE(fs::exists(root.path("/apt.log"))) << read_file(root.path("/apt.log"));
}

// A build or sample folder whose path has a letter that the ANSI code page
// 1251 lacks, where ko_host would refuse the library or the outputs, is
// refused in one line naming it, before anything is installed or built: on
// a machine whose dpkg knows none of the packages, a set-up would call
// apt-get, and cmake would build.
TEST(Demo, AFolderTheCodePageCannotHoldIsRefusedBeforeAnythingIsInstalled) {
    temp_folder root;
    const std::string bin = root.path("/bin");
    fs::create_directories(bin);
    fake_command(bin, "dpkg-query", "exit 1\n");
    for (const char* tool : {"apt-get", "sudo", "cmake"})
        fake_command(bin, tool,
                     std::string("echo \"") + tool + " $*\" >> '" + root.path("/calls.log") +
                         "'\nexit 100\n");
    const struct {
        std::string build, sample, refusal;
    } cases[] = {
        {root.path("/Projets é/build"), "", // the sample goes into the build folder
         "demo: the build folder " + root.path("/Projets é/build") +
             " has a letter that the ANSI code page 1251 lacks, and ko_host registers no library "
             "under such a path: clone the project into a folder whose path has none\n"},
        {root.path("/build"), root.path("/Échantillon"),
         "demo: the sample folder " + root.path("/Échantillon") +
             " has a letter that the ANSI code page 1251 lacks, and ko_host writes no output "
             "under such a path: give the demo another folder\n"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string out =
            run("PATH='" + bin + "':\"$PATH\" KO_DEMO_BUILD='" + c.build + "' KO_REGISTRY_FILE='" +
                    root.path("/demo.reg") + "' KO_SHORT_PATH_DIR='" + root.path("/short") +
                    "' '" KO_SOURCE_DIR "/scripts/demo' " +
                    (c.sample.empty() ? "" : "'" + c.sample + "'") + " 2>&1",
                &status);
        EXPECT_EQ(2, status) << out;
        EXPECT_EQ(c.refusal, out);
        EXPECT_EQ("", read_file(root.path("/calls.log")));
        EXPECT_FALSE(fs::exists(c.sample.empty() ? c.build : c.sample)) << out;
    }
}

// The demo's build configures without the packages of the tests and the
// benchmarks: CMake is told they cannot be found.
TEST(Demo, ItsBuildConfiguresWithoutTheTestPackages) {
    temp_folder root;
    const std::string out =
        run("cmake -S '" KO_SOURCE_DIR "' -B '" + root.path("/build") +
            "' -C '" KO_SOURCE_DIR "/cmake/demo.cmake' -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
            " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_GDAL=ON"
            " 2>&1; echo rc=$?");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
}

// The build needs GCC, which compiles the system's texts to code page 1251:
// configured with clang, which cannot, it stops at once, saying so in one
// line, rather than fail later on the sources.
TEST(Build, AnotherCompilerThanGccStopsTheConfigurationSayingSo) {
    if (run("command -v clang++-14").empty())
        GTEST_SKIP() << "no clang++-14";
    temp_folder root;
    const std::string out =
        run("CC=clang-14 CXX=clang++-14 cmake -S '" KO_SOURCE_DIR "' -B '" + root.path("/build") +
            "' -C '" KO_SOURCE_DIR "/cmake/demo.cmake' 2>&1; echo rc=$?");
    EXPECT_NE(std::string::npos, out.find("rc=1")) << out;
    EXPECT_NE(std::string::npos,
              out.find("\n  vyt_selvor needs GCC: Clang lacks -fexec-charset=CP1251; use CXX=g++\n"))
        << out;
}

// The jobs of the scripts' builds and of CTest are the parallel levels the
// environment gives, else the number of processors; a level that is no
// whole number of 1 or more stops the script before it does anything. The
// machine's cmake, ctest and nproc give way to ones that write down how
// they were called and say 7 processors; the scripts stop when they look
// for what the fake build did not make.
TEST(Scripts, TheirJobsAreTheParallelLevelsOfTheEnvironment) {
    struct Case {
        const char* script;
        const char* levels;
        std::vector<std::string> calls; // each expected among the calls, in order
        int status;                     // -1: any failure after the calls
    };
    const std::vector<Case> cases = {
        {"demo", "", {"cmake --build BUILD -j7 --target ko_host ko_sample_gen vyt_selvor"}, -1},
        {"demo",
         "CMAKE_BUILD_PARALLEL_LEVEL=3",
         {"cmake --build BUILD -j3 --target ko_host ko_sample_gen vyt_selvor"},
         -1},
        {"test",
         "",
         {"cmake --build BUILD -j7", "ctest --output-on-failure -j7 --timeout 600",
          "cmake --build RELEASE -j7", "cmake --build FUZZ -j7"},
         -1},
        {"test",
         "CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=05",
         {"cmake --build BUILD -j3", "ctest --output-on-failure -j5 --timeout 600",
          "cmake --build RELEASE -j3", "cmake --build FUZZ -j3"},
         -1},
        {"test", "CTEST_PARALLEL_LEVEL=four", {}, 2},
        {"test", "CMAKE_BUILD_PARALLEL_LEVEL=0", {}, 2},
        {"demo", "CMAKE_BUILD_PARALLEL_LEVEL=-2", {}, 2},
        {"fuzz", "CMAKE_BUILD_PARALLEL_LEVEL=2", {"cmake --build FUZZ -j2"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.levels);
        temp_folder root;
        const std::string bin = root.path("/bin"), calls = root.path("/calls");
        for (const char* folder : {"/bin", "/build", "/release", "/fuzz", "/tmp"})
            fs::create_directories(root.path(folder));
        for (const char* tool : {"cmake", "ctest"})
            fake_command(bin, tool, std::string("echo \"") + tool + " $*\" >> '" + calls + "'\n");
        fake_command(bin, "nproc", "echo 7\n");
        fake_command(bin, "dpkg-query", "printf 'install ok installed'\n");
        for (const char* compiler : {"clang-14", "clang++-14"})
            fake_command(bin, compiler, "exit 1\n");

        int status = -1;
        const std::string out =
            run("unset CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL; PATH='" + bin +
                    "':\"$PATH\" TMPDIR='" + root.path("/tmp") + "' KO_DEMO_BUILD='" +
                    root.path("/build") + "' KO_TEST_BUILD='" + root.path("/build") +
                    "' KO_TEST_RELEASE_BUILD='" + root.path("/release") + "' KO_FUZZ_BUILD='" +
                    root.path("/fuzz") + "' KO_REGISTRY_FILE='" + root.path("/demo.reg") + "' " +
                    c.levels + " '" KO_SOURCE_DIR "/scripts/" + c.script + "' " +
                    (c.script == std::string("demo") ? root.path("/sample") : "") + " 2>&1",
                &status);
        std::string made = read_file(calls);
        for (auto [name, folder] : {std::pair{"BUILD", "/build"}, std::pair{"RELEASE", "/release"},
                                    std::pair{"FUZZ", "/fuzz"}})
            for (size_t at; (at = made.find(root.path(folder) + " ")) != std::string::npos;)
                made.replace(at, root.path(folder).size(), name);
        size_t from = 0;
        for (const std::string& call : c.calls) {
            from = made.find(call + "\n", from);
            EXPECT_NE(std::string::npos, from) << call << "\n" << made << out;
        }
        if (c.status == -1) {
            EXPECT_NE(0, status) << out;
        } else {
            EXPECT_EQ(c.status, status) << out;
            EXPECT_EQ("", made) << out;
            EXPECT_NE(std::string::npos, out.find("_PARALLEL_LEVEL must be a whole number")) << out;
        }
    }
}

// scripts/test ends with one line of what passed, or else of what failed,
// and its status says the same. The machine's cmake gives way to one that
// does nothing, or fails the Release build, ctest to one that prints a
// summary of CTest's, and the fuzz targets (one for each folder of
// tests/fuzz/corpus) to ones that execute 2 regressions, then 100 inputs, or
// fail. An interruption comes as from a terminal's Ctrl-C or a supervisor
// stopping the run: to every process of the run's own process group, the
// stand-ins that send it included.
TEST(Scripts, TestEndsWithOneLineOfWhatPassedOrFailed) {
    std::vector<std::string> targets;
    for (const auto& entry : fs::directory_iterator(KO_SOURCE_DIR "/tests/fuzz/corpus"))
        targets.push_back(entry.path().filename().string());
    ASSERT_FALSE(targets.empty());
    const std::string passed_ctest = "echo '1/3 Test #1: a.B.a ...   Passed    0.01 sec'\n"
                                     "echo '100% tests passed, 0 tests failed out of 3'\n";
    const std::string n = std::to_string(targets.size());
    const std::string inputs = std::to_string(targets.size() * 102);
    struct Case {
        const char* name;
        std::string ctest;   // the body of the stand-in ctest
        std::string release; // the stand-in cmake's body for the Release build
        std::string failing; // the fuzz target that fails, or ""
        std::string shown;   // in the output
        std::string last;    // the last line of the output
        int status;
        bool fuzzes; // whether the fuzz targets run
    };
    const std::vector<Case> cases = {
        {"all pass", passed_ctest, "", "",
         "fuzz: passed: " + n + " targets over " + inputs + " inputs (" +
             std::to_string(targets.size() * 2) + " regressions, " +
             std::to_string(targets.size() * 100) + " runs)\n",
         "scripts/test: passed: 3 tests (Debug, ASan, UBSan), " + n + " fuzz targets over " +
             inputs + " inputs",
         0, true},
        {"two tests fail",
         "echo '2/3 Test #2: a.B.b ...***Failed    0.01 sec'\necho 'the output of a.B.b'\n"
         "echo '33% tests passed, 2 tests failed out of 3'\necho\n"
         "echo 'The following tests FAILED:'\n"
         "printf '\\t  2 - a.B.b (Failed)\\n\\t  3 - a.B.c (Timeout)\\n'\n"
         "echo 'Errors while running CTest' >&2\nexit 8\n",
         "", "", "\t  3 - a.B.c (Timeout)\nErrors while running CTest\n",
         "scripts/test: FAILED: 2 of 3 tests (a.B.b, a.B.c); see above", 8, false},
        {"the Release build fails", passed_ctest, "echo 'error: a warning of -O3' >&2; exit 2\n",
         "", "error: a warning of -O3\n",
         "scripts/test: FAILED: the Release build (after 3 tests passed); see above", 2, false},
        {"a fuzz target fails", passed_ctest, "", targets.back(),
         "fuzz: " + targets.back() + " failed; its whole output is in ",
         "scripts/test: FAILED: fuzz target " + targets.back() +
             " (after 3 tests passed); see above",
         1, true},
        // Ctrl-C while the tests run, once what CTest printed has been copied
        // through to the output and the run's file of it.
        {"interrupted in the tests",
         "echo '1/3 Test #1: a.B.a ...   Passed    0.01 sec'\n"
         "n=0\n"
         "until grep -qs 'a.B.a' \"$TMPDIR\"/test-ctest.*.log || [ $n -ge 600 ]; do\n"
         "  sleep 0.1; n=$((n + 1))\n"
         "done\n"
         "kill -INT 0\nsleep 60\n",
         "", "", "1/3 Test #1: a.B.a ...   Passed",
         "scripts/test: FAILED: interrupted (INT) in the tests; see above", 130, false},
        {"terminated in the Release build", passed_ctest, "kill -TERM 0\nsleep 60\n", "",
         "100% tests passed, 0 tests failed out of 3\n",
         "scripts/test: FAILED: interrupted (TERM) in the Release build; see above", 143, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder root;
        const std::string bin = root.path("/bin"), fuzz = root.path("/fuzz/tests/fuzz"),
                          release = root.path("/release"), calls = root.path("/calls");
        for (const std::string& folder :
             {bin, fuzz, root.path("/build"), release, root.path("/tmp")})
            fs::create_directories(folder);
        fake_command(bin, "cmake",
                     "case \"$*\" in \"--build " + release + " \"*)\n" + c.release + "esac\n");
        fake_command(bin, "ctest", "echo \"ctest $*\"\n" + c.ctest);
        fake_command(bin, "dpkg-query", "printf 'install ok installed'\n");
        for (const char* compiler : {"clang-14", "clang++-14"})
            fake_command(bin, compiler, "exit 1\n");
        for (const std::string& target : targets)
            fake_command(fuzz, target + "_fuzz",
                         "echo " + target + " >> '" + calls + "'\n" +
                             (target == c.failing ? "echo 'ERROR: a fault'; exit 1\n" : "") +
                             "case \" $* \" in\n"
                             "*' -runs='*) echo 'stat::number_of_executed_units: 100';;\n"
                             "*) printf 'Executed a in 1 ms\\nExecuted b in 1 ms\\n';;\n"
                             "esac\n");

        // The run is the leader of a process group of its own, which the
        // signals go to; this test's own group never receives them. It
        // starts with their default actions, as from a terminal, even where
        // this test was started with them ignored (in the background of a
        // shell without job control), which no shell could trap.
        struct sigaction ignored_or_not[2], by_default = {};
        by_default.sa_handler = SIG_DFL;
        sigaction(SIGINT, &by_default, &ignored_or_not[0]);
        sigaction(SIGTERM, &by_default, &ignored_or_not[1]);
        int status = -1;
        std::string out = run(
            "PATH='" + bin + "':\"$PATH\" TMPDIR='" + root.path("/tmp") +
                "' CMAKE_BUILD_PARALLEL_LEVEL=1 CTEST_PARALLEL_LEVEL=1 KO_TEST_BUILD='" +
                root.path("/build") + "' KO_TEST_RELEASE_BUILD='" + release + "' KO_FUZZ_BUILD='" +
                root.path("/fuzz") + "' setsid -w '" KO_SOURCE_DIR "/scripts/test' 2>&1",
            &status);
        sigaction(SIGINT, &ignored_or_not[0], nullptr);
        sigaction(SIGTERM, &ignored_or_not[1], nullptr);
        const std::string all = out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        EXPECT_EQ(c.last, out.substr(out.rfind('\n') + 1)) << all;
        EXPECT_EQ(c.status, status) << all;
        // What CTest, the Release build and the fuzz script print is shown;
        // the fuzz targets run only once the tests pass and the Release build
        // is made.
        EXPECT_NE(std::string::npos, all.find("ctest --output-on-failure -j1 --timeout 600\n"))
            << all;
        EXPECT_NE(std::string::npos, all.find(c.shown)) << all;
        EXPECT_EQ(c.fuzzes, fs::exists(calls)) << all;
        // No temporary file of scripts/test is left.
        for (const auto& entry : fs::directory_iterator(root.path("/tmp")))
            EXPECT_NE(0u, entry.path().filename().string().rfind("test-", 0)) << entry.path();
    }
}

} // namespace
