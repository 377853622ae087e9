// The host application's commands on a registry path that bears no regular
// file, or a file too large to be a registry: each ends with an error,
// promptly (a pipe must not hold it), and leaves what bears the name as it
// was. Unregistration over a registry that holds a key Windows cannot hold
// ends the same way, and so does registration of a module whose file turns
// into a pipe while it is loaded. A registration is in the file whole or not
// at all, a signal ends its wait for the registry's lock at once, and an
// unregistration that changes nothing commits nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "support/ansi_path.h"
#include "support/command.h"
#include "support/fail_writes.h"
#include "support/files.h"
#include "support/process.h"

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
                     const std::string& from, const std::string& args, int& status,
                     const std::string& shim = "") {
    // A command that waits on a pipe is ended, and fails the test.
    return ko_test::run("cd '" + from + "' && timeout 60 env " + shim + "KO_REGISTRY_FILE='" +
                            registry + "' KO_SHORT_PATH_DIR='" + folder.path("/short") + "' '" +
                            KO_HOST_EXE + "' " + args + " 2>&1",
                        &status);
}

// The commands that read the registry, run from the sample's folder.
const std::string registry_commands[] = {
    "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'",
    "unregister '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'",
    "click --document document.json --save saved.json",
};

TEST(registry_file, EveryCommandRefusesARegistryThatIsNoRegularFileOrTooLarge) {
    ko_test::temp_folder folder;
    std::filesystem::copy(KO_SAMPLE_DIR, folder.path("/sample"),
                          std::filesystem::copy_options::recursive);
    const std::string registry = folder.path("/registry.reg");
    struct bad_registry {
        const char* what;
        std::function<int()> make;
        std::string refusal;
    };
    const std::string no_regular_file = "the registry file " + registry + " is no regular file";
    const bad_registry kinds[] = {
        {"a pipe", [&] { return ::mkfifo(registry.c_str(), 0644); }, no_regular_file},
        {"a link to a device", [&] { return ::symlink("/dev/null", registry.c_str()); },
         no_regular_file},
        // Sparse: it takes no room on the disk, and is refused unread.
        {"a file of 1 GB",
         [&] {
             { std::ofstream made(registry); }
             return ::truncate(registry.c_str(), 1l << 30);
         },
         "the registry file " + registry +
             " is larger than 16 MiB, more than any registry holds; it is left unread"},
    };
    for (const bad_registry& kind : kinds) {
        std::filesystem::remove(registry);
        ASSERT_EQ(0, kind.make()) << kind.what;
        const std::string before = snapshot(registry);
        for (const std::string& args : registry_commands) {
            int status = -1;
            const std::string out =
                run_host(folder, registry, folder.path("/sample"), args, status);
            const std::string trace = std::string(kind.what) + ": " + args + "\n" + out;
            EXPECT_EQ(1, status) << trace;
            EXPECT_TRUE(contains(out, kind.refusal)) << trace;
            EXPECT_FALSE(contains(out, "ko_host register <library>")) << trace;
            EXPECT_EQ(before, snapshot(registry)) << trace;
            EXPECT_FALSE(std::filesystem::exists(folder.path("/sample/saved.json"))) << trace;
        }
    }
}

