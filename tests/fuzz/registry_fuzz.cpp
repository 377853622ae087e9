// Fuzz target: the registry file of the Windows stand-in. A file is either
// refused whole (ERROR_BADDB, and then never rewritten) or read; a file that
// was read survives a rewrite: after a value is set, the file read anew holds
// the same keys and values, and that one more. A file whose rewrite would be
// larger than the reader takes (deep keys of long names, each written out
// with its whole path) is not rewritten (ERROR_NOT_ENOUGH_QUOTA): it stays as
// it was, or as far as the writes within the bound took it, and reads.
//
// The server library's own unregistration then walks the registry the input
// describes, depth first through its keys, and so does its registration: a
// refused file is refused by both and kept; over a file that was read, an
// unregistration that succeeds leaves none of the classes' keys, and the
// file always reads back.
#include <cstring>
#include <map>
#include <string>

#include "fuzz_support.h"
#include "ko_win_standin.h"
#include "profile/vyt_selvor_tlb.h"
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

struct server_entries {
    HRESULT (*register_server)() = nullptr;
    HRESULT (*unregister_server)() = nullptr;
};

const server_entries& server() {
    static const server_entries entries = [] {
        server_entries e;
        e.register_server =
            ko_fuzz::library_entry<decltype(e.register_server)>(KO_VYT_SELVOR, "DllRegisterServer");
        e.unregister_server = ko_fuzz::library_entry<decltype(e.unregister_server)>(
            KO_VYT_SELVOR, "DllUnregisterServer");
        return e;
    }();
    return entries;
}

std::string guid_text(REFGUID guid) {
    OLECHAR text[40];
    StringFromGUID2(guid, text, 40);
    return ko_win::utf16_to_ansi(text);
}

// The keys unregistration removes.
bool any_class_key() {
    const std::string keys[] = {
        "CLSID\\" + guid_text(Vyt_selvor_tlb::CLSID_ko_selvor_tool_bar),
        "CLSID\\" + guid_text(Vyt_selvor_tlb::CLSID_ko_selvor_command_impl),
        Vyt_selvor_tlb::PROGID_ko_selvor_tool_bar,
        Vyt_selvor_tlb::PROGID_ko_selvor_command_impl,
    };
    for (const std::string& name : keys) {
        HKEY key = nullptr;
        if (RegOpenKeyA(HKEY_CLASSES_ROOT, name.c_str(), &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            return true;
        }
    }
    return false;
}

// Unregistration over what the file holds, registration, and unregistration
// again; whatever they answer, the file reads back after each.
void register_and_unregister() {
    tree ignored;
    for (HRESULT (*entry)() :
         {server().unregister_server, server().register_server, server().unregister_server}) {
        const HRESULT hr = entry();
        if (read_all(ignored) != ERROR_SUCCESS)
            ko_fuzz::fail("the server left a registry that cannot be read back");
        if (entry == server().unregister_server && SUCCEEDED(hr) && any_class_key())
            ko_fuzz::fail("an unregistration succeeded over class keys that stay");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The registration takes the short path of a library whose path has a
    // space: its aliases go into the scratch folder, not the user's.
    ko_win::set_short_path_dir(ko_fuzz::scratch() + "/short");
    return 0;
}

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
        if (SUCCEEDED(server().unregister_server()) || SUCCEEDED(server().register_server()))
            ko_fuzz::fail("the server succeeded over a refused file");
        if (ko_fuzz::read_file(file) != std::string(reinterpret_cast<const char*>(data), size))
            ko_fuzz::fail("a refused file changed");
        return 0;
    }
    if (read != ERROR_SUCCESS)
        ko_fuzz::fail("a readable file gives " + std::to_string(read));
    const char value[] = "set";
    LONG written = RegCreateKeyA(HKEY_CLASSES_ROOT, "ko_fuzz", &key);
    const bool created = written == ERROR_SUCCESS;
    if (created) {
        written =
            RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
        RegCloseKey(key);
    }
    const auto forget = [&] {
        ko_win::set_registry_file(other);
        HKEY other_key = nullptr;
        RegOpenKeyA(HKEY_CLASSES_ROOT, "ko_fuzz", &other_key); // reads the other file
        if (other_key)
            RegCloseKey(other_key);
        ko_win::set_registry_file(file);
    };
    tree after;
    if (written == ERROR_NOT_ENOUGH_QUOTA) {
        if (!created &&
            ko_fuzz::read_file(file) != std::string(reinterpret_cast<const char*>(data), size))
            ko_fuzz::fail("a file whose rewrite passes the bound changed");
        forget();
        if (read_all(after) != ERROR_SUCCESS)
            ko_fuzz::fail("a file whose rewrite passes the bound no longer reads");
        register_and_unregister();
        return 0;
    }
    if (written != ERROR_SUCCESS)
        ko_fuzz::fail("a readable file cannot be written");
    tree expected;
    read_all(expected);
    forget();
    if (read_all(after) != ERROR_SUCCESS)
        ko_fuzz::fail("a rewritten file cannot be read back");
    if (after != expected)
        ko_fuzz::fail("a rewritten file reads back otherwise");
    register_and_unregister();
    return 0;
}
