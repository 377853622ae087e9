// The demo script as a user calls it from a folder of their own: relative
// names are that folder's, as for any command.
#include <filesystem>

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

} // namespace
