// The COM run-time: apartments per thread, class objects registered in the
// process, activation through the registry's InprocServer32 and the
// libraries COM loaded for it.
#include <mutex>
#include <string>
#include <vector>

#include "ko_win_standin.h"
#include "registry.h"
#include "windows.h"

namespace {

// Counted per thread. The apartment kind passed in is not kept. Functions that check this count
// fail with CO_E_NOTINITIALIZED on a thread whose count is 0.
thread_local int g_init_count = 0;

// object holds one reference, taken by CoRegisterClassObject and dropped by CoRevokeClassObject.
struct registered_class {
    CLSID clsid;
    IUnknown* object;
    DWORD context;
    DWORD cookie;
};

std::mutex g_mutex;
std::vector<registered_class> g_classes;
// Starts at 1, so 0, which is written to *cookie on failure, never names a registration.
DWORD g_next_cookie = 1;
std::vector<HMODULE> g_libraries; // loaded by COM, one reference each

typedef HRESULT(STDAPICALLTYPE* get_class_object_fn)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* can_unload_fn)();

std::string clsid_text(REFCLSID clsid) {
    // 40 units hold the braced GUID text and its terminator.
    OLECHAR buf[40];
    StringFromGUID2(clsid, buf, 40);
    return ko_win::utf16_to_utf8(buf);
}

IUnknown* find_registered(REFCLSID clsid, DWORD context) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // context is a bit mask, so any shared CLSCTX bit matches. The reference is added under the
    // lock, so the object outlives a revoke that runs once the lock is released; the caller must
    // Release it.
    for (auto& c : g_classes)
        if (c.clsid == clsid && (c.context & context)) {
            c.object->AddRef();
            return c.object;
        }
    return nullptr;
}

// Keeps one reference of a library loaded for activation.
void keep_library(HMODULE module) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Each LoadLibraryA call adds a reference. For a module already kept, the new reference is
    // given back at once, so the list holds exactly one per module. Example: a second class from
    // the same library raises its count to 2, and FreeLibrary brings it back to 1.
    for (HMODULE m : g_libraries)
        if (m == module) {
            FreeLibrary(module);
            return;
        }
    g_libraries.push_back(module);
}

HRESULT from_inproc_server(REFCLSID clsid, REFIID riid, LPVOID* object) {
    std::string path;
    // The path is the key's default value, read as UTF-8 and converted to the ANSI code page for
    // LoadLibraryA.
    if (!ko_win::registry::read_string(
            "HKEY_CLASSES_ROOT\\CLSID\\" + clsid_text(clsid) + "\\InprocServer32", "", path) ||
        path.empty())
        return CLASS_E_CLASSNOTAVAILABLE;
    HMODULE module = LoadLibraryA(ko_win::utf8_to_ansi(path).c_str());
    if (!module)
        return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<get_class_object_fn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (!entry) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    // The library is kept before DllGetClassObject runs, and stays kept whatever that call
    // returns.
    keep_library(module);
    return entry(clsid, riid, object);
}

} // namespace

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) {
    // The first call on a thread gives S_OK and later ones give S_FALSE. Each call needs a
    // matching CoUninitialize.
    return g_init_count++ == 0 ? S_OK : S_FALSE;
}
HRESULT WINAPI CoInitialize(LPVOID reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
void WINAPI CoUninitialize() {
    if (g_init_count > 0)
        --g_init_count;
}
HRESULT WINAPI OleInitialize(LPVOID reserved) {
    return CoInitialize(reserved);
}
void WINAPI OleUninitialize() {
    CoUninitialize();
}

HRESULT WINAPI CoRegisterClassObject(REFCLSID clsid, IUnknown* object, DWORD context, DWORD,
                                     LPDWORD cookie) {
    if (!object || !cookie)
        return E_INVALIDARG;
    *cookie = 0;
    if (g_init_count == 0)
        return CO_E_NOTINITIALIZED;
    object->AddRef();
    std::lock_guard<std::mutex> lock(g_mutex);
    *cookie = g_next_cookie++;
    g_classes.push_back({clsid, object, context, *cookie});
    return S_OK;
}

HRESULT WINAPI CoRevokeClassObject(DWORD cookie) {
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto it = g_classes.begin(); it != g_classes.end(); ++it)
            if (it->cookie == cookie) {
                object = it->object;
                g_classes.erase(it);
                break;
            }
    }
    // A cookie that is not found, including one already revoked, gives CO_E_OBJNOTREG.
    if (!object)
        return CO_E_OBJNOTREG;
    // Released after the lock is dropped, so code run by a final Release can call back into these
    // functions without taking g_mutex twice.
    object->Release();
    return S_OK;
}

HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid,
                                LPVOID* object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (g_init_count == 0)
        return CO_E_NOTINITIALIZED;
    // Registered class objects come before the registry. The registry is consulted only when
    // context includes CLSCTX_INPROC_SERVER.
    if (IUnknown* registered = find_registered(clsid, context)) {
        HRESULT hr = registered->QueryInterface(riid, object);
        registered->Release();
        return hr;
    }
    if (context & CLSCTX_INPROC_SERVER)
        return from_inproc_server(clsid, riid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                LPVOID* object) {
    // A null out pointer gives E_POINTER here, where CoGetClassObject gives E_INVALIDARG.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

void WINAPI CoFreeUnusedLibraries() {
    std::vector<HMODULE> unused;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // DllCanUnloadNow is called with g_mutex held. A library that does not export it is never
        // unloaded here.
        for (auto it = g_libraries.begin(); it != g_libraries.end();) {
            auto can_unload = reinterpret_cast<can_unload_fn>(
                reinterpret_cast<void*>(GetProcAddress(*it, "DllCanUnloadNow")));
            if (can_unload && can_unload() == S_OK) {
                unused.push_back(*it);
                it = g_libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (HMODULE m : unused)
        FreeLibrary(m);
}

HRESULT WINAPI OleRun(IUnknown* object) {
    if (!object)
        return E_INVALIDARG;
    IRunnableObject* runnable = nullptr;
    // An object without IRunnableObject is treated as already running, and the call returns S_OK.
    if (FAILED(object->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable))) ||
        !runnable)
        return S_OK;
    HRESULT hr = runnable->Run(nullptr);
    runnable->Release();
    return hr;
}

HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* prog_id) {
    if (!prog_id)
        return E_INVALIDARG;
    *prog_id = nullptr;
    std::string text;
    if (!ko_win::registry::read_string(
            "HKEY_CLASSES_ROOT\\CLSID\\" + clsid_text(clsid) + "\\ProgID", "", text) ||
        text.empty())
        return REGDB_E_CLASSNOTREG;
    std::u16string wide = ko_win::utf8_to_utf16(text);
    *prog_id = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (!*prog_id)
        return E_OUTOFMEMORY;
    std::copy(wide.begin(), wide.end(), *prog_id);
    (*prog_id)[wide.size()] = 0;
    return S_OK;
}

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR prog_id, LPCLSID clsid) {
    if (!prog_id || !clsid)
        return E_INVALIDARG;
    std::string name = ko_win::utf16_to_utf8(prog_id);
    std::string text;
    // A name containing a backslash is refused, so it cannot reach a key nested below another one.
    if (name.empty() || name.find('\\') != std::string::npos ||
        !ko_win::registry::read_string("HKEY_CLASSES_ROOT\\" + name + "\\CLSID", "", text))
        return CO_E_CLASSSTRING;
    std::u16string wide = ko_win::utf8_to_utf16(text);
    GUID g;
    // Only the braced form is accepted, and *clsid is written only on success.
    if (wide.empty() || wide[0] != u'{' || FAILED(CLSIDFromString(wide.c_str(), &g)))
        return CO_E_CLASSSTRING;
    *clsid = g;
    return S_OK;
}

} // extern "C"
