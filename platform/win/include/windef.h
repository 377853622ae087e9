// Basic types and handles of the Windows stand-in, with the platform's widths:
// LONG and DWORD are 32-bit, WCHAR and OLECHAR are UTF-16 code units.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE

// Fixed-width types keep the platform's widths on every build: LONG and ULONG stay 32-bit even
// where the compiler's long is 64-bit, so structures and registry DWORD values keep their byte
// layout.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// BOOL is a plain int: any nonzero value counts as true, so test it against zero rather than
// against TRUE.
typedef int INT;
typedef unsigned int UINT;
typedef int BOOL;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef float FLOAT;
typedef double DOUBLE;
// WCHAR is char16_t, so wide text literals for these APIs are written u"..." and each element is
// one UTF-16 code unit.
typedef char16_t WCHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD LCID;
typedef WORD LANGID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers; each kind has its own type.
#define KO_DECLARE_HANDLE(name)                                                                    \
    struct name##__;                                                                               \
    typedef struct name##__* name

// HANDLE is a bare pointer, while each declared handle kind is a distinct struct pointer, so
// passing an HWND where an HKEY is expected fails to compile.
typedef void* HANDLE;
KO_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
KO_DECLARE_HANDLE(HWND);
KO_DECLARE_HANDLE(HKEY);
KO_DECLARE_HANDLE(HRSRC);
KO_DECLARE_HANDLE(HBITMAP);
KO_DECLARE_HANDLE(HICON);
KO_DECLARE_HANDLE(HDC);
typedef HANDLE HGLOBAL;
typedef HKEY* PHKEY;
// A looked-up function address must be cast to its real signature before it is called.
typedef int (*FARPROC)();

// MAKEWORD(0x34, 0x12) gives 0x1234: the low byte comes first.
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | ((WORD)((BYTE)(hi))) << 8))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | ((DWORD)((WORD)(hi))) << 16))
// LOWORD(0x12345678) is 0x5678 and HIWORD gives 0x1234.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
// Red goes in the lowest byte: RGB(1, 2, 3) is 0x00030201.
#define RGB(r, g, b) ((DWORD)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))

#define MAX_PATH 260
