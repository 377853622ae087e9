// Kernel services of the stand-in: last error, interlocked counters, critical
// sections, waiting, debug output, library modules and their resources.
#pragma once

#include "windef.h"
#include "winerror.h"

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

extern "C" {

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD code);

// Interlocked operations return the new value, as the platform's do.
inline LONG InterlockedIncrement(LONG volatile* p) {
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* p) {
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* p, LONG v) {
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// A recursive lock owned by one thread at a time. Initialise before use and
// delete after; the lock itself lives on the heap.
typedef struct _RTL_CRITICAL_SECTION {
    void* impl;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs);

// Goes through the stand-in's sleep handler (ko_win_standin.h).
void WINAPI Sleep(DWORD milliseconds);
DWORD WINAPI GetTickCount();
// Goes through the stand-in's debug-output handler; dropped by default.
void WINAPI OutputDebugStringA(LPCSTR text);

// Library modules. A module handle names a loaded shared object; a null
// handle names the program itself.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

HMODULE WINAPI LoadLibraryA(LPCSTR path);
BOOL WINAPI FreeLibrary(HMODULE module);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);
// A path without white space that names the same file (see ko_win_standin.h).
DWORD WINAPI GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size);

// Resources compiled into a module (ko_win_module in CMake).
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL data);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
BOOL WINAPI FreeResource(HGLOBAL data);

// The entry function a module may define; the stand-in's loader calls it at
// load (DLL_PROCESS_ATTACH) and unload (DLL_PROCESS_DETACH). It stays local to
// its module.
__attribute__((visibility("hidden"))) int WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason,
                                                               LPVOID reserved);
}

inline HMODULE LoadLibrary(LPCSTR path) {
    return LoadLibraryA(path);
}
inline HMODULE GetModuleHandle(LPCSTR name) {
    return GetModuleHandleA(name);
}
inline DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
    return GetModuleFileNameA(module, buffer, size);
}
inline DWORD GetShortPathName(LPCSTR long_path, LPSTR short_path, DWORD size) {
    return GetShortPathNameA(long_path, short_path, size);
}
inline HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
    return FindResourceA(module, name, type);
}
inline void OutputDebugString(LPCSTR text) {
    OutputDebugStringA(text);
}
