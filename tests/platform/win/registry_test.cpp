#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "test_objects.h"
#include "windows.h"

namespace {

class Registry : public testing::Test {
protected:
    temp_registry registry;

    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // Forgets what the process has read: the next call reads the file anew.
    void reload() {
        ko_win::set_registry_file(registry.dir + "/other.reg");
        HKEY k;
        RegOpenKeyA(HKEY_CLASSES_ROOT, "x", &k);
        ko_win::set_registry_file(registry.file);
    }

    static std::string query(HKEY root, const char* key, const char* name) {
        HKEY k;
        if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return "<no key>";
        char buf[256];
        DWORD size = sizeof buf, type = 0;
        LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (r != ERROR_SUCCESS)
            return "<no value>";
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
        EXPECT_EQ(std::strlen(buf) + 1, size);
        return buf;
    }

    static void set(const char* key, const char* name, const char* value) {
        HKEY k;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, key, &k));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 static_cast<DWORD>(std::strlen(value) + 1)));
        RegCloseKey(k);
    }
};

TEST_F(Registry, ValuesPersistAcrossAReload) {
    set("CLSID\\{A}\\InprocServer32", nullptr, "/opt/lib \"x\"\\y.so");
    set("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment");
    set("CLSID\\{A}", nullptr, "\xCF\xF0\xEE\xF4\xE8\xEB\xFC"); // 1251 text
    reload();
    EXPECT_EQ("/opt/lib \"x\"\\y.so", query(HKEY_CLASSES_ROOT, "CLSID\\{A}\\InprocServer32", ""));
    EXPECT_EQ("Apartment",
              query(HKEY_CLASSES_ROOT, "clsid\\{a}\\inprocserver32", "threadingmodel"));
    EXPECT_EQ("\xCF\xF0\xEE\xF4\xE8\xEB\xFC", query(HKEY_CLASSES_ROOT, "CLSID\\{A}", nullptr));
    // The file is text in UTF-8.
    std::ifstream in(registry.file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(std::string::npos, content.str().find("[HKEY_CLASSES_ROOT\\CLSID\\{A}]\n@=\""
                                                    "\xD0\x9F\xD1\x80\xD0\xBE"));
    EXPECT_EQ("<no key>", query(HKEY_CURRENT_USER, "CLSID\\{A}", nullptr));
}

TEST_F(Registry, QueryFollowsTheSizeProtocol) {
    set("K", "v", "abcdef");
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, "K", &k));
    DWORD size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(7u, size);
    char small[3];
    size = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size));
    EXPECT_EQ(7u, size);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(k, "w", nullptr, nullptr, nullptr, &size));
    char text[16];
    LONG len = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueA(k, nullptr, text, &len)); // no default: empty
    EXPECT_STREQ("", text);
    RegCloseKey(k);
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(k));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyA(HKEY_CLASSES_ROOT, "Missing", &k));
}

TEST_F(Registry, EnumeratesAndDeletesKeyTreesDepthFirst) {
    set("Prog.Id\\CLSID", nullptr, "{A}");
    set("Prog.Id\\CurVer", nullptr, "Prog.Id.1");
    set("Prog.Id\\CurVer\\Deep", nullptr, "x");
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, "Prog.Id", &k));
    char name[64];
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyA(k, 0, name, sizeof name));
    EXPECT_STREQ("CLSID", name);
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyA(k, 1, name, sizeof name));
    EXPECT_STREQ("CurVer", name);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(k, 2, name, sizeof name));
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyA(k, 0, name, 3));

    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CLASSES_ROOT, "Prog.Id"));
    // The way registration removes a key: its first subkey, again and again.
    std::function<LONG(HKEY, const char*)> remove = [&](HKEY parent, const char* sub) -> LONG {
        HKEY key;
        LONG r = RegOpenKeyA(parent, sub, &key);
        if (r != ERROR_SUCCESS)
            return r;
        char child[64];
        while (RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS)
            if ((r = remove(key, child)) != ERROR_SUCCESS)
                break;
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? RegDeleteKeyA(parent, sub) : r;
    };
    EXPECT_EQ(ERROR_SUCCESS, remove(HKEY_CLASSES_ROOT, "Prog.Id"));
    EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKeyA(k, 0, name, sizeof name));
    RegCloseKey(k);
    reload();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyA(HKEY_CLASSES_ROOT, "Prog.Id", &k));

    set("T\\a\\b", nullptr, "1");
    set("T", "v", "2");
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_CLASSES_ROOT, "T"));
    EXPECT_EQ("<no key>", query(HKEY_CLASSES_ROOT, "T", "v"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTreeA(HKEY_CLASSES_ROOT, "T"));
}

