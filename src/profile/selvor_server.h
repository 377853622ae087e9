// The in-process COM server: the module object with its lock count and class
// table, the class factories, the base of the server's objects (plain or
// aggregated) and their connection point.
#pragma once

#include <exception>
#include <new>

#include <sysutils.hpp>
#include <windows.h>

// The instance creator of one class: with a controlling object the
// aggregated variant, whose own IUnknown is handed out; without one the
// plain object.
typedef HRESULT (*Tko_instance_creator)(IUnknown* outer, REFIID riid, void** object);
typedef HRESULT (*Tko_class_object_creator)(Tko_instance_creator creator, REFIID riid,
                                            void** object);
typedef HRESULT (*Tko_update_registry)(bool do_register);

// One class of the class table.
struct Tko_class_table_entry {
    const CLSID* clsid;
    Tko_update_registry update_registry;
    Tko_class_object_creator class_object_creator;
    Tko_instance_creator instance_creator;
    IUnknown* class_factory; // cached from the first request until unload
    const char* description; // none
    const void* categories;  // none
    void (*object_main)(bool starting);
};

class TComModule {
public:
    TComModule();
    ~TComModule();
    TComModule(const TComModule&) = delete;
    TComModule& operator=(const TComModule&) = delete;

    // At process attach: takes the class table and the instance handle,
    // sets the lock count to 0, initialises the critical sections and calls
    // every object-main hook with true.
    void init(Tko_class_table_entry* class_table, HINSTANCE instance);
    // At unload: releases the cached class factories, calls the hooks with
    // false and deletes the critical sections.
    void term();

    LONG lock() { return InterlockedIncrement(&f_lock_count); }
    LONG unlock() { return InterlockedDecrement(&f_lock_count); }
    LONG lock_count() const { return f_lock_count; }

    HRESULT get_class_object(REFCLSID clsid, REFIID riid, void** object);

    HINSTANCE instance() const { return f_instance; }
    HINSTANCE resource_instance() const { return f_resource_instance; }
    HINSTANCE typelib_instance() const { return f_typelib_instance; }
    Tko_class_table_entry* class_table() const { return f_class_table; }

private:
    HINSTANCE f_instance = nullptr;
    HINSTANCE f_resource_instance = nullptr;
    HINSTANCE f_typelib_instance = nullptr;
    Tko_class_table_entry* f_class_table = nullptr;
    LONG f_lock_count = 0;
    // Type-information holders, window creation, class-factory creation;
    // only the last is entered.
    CRITICAL_SECTION f_type_info_section{}, f_window_section{}, f_class_factory_section{};
    bool f_initialised = false;
    bool f_com_initialised = false;
};

// The server's module object, from library load to unload.
TComModule& ko_selvor_module();

// The common class-factory creator of the class table.
HRESULT ko_create_class_factory(Tko_instance_creator creator, REFIID riid, void** object);

// The base of the server's objects: the object's own IUnknown (reference
// count and identity) and the controlling IUnknown that its interfaces
// delegate to, which is its own for a plain object and the controlling
// object for an aggregated one. Construction takes a count of the module's
// lock, destruction gives it back.
class Tko_com_object {
public:
    explicit Tko_com_object(IUnknown* outer);
    virtual ~Tko_com_object();
    Tko_com_object(const Tko_com_object&) = delete;
    Tko_com_object& operator=(const Tko_com_object&) = delete;

    // The object's own IUnknown, handed out at creation.
    IUnknown* inner() { return &f_inner; }

    // Creates an object of class T (constructed from the controlling object)
    // and asks its own IUnknown for the interface; the object goes again when
    // it lacks the interface. No exception leaves it.
    template <class T> static HRESULT create(IUnknown* outer, REFIID riid, void** object) {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        T* created = nullptr;
        try {
            created = new T(outer);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
        return created->query_new(riid, object);
    }

protected:
    HRESULT controlling_query_interface(REFIID riid, void** object) {
        return f_controlling->QueryInterface(riid, object);
    }
    ULONG controlling_add_ref() { return f_controlling->AddRef(); }
    ULONG controlling_release() { return f_controlling->Release(); }

    // The object's interface for an identifier other than IID_IUnknown, or
    // null when it has none.
    virtual IUnknown* find_interface(REFIID riid) = 0;

private:
    class inner_unknown : public IUnknown {
    public:
        explicit inner_unknown(Tko_com_object* owner) : f_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        Tko_com_object* f_owner;
    };

    HRESULT query_new(REFIID riid, void** object);

    inner_unknown f_inner{this};
    IUnknown* f_controlling;
    ULONG f_refs = 0; // single-threaded apartment: plain counting
};

// Declares the IUnknown of an interface of a Tko_com_object as the
// controlling object's.
#define KO_DELEGATING_UNKNOWN                                                                      \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {                \
        return controlling_query_interface(riid, object);                                          \
    }                                                                                              \
    ULONG STDMETHODCALLTYPE AddRef() override {                                                    \
        return controlling_add_ref();                                                              \
    }                                                                                              \
    ULONG STDMETHODCALLTYPE Release() override {                                                   \
        return controlling_release();                                                              \
    }

// The one connection point of an object, for its events dispinterface: at
// most 5 sinks at a time, each asked for that dispinterface when it
// connects. It lives and counts its references with its container.
class Tko_connection_point : public IConnectionPoint {
public:
    static const int max_sinks = 5;

    Tko_connection_point(IConnectionPointContainer* container, const IID& events);
    ~Tko_connection_point();
    Tko_connection_point(const Tko_connection_point&) = delete;
    Tko_connection_point& operator=(const Tko_connection_point&) = delete;

    const IID& events() const { return f_events; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return f_container->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return f_container->Release(); }

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

private:
    IConnectionPointContainer* f_container;
    IID f_events;
    IUnknown* f_sinks[max_sinks] = {}; // cookie = index + 1
};

// The container of an object with one connection point. The object's
// IUnknown (KO_DELEGATING_UNKNOWN) answers for it too.
class Tko_one_point_container : public IConnectionPointContainer {
public:
    explicit Tko_one_point_container(const IID& events) : f_connection_point(this, events) {}

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

private:
    Tko_connection_point f_connection_point;
};

// The error-information rule of the command's and the toolbar's operations:
// the error information of the calling thread gets the interface's
// identifier, the class's ProgID as its source and the message (8-bit text
// of the ANSI code page) as its description; the result is
// DISP_E_EXCEPTION.
HRESULT ko_exception_to_error_info(REFIID iid, REFCLSID clsid, const char* message) noexcept;
// The same with a description of the host's characters (UTF-16); a null
// description sets none.
HRESULT ko_error_info(REFIID iid, REFCLSID clsid, const OLECHAR* description) noexcept;

// Runs body under the rule. Besides the class library's exceptions, any
// other exception is answered the same way (with what() as description, or
// an empty one), so that none crosses the interface.
template <class Body> HRESULT ko_with_error_info(REFIID iid, REFCLSID clsid, Body body) noexcept {
    try {
        return body();
    } catch (const Exception& e) {
        return ko_exception_to_error_info(iid, clsid, e.Message.c_str());
    } catch (const std::exception& e) {
        return ko_exception_to_error_info(iid, clsid, e.what());
    } catch (...) {
        return ko_exception_to_error_info(iid, clsid, "");
    }
}

// A new BSTR of the text for an out parameter; the caller frees it.
HRESULT ko_new_text(const OLECHAR* text, BSTR* out);
