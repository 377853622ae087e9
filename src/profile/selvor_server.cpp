// The server's module: the module object and its class table, the load and
// unload order, the class factories and the entry points that hand out
// objects. Registration is in selvor_register.cpp.
#include "profile/selvor_server.h"

#include <new>

#include "profile/selvor_command.h"
#include "profile/selvor_toolbar.h"
#include "profile/vyt_selvor_tlb.h"

using namespace Vyt_selvor_tlb;

namespace {

// The object-main hook of both classes: nothing to set up or tear down.
void object_main(bool) {}

// The class factory of one class; its references are counted with
// interlocked operations, and it does not count in the module's lock.
class Tko_class_factory final : public IClassFactory {
public:
    explicit Tko_class_factory(Tko_instance_creator creator) : f_creator(creator) {
        InitializeCriticalSection(&f_section);
    }
    ~Tko_class_factory() { DeleteCriticalSection(&f_section); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&f_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&f_refs);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // An aggregated object can only be handed out as its own IUnknown.
        if (outer && riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        return f_creator(outer, riid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            ko_selvor_module().lock();
        else
            ko_selvor_module().unlock();
        return S_OK;
    }

private:
    LONG f_refs = 0;
    CRITICAL_SECTION f_section{};
    Tko_instance_creator f_creator;
};

// Made at load in this order: the module object (which initialises COM),
// then the class table with the class identifiers; both go at unload in the
// reverse order, after DllEntryPoint's detach.
TComModule g_module;
Tko_class_table_entry g_class_table[] = {
    {&CLSID_ko_selvor_tool_bar, &Tko_selvor_tool_barImpl::UpdateRegistry, &ko_create_class_factory,
     &Tko_com_object::create<Tko_selvor_tool_barImpl>, nullptr, nullptr, nullptr, &object_main},
    {&CLSID_ko_selvor_command_impl, &Tko_selvor_command_implImpl::UpdateRegistry,
     &ko_create_class_factory, &Tko_com_object::create<Tko_selvor_command_implImpl>, nullptr,
     nullptr, nullptr, &object_main},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Tears the module down when the library's static objects go, before the
// module object itself (made after it, destroyed before it).
struct module_finaliser {
    ~module_finaliser() { g_module.term(); }
} g_finaliser;

} // namespace

TComModule& ko_selvor_module() {
    return g_module;
}

TComModule::TComModule() {
    f_com_initialised = SUCCEEDED(CoInitialize(nullptr));
}

TComModule::~TComModule() {
    if (f_com_initialised)
        CoUninitialize();
}

void TComModule::init(Tko_class_table_entry* class_table, HINSTANCE instance) {
    if (f_initialised)
        return;
    f_class_table = class_table;
    f_instance = f_resource_instance = f_typelib_instance = instance;
    f_lock_count = 0;
    InitializeCriticalSection(&f_type_info_section);
    InitializeCriticalSection(&f_window_section);
    InitializeCriticalSection(&f_class_factory_section);
    f_initialised = true;
    for (Tko_class_table_entry* e = f_class_table; e->clsid; ++e)
        e->object_main(true);
}

void TComModule::term() {
    if (!f_initialised)
        return;
    for (Tko_class_table_entry* e = f_class_table; e->clsid; ++e) {
        if (e->class_factory)
            e->class_factory->Release();
        e->class_factory = nullptr;
        e->object_main(false);
    }
    DeleteCriticalSection(&f_type_info_section);
    DeleteCriticalSection(&f_window_section);
    DeleteCriticalSection(&f_class_factory_section);
    f_initialised = false;
}

HRESULT TComModule::get_class_object(REFCLSID clsid, REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!f_initialised)
        return CLASS_E_CLASSNOTAVAILABLE;
    for (Tko_class_table_entry* e = f_class_table; e->clsid; ++e) {
        if (*e->clsid != clsid)
            continue;
        if (!e->class_factory) {
            // Test, enter, test again: concurrent first requests get one factory.
            EnterCriticalSection(&f_class_factory_section);
            HRESULT hr = S_OK;
            if (!e->class_factory)
                hr = e->class_object_creator(e->instance_creator, IID_IUnknown,
                                             reinterpret_cast<void**>(&e->class_factory));
            LeaveCriticalSection(&f_class_factory_section);
            if (FAILED(hr))
                return hr;
        }
        if (e->class_factory)
            return e->class_factory->QueryInterface(riid, object);
        break;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ko_create_class_factory(Tko_instance_creator creator, REFIID riid, void** object) {
    auto* factory = new (std::nothrow) Tko_class_factory(creator);
    if (!factory)
        return E_OUTOFMEMORY;
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

int WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module.init(g_class_table, instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    return g_module.get_class_object(clsid, riid, object);
}

STDAPI DllCanUnloadNow() {
    return g_module.lock_count() == 0 ? S_OK : S_FALSE;
}