TEST_F(Registry, WritersInSeveralProcessesLoseNothing) {
    const int children = 4, keys = 15;
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < keys; ++i) {
                std::string key = "Writer" + std::to_string(c) + "\\Key" + std::to_string(i);
                HKEY k;
                if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k) != ERROR_SUCCESS)
                    _exit(1);
                RegCloseKey(k);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < children; ++c)
        for (int i = 0; i < keys; ++i) {
            std::string key = "Writer" + std::to_string(c) + "\\Key" + std::to_string(i);
            HKEY k;
            EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k)) << key;
            RegCloseKey(k);
        }
}

// A key name holding a line end and a section header is written escaped:
// it comes back as one key, and no other key appears.
TEST_F(Registry, KeyNamesComeBackAsTheyWereWritten) {
    const std::string name = "a\n[HKEY_CLASSES_ROOT]\n@=\"x\" 100% ]";
    set(("Odd\\" + name).c_str(), "v", "kept");
    reload();
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, "Odd", &k));
    char found[128];
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyA(k, 0, found, sizeof found));
    EXPECT_EQ(name, std::string(found));
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(k, 1, found, sizeof found));
    RegCloseKey(k);
    EXPECT_EQ("kept", query(HKEY_CLASSES_ROOT, ("Odd\\" + name).c_str(), "v"));
    EXPECT_EQ("<no value>", query(HKEY_CLASSES_ROOT, "", nullptr));
}

