// Fuzz target: the registry file of the Windows stand-in. A file is either
// refused whole (ERROR_BADDB, and then never rewritten) or read; a file that
// was read survives a rewrite: after a value is set, the file read anew holds
// the same keys and values, and that one more.
#include <cstring>
#include <map>
#include <string>

#include "fuzz_support.h"
#include "ko_win_standin.h"
#include "windows.h"

namespace {

// Every key below a key as "path" -> its values as "name=type:bytes" lines.
using tree = std::map<std::string, std::string>;

LONG read_key(HKEY key, const std::string& path, tree& out, int depth) {
    if (depth > 64)
        return ERROR_SUCCESS;
    std::string& values = out[path];
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD name_size = sizeof name, type = 0, size = 0;
        LONG r = RegEnumValueA(key, i, name, &name_size, nullptr, &type, nullptr, &size);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        // A name too long for the buffer, or one that reads alike in the ANSI
        // code page as another, is noted as such on both sides.
        if (r == ERROR_MORE_DATA) {
            values += "<long name>\n";
            continue;
        }
        if (r != ERROR_SUCCESS)
            return r;
        std::string data(size, '\0');
        r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &size);
        if (r == ERROR_FILE_NOT_FOUND || r == ERROR_MORE_DATA)
            data = "<" + std::to_string(r) + ">";
        else if (r != ERROR_SUCCESS)
            return r;
        values += std::string(name) + "=" + std::to_string(type) + ":" + data + "\n";
    }
    for (DWORD i = 0;; ++i) {
        char name[16384];
        LONG r = RegEnumKeyA(key, i, name, sizeof name);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r == ERROR_MORE_DATA) {
            values += "<long key name>\n";
            continue;
        }
        if (r != ERROR_SUCCESS)
            return r;
        HKEY sub = nullptr;
        r = RegOpenKeyA(key, name, &sub);
        // Two names that read alike in the ANSI code page open one key.
        if (r == ERROR_FILE_NOT_FOUND)
            continue;
        if (r != ERROR_SUCCESS)
            return r;
        r = read_key(sub, path + "\\" + name, out, depth + 1);
        RegCloseKey(sub);
        if (r != ERROR_SUCCESS)
            return r;
    }
    return ERROR_SUCCESS;
}

LONG read_all(tree& out) {
    out.clear();
    for (auto [root, name] :
         {std::pair{HKEY_CLASSES_ROOT, "HKCR"}, std::pair{HKEY_CURRENT_USER, "HKCU"},
          std::pair{HKEY_LOCAL_MACHINE, "HKLM"}})
        if (LONG r = read_key(root, name, out, 0); r != ERROR_SUCCESS)
            return r;
    return ERROR_SUCCESS;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two files in turn, so that every input is read anew.
    static int turn = 0;
    const std::string file = ko_fuzz::scratch() + (++turn % 2 ? "/a.reg" : "/b.reg");
    const std::string other = ko_fuzz::scratch() + "/other.reg";
    ko_fuzz::write_file(file, data, size);
    ko_win::set_registry_file(file);
    tree before;
    const LONG read = read_all(before);
    HKEY key = nullptr;
    if (read == ERROR_BADDB) {
        if (RegCreateKeyA(HKEY_CLASSES_ROOT, "ko_fuzz", &key) != ERROR_BADDB)
            ko_fuzz::fail("a refused file was written to");
        if (ko_fuzz::read_file(file) != std::string(reinterpret_cast<const char*>(data), size))
            ko_fuzz::fail("a refused file changed");
        return 0;
    }
    if (read != ERROR_SUCCESS)
        ko_fuzz::fail("a readable file gives " + std::to_string(read));
    const char value[] = "set";
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, "ko_fuzz", &key) != ERROR_SUCCESS ||
        RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value) !=
            ERROR_SUCCESS)
        ko_fuzz::fail("a readable file cannot be written");
    RegCloseKey(key);
    tree expected;
    read_all(expected);
    ko_win::set_registry_file(other);
    HKEY forget = nullptr;
    RegOpenKeyA(HKEY_CLASSES_ROOT, "ko_fuzz", &forget); // reads the other file
    if (forget)
        RegCloseKey(forget);
    ko_win::set_registry_file(file);
    tree after;
    if (read_all(after) != ERROR_SUCCESS)
        ko_fuzz::fail("a rewritten file cannot be read back");
    if (after != expected)
        ko_fuzz::fail("a rewritten file reads back otherwise");
    return 0;
}
