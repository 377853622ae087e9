// Parts of the stand-in still to come: modules, resources, type libraries.
#include "ko_win_standin.h"
#include "windows.h"

extern "C" {
// Every module function here fails: LoadLibraryA sets ERROR_MOD_NOT_FOUND so a GetLastError check
// sees why, and the lookups below answer null, zero or FALSE.
HMODULE WINAPI LoadLibraryA(LPCSTR) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
BOOL WINAPI FreeLibrary(HMODULE) {
    return FALSE;
}
FARPROC WINAPI GetProcAddress(HMODULE, LPCSTR) {
    return nullptr;
}
HMODULE WINAPI GetModuleHandleA(LPCSTR) {
    return nullptr;
}
DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR, DWORD) {
    return 0;
}
BOOL WINAPI DisableThreadLibraryCalls(HMODULE) {
    return TRUE;
}
DWORD WINAPI GetShortPathNameA(LPCSTR, LPSTR, DWORD) {
    return 0;
}
HRSRC WINAPI FindResourceA(HMODULE, LPCSTR, LPCSTR) {
    return nullptr;
}
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC) {
    return nullptr;
}
LPVOID WINAPI LockResource(HGLOBAL) {
    return nullptr;
}
DWORD WINAPI SizeofResource(HMODULE, HRSRC) {
    return 0;
}
BOOL WINAPI FreeResource(HGLOBAL) {
    return FALSE;
}
// The type-library functions answer E_NOTIMPL, which a FAILED check takes as a refusal.
HRESULT WINAPI LoadTypeLib(LPCOLESTR, ITypeLib**) {
    return E_NOTIMPL;
}
HRESULT WINAPI RegisterTypeLib(ITypeLib*, LPCOLESTR, LPCOLESTR) {
    return E_NOTIMPL;
}
HRESULT WINAPI UnRegisterTypeLib(REFGUID, WORD, WORD, LCID, SYSKIND) {
    return E_NOTIMPL;
}
HRESULT WINAPI LoadRegTypeLib(REFGUID, WORD, WORD, LCID, ITypeLib**) {
    return E_NOTIMPL;
}
}

namespace ko_win {
// Converts the ANSI text to UTF-8, then turns each backslash in it into '/'.
std::string native_path(const std::string& ansi) {
    std::string s = ansi_to_utf8(ansi);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}
std::string ansi_path(const std::string& native) {
    return utf8_to_ansi(native);
}
// Ignores its argument, and short_path_dir always answers an empty string.
void set_short_path_dir(const std::string&) {}
std::string short_path_dir() {
    return std::string();
}
} // namespace ko_win
