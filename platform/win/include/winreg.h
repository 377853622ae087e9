// The registry: keys under predefined roots with named values. The stand-in
// keeps it in one file (ko_win_standin.h says where).
#pragma once

#include "windef.h"
#include "winerror.h"

// An access mask built from the KEY_ bits below, passed to the Ex open and create calls.
typedef DWORD REGSAM;

// The roots go through LONG first, so on a 64-bit build (LONG)0x80000000 is negative and
// sign-extends to the handle value 0xFFFFFFFF80000000; comparisons must use these macros, not the
// bare 32-bit numbers.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// Single access bits; the combined masks below contain them: KEY_READ 0x20019 is 0x20000 plus
// QUERY_VALUE 0x1, ENUMERATE_SUB_KEYS 0x8 and 0x10, and KEY_WRITE 0x20006 is 0x20000 plus
// SET_VALUE 0x2 and CREATE_SUB_KEY 0x4.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0
// Written to *disposition by RegCreateKeyExA to tell a freshly created key from one that already
// existed.
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

extern "C" {
// Registry calls return an error code as LONG, not an HRESULT; test it against ERROR_SUCCESS
// rather than with FAILED.
LONG WINAPI RegCreateKeyA(HKEY key, LPCSTR sub_key, PHKEY result);
LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name,
                            DWORD options, REGSAM sam, void* security, PHKEY result,
                            LPDWORD disposition);
LONG WINAPI RegOpenKeyA(HKEY key, LPCSTR sub_key, PHKEY result);
LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result);
// Each key obtained from a create or open call is given back here once it is no longer needed.
LONG WINAPI RegCloseKey(HKEY key);
// Value name null or empty: the key's default value.
LONG WINAPI RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type,
                           const BYTE* data, DWORD size);
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD size);
// Default value of a subkey (created when missing) as REG_SZ.
LONG WINAPI RegSetValueA(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD size);
// Reads the default value of sub_key as text; size is passed by pointer as a LONG, unlike the
// DWORD sizes of the Ex calls.
LONG WINAPI RegQueryValueA(HKEY key, LPCSTR sub_key, LPSTR data, LONG* size);
// Index walks the key's subkeys one by one, starting at 0.
LONG WINAPI RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD size);
LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD size, LPDWORD reserved,
                          LPSTR class_name, LPDWORD class_size, void* last_write);
LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                          LPDWORD type, LPBYTE data, LPDWORD size);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR sub_key);
// Deletes a key with all its subkeys (sub_key null: the key's content).
LONG WINAPI RegDeleteTreeA(HKEY key, LPCSTR sub_key);
LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR value_name);
}

// The unsuffixed names forward to the 8-bit A functions, since this header declares no wide forms;
// registry names and texts are therefore 8-bit strings.
inline LONG RegCreateKey(HKEY key, LPCSTR sub_key, PHKEY result) {
    return RegCreateKeyA(key, sub_key, result);
}
inline LONG RegCreateKeyEx(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name,
                           DWORD options, REGSAM sam, void* security, PHKEY result,
                           LPDWORD disposition) {
    return RegCreateKeyExA(key, sub_key, reserved, class_name, options, sam, security, result,
                           disposition);
}
inline LONG RegOpenKey(HKEY key, LPCSTR sub_key, PHKEY result) {
    return RegOpenKeyA(key, sub_key, result);
}
inline LONG RegOpenKeyEx(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result) {
    return RegOpenKeyExA(key, sub_key, options, sam, result);
}
inline LONG RegSetValueEx(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD size) {
    return RegSetValueExA(key, value_name, reserved, type, data, size);
}
inline LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type,
                            LPBYTE data, LPDWORD size) {
    return RegQueryValueExA(key, value_name, reserved, type, data, size);
}
inline LONG RegSetValue(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD size) {
    return RegSetValueA(key, sub_key, type, data, size);
}
inline LONG RegQueryValue(HKEY key, LPCSTR sub_key, LPSTR data, LONG* size) {
    return RegQueryValueA(key, sub_key, data, size);
}
inline LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size) {
    return RegEnumKeyA(key, index, name, size);
}
inline LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD size, LPDWORD reserved,
                         LPSTR class_name, LPDWORD class_size, void* last_write) {
    return RegEnumKeyExA(key, index, name, size, reserved, class_name, class_size, last_write);
}
inline LONG RegDeleteKey(HKEY key, LPCSTR sub_key) {
    return RegDeleteKeyA(key, sub_key);
}
inline LONG RegDeleteTree(HKEY key, LPCSTR sub_key) {
    return RegDeleteTreeA(key, sub_key);
}
inline LONG RegDeleteValue(HKEY key, LPCSTR value_name) {
    return RegDeleteValueA(key, value_name);
}