// A file with a line that cannot be read back is refused whole, for reading
// and for writing, and stays as it is: no key takes another's values.
// A header that names a key Windows cannot hold makes the file no registry
// either: an empty name, one with '\' or NUL, one of more than 255
// characters, a path without a root or deeper than 512 levels. So does a
// file edited by hand in another dialect. The refusal names the file, the
// line and why, and shows the line escaped.
TEST_F(Registry, AFileThatCannotBeReadBackIsRefusedAndKept) {
    const std::string good = "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n";
    std::string levels_513 = "[HKEY_CLASSES_ROOT", levels_100000 = "[HKEY_CLASSES_ROOT";
    for (int i = 0; i < 513; ++i)
        levels_513 += "\\k";
    for (int i = 0; i < 100000; ++i)
        levels_100000 += "\\k";
    std::string cyrillic_256;
    for (int i = 0; i < 256; ++i)
        cyrillic_256 += "\xD1\x8F"; // one character in UTF-8
    struct unreadable {
        std::string file;
        int line;
        std::string why; // a part of the refusal after the line's number
    };
    const unreadable rows[] = {
        {good + "[HKEY_CLASSES_ROOT\\B\n@=\"b\"\n", 3, "is no section header"}, // no "]"
        {good + "[HKEY_CLASSES_ROOT\\B%4]\n", 3, "no %XX escape"},
        {good + "\"v\"=dword:1x\n", 3, "is no value"},
        {good + "\"v\"=hex:01,zz\n", 3, "is no value"},
        {good + "\"v\"=\"open\n", 3, "is no value"},
        {good + "junk\n", 3, "is no value"},
        {"\n@=\"x\"\n" + good, 2, "is a value before the first section header"},
        {good + "[HKEY_CLASSES_ROOT\\A\\%00]\n", 3, "the key name \"\\u0000\" holds a '\\'"},
        {good + "[HKEY_CLASSES_ROOT\\A\\%5C]\n", 3, "the key name \"\\\" holds a '\\'"},
        {good + "[HKEY_CLASSES_ROOT\\A\\x%5Cy]\n", 3, "holds a '\\' or a NUL"},
        {good + "[HKEY_CLASSES_ROOT\\A\\x%00y]\n", 3, "holds a '\\' or a NUL"},
        {good + "[HKEY_CLASSES_ROOT\\\\A]\n", 3, "the key name \"\" is empty"},
        {good + "[HKEY_CLASSES_ROOT\\A\\]\n", 3, "is empty"},
        {good + "[\\HKEY_CLASSES_ROOT\\A]\n", 3, "\"\" is no root"},
        {good + "[HKEY_NOWHERE\\A]\n", 3, "\"HKEY_NOWHERE\" is no root"},
        {good + "[HKEY_CLASSES_ROOT%5CA]\n", 3, "is no root"},
        {good + "[A]\n", 3, "\"A\" is no root"},
        {good + "[HKEY_CLASSES_ROOT\\A\\%FF]\n", 3, "is no UTF-8 text"},
        {good + "[HKEY_CLASSES_ROOT\\" + std::string(256, 'n') + "]\n", 3,
         "is longer than 255 characters"},
        {good + "[HKEY_CLASSES_ROOT\\" + cyrillic_256 + "]\n", 3, "is longer than 255 characters"},
        {good + levels_513 + "]\n", 3, "more than 512 levels below its root"},
        {good + levels_100000 + "]\n", 3, "more than 512 levels below its root"},
        // Dialects of a hand that edited the file: a byte-order mark, spaces
        // around '=', a space after ']', each shown where the line is.
        {"\xEF\xBB\xBF" + good, 1,
         "begins with a byte-order mark, which the registry file never holds; the line is "
         "\"\\uFEFF[HKEY_CLASSES_ROOT\\A]\""},
        {"[HKEY_CLASSES_ROOT\\A]\n\"v\" = \"x\"\n", 2,
         "is no value, which is \"name\"=data or @=data with no space around '='"},
        {"[HKEY_CLASSES_ROOT\\A] \n", 1,
         "is no section header, which is '[', the key's path, "
         "']' and nothing more; the line is "
         "\"[HKEY_CLASSES_ROOT\\A] \""},
        // Control characters, C0 and C1, are shown escaped.
        {good + "\"v\"=\"a\tb\"\r\n\"w\" =\x1B[31m\xC2\x9B\n", 4,
         "the line is \"\"w\" =\\u001B[31m\\u009B\""},
    };
    for (const unreadable& row : rows) {
        { std::ofstream(registry.file, std::ios::trunc | std::ios::binary) << row.file; }
        reload();
        HKEY k = nullptr;
        const std::string shown = row.file.substr(0, 80);
        ko_win::clear_file_refusal();
        EXPECT_EQ(ERROR_BADDB, RegOpenKeyA(HKEY_CLASSES_ROOT, "A", &k)) << shown;
        const std::string refusal = ko_win::file_refusal();
        EXPECT_EQ(ERROR_BADDB, RegCreateKeyA(HKEY_CLASSES_ROOT, "C", &k)) << shown;
        EXPECT_EQ(row.file, read_file(registry.file)) << shown;
        const std::string named = "the registry file " + registry.file +
                                  " cannot be read, and is left as it is: line " +
                                  std::to_string(row.line) + " ";
        EXPECT_EQ(0u, refusal.find(named)) << shown << "\n" << refusal;
        EXPECT_NE(std::string::npos, refusal.find(row.why)) << shown << "\n" << refusal;
        EXPECT_LT(refusal.size(), 1000u) << "a long line is cut short";
        EXPECT_EQ(std::string::npos, ko_win::find_control_character(refusal)) << refusal;
    }
    // Read-only: refused with access denied, the file kept.
    std::ofstream(registry.file, std::ios::trunc) << good;
    ASSERT_EQ(0, chmod(registry.file.c_str(), 0444));
    reload();
    EXPECT_EQ("a", query(HKEY_CLASSES_ROOT, "A", nullptr));
    HKEY k = nullptr;
    ko_win::clear_file_refusal();
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyA(HKEY_CLASSES_ROOT, "C", &k));
    EXPECT_EQ(good, read_file(registry.file));
    EXPECT_EQ("the registry file " + registry.file + " is read-only; nothing is written",
              ko_win::file_refusal());
}