// A registry file edited by hand in another dialect (a byte-order mark,
// spaces around '=', a space after ']') is refused whole, as a file that
// cannot be read back, and left as it is. Every command that reads it says
// so, naming the file and the line with its text escaped; none suggests
// registering again.
TEST(registry_file, EveryCommandNamesTheLineOfARegistryItCannotRead) {
    ko_test::temp_folder folder;
    std::filesystem::copy(KO_SAMPLE_DIR, folder.path("/sample"),
                          std::filesystem::copy_options::recursive);
    const std::string registry = folder.path("/registry.reg");
    int status = -1;
    const std::string library = "'" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'";
    const std::string registered =
        run_host(folder, registry, folder.path(), "register " + library, status);
    ASSERT_EQ(0, status) << registered;
    const std::string keys = ko_test::read_file(registry);
    const long after_keys = std::count(keys.begin(), keys.end(), '\n') + 1;
    const std::string last = std::to_string(after_keys);
    struct edited {
        std::string file;
        std::string line; // "line N ... the line is ..." as the refusal shows it
    };
    const edited files[] = {
        {"\xEF\xBB\xBF" + keys,
         "line 1 begins with a byte-order mark, which the registry file never holds; the line is "
         "\"\\uFEFF; registry of the Windows stand-in\""},
        {keys + "[HKEY_CLASSES_ROOT\\A]\n\"v\" = \"x\"\n",
         "line " + std::to_string(after_keys + 1) +
             " is no value, which is \"name\"=data or @=data with no space around '='"},
        {keys + "[HKEY_CLASSES_ROOT\\A] \n",
         "line " + last + " is no section header, which is '[', the key's path, ']' and nothing " +
             "more; the line is \"[HKEY_CLASSES_ROOT\\A] \""},
    };
    for (const edited& e : files) {
        { std::ofstream(registry, std::ios::trunc | std::ios::binary) << e.file; }
        for (const std::string& args : registry_commands) {
            const std::string out =
                run_host(folder, registry, folder.path("/sample"), args, status);
            const std::string trace = args + "\n" + out;
            EXPECT_EQ(1, status) << trace;
            EXPECT_TRUE(contains(out, "the registry file " + registry +
                                          " cannot be read, and is left as it is: " + e.line))
                << trace;
            EXPECT_FALSE(contains(out, "ko_host register <library>")) << trace;
            EXPECT_TRUE(e.file == ko_test::read_file(registry)) << trace;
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
    const std::string library = "'" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'";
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
    const std::string line = std::to_string(std::count(keys.begin(), keys.end(), '\n') + 1) + " ";
    for (const std::string& stray : {toolbar + "\\%00", toolbar + "\\%5C", toolbar + chain}) {
        std::ofstream(registry, std::ios::trunc) << keys << "[" << stray << "]\n@=\"x\"\n";
        const std::string before = ko_test::read_file(registry);
        for (const char* command : {"unregister ", "register "}) {
            const std::string out =
                run_host(folder, registry, folder.path(), command + library, status);
            const std::string trace = command + stray.substr(0, 60) + "\n" + out;
            EXPECT_EQ(1, status) << trace;
            EXPECT_TRUE(contains(out, "the registry file " + registry +
                                          " cannot be read, and is left as it is: line " + line))
                << trace;
            EXPECT_TRUE(before == ko_test::read_file(registry)) << trace;
        }
    }
}

// A registry that a registration would grow past the bound its reader takes
// is never written: register fails, saying why, and leaves the file byte for
// byte as it was (its first write would pass the bound), so that the next
// command still reads it.
TEST(registry_file, ARegistrationThatWouldGrowTheRegistryPastItsBoundWritesNothing) {
    ko_test::temp_folder folder;
    const std::string registry = folder.path("/registry.reg");
    const std::string header = "[HKEY_CLASSES_ROOT\\Padding]\n@=\"";
    const std::string near_bound =
        header + std::string((16u << 20) - 100 - header.size() - 2, 'x') + "\"\n";
    { std::ofstream(registry, std::ios::binary) << near_bound; }
    const std::string library = "'" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'";
    int status = -1;
    std::string out = run_host(folder, registry, folder.path(), "register " + library, status);
    EXPECT_EQ(1, status) << out;
    EXPECT_TRUE(contains(out, "the registry file " + registry +
                                  " would grow past 16 MiB, more than its reader takes; nothing "
                                  "is written"))
        << out;
    EXPECT_TRUE(near_bound == ko_test::read_file(registry));
    out = run_host(folder, registry, folder.path(), "unregister " + library, status);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(near_bound == ko_test::read_file(registry));
}

// The registry file and the folder of the short-path aliases are taken
// from where the command is called when their variables name them
// relatively, a bare file name too. A library in a folder with a space is
// registered by an alias of an absolute path, so that a click from another
// folder, with the same registry, creates its classes.
TEST(registry_file, RelativeNamesAreTakenFromWhereTheCommandIsCalled) {
    ko_test::temp_folder folder;
    std::filesystem::create_directories(folder.path("/called/lib folder"));
    std::filesystem::copy_file(KO_VYT_SELVOR, folder.path("/called/lib folder/vyt_selvor.so"));
    std::filesystem::copy(KO_SAMPLE_DIR, folder.path("/sample"),
                          std::filesystem::copy_options::recursive);
    int status = -1;
    const std::string registered =
        ko_test::run("cd '" + folder.path("/called") + "' && KO_REGISTRY_FILE=registry.reg " +
                         "KO_SHORT_PATH_DIR=short '" + KO_HOST_EXE +
                         "' register 'lib folder/vyt_selvor.so' 2>&1",
                     &status);
    ASSERT_EQ(0, status) << registered;
    const std::string registry = folder.path("/called/registry.reg");
    EXPECT_TRUE(contains(registered, "registered in the registry file " + registry + "\n"))
        << registered;
    std::set<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("/called")))
        made.insert(entry.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"lib folder", "registry.reg", "registry.reg.lock", "short"}),
              made);
    const std::string keys = ko_test::read_file(registry);
    EXPECT_TRUE(contains(keys, "[HKEY_CLASSES_ROOT\\CLSID\\"));
    EXPECT_TRUE(contains(keys, "@=\"" + folder.path("/called/short/"))) << keys;
    const std::string clicked = run_host(folder, registry, folder.path("/sample"),
                                         "click --document document.json", status);
    EXPECT_EQ(0, status) << clicked;
}

