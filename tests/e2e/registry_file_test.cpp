// The host application's commands on a registry path that bears no regular
// file, or a file too large to be a registry: each ends with an error,
// promptly (a pipe must not hold it), and leaves what bears the name as it
// was. Unregistration over a registry that holds a key Windows cannot hold
// ends the same way, and so does registration of a module whose file turns
// into a pipe while it is loaded.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/files.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The type, identity, size and time of what bears the name, and where a
// link leads.
std::string snapshot(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "<nothing>";
    std::error_code error;
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + " -> " +
           std::filesystem::read_symlink(path, error).string();
}

// ko_host with the registry and short-path folder given, from the folder
// given; its output with its errors.
std::string run_host(const ko_test::temp_folder& folder, const std::string& registry,
                     const std::string& from, const std::string& args, int& status) {
    // A command that waits on a pipe is ended, and fails the test.
    return ko_test::run("cd '" + from + "' && timeout 60 env KO_REGISTRY_FILE='" + registry +
                            "' KO_SHORT_PATH_DIR='" + folder.path("/short") + "' '" + KO_HOST_EXE +
                            "' " + args + " 2>&1",
                        &status);
}

TEST(registry_file, EveryCommandRefusesARegistryThatIsNoRegularFileOrTooLarge) {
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
        // Sparse: it takes no room on the disk, and is refused unread.
        {"a file of 1 GB",
         [&] {
             { std::ofstream made(registry); }
             return ::truncate(registry.c_str(), 1l << 30);
         }},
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
            const std::string out =
                run_host(folder, registry, folder.path("/sample"), c.args, status);
            const std::string trace = std::string(kind.what) + ": " + c.args + "\n" + out;
            EXPECT_EQ(1, status) << trace;
            EXPECT_TRUE(!c.names_registry || contains(out, "the registry is " + registry)) << trace;
            EXPECT_EQ(before, snapshot(registry)) << trace;
            EXPECT_FALSE(std::filesystem::exists(folder.path("/sample/saved.json"))) << trace;
        }
    }
}

// A subkey whose name reads back empty (%00) or as a separator (%5C) would
// make the depth-first walk open the key itself and recurse until the stack
// ran out, and so would a chain of 100 000 keys: no such file is a registry.
// Unregistration ends with an error that names the registry, and the file
// is kept byte for byte.
TEST(registry_file, UnregistrationRefusesAKeyThatWindowsCannotHold) {
    ko_test::temp_folder folder;
    const std::string registry = folder.path("/registry.reg");
    const std::string library = std::string("'") + KO_VYT_SELVOR + "'";
    int status = -1;
    const std::string registered =
        run_host(folder, registry, folder.path(), "register " + library, status);
    ASSERT_EQ(0, status) << registered;
    const std::string keys = ko_test::read_file(registry);
    const std::string toolbar = "HKEY_CLASSES_ROOT\\vyt_selvor.ko_selvor_tool_bar";
    ASSERT_TRUE(contains(keys, "[" + toolbar + "]\n")) << keys;
    std::string chain;
    for (int i = 0; i < 100000; ++i)
        chain += "\\k";
    for (const std::string& stray : {toolbar + "\\%00", toolbar + "\\%5C", toolbar + chain}) {
        std::ofstream(registry, std::ios::trunc) << keys << "[" << stray << "]\n@=\"x\"\n";
        const std::string before = ko_test::read_file(registry);
        for (const char* command : {"unregister ", "register "}) {
            const std::string out =
                run_host(folder, registry, folder.path(), command + library, status);
            const std::string trace = command + stray.substr(0, 60) + "\n" + out;
            EXPECT_EQ(1, status) << trace;
            EXPECT_TRUE(contains(out, "the registry is " + registry)) << trace;
            EXPECT_TRUE(before == ko_test::read_file(registry)) << trace;
        }
    }
}

// Whether a process waits for a lock on the file of this inode.
bool lock_waited_for(ino_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string of_inode = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);)
        if (contains(line, "-> ") && contains(line, of_inode))
            return true;
    return false;
}

// ko_host register, started with its output going to a file; its process.
pid_t start_register(const ko_test::temp_folder& folder, const std::string& registry,
                     const std::string& library) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(folder.path("/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv("KO_REGISTRY_FILE", registry.c_str(), 1);
        ::setenv("KO_SHORT_PATH_DIR", folder.path("/short").c_str(), 1);
        // A registration that waits on the pipe is ended, and fails the test.
        ::execlp("timeout", "timeout", "60", KO_HOST_EXE, "register", library.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

// The type library is read from the module's file again for each class,
// after the library was loaded. The file is turned into a pipe while the
// registration waits for the registry's lock, between two of those reads:
// the registration ends with an error that names the library, and the pipe
// stays as it is.
TEST(registry_file, RegistrationRefusesAModuleFileThatTurnsIntoAPipe) {
    ko_test::temp_folder folder;
    const std::string registry = folder.path("/registry.reg");
    const std::string library = folder.path("/vyt_selvor.so");
    std::filesystem::copy_file(KO_VYT_SELVOR, library);
    const int lock = ::open((registry + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_LE(0, lock);
    ASSERT_EQ(0, ::flock(lock, LOCK_EX));
    struct stat st {};
    ASSERT_EQ(0, ::fstat(lock, &st));
    const pid_t registration = start_register(folder, registry, library);
    ASSERT_LT(0, registration);
    // The first write waits for the lock, after the first read of the module.
    for (int i = 0; i < 6000 && !lock_waited_for(st.st_ino); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(lock_waited_for(st.st_ino)) << "the registration does not write";
    std::filesystem::rename(library, library + ".moved");
    ASSERT_EQ(0, ::mkfifo(library.c_str(), 0644));
    ::flock(lock, LOCK_UN);
    ::close(lock);
    int status = -1;
    ASSERT_EQ(registration, ::waitpid(registration, &status, 0));
    const std::string out = ko_test::read_file(folder.path("/out.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
    EXPECT_TRUE(contains(out, "DllRegisterServer of " + library + " failed")) << out;
    EXPECT_TRUE(contains(out, "the registry is " + registry)) << out;
    EXPECT_TRUE(std::filesystem::is_fifo(library));
}

} // namespace