// Keys at Windows' limits are read and written: a name of 255 characters
// (510 bytes of Cyrillic text), 512 levels below the root, a root named in
// other letter case. A key past a limit is never made, so the file never
// holds one that it would refuse.
TEST_F(Registry, KeysAtTheLimitsAreKeptAndKeysPastThemAreNeverMade) {
    std::string cyrillic_255, deep = "[hkey_classes_root";
    for (int i = 0; i < 255; ++i)
        cyrillic_255 += "\xD1\x8F";
    for (int i = 0; i < 512; ++i)
        deep += "\\k";
    std::ofstream(registry.file) << "[HKEY_CLASSES_ROOT\\" << cyrillic_255 << "]\n@=\"long\"\n"
                                 << deep << "]\n@=\"deep\"\n";
    reload();
    // 1251 holds the letter in one byte.
    EXPECT_EQ("long", query(HKEY_CLASSES_ROOT, std::string(255, '\xFF').c_str(), nullptr));
    std::string deep_key = "k";
    for (int i = 1; i < 512; ++i)
        deep_key += "\\k";
    EXPECT_EQ("deep", query(HKEY_CLASSES_ROOT, deep_key.c_str(), nullptr));

    const std::string before = read_file(registry.file);
    HKEY k = nullptr;
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegCreateKeyA(HKEY_CLASSES_ROOT, ("N\\" + std::string(256, 'n')).c_str(), &k));
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegCreateKeyA(HKEY_CLASSES_ROOT, (deep_key + "\\k").c_str(), &k));
    EXPECT_EQ(nullptr, k);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, deep_key.c_str(), &k));
    HKEY deeper = nullptr;
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyA(k, "k", &deeper));
    RegCloseKey(k);
    EXPECT_EQ(before, read_file(registry.file));
    EXPECT_EQ("<no key>", query(HKEY_CLASSES_ROOT, "N", nullptr)) << "no part of it is made";
}

// The registry never writes what its reader refuses: a save that would make
// a file larger than the reader takes fails, and the file stays byte for
// byte as it was, its keys still read. The file may be a little under the
// bound, or far under it when a rewrite spells out each of many deep keys
// of long names with its whole path. A save that stays within the bound is
// written and reads back.
TEST_F(Registry, ASaveItsReaderWouldRefuseIsNeverWritten) {
    const size_t bound = 16u << 20;
    const std::string header = "[HKEY_CLASSES_ROOT\\A]\n@=\"";
    const auto file_of_size = [&](size_t size) {
        return header + std::string(size - header.size() - 2, 'x') + "\"\n";
    };
    std::string deep = std::string(128, 'k');
    for (int i = 1; i < 512; ++i)
        deep += "\\" + std::string(128, 'k');
    struct save_case {
        const char* what;
        std::string file;
        std::string key; // a key the file holds, whose value "v" is set
        std::string value;
        LONG result;
    };
    const save_case cases[] = {
        {"a file a little under the bound", file_of_size(bound - 200), "A", std::string(200, 'v'),
         ERROR_NOT_ENOUGH_QUOTA},
        {"deep keys of long names", "[HKEY_CLASSES_ROOT\\" + deep + "]\n@=\"deep\"\n", deep, "v",
         ERROR_NOT_ENOUGH_QUOTA},
        {"a save within the bound", file_of_size(bound - 2000), "A", std::string(200, 'v'),
         ERROR_SUCCESS},
    };
    for (const save_case& c : cases) {
        { std::ofstream(registry.file, std::ios::trunc | std::ios::binary) << c.file; }
        reload();
        ko_win::clear_file_refusal();
        HKEY k = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, c.key.c_str(), &k)) << c.what;
        EXPECT_EQ(c.result,
                  RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value.c_str()),
                                 static_cast<DWORD>(c.value.size() + 1)))
            << c.what;
        RegCloseKey(k);
        reload();
        const std::string written = read_file(registry.file);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_NE(std::string::npos, written.find("\"v\"=\"" + c.value + "\"\n")) << c.what;
            EXPECT_LE(written.size(), bound) << c.what;
            EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CLASSES_ROOT, "A", &k)) << "it reads back";
            RegCloseKey(k);
            continue;
        }
        EXPECT_TRUE(c.file == written) << c.what;
        EXPECT_EQ("the registry file " + registry.file +
                      " would grow past 16 MiB, more than its reader takes; nothing is written",
                  ko_win::file_refusal())
            << c.what;
        EXPECT_EQ("<no value>", query(HKEY_CLASSES_ROOT, c.key.c_str(), "v")) << c.what;
    }
}

