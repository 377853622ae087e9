// The host application's commands on a registry path that bears no regular
// file: each ends with an error, promptly (a pipe must not hold it), and
// leaves what bears the name as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/files.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The type and identity of what bears the name, and where a link leads.
std::string snapshot(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "<nothing>";
    std::error_code error;
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " -> " +
           std::filesystem::read_symlink(path, error).string();
}

TEST(registry_file, EveryCommandRefusesARegistryThatIsNoRegularFile) {
    ko_test::temp_folder folder;
    std::filesystem::copy(KO_SAMPLE_DIR, folder.path("/sample"),
                          std::filesystem::copy_options::recursive);
    const std::string registry = folder.path("/registry.reg");
    struct bad_registry {
        const char* what;
        std::function<int()> make;
    };
    const bad_registry kinds[] = {
        {"a pipe", [&] { return ::mkfifo(registry.c_str(), 0644); }},
        {"a link to a device", [&] { return ::symlink("/dev/null", registry.c_str()); }},
    };
    const std::string library = std::string(" '") + KO_VYT_SELVOR + "'";
    struct command_case {
        std::string args;
        bool names_registry; // click's message is the one of a class not registered
    };
    const command_case commands[] = {
        {"register" + library, true},
        {"unregister" + library, true},
        {"click --document document.json --save saved.json", false},
    };
    for (const bad_registry& kind : kinds) {
        std::filesystem::remove(registry);
        ASSERT_EQ(0, kind.make()) << kind.what;
        const std::string before = snapshot(registry);
        for (const command_case& c : commands) {
            int status = -1;
            // A command that waits on the pipe is ended, and fails the test.
            const std::string out = ko_test::run(
                "cd '" + folder.path("/sample") + "' && timeout 60 env KO_REGISTRY_FILE='" +
                    registry + "' KO_SHORT_PATH_DIR='" + folder.path("/short") + "' '" +
                    KO_HOST_EXE + "' " + c.args + " 2>&1",
                &status);
            const std::string trace = std::string(kind.what) + ": " + c.args + "\n" + out;
            EXPECT_EQ(1, status) << trace;
            EXPECT_TRUE(!c.names_registry || contains(out, "the registry is " + registry)) << trace;
            EXPECT_EQ(before, snapshot(registry)) << trace;
            EXPECT_FALSE(std::filesystem::exists(folder.path("/sample/saved.json"))) << trace;
        }
    }
}

} // namespace
