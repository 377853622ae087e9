// The COM run-time: initialisation, class objects, object creation, task
// memory, identifier texts and ProgIDs.
#pragma once

#include "unknwn.h"
#include "winbase.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

typedef enum tagCLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL                                                                                 \
    (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef enum tagREGCLS {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
} REGCLS;

typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
} COINIT;

extern "C" {
// Per thread: the first call gives S_OK, every further one S_FALSE; each
// successful call is matched by one CoUninitialize.
HRESULT WINAPI CoInitialize(LPVOID reserved);
HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD co_init);
void WINAPI CoUninitialize();

// Class objects registered in the process come first; otherwise the
// registry's CLSID\{clsid}\InprocServer32 names the library to load.
HRESULT WINAPI CoRegisterClassObject(REFCLSID clsid, IUnknown* object, DWORD cls_context,
                                     DWORD flags, LPDWORD cookie);
HRESULT WINAPI CoRevokeClassObject(DWORD cookie);
HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD cls_context, LPVOID server_info, REFIID riid,
                                LPVOID* object);
HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD cls_context, REFIID riid,
                                LPVOID* object);
// Frees the libraries that COM loaded and whose DllCanUnloadNow answers S_OK.
void WINAPI CoFreeUnusedLibraries();

LPVOID WINAPI CoTaskMemAlloc(size_t size);
LPVOID WINAPI CoTaskMemRealloc(LPVOID p, size_t size);
void WINAPI CoTaskMemFree(LPVOID p);

// Braced upper-case text form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text);
int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int size);
// A text without braces is taken as a ProgID.
HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
HRESULT WINAPI IIDFromString(LPCOLESTR text, LPIID iid);
HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id);
HRESULT WINAPI CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid);
}
