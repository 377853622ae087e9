// The registry functions. A key handle holds the key's path; the key itself
// is looked up in the store on every call, so a handle to a deleted key
// answers ERROR_KEY_DELETED. Texts cross in the ANSI code page.
#include <cstring>
#include <mutex>
#include <set>

#include "ko_win_standin.h"
#include "registry.h"

namespace {

using ko_win::registry::key;
using path_t = std::vector<std::string>;

// A handle is the address of one open_key, which holds the key's path as components with the
// root's name first.
struct open_key {
    path_t path;
};

// Guards g_handles: both path_of and RegCloseKey look a handle up in the set under this lock.
std::mutex g_handles_mutex;
// The live handles. A pointer is dereferenced only after it is found here, so a closed or unknown
// handle answers ERROR_INVALID_HANDLE.
std::set<open_key*> g_handles;

// Only the three predefined roots are recognised; every other HKEY is taken for an open_key
// pointer.
const char* root_name(HKEY k) {
    if (k == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (k == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (k == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    return nullptr;
}

bool path_of(HKEY k, path_t& path) {
    if (const char* root = root_name(k)) {
        path = {root};
        return true;
    }
    // The path is copied under the lock, so the caller keeps its own copy even if another thread
    // closes the handle just after.
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    auto p = reinterpret_cast<open_key*>(k);
    if (!g_handles.count(p))
        return false;
    path = p->path;
    return true;
}

HKEY new_handle(const path_t& path) {
    auto p = new open_key{path};
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    g_handles.insert(p);
    return reinterpret_cast<HKEY>(p);
}

// split_path drops empty parts, so "A\\\\B\\" adds two names; a null sub_key leaves base as it is,
// which names the handle's own key.
path_t join(path_t base, const char* sub_key) {
    if (sub_key)
        for (auto& part : ko_win::registry::split_path(ko_win::ansi_to_utf8(sub_key)))
            base.push_back(part);
    return base;
}

std::string value_name(LPCSTR name) {
    // A null name becomes the empty name, which the store takes as the default value.
    return name ? ko_win::ansi_to_utf8(name) : std::string();
}

// Copies bytes into a caller's buffer by the platform's size protocol.
LONG deliver(const std::string& bytes, LPBYTE data, LPDWORD size) {
    DWORD need = static_cast<DWORD>(bytes.size());
    // With no size there is nowhere to report the need: a buffer alone is refused, and nothing at
    // all is a no-op.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD room = *size;
    *size = need;
    if (!data)
        return ERROR_SUCCESS;
    // Example: 5 bytes into room 3 sets *size to 5 and answers ERROR_MORE_DATA with nothing
    // copied; a null buffer just learns the 5.
    if (room < need)
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), need);
    return ERROR_SUCCESS;
}

// A value's bytes as the A functions hand them out.
std::string external_bytes(const ko_win::registry::value& v) {
    if (v.type != REG_SZ)
        return v.data;
    // REG_SZ is stored as UTF-8 with no terminator; it is handed out in ANSI with one NUL
    // appended, so "ab" reads as 3 bytes.
    std::string s = ko_win::utf8_to_ansi(v.data);
    s.push_back('\0');
    return s;
}

LONG write(const std::function<LONG(key& roots)>& fn) {
    LONG result = ERROR_SUCCESS;
    const LONG saved = ko_win::registry::with_tree(true, [&](key& roots) {
        result = fn(roots);
        // with_tree saves only when fn succeeded, and a save's refusal outranks fn's result.
        return result == ERROR_SUCCESS;
    });
    return saved != ERROR_SUCCESS ? saved : result;
}

LONG read(const std::function<LONG(key& roots)>& fn) {
    LONG result = ERROR_SUCCESS;
    const LONG loaded = ko_win::registry::with_tree(false, [&](key& roots) {
        result = fn(roots);
        // A read never asks for a save; a load refusal outranks fn's result.
        return false;
    });
    return loaded != ERROR_SUCCESS ? loaded : result;
}

// A pass over the tree that runs fn on the key of the path, or gives
// ERROR_KEY_DELETED when the key has gone since its handle was opened.
std::function<LONG(key& roots)> on_key(const path_t& path, std::function<LONG(key& found)> fn) {
    // The path is captured by reference, so the returned pass must run while the caller's path
    // lives; every caller here runs it in the same statement.
    return [&path, fn = std::move(fn)](key& roots) -> LONG {
        key* found = ko_win::registry::find(roots, path);
        return found ? fn(*found) : ERROR_KEY_DELETED;
    };
}

LONG enum_name(HKEY k, DWORD index, std::string& name) {
    path_t path;
    if (!path_of(k, path))
        return ERROR_INVALID_HANDLE;
    return read(on_key(path, [&](key& found) -> LONG {
        // Indices follow the subkeys map, sorted by folded name, so they stay stable only while no
        // key is added or removed between calls.
        if (index >= found.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        auto it = found.subkeys.begin();
        std::advance(it, index);
        name = ko_win::utf8_to_ansi(it->second->name);
        return ERROR_SUCCESS;
    }));
}

LONG copy_name(const std::string& name, LPSTR buffer, DWORD room) {
    // The room must hold the terminator: "abc" needs 4, so a room of 3 or a null buffer gives
    // ERROR_MORE_DATA.
    if (!buffer || name.size() + 1 > room)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return ERROR_SUCCESS;
}

} // namespace

extern "C" {

LONG WINAPI RegCreateKeyExA(HKEY k, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, void*,
                            PHKEY result, LPDWORD disposition) {
    path_t base;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!path_of(k, base))
        return ERROR_INVALID_HANDLE;
    path_t path = join(base, sub_key);
    bool created = false;
    LONG r = write([&](key& roots) -> LONG {
        // The base key is checked in the same locked pass, so a handle to a deleted key answers
        // ERROR_KEY_DELETED instead of making that key again.
        if (!ko_win::registry::find(roots, base))
            return ERROR_KEY_DELETED;
        // A key Windows cannot hold is never made: the file would not read back.
        return ko_win::registry::create(roots, path, created) ? ERROR_SUCCESS
                                                              : ERROR_INVALID_PARAMETER;
    });
    if (r != ERROR_SUCCESS)
        return r;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new_handle(path);
    return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyA(HKEY k, LPCSTR sub_key, PHKEY result) {
    return RegCreateKeyExA(k, sub_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG WINAPI RegOpenKeyExA(HKEY k, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
    path_t base;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!path_of(k, base))
        return ERROR_INVALID_HANDLE;
    path_t path = join(base, sub_key);
    LONG r = read([&](key& roots) -> LONG {
        // Opening only reads: a missing key answers ERROR_FILE_NOT_FOUND and is never made.
        return ko_win::registry::find(roots, path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (r == ERROR_SUCCESS)
        *result = new_handle(path);
    return r;
}

LONG WINAPI RegOpenKeyA(HKEY k, LPCSTR sub_key, PHKEY result) {
    return RegOpenKeyExA(k, sub_key, 0, KEY_ALL_ACCESS, result);
}

LONG WINAPI RegCloseKey(HKEY k) {
    // Roots are not in the set; closing one succeeds and frees nothing.
    if (root_name(k))
        return ERROR_SUCCESS;
    auto p = reinterpret_cast<open_key*>(k);
    {
        std::lock_guard<std::mutex> lock(g_handles_mutex);
        // The handle leaves the set under the lock before it is freed, so a second close of it
        // answers ERROR_INVALID_HANDLE.
        if (!g_handles.erase(p))
            return ERROR_INVALID_HANDLE;
    }
    delete p;
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY k, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    path_t path;
    if (!path_of(k, path))
        return ERROR_INVALID_HANDLE;
    // A null buffer is allowed only with size 0, which stores an empty value.
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    ko_win::registry::value v;
    v.name = value_name(name);
    v.type = type;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::string text(reinterpret_cast<const char*>(data), size);
        // The text stops at its first NUL, so "ab" passed with or without its terminator stores
        // the same text; REG_EXPAND_SZ is kept as REG_SZ.
        text = text.substr(0, text.find('\0'));
        v.type = REG_SZ;
        v.data = ko_win::ansi_to_utf8(text);
    } else {
        v.data.assign(reinterpret_cast<const char*>(data), size);
    }
    return write(on_key(path, [&](key& found) -> LONG {
        // Values are keyed by folded name, so "Path" then "PATH" is one value, whose name becomes
        // the spelling of the latest write.
        found.values[ko_win::registry::fold(v.name)] = v;
        return ERROR_SUCCESS;
    }));
}

LONG WINAPI RegQueryValueExA(HKEY k, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                             LPDWORD size) {
    path_t path;
    if (!path_of(k, path))
        return ERROR_INVALID_HANDLE;
    std::string folded = ko_win::registry::fold(value_name(name));
    return read(on_key(path, [&](key& found) -> LONG {
        auto it = found.values.find(folded);
        if (it == found.values.end())
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = it->second.type;
        return deliver(external_bytes(it->second), data, size);
    }));
}

LONG WINAPI RegSetValueA(HKEY k, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD) {
    // Sets the default value of sub_key, making the key as needed; the length argument is ignored
    // and strlen plus the terminator is used.
    if (type != REG_SZ || !data)
        return ERROR_INVALID_PARAMETER;
    HKEY sub;
    LONG r = RegCreateKeyA(k, sub_key, &sub);
    if (r != ERROR_SUCCESS)
        return r;
    r = RegSetValueExA(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                       static_cast<DWORD>(std::strlen(data) + 1));
    RegCloseKey(sub);
    return r;
}

// A key without a default value reads as an empty text.
LONG WINAPI RegQueryValueA(HKEY k, LPCSTR sub_key, LPSTR data, LONG* size) {
    HKEY sub;
    LONG r = RegOpenKeyA(k, sub_key, &sub);
    if (r != ERROR_SUCCESS)
        return r;
    DWORD type = 0;
    DWORD room = size ? static_cast<DWORD>(*size) : 0;
    r = RegQueryValueExA(sub, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data),
                         size ? &room : nullptr);
    // A missing default value is delivered as a single NUL, so *size becomes 1.
    if (r == ERROR_FILE_NOT_FOUND) {
        r = deliver(std::string(1, '\0'), reinterpret_cast<LPBYTE>(data), size ? &room : nullptr);
    }
    // The size is written back on ERROR_MORE_DATA as well, so the caller learns how much room it
    // needs.
    if (size)
        *size = static_cast<LONG>(room);
    RegCloseKey(sub);
    return r;
}

LONG WINAPI RegEnumKeyA(HKEY k, DWORD index, LPSTR name, DWORD size) {
    std::string found;
    LONG r = enum_name(k, index, found);
    return r == ERROR_SUCCESS ? copy_name(found, name, size) : r;
}

LONG WINAPI RegEnumKeyExA(HKEY k, DWORD index, LPSTR name, LPDWORD size, LPDWORD, LPSTR,
                          LPDWORD class_size, void*) {
    if (!size)
        return ERROR_INVALID_PARAMETER;
    std::string found;
    LONG r = enum_name(k, index, found);
    if (r != ERROR_SUCCESS)
        return r;
    // On success *size counts the name without its terminator; on ERROR_MORE_DATA it stays as
    // given. No class is kept, so class_size reads 0.
    r = copy_name(found, name, *size);
    if (r == ERROR_SUCCESS)
        *size = static_cast<DWORD>(found.size());
    if (class_size)
        *class_size = 0;
    return r;
}

LONG WINAPI RegEnumValueA(HKEY k, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD, LPDWORD type,
                          LPBYTE data, LPDWORD size) {
    path_t path;
    if (!path_of(k, path))
        return ERROR_INVALID_HANDLE;
    if (!name_size)
        return ERROR_INVALID_PARAMETER;
    return read(on_key(path, [&](key& found) -> LONG {
        // Values are enumerated in the order of the values map, which is sorted by folded name.
        if (index >= found.values.size())
            return ERROR_NO_MORE_ITEMS;
        auto it = found.values.begin();
        std::advance(it, index);
        std::string n = ko_win::utf8_to_ansi(it->second.name);
        LONG r = copy_name(n, name, *name_size);
        if (r != ERROR_SUCCESS)
            return r;
        *name_size = static_cast<DWORD>(n.size());
        if (type)
            *type = it->second.type;
        return deliver(external_bytes(it->second), data, size);
    }));
}

LONG WINAPI RegDeleteKeyA(HKEY k, LPCSTR sub_key) {
    path_t base;
    if (!path_of(k, base))
        return ERROR_INVALID_HANDLE;
    path_t path = join(base, sub_key);
    // A path of the root alone, a null or empty sub_key on a root handle, is refused.
    if (path.size() < 2)
        return ERROR_ACCESS_DENIED; // a root stays
    return write([&](key& roots) -> LONG {
        key* parent = ko_win::registry::find(roots, path_t(path.begin(), path.end() - 1));
        key* target = ko_win::registry::find(roots, path);
        if (!parent || !target)
            return ERROR_FILE_NOT_FOUND;
        // Only a key with no subkeys is deleted; its values go with it.
        if (!target->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(ko_win::registry::fold(path.back()));
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteTreeA(HKEY k, LPCSTR sub_key) {
    path_t base;
    if (!path_of(k, base))
        return ERROR_INVALID_HANDLE;
    path_t path = join(base, sub_key);
    return write([&](key& roots) -> LONG {
        key* target = ko_win::registry::find(roots, path);
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        // With a non-empty sub_key below a root the key is removed from its parent, found since
        // target was; otherwise the key stays and only its subkeys and values are cleared.
        if (sub_key && *sub_key && path.size() >= 2) {
            key* parent = ko_win::registry::find(roots, path_t(path.begin(), path.end() - 1));
            parent->subkeys.erase(ko_win::registry::fold(path.back()));
        } else {
            target->subkeys.clear();
            target->values.clear();
        }
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegDeleteValueA(HKEY k, LPCSTR name) {
    path_t path;
    if (!path_of(k, path))
        return ERROR_INVALID_HANDLE;
    std::string folded = ko_win::registry::fold(value_name(name));
    return write(on_key(path, [&](key& found) -> LONG {
        // A missing value answers ERROR_FILE_NOT_FOUND, and nothing is then saved, since write
        // saves only on success.
        return found.values.erase(folded) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }));
}

} // extern "C"
