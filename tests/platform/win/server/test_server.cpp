// A small in-process COM server for the stand-in's activation tests: one
// class, TestThing, with a class factory, registration through the registry
// and its type library, and an entry function that reports attach and detach.
#include <cstdio>
#include <string>

#include "../test_objects.h"
#include "windows.h"

// The class id that DllGetClassObject accepts and that DllRegisterServer looks up in the type
// library and writes under CLSID.
DEFINE_GUID(CLSID_TestThing, 0x5C1D7F10, 0x0000, 0x4B2B, 0x8C, 0x3C, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
            0x03);

namespace {

// Set on process attach; DllRegisterServer and test_server_resource_size use it to name this
// module, so both rely on the attach having happened.
HINSTANCE g_instance = nullptr;
// Counts live thing objects plus held LockServer locks; DllCanUnloadNow answers S_OK only when it
// is zero.
LONG g_locks = 0;
// Made by the start-up code; DllEntryPoint must see it made and not yet gone.
std::string g_state = std::string("re") + "ady";

class thing final : public ITestThing {
public:
    thing() { InterlockedIncrement(&g_locks); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_ITestThing)
            return E_NOINTERFACE;
        *object = static_cast<ITestThing*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Deletes itself when the count reaches zero; refs_ starts at zero, so whoever creates one
    // must AddRef before handing it out.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE Value(LONG* value) override {
        *value = 42;
        return S_OK;
    }

private:
    ~thing() { InterlockedDecrement(&g_locks); }
    ULONG refs_ = 0;
};

class factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is the static g_factory and is never deleted, so its counting does nothing and
    // returns fixed numbers.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto p = new thing;
        p->AddRef();
        // AddRef puts the count at 1, a successful QueryInterface at 2, and Release back to 1,
        // held by the caller; if the interface is refused, Release drops 1 to 0 and deletes the
        // object.
        HRESULT hr = p->QueryInterface(riid, object);
        p->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? InterlockedIncrement(&g_locks) : InterlockedDecrement(&g_locks);
        return S_OK;
    }
};
factory g_factory;

// StringFromGUID2 writes the braced 38-character form plus its terminator, which fits in 40; those
// characters are ASCII, so each one is narrowed by a plain cast.
std::string clsid_key() {
    OLECHAR text[40];
    StringFromGUID2(CLSID_TestThing, text, 40);
    std::string s;
    for (int i = 0; text[i]; ++i)
        s.push_back(static_cast<char>(text[i]));
    return "CLSID\\" + s;
}

// Writes one REG_SZ value, creating the key as needed; a null name sets the default value, the
// size counts the terminating null, and a key that can't be made is skipped silently.
void set(const std::string& key, const char* name, const std::string& value) {
    HKEY k;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k) != ERROR_SUCCESS)
        return;
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
}

std::u16string wide(const std::string& ansi) {
    // The first call only measures: with length -1 it counts the terminator, which the second call
    // writes and pop_back drops, since the string keeps its own.
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::u16string w(n, u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &w[0], n);
    w.pop_back();
    return w;
}

} // namespace

int WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        // With thread notices off, the entry is called only for process attach and detach, the two
        // cases the message below tells apart.
        DisableThreadLibraryCalls(instance);
    }
    std::string event = reason == DLL_PROCESS_ATTACH ? "attach " : "detach ";
    OutputDebugStringA((event + g_state).c_str());
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_TestThing)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return g_locks == 0 ? S_OK : S_FALSE;
}

// Registers by the module's short path when its path has white space.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    char path[MAX_PATH];
    GetModuleFileNameA(g_instance, path, MAX_PATH);
    std::string module = path;
    if (module.find(' ') != std::string::npos) {
        char short_path[MAX_PATH];
        if (GetShortPathNameA(path, short_path, MAX_PATH) == 0)
            return E_FAIL;
        module = short_path;
    }
    ITypeLib* lib = nullptr;
    HRESULT hr = LoadTypeLib(wide(module).c_str(), &lib);
    if (FAILED(hr))
        return hr;
    ITypeInfo* info = nullptr;
    BSTR help = nullptr;
    // The coclass's help string becomes the description; if the class or its help is missing, help
    // stays null and the description is empty.
    if (SUCCEEDED(lib->GetTypeInfoOfGuid(CLSID_TestThing, &info))) {
        info->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr);
        info->Release();
    }
    std::string description;
    for (UINT i = 0; help && i < SysStringLen(help); ++i)
        description.push_back(static_cast<char>(help[i]));
    SysFreeString(help);
    set(clsid_key(), nullptr, description);
    set(clsid_key() + "\\InprocServer32", nullptr, module);
    set(clsid_key() + "\\InprocServer32", "ThreadingModel", "Apartment");
    set("KoTest.TestThing", nullptr, description);
    set("KoTest.TestThing\\CLSID", nullptr, clsid_key().substr(6));
    set(clsid_key() + "\\ProgID", nullptr, "KoTest.TestThing");
    // The type library is registered under the full module path, while InprocServer32 got the
    // possibly shortened one.
    hr = RegisterTypeLib(lib, wide(path).c_str(), nullptr);
    lib->Release();
    return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    // Only the class and ProgID keys are removed; the type library registration stays, and the
    // answer is S_OK whatever the deletes return.
    RegDeleteTreeA(HKEY_CLASSES_ROOT, clsid_key().c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "KoTest.TestThing");
    return S_OK;
}

// Writes a text file by an 8-bit path, as the system's writers do.
extern "C" int test_server_write(const char* path, const char* text) {
    // Binary mode writes the text's bytes unchanged; 1 means the file couldn't be opened,
    // otherwise fclose's result, 0 on success.
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    std::fputs(text, f);
    return std::fclose(f);
}

// The module's own view of one of its resources.
extern "C" DWORD test_server_resource_size(const char* name, const char* type) {
    HRSRC r = FindResourceA(g_instance, name, type);
    // 0 when the module has no resource of that name and type.
    return r ? SizeofResource(g_instance, r) : 0;
}