// A variable that the registry or the short-path folder would be taken from
// and that holds a control character (C0, DEL or C1) names no file: every
// command that would use it is refused before it does anything (exit 2),
// naming the variable and showing its value escaped, and makes no file. So
// is an environment without KO_REGISTRY_FILE, XDG_CONFIG_HOME and HOME: the
// registry would otherwise go to a folder that anyone may write. open and
// build use neither.
TEST(registry_file, CommandsRefuseAnEnvironmentThatNamesNoSafeFile) {
    ko_test::temp_folder folder;
    std::filesystem::copy(KO_SAMPLE_DIR, folder.path("/sample"),
                          std::filesystem::copy_options::recursive);
    const std::vector<std::string> before = ko_test::files_under(folder.path());
    const std::string library = " '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'";
    const std::string unset = "env -u KO_REGISTRY_FILE -u XDG_CONFIG_HOME -u HOME "
                              "KO_SHORT_PATH_DIR=short ";
    const std::string held = ", which no file name of the stand-in may hold: ";
    struct environment {
        std::string variables;
        std::string refusal;
        bool registry; // else the short-path folder's, which click does not use
    };
    const environment environments[] = {
        {"KO_REGISTRY_FILE=\"$(printf 'reg\\nfile')\"",
         R"(the environment variable KO_REGISTRY_FILE holds the control character \u000A)" + held +
             R"("reg\u000Afile")",
         true},
        {"HOME=home XDG_CONFIG_HOME=\"$(printf 'c\\033[31m')\"",
         R"(the environment variable XDG_CONFIG_HOME holds the control character \u001B)" + held +
             R"("c\u001B[31m")",
         true},
        {"HOME=\"$(printf 'home\\302\\233')\"",
         R"(the environment variable HOME holds the control character \u009B)" + held +
             R"("home\u009B")",
         true},
        {"",
         "no registry file: none of KO_REGISTRY_FILE, XDG_CONFIG_HOME and HOME is set, and a "
         "folder that anyone may write is no place for it; set KO_REGISTRY_FILE or HOME",
         true},
        {"KO_REGISTRY_FILE=registry.reg KO_SHORT_PATH_DIR=\"$(printf 'sh\\177ort')\"",
         R"(the environment variable KO_SHORT_PATH_DIR holds the control character \u007F)" + held +
             R"("sh\u007Fort")",
         false},
    };
    for (const environment& e : environments) {
        for (const std::string& command : {"register" + library, "unregister" + library,
                                           std::string("click --document document.json")}) {
            int status = -1;
            const std::string out =
                ko_test::run("cd '" + folder.path("/sample") + "' && " + unset + e.variables +
                                 " '" + KO_HOST_EXE + "' " + command + " 2>&1",
                             &status);
            const std::string trace = e.variables + " " + command + "\n" + out;
            if (!e.registry && command.rfind("click", 0) == 0) {
                EXPECT_FALSE(contains(out, e.refusal)) << trace;
                continue;
            }
            EXPECT_EQ(2, status) << trace;
            EXPECT_EQ("ko_host " + command.substr(0, command.find(' ')) + ": " + e.refusal + "\n",
                      out)
                << trace;
            EXPECT_EQ(before, ko_test::files_under(folder.path())) << trace;
        }
        int status = -1;
        const std::string out =
            ko_test::run("cd '" + folder.path("/sample") + "' && " + unset + e.variables + " '" +
                             KO_HOST_EXE + "' open document.json 2>&1",
                         &status);
        EXPECT_EQ(0, status) << e.variables << "\n" << out;
    }
}

// ko_host register, started as a child of this process with its output
// going to a file. The child closes the test's own descriptor of the lock
// file before it becomes ko_host: a descriptor of the lock file in its table
// is then one that ko_host opened itself.
pid_t start_register(const ko_test::temp_folder& folder, const std::string& registry,
                     const std::string& library, int lock) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(lock);
        const int out = ::open(folder.path("/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv("KO_REGISTRY_FILE", registry.c_str(), 1);
        ::setenv("KO_SHORT_PATH_DIR", folder.path("/short").c_str(), 1);
        ::execl(KO_HOST_EXE, KO_HOST_EXE, "register", library.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

// Waits up to a minute for the registration the test started to wait for
// the lock the test holds: the process runs ko_host and holds the lock file
// open itself, which it opens when it comes to its first change.
bool waits_for_the_lock(const ko_test::child_process& registration, const std::string& lock_file) {
    return registration.wait_until(
        [&] {
            return ko_test::runs_program(registration.pid(), KO_HOST_EXE) &&
                   ko_test::holds_open(registration.pid(), lock_file);
        },
        60);
}

// The type library is read from the module's file again for each class,
// after the library was loaded. The file is turned into a pipe while the
// registration waits for the registry's lock, between two of those reads:
// the registration ends with an error that names the library, writes no
// registry, and the pipe stays as it is.
TEST(registry_file, RegistrationRefusesAModuleFileThatTurnsIntoAPipe) {
    ko_test::temp_folder folder;
    const std::string registry = folder.path("/registry.reg");
    const std::string library = folder.path("/vyt_selvor.so");
    std::filesystem::copy_file(KO_VYT_SELVOR, library);
    const int lock = ::open((registry + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_LE(0, lock);
    ASSERT_EQ(0, ::flock(lock, LOCK_EX));
    ko_test::child_process registration(start_register(folder, registry, library, lock));
    ASSERT_LT(0, registration.pid());
    // The first change waits for the lock, after the first read of the module.
    ASSERT_TRUE(waits_for_the_lock(registration, registry + ".lock"))
        << "the registration does not wait for the lock\n"
        << ko_test::read_file(folder.path("/out.txt"));
    std::filesystem::rename(library, library + ".moved");
    ASSERT_EQ(0, ::mkfifo(library.c_str(), 0644));
    ::flock(lock, LOCK_UN);
    ::close(lock);
    // A registration that waits on the pipe is ended, and fails the test.
    int status = -1;
    const bool ended = registration.ended_within(60, status);
    const std::string out = ko_test::read_file(folder.path("/out.txt"));
    EXPECT_TRUE(ended) << "the registration waits on the pipe\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
    EXPECT_TRUE(contains(out, "DllRegisterServer of " + library + " failed")) << out;
    EXPECT_TRUE(contains(out, "the registry is " + registry)) << out;
    EXPECT_FALSE(std::filesystem::exists(registry)) << out;
    EXPECT_TRUE(std::filesystem::is_fifo(library));
}

// A registration interrupted at any write of the registry file ends 130 and
// leaves no registry: its changes reach the file together, and the file
// they go into is not put in place once the run is interrupted. The changes
// one by one would have left the keys written before the signal. Each line
// it tells names the interruption, not a failure of the registration.
TEST(registry_file, AnInterruptedRegistrationLeavesTheRegistryAsItWas) {
    ko_test::temp_folder folder;
    const std::string library = "register '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'";
    const std::string count_file = folder.path("/count");
    std::filesystem::create_directories(folder.path("/room"));
    int status = -1;
    // The shim's variables go to ko_host alone, not to timeout.
    const auto registration = [&](const std::string& under, const std::string& shim) {
        return ko_test::run("cd '" + folder.path() + "' && timeout 60 env " + shim +
                                "KO_REGISTRY_FILE='" + under + "/registry.reg' KO_SHORT_PATH_DIR='" +
                                folder.path("/short") + "' '" + KO_HOST_EXE + "' " + library +
                                " 2>&1",
                            &status);
    };
    std::string out = registration(folder.path("/room"),
                       ko_test::fail_writes_env(0, folder.path("/room"), ko_test::fail_mode::once,
                                                "", count_file));
    ASSERT_EQ(0, status) << out;
    const long events = ko_test::read_fail_count(count_file);
    ASSERT_GT(events, 0) << "the registration writes the registry file";
    const std::string registered = ko_test::read_file(folder.path("/room/registry.reg"));
    int interrupted = 0;
    for (long n = 1; n <= events; ++n) {
        const std::string under = folder.path("/n" + std::to_string(n));
        std::filesystem::create_directories(under);
        out = registration(under, ko_test::fail_writes_env(static_cast<unsigned long>(n), under,
                                                            ko_test::fail_mode::once, "INT"));
        if (status == 130) {
            ++interrupted;
            EXPECT_FALSE(std::filesystem::exists(under + "/registry.reg")) << n << "\n" << out;
            const std::string file = under + "/registry.reg";
            EXPECT_EQ(
                "ko_host register: the run was interrupted (SIGINT) before the registry file " +
                    file + " was written; it is left as it was\n" +
                    "ko_host register: interrupted (SIGINT)\n",
                out)
                << n;
            continue;
        }
        // A signal after the file was put in place (as the lock file is
        // closed) is too late to undo the registration, which is whole.
        EXPECT_EQ(0, status) << n << "\n" << out;
        EXPECT_EQ(registered, ko_test::read_file(under + "/registry.reg")) << n;
        EXPECT_TRUE(contains(out, "registered in") &&
                    contains(out, "SIGINT came once the registry file " + under +
                                      "/registry.reg was written, too late to undo it"))
            << n << "\n" << out;
    }
    EXPECT_GT(interrupted, 0) << "every signal came after the registry file was written";
}

// An unregistration of a library that is not registered changes nothing,
// which is no commit: a signal in it (as the registry is read) ends the run
// 128 + n, and no line says a file was written. The registry stays as it
// was, to its time.
TEST(registry_file, ASignalToAnUnregistrationWithNothingToRemoveEndsWithIt) {
    ko_test::temp_folder folder;
    const std::string registry = folder.path("/registry.reg");
    std::ofstream(registry, std::ios::binary) << "; registry of the Windows stand-in\n\n"
                                                 "[HKEY_CLASSES_ROOT\\Other]\n@=\"kept\"\n\n";
    const std::string before = snapshot(registry) + ko_test::read_file(registry);
    const std::string unregistered = ko_test::ansi_path_to(KO_VYT_SELVOR) +
                                     " is not registered in the registry file " + registry +
                                     ", which is left as it was\n";
    int status = -1;
    std::string out = run_host(folder, registry, folder.path(),
                               "unregister '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status);
    EXPECT_EQ(0, status) << out;
    EXPECT_EQ("ko_host unregister: " + unregistered, out);
    out = run_host(folder, registry, folder.path(),
                   "unregister '" + ko_test::ansi_path_to(KO_VYT_SELVOR) + "'", status,
                   ko_test::fail_writes_env(1, folder.path(), ko_test::fail_mode::once, "TERM"));
    EXPECT_EQ(143, status) << out;
    EXPECT_EQ("ko_host unregister: " + unregistered + "ko_host unregister: interrupted (SIGTERM)\n",
              out);
    EXPECT_EQ(before, snapshot(registry) + ko_test::read_file(registry));
}

// Another process holds the registry's lock: a registration waits for it,
// and Ctrl-C ends the wait at once, with nothing written and 130.
TEST(registry_file, ASignalEndsTheWaitForTheRegistrysLock) {
    ko_test::temp_folder folder;
    const std::string registry = folder.path("/registry.reg");
    const int lock = ::open((registry + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_LE(0, lock);
    ASSERT_EQ(0, ::flock(lock, LOCK_EX));
    ko_test::child_process registration(
        start_register(folder, registry, ko_test::ansi_path_to(KO_VYT_SELVOR), lock));
    ASSERT_LT(0, registration.pid());
    ASSERT_TRUE(waits_for_the_lock(registration, registry + ".lock"))
        << "the registration does not wait for the lock\n"
        << ko_test::read_file(folder.path("/out.txt"));
    // Its handler, installed before any command runs, notes the signal.
    ASSERT_TRUE(ko_test::catches(registration.pid(), SIGINT));
    ::kill(registration.pid(), SIGINT);
    // Ten seconds are far more than a wait that ends at once takes; the
    // lock is still held then, and the registration is ended.
    int status = -1;
    const bool ended = registration.ended_within(10, status);
    ::close(lock);
    const std::string out = ko_test::read_file(folder.path("/out.txt"));
    EXPECT_TRUE(ended) << "the registration went on waiting\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status << "\n" << out;
    const std::string lock_file = registry + ".lock";
    EXPECT_EQ("ko_host register: the run was interrupted (SIGINT) while another process held the "
              "registry's lock file " +
                  lock_file + "; nothing is written\nko_host register: interrupted (SIGINT)\n",
              out);
    EXPECT_FALSE(std::filesystem::exists(registry));
}

} // namespace