// The names in a folder and below it, sorted, one a line.
std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().string().substr(folder.size() + 1));
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

// The registry file comes from the environment, the first variable set
// deciding, and a relative path from the current folder: a bare file name
// is a file there, with its lock beside it. A variable with a control
// character, C0, DEL or C1, names no file, and neither does an environment
// without any (a folder that anyone may write is no place for a registry):
// the registry functions fail, nothing is made, and the refusal names the
// variable and shows its value escaped. Each runs in a child process, which
// alone changes its environment and current folder.
TEST_F(Registry, TheEnvironmentNamesTheRegistryFileOrIsRefused) {
    struct place {
        std::vector<std::pair<const char*, std::string>> environment;
        LONG result;
        std::string file;    // in the current folder
        std::string made;    // there, after a key was made
        std::string refusal; // of the environment and of the key alike
    };
    const std::string no_place =
        "no registry file: none of KO_REGISTRY_FILE, XDG_CONFIG_HOME and HOME is set, and a "
        "folder that anyone may write is no place for it; set KO_REGISTRY_FILE or HOME";
    const std::string held = ", which no file name of the stand-in may hold: ";
    const place places[] = {
        {{{"KO_REGISTRY_FILE", "registry.reg"}, {"HOME", "home"}},
         ERROR_SUCCESS,
         "registry.reg",
         "registry.reg\nregistry.reg.lock\n",
         ""},
        {{{"KO_REGISTRY_FILE", "./sub/r.reg"}},
         ERROR_SUCCESS,
         "sub/r.reg",
         "sub\nsub/r.reg\nsub/r.reg.lock\n",
         ""},
        {{{"XDG_CONFIG_HOME", "config"}, {"HOME", "home"}},
         ERROR_SUCCESS,
         "config/ko/registry.reg",
         "config\nconfig/ko\nconfig/ko/registry.reg\nconfig/ko/registry.reg.lock\n",
         ""},
        {{{"HOME", "home"}},
         ERROR_SUCCESS,
         "home/.config/ko/registry.reg",
         "home\nhome/.config\nhome/.config/ko\nhome/.config/ko/registry.reg\n"
         "home/.config/ko/registry.reg.lock\n",
         ""},
        {{{"KO_REGISTRY_FILE", "a\nb.reg"}, {"HOME", "home"}},
         ERROR_INVALID_NAME,
         "",
         "",
         "the environment variable KO_REGISTRY_FILE holds the control character \\u000A" + held +
             "\"a\\u000Ab.reg\""},
        {{{"XDG_CONFIG_HOME", "c\x1B[31m"}, {"HOME", "home"}},
         ERROR_INVALID_NAME,
         "",
         "",
         "the environment variable XDG_CONFIG_HOME holds the control character \\u001B" + held +
             "\"c\\u001B[31m\""},
        {{{"HOME", "h\x7F"}},
         ERROR_INVALID_NAME,
         "",
         "",
         "the environment variable HOME holds the control character \\u007F" + held +
             "\"h\\u007F\""},
        {{{"HOME", "h\xC2\x9B"}},
         ERROR_INVALID_NAME,
         "",
         "",
         "the environment variable HOME holds the control character \\u009B" + held +
             "\"h\\u009B\""},
        {{{"KO_REGISTRY_FILE", "conf/"}, {"HOME", "home"}},
         ERROR_INVALID_NAME,
         "",
         "",
         "the environment variable KO_REGISTRY_FILE names a folder, not a registry file: "
         "\"conf/\""},
        {{{"KO_REGISTRY_FILE", "conf/.."}},
         ERROR_INVALID_NAME,
         "",
         "",
         "the environment variable KO_REGISTRY_FILE names a folder, not a registry file: "
         "\"conf/..\""},
        {{}, ERROR_PATH_NOT_FOUND, "", "", no_place},
        {{{"KO_REGISTRY_FILE", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", ""}},
         ERROR_PATH_NOT_FOUND,
         "",
         "",
         no_place},
    };
    int n = 0;
    for (const place& p : places) {
        const std::string folder = registry.dir + "/called_from_" + std::to_string(++n);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string answer = text_in_child([&] {
            ko_win::set_registry_file("");
            for (const char* name : {"KO_REGISTRY_FILE", "XDG_CONFIG_HOME", "HOME"})
                ::unsetenv(name);
            for (const auto& [name, value] : p.environment)
                ::setenv(name, value.c_str(), 1);
            if (::chdir(folder.c_str()) != 0)
                return std::string("no chdir");
            HKEY k = nullptr;
            const LONG result = RegCreateKeyA(HKEY_CLASSES_ROOT, "C", &k);
            RegCloseKey(k);
            return std::to_string(result) + "\n" + ko_win::registry_file() + "\n" +
                   ko_win::registry_file_refusal() + "\n" + ko_win::file_refusal() + "\n" +
                   listing(folder);
        });
        const std::string file = p.file.empty() ? "" : folder + "/" + p.file;
        EXPECT_EQ(std::to_string(p.result) + "\n" + file + "\n" + p.refusal + "\n" + p.refusal +
                      "\n" + p.made,
                  answer)
            << n;
    }
}

// What stands at a path, as far as a refusal must leave it: its type and
// identity, where a link leads, a file's bytes, and the names in its folder.
std::string snapshot(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "<nothing>";
    std::string shot = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                       std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec);
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n >= 0)
        shot += " -> " + std::string(target, static_cast<size_t>(n));
    const std::string folder = path.substr(0, path.rfind('/'));
    for (auto& entry : std::filesystem::directory_iterator(folder))
        shot += " " + entry.path().filename().string();
    return shot;
}

