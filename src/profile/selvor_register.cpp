// The registry entries of the server's classes and the registration entry
// points. A class's entries, all REG_SZ under HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                    the coclass's help string
//   CLSID\{clsid}\InprocServer32     the module path; "ThreadingModel" "Apartment"
//   <ProgID>                         the coclass's help string
//   <ProgID>\CLSID                   {clsid}
//   CLSID\{clsid}\ProgID             the ProgID
//   CLSID\{clsid}\Version            "1.0"
//   CLSID\{clsid}\Typelib            {libid}
#include "profile/selvor_register.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "profile/selvor_server.h"

namespace {

const DWORD path_buffer = MAX_PATH;

// The result of a registry call as an HRESULT.
HRESULT registry_result(LONG error) {
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

// A path that a platform call wrote into a buffer of path_buffer
// characters: n characters, 0 on a failure, path_buffer or more when it did
// not fit (a cut path would name another file).
HRESULT taken_path(DWORD n, const char* buffer, DWORD failure, std::string& path) {
    if (n == 0)
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : failure);
    if (n >= path_buffer)
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    path.assign(buffer, n);
    return S_OK;
}

// The module's full path.
HRESULT module_path(std::string& path) {
    char buffer[path_buffer];
    const DWORD n = GetModuleFileNameA(ko_selvor_module().instance(), buffer, path_buffer);
    return taken_path(n, buffer, ERROR_MOD_NOT_FOUND, path);
}

bool has_white_space(const std::string& text) {
    for (char c : text)
        if (std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// The path under which the class is registered: the module path, or its
// short form when it holds white space.
HRESULT server_path(std::string& path) {
    HRESULT hr = module_path(path);
    if (FAILED(hr) || !has_white_space(path))
        return hr;
    char buffer[path_buffer];
    const DWORD n = GetShortPathNameA(path.c_str(), buffer, path_buffer);
    return taken_path(n, buffer, ERROR_PATH_NOT_FOUND, path);
}

std::u16string wide(const std::string& ansi) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::u16string text(n > 0 ? n : 1, u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &text[0], n);
    text.pop_back();
    return text;
}

std::string ansi(const OLECHAR* text, UINT length) {
    if (length == 0)
        return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr,
                            nullptr);
    return out;
}

std::string guid_text(REFGUID guid) {
    OLECHAR text[40];
    StringFromGUID2(guid, text, 40);
    return ansi(text, 38);
}

// What registration reads of the type library: the coclass's help string
// (when it has one), the library's identifier and version.
struct class_description {
    bool has_help = false;
    std::string help;
    std::string libid;
    std::string version;
};

HRESULT describe(ITypeLib* lib, REFCLSID clsid, class_description& d) {
    ITypeInfo* info = nullptr;
    HRESULT hr = lib->GetTypeInfoOfGuid(clsid, &info);
    if (FAILED(hr))
        return hr;
    BSTR help = nullptr;
    hr = info->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr);
    info->Release();
    if (FAILED(hr))
        return hr;
    d.has_help = help != nullptr;
    d.help = ansi(help, SysStringLen(help));
    SysFreeString(help);
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d", attr->wMajorVerNum, attr->wMinorVerNum);
    d.version = version;
    d.libid = guid_text(attr->guid);
    lib->ReleaseTLibAttr(attr);
    return S_OK;
}

