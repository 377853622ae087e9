// The demo script as a user calls it from a folder of their own: relative
// names are that folder's, as for any command; and on a machine that lacks
// what only the tests need.
#include <sys/stat.h>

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