// Only a regular file is a registry. A pipe would hold the reader, a
// device feed it (without end, for some), and none of them, nor a folder, a
// link that leads nowhere or a file that may not be read, may be taken for
// an empty registry and replaced. Each is refused and left as it was.
TEST_F(Registry, WhatIsNoReadableRegularFileIsRefusedAndLeftAsItIs) {
    const std::string& file = registry.file;
    const std::string keys = "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n";
    struct bad_file {
        const char* what;
        std::function<void()> make;
        LONG error;
    };
    const bad_file rows[] = {
        {"a pipe", [&] { ASSERT_EQ(0, ::mkfifo(file.c_str(), 0644)); }, ERROR_BADDB},
        {"a link to a device", [&] { ASSERT_EQ(0, ::symlink("/dev/null", file.c_str())); },
         ERROR_BADDB},
        {"a folder", [&] { ASSERT_EQ(0, ::mkdir(file.c_str(), 0755)); }, ERROR_BADDB},
        {"a link that leads nowhere",
         [&] { ASSERT_EQ(0, ::symlink((file + ".missing").c_str(), file.c_str())); }, ERROR_BADDB},
        {"a link to itself", [&] { ASSERT_EQ(0, ::symlink(file.c_str(), file.c_str())); },
         ERROR_BADDB},
        {"a file that may not be read",
         [&] {
             std::ofstream(file) << keys;
             ASSERT_EQ(0, ::chmod(file.c_str(), 0200));
         },
         ERROR_ACCESS_DENIED},
    };
    for (const bad_file& row : rows) {
        // The super-user reads whatever the mode says.
        if (row.error == ERROR_ACCESS_DENIED && ::geteuid() == 0)
            continue;
        std::filesystem::remove_all(file);
        row.make();
        reload();
        const std::string before = snapshot(file);
        HKEY k = nullptr;
        ko_win::clear_file_refusal();
        EXPECT_EQ(row.error, RegOpenKeyA(HKEY_CLASSES_ROOT, "A", &k)) << row.what;
        EXPECT_EQ("the registry file " + file +
                      (row.error == ERROR_BADDB
                           ? " is no regular file (a pipe, a device, a folder or a link that "
                             "leads nowhere); it is left as it is"
                           : " may not be read; it is left as it is"),
                  ko_win::file_refusal())
            << row.what;
        EXPECT_EQ(row.error, RegCreateKeyA(HKEY_CLASSES_ROOT, "C", &k)) << row.what;
        EXPECT_EQ(row.error, RegDeleteKeyA(HKEY_CLASSES_ROOT, "A")) << row.what;
        EXPECT_EQ(before, snapshot(file)) << row.what;
    }
    // The unreadable file still holds its keys, and they read again.
    if (::geteuid() != 0) {
        ASSERT_EQ(0, ::chmod(file.c_str(), 0644));
        EXPECT_EQ(keys, read_file(file));
        reload();
        EXPECT_EQ("a", query(HKEY_CLASSES_ROOT, "A", nullptr));
    }
}

