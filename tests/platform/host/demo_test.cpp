// The demo script as a user calls it from a folder of their own: relative
// names are that folder's, as for any command; and on a machine that lacks
// what only the tests need.
#include <sys/stat.h>

#include <algorithm>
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
        return run("cd '" + called +
                   "' && KO_DEMO_NO_BUILD=1 KO_DEMO_BUILD='" KO_BUILD_DIR
                   "' KO_REGISTRY_FILE=demo.reg '" KO_SOURCE_DIR "/scripts/demo' '" +
                   folder + "' 2>&1; echo rc=$?");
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
               root.path("/demo.reg") + "' '" KO_SOURCE_DIR "/scripts/demo' '" +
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
// so it runs all the same; the tests' set-up stops.
TEST(Demo, AMissingTestToolNeverStopsIt) {
    temp_folder root;
    const std::string bin = root.path("/bin");
    fs::create_directories(bin);
    fake_command(bin, "dpkg-query",
                 "for p; do :; done\n"
                 "case ' libgtest-dev libgmock-dev libbenchmark-dev shapelib gdal-bin proj-bin "
                 "clang-14 libclang-rt-14-dev ' in *\" $p \"*) exit 1;; esac\n"
                 "printf 'install ok installed'\n");
    fake_command(bin, "apt-get",
                 "echo \"apt-get $*\" >> '" + root.path("/apt.log") + "'\nexit 100\n");
    fake_command(bin, "sudo", "exec \"$@\"\n");
    const std::string path = "PATH='" + bin + "':\"$PATH\" ";

    std::string out =
        run(path + "KO_DEMO_NO_BUILD=1 KO_DEMO_BUILD='" KO_BUILD_DIR "' KO_REGISTRY_FILE='" +
            root.path("/demo.reg") + "' '" KO_SOURCE_DIR "/scripts/demo' '" + root.path("/sample") +
            "' 2>&1; echo rc=$?");
    EXPECT_NE(std::string::npos, out.find("rc=0")) << out;
    EXPECT_TRUE(fs::exists(root.path("/sample/document_profile.json"))) << out;
    EXPECT_FALSE(fs::exists(root.path("/apt.log"))) << read_file(root.path("/apt.log"));

    out = run(path + "'" KO_SOURCE_DIR "/scripts/setup' 2>&1; echo rc=$?");
    EXPECT_EQ(std::string::npos, out.find("rc=0")) << out;
    EXPECT_NE(std::string::npos, out.find("setup: installing libgtest-dev")) << out;
    EXPECT_NE(std::string::npos, read_file(root.path("/apt.log")).find("apt-get update")) << out;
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

} // namespace