// Opens or creates the key and sets one string value.
HRESULT set_value(const std::string& key_name, const char* value_name, const std::string& text) {
    HKEY key = nullptr;
    LONG error = RegCreateKeyA(HKEY_CLASSES_ROOT, key_name.c_str(), &key);
    if (error != ERROR_SUCCESS)
        return registry_result(error);
    error = RegSetValueExA(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return registry_result(error);
}

// Writes the entries in the order of the table above. A write that fails
// ends the registration with its failure: reporting success over a
// registration without its server path would leave the host unable to
// create the class.
HRESULT write_entries(const std::string& clsid, const char* prog_id, const std::string& path,
                      const class_description& d) {
    const std::string clsid_key = "CLSID\\" + clsid;
    struct entry {
        std::string key;
        const char* name;
        std::string value;
        bool present;
    };
    const entry entries[] = {
        {clsid_key, nullptr, d.help, d.has_help},
        {clsid_key + "\\InprocServer32", nullptr, path, true},
        {clsid_key + "\\InprocServer32", "ThreadingModel", "Apartment", true},
        {prog_id, nullptr, d.help, d.has_help},
        {std::string(prog_id) + "\\CLSID", nullptr, clsid, true},
        {clsid_key + "\\ProgID", nullptr, prog_id, true},
        {clsid_key + "\\Version", nullptr, d.version, true},
        {clsid_key + "\\Typelib", nullptr, d.libid, true},
    };
    for (const entry& e : entries) {
        HRESULT hr = e.present ? set_value(e.key, e.name, e.value) : S_OK;
        if (!e.present) {
            // The key is there, without a default value.
            HKEY key = nullptr;
            hr = registry_result(RegCreateKeyA(HKEY_CLASSES_ROOT, e.key.c_str(), &key));
            if (key)
                RegCloseKey(key);
        }
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

LONG delete_key(HKEY parent, const std::string& name);

// Deletes the subkeys of an open key, the first one again and again until
// it has none. A subkey that is not found under the name the enumeration
// gave may have gone meanwhile; but when the enumeration gives that name
// again, the name does not reach the key (a name the ANSI code page cannot
// hold comes as '?'), and the key stays: a failure, not a key already gone.
LONG delete_subkeys(HKEY key) {
    char sub[MAX_PATH];
    std::string not_found;
    while (RegEnumKeyA(key, 0, sub, sizeof sub) == ERROR_SUCCESS) {
        if (!not_found.empty() && not_found == sub)
            return ERROR_CANTOPEN;
        const LONG error = delete_key(key, sub);
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            return error;
        not_found = error == ERROR_FILE_NOT_FOUND ? sub : "";
    }
    return ERROR_SUCCESS;
}

// Deletes a key depth first: its first subkey the same way until it has
// none, then the key itself. The first failure ends the deletion and is
// given back.
LONG delete_key(HKEY parent, const std::string& name) {
    HKEY key = nullptr;
    LONG error = RegOpenKeyA(parent, name.c_str(), &key);
    if (error != ERROR_SUCCESS)
        return error;
    error = delete_subkeys(key);
    RegCloseKey(key);
    return error == ERROR_SUCCESS ? RegDeleteKeyA(parent, name.c_str()) : error;
}

// Removes a class's key with its subkeys. A key that is not there is gone
// already, so unregistering twice succeeds; a key that stays is a failure.
HRESULT remove_key(const std::string& name) {
    const LONG error = delete_key(HKEY_CLASSES_ROOT, name);
    return error == ERROR_FILE_NOT_FOUND ? S_OK : registry_result(error);
}

HRESULT load_type_library(const std::string& path, ITypeLib** lib) {
    return LoadTypeLib(wide(path).c_str(), lib);
}

// The type library of the module itself: from the module, else from the
// ".tlb" file beside it; registered with the folder it came from as help
// folder.
HRESULT register_module_type_library() {
    std::string path;
    HRESULT hr = module_path(path);
    if (FAILED(hr))
        return hr;
    ITypeLib* lib = nullptr;
    hr = load_type_library(path, &lib);
    if (FAILED(hr)) {
        const size_t dot = path.rfind('.');
        path = (dot == std::string::npos ? path : path.substr(0, dot)) + ".tlb";
        hr = load_type_library(path, &lib);
        if (FAILED(hr))
            return hr;
    }
    const size_t separator = path.find_last_of("\\/:");
    const std::string help_folder =
        separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    hr = RegisterTypeLib(lib, wide(path).c_str(), wide(help_folder).c_str());
    lib->Release();
    return hr;
}

} // namespace

HRESULT ko_update_class_registry(REFCLSID clsid, const char* prog_id, bool do_register) {
    std::string path;
    HRESULT hr = server_path(path);
    if (FAILED(hr))
        return hr;
    ITypeLib* lib = nullptr;
    hr = load_type_library(path, &lib);
    if (FAILED(hr))
        return hr;
    class_description d;
    hr = describe(lib, clsid, d);
    const std::string clsid_text = guid_text(clsid);
    if (SUCCEEDED(hr) && do_register) {
        hr = write_entries(clsid_text, prog_id, path, d);
        if (SUCCEEDED(hr))
            hr = RegisterTypeLib(lib, wide(path).c_str(), nullptr);
    } else if (SUCCEEDED(hr)) {
        // Both keys are tried; the first failure is the result.
        hr = remove_key("CLSID\\" + clsid_text);
        const HRESULT prog_id_hr = remove_key(prog_id);
        if (SUCCEEDED(hr))
            hr = prog_id_hr;
    }
    lib->Release();
    return hr;
}

STDAPI DllRegisterServer() {
    for (Tko_class_table_entry* e = ko_selvor_module().class_table(); e && e->clsid; ++e) {
        const HRESULT hr = e->update_registry(true);
        if (FAILED(hr))
            return hr;
    }
    return register_module_type_library();
}

// Removes the classes' keys; the type library stays registered. Every class
// is tried, and the first that keeps its keys gives the result: success
// over keys that stay would let an uninstaller delete a module that the
// host still finds.
STDAPI DllUnregisterServer() {
    HRESULT result = S_OK;
    for (Tko_class_table_entry* e = ko_selvor_module().class_table(); e && e->clsid; ++e) {
        const HRESULT hr = e->update_registry(false);
        if (SUCCEEDED(result))
            result = hr;
    }
    return result;
}