// The bytes this process has read so far, from any file.
unsigned long long bytes_read() {
    std::ifstream io("/proc/self/io");
    for (std::string name; io >> name;) {
        unsigned long long count = 0;
        io >> count;
        if (name == "rchar:")
            return count;
    }
    return 0;
}

// A file far larger than any registry (1 GB, sparse: it takes no room on
// the disk) is refused before a byte of it is read, and left as it is.
TEST_F(Registry, AFileTooLargeToBeARegistryIsRefusedUnread) {
    std::ofstream(registry.file) << "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n";
    ASSERT_EQ(0, ::truncate(registry.file.c_str(), 1l << 30));
    reload();
    const std::string before = snapshot(registry.file);
    const unsigned long long read_before = bytes_read();
    HKEY k = nullptr;
    EXPECT_EQ(ERROR_BADDB, RegOpenKeyA(HKEY_CLASSES_ROOT, "A", &k));
    EXPECT_EQ(ERROR_BADDB, RegCreateKeyA(HKEY_CLASSES_ROOT, "C", &k));
    EXPECT_LT(bytes_read() - read_before, 1u << 20);
    EXPECT_EQ(before, snapshot(registry.file));
}

// The lock file beside the registry is never made through a link at its
// name, and nothing but a regular file is taken for it: a write is refused
// and everything is left as it was, the file a dangling link leads to never
// made. Reading goes on.
TEST_F(Registry, ALockFileThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
    const std::string lock = registry.file + ".lock";
    const std::string target = registry.dir + "/elsewhere";
    const std::string keys = "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n";
    struct bad_lock {
        const char* what;
        std::function<int()> make;
    };
    const bad_lock rows[] = {
        {"a link that leads nowhere", [&] { return ::symlink(target.c_str(), lock.c_str()); }},
        {"a link to a file",
         [&] {
             std::ofstream(target) << "mine";
             return ::symlink(target.c_str(), lock.c_str());
         }},
        {"a pipe", [&] { return ::mkfifo(lock.c_str(), 0644); }},
        {"a folder", [&] { return ::mkdir(lock.c_str(), 0755); }},
    };
    for (const bad_lock& row : rows) {
        std::filesystem::remove_all(lock);
        std::filesystem::remove(target);
        std::ofstream(registry.file, std::ios::trunc) << keys;
        ASSERT_EQ(0, row.make()) << row.what;
        reload();
        const std::string before = snapshot(lock) + "\n" + snapshot(target);
        HKEY k = nullptr;
        ko_win::clear_file_refusal();
        EXPECT_EQ(ERROR_BADDB, RegCreateKeyA(HKEY_CLASSES_ROOT, "C", &k)) << row.what;
        EXPECT_EQ("the registry's lock file " + lock +
                      " is no regular file, which is left as it is; nothing is written",
                  ko_win::file_refusal())
            << row.what;
        EXPECT_EQ("a", query(HKEY_CLASSES_ROOT, "A", nullptr)) << row.what;
        EXPECT_EQ(before, snapshot(lock) + "\n" + snapshot(target)) << row.what;
        EXPECT_EQ(keys, read_file(registry.file)) << row.what;
    }
}

// A link to a registry file is followed: the keys go into the file it leads
// to, and the link stays. The new file that a save writes before it takes
// the registry's place is the save's own: a link that bears its name is not
// written through.
TEST_F(Registry, ASaveKeepsTheLinksAndFilesThatItFinds) {
    const std::string real = registry.dir + "/real.reg";
    const std::string mine = registry.dir + "/mine";
    std::ofstream(real) << "[HKEY_CLASSES_ROOT\\A]\n@=\"a\"\n";
    std::ofstream(mine) << "mine";
    ASSERT_EQ(0, ::symlink(real.c_str(), registry.file.c_str()));
    reload();
    set("B", nullptr, "b");
    EXPECT_TRUE(std::filesystem::is_symlink(registry.file));
    EXPECT_NE(std::string::npos, read_file(real).find("[HKEY_CLASSES_ROOT\\B]"));

    std::filesystem::remove(registry.file);
    std::filesystem::rename(real, registry.file);
    const std::string taken = registry.file + ".new." + std::to_string(::getpid());
    ASSERT_EQ(0, ::symlink(mine.c_str(), taken.c_str()));
    set("C", nullptr, "c");
    reload();
    EXPECT_EQ("a", query(HKEY_CLASSES_ROOT, "A", nullptr));
    EXPECT_EQ("b", query(HKEY_CLASSES_ROOT, "B", nullptr));
    EXPECT_EQ("c", query(HKEY_CLASSES_ROOT, "C", nullptr));
    EXPECT_FALSE(std::filesystem::is_symlink(registry.file));
    EXPECT_EQ("mine", read_file(mine));
    EXPECT_TRUE(std::filesystem::is_symlink(taken));
}

// A save replaces the registry by a new file, which takes the mode of the
// one it replaces: a private registry stays private. A new registry takes
// the mode the umask leaves.
TEST_F(Registry, ASaveKeepsTheModeOfTheRegistryItReplaces) {
    const mode_t umask_before = ::umask(022);
    set("A", nullptr, "a");
    struct stat st {};
    ASSERT_EQ(0, ::stat(registry.file.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
    for (mode_t mode : {0600, 0640, 0604}) {
        ASSERT_EQ(0, ::chmod(registry.file.c_str(), mode));
        set("B", nullptr, "b");
        ASSERT_EQ(0, ::stat(registry.file.c_str(), &st));
        EXPECT_EQ(mode, st.st_mode & 0777) << std::oct << mode;
    }
    ::umask(umask_before);
    reload();
    EXPECT_EQ("a", query(HKEY_CLASSES_ROOT, "A", nullptr));
    EXPECT_EQ("b", query(HKEY_CLASSES_ROOT, "B", nullptr));
}

TEST_F(Registry, AnUnwritableFileIsAWriteFault) {
    ko_win::set_registry_file("/proc/no/such/registry.reg");
    HKEY k;
    EXPECT_EQ(ERROR_WRITE_FAULT, RegCreateKeyA(HKEY_CLASSES_ROOT, "K", &k));
}

} // namespace
