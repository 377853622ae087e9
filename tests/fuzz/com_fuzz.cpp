// Fuzz target: the COM entry points of the server library, loaded as the
// host loads it. An input is a little program over a pool of references:
// class objects from DllGetClassObject, objects that their CreateInstance
// makes plain or inside an outer object of ours, QueryInterface on any
// reference, and the connection points with sinks of ours and the
// enumerators of both kinds. Class and interface identifiers come from a
// list of the ones that matter or whole from the input.
//
// Every answer is held to COM's rules: a failed QueryInterface leaves a null
// pointer; every interface of one object gives the same IUnknown, and the
// interface asked from leads back; AddRef and Release count by one; while
// the input holds a lock or a reference to anything the server made but its
// class objects, DllCanUnloadNow answers S_FALSE, and otherwise S_OK. At the
// end of an input every reference goes back, and then the outer objects and
// sinks hold only their own references and each class object has as many
// as before the first input.
//
// The program, byte by byte: an operation (byte % operation count), then
// its arguments; an identifier is one byte, below 128 an entry of the list
// (byte % its length), else the next 16 bytes; a missing byte reads as 0.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <ocidl.h>

#include "esri_com/esrisystemui_tlb.h"
#include "fuzz_support.h"
#include "profile/vyt_selvor_tlb.h"

using Esrisystemui_tlb::IID_ICommand;
using Esrisystemui_tlb::IID_IToolBarDef;
using namespace Vyt_selvor_tlb;

namespace {

// The identifiers the server knows, or that lie next to them.
const GUID* const known_ids[] = {
    &IID_IUnknown,
    &IID_IClassFactory,
    &IID_IConnectionPointContainer,
    &IID_IConnectionPoint,
    &IID_IEnumConnectionPoints,
    &IID_IEnumConnections,
    &IID_ICommand,
    &IID_IToolBarDef,
    &IID_IDispatch,
    &DIID_Iko_selvor_command_implEvents,
    &DIID_Iko_selvor_tool_barEvents,
    &CLSID_ko_selvor_command_impl,
    &CLSID_ko_selvor_tool_bar,
    &LIBID_vyt_selvor,
};
const unsigned known_count = sizeof known_ids / sizeof known_ids[0];

struct server_entries {
    HRESULT (*get_class_object)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*can_unload_now)() = nullptr;
};

const server_entries& server() {
    static const server_entries entries = [] {
        server_entries e;
        e.get_class_object = ko_fuzz::library_entry<decltype(e.get_class_object)>(
            KO_VYT_SELVOR, "DllGetClassObject");
        e.can_unload_now =
            ko_fuzz::library_entry<decltype(e.can_unload_now)>(KO_VYT_SELVOR, "DllCanUnloadNow");
        return e;
    }();
    return entries;
}

void check(bool holds, const std::string& what) {
    if (!holds)
        ko_fuzz::fail(what);
}

// Something no call may leave in an out pointer after a failure.
void* const stale = reinterpret_cast<void*>(uintptr_t{0x5a5a5a5a});

class reader {
public:
    reader(const uint8_t* data, size_t size) : f_data(data), f_size(size) {}
    bool done() const { return f_at >= f_size; }
    uint8_t byte() { return f_at < f_size ? f_data[f_at++] : 0; }
    GUID id() {
        const uint8_t pick = byte();
        if (pick < 128)
            return *known_ids[pick % known_count];
        GUID guid{};
        uint8_t bytes[sizeof guid];
        for (uint8_t& b : bytes)
            b = byte();
        std::memcpy(&guid, bytes, sizeof guid);
        return guid;
    }

private:
    const uint8_t* f_data;
    size_t f_size;
    size_t f_at = 0;
};

// An outer object of ours that aggregates one of the server's objects: its
// own IUnknown, every other interface from the inner object, which counts
// its references here.
class outer_object final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown) {
            AddRef();
            *object = static_cast<IUnknown*>(this);
            return S_OK;
        }
        return f_inner ? f_inner->QueryInterface(riid, object) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_refs; }
    // The last reference lets the inner object go, which must then be gone.
    ULONG STDMETHODCALLTYPE Release() override {
        check(f_refs > 0, "an outer object released more often than referenced");
        const ULONG left = --f_refs;
        if (left == 0 && f_inner) {
            IUnknown* inner = f_inner;
            f_inner = nullptr;
            check(inner->Release() == 0, "an aggregated object outlives its outer object");
        }
        return left;
    }

    IUnknown* f_inner = nullptr;
    ULONG f_refs = 1;
};

// A sink of ours: it answers the events interface it was made for.
class sink_object final : public IUnknown {
public:
    explicit sink_object(const GUID& events) : f_events(events) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != f_events)
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        check(f_refs > 1, "a sink released more often than it was referenced");
        return --f_refs;
    }

    GUID f_events;
    ULONG f_refs = 1;
};

// One reference the input holds: the interface it was asked as, and the
// IUnknown of its object.
struct held {
    IUnknown* p;
    GUID iid;
    IUnknown* identity;
};

class session {
public:
    explicit session(reader& in) : f_in(in) {}
    ~session() { finish(); }

    void step();

private:
    using op = void (session::*)();
    static const op f_ops[];

    // The reference is checked and joins the pool.
    void take(void* p, const GUID& iid, const char* from);
    IUnknown* identity_of(IUnknown* p);
    // The index of a held reference of the interface (any when iid is
    // null), chosen by the next byte; -1 when there is none.
    int pick(const GUID* iid);
    void finish();
    // DllCanUnloadNow's answer against what the input holds.
    void check_unload() const;

    void get_class_object();
    void create_instance();
    void query_interface();
    void query_without_out();
    void release();
    void add_ref_release();
    void lock_server();
    void find_connection_point();
    void enum_connection_points();
    void advise();
    void unadvise();
    void enum_connections();
    void point_container();
    void next();
    void skip_reset();
    void clone();

    reader& f_in;
    std::vector<held> f_held;
    std::vector<std::unique_ptr<outer_object>> f_outers;
    std::vector<std::unique_ptr<sink_object>> f_sinks;
    int f_locks = 0;
    IClassFactory* f_locked_by = nullptr;
    // The IUnknown of every class object the input was given.
    std::vector<IUnknown*> f_class_objects;
};

const session::op session::f_ops[] = {
    &session::get_class_object,
    &session::create_instance,
    &session::query_interface,
    &session::query_without_out,
    &session::release,
    &session::add_ref_release,
    &session::lock_server,
    &session::find_connection_point,
    &session::enum_connection_points,
    &session::advise,
    &session::unadvise,
    &session::enum_connections,
    &session::point_container,
    &session::next,
    &session::skip_reset,
    &session::clone,
};

void session::step() {
    const unsigned count = sizeof f_ops / sizeof f_ops[0];
    (this->*f_ops[f_in.byte() % count])();
    check_unload();
}

void session::check_unload() const {
    bool in_use = f_locks > 0;
    for (const held& h : f_held) {
        const bool class_object = std::find(f_class_objects.begin(), f_class_objects.end(),
                                            h.identity) != f_class_objects.end();
        bool empty_outer = false;
        for (const auto& outer : f_outers)
            empty_outer = empty_outer || (h.identity == outer.get() && !outer->f_inner);
        in_use = in_use || (!class_object && !empty_outer);
    }
    const HRESULT hr = server().can_unload_now();
    check(hr == (in_use ? S_FALSE : S_OK),
          in_use ? "DllCanUnloadNow allows unloading while the server's objects are held"
                 : "DllCanUnloadNow refuses with nothing held");
}

IUnknown* session::identity_of(IUnknown* p) {
    IUnknown* identity = nullptr;
    check(SUCCEEDED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) &&
              identity,
          "a reference does not answer IUnknown");
    identity->Release();
    return identity;
}

void session::take(void* p, const GUID& iid, const char* from) {
    check(p != nullptr && p != stale, std::string(from) + " succeeded without a reference");
    auto* unknown = static_cast<IUnknown*>(p);
    f_held.push_back({unknown, iid, identity_of(unknown)});
}

int session::pick(const GUID* iid) {
    std::vector<int> matching;
    for (size_t i = 0; i < f_held.size(); ++i)
        if (!iid || f_held[i].iid == *iid)
            matching.push_back(static_cast<int>(i));
    const uint8_t choice = f_in.byte();
    return matching.empty() ? -1 : matching[choice % matching.size()];
}

void session::get_class_object() {
    const GUID clsid = f_in.id();
    const GUID iid = f_in.id();
    void* out = stale;
    const HRESULT hr = server().get_class_object(clsid, iid, &out);
    if (FAILED(hr)) {
        check(out == nullptr, "a failed DllGetClassObject leaves a pointer");
        return;
    }
    check(clsid == CLSID_ko_selvor_command_impl || clsid == CLSID_ko_selvor_tool_bar,
          "a class object for a class the server does not have");
    take(out, iid, "DllGetClassObject");
    f_class_objects.push_back(f_held.back().identity);
}

void session::create_instance() {
    const int factory = pick(&IID_IClassFactory);
    const bool aggregated = f_in.byte() & 1;
    const GUID iid = f_in.id();
    if (factory < 0)
        return;
    auto* classes = static_cast<IClassFactory*>(f_held[factory].p);
    void* out = stale;
    if (!aggregated) {
        const HRESULT hr = classes->CreateInstance(nullptr, iid, &out);
        if (FAILED(hr))
            check(out == nullptr, "a failed CreateInstance leaves a pointer");
        else
            take(out, iid, "CreateInstance");
        return;
    }
    f_outers.push_back(std::make_unique<outer_object>());
    outer_object* outer = f_outers.back().get();
    const HRESULT hr = classes->CreateInstance(outer, iid, &out);
    if (iid != IID_IUnknown)
        check(hr == CLASS_E_NOAGGREGATION, "an aggregated object handed out as another interface");
    if (FAILED(hr)) {
        check(out == nullptr, "a failed aggregated CreateInstance leaves a pointer");
    } else {
        check(out != nullptr && out != stale && out != outer,
              "an aggregated object without an inner IUnknown of its own");
        outer->f_inner = static_cast<IUnknown*>(out);
        check(identity_of(outer->f_inner) == outer->f_inner,
              "the inner IUnknown does not answer for itself");
    }
    f_held.push_back({outer, IID_IUnknown, outer});
}

void session::query_interface() {
    const int from = pick(nullptr);
    const GUID iid = f_in.id();
    if (from < 0)
        return;
    const held source = f_held[from];
    void* out = stale;
    const HRESULT hr = source.p->QueryInterface(iid, &out);
    if (FAILED(hr)) {
        check(out == nullptr, "a failed QueryInterface leaves a pointer");
        return;
    }
    take(out, iid, "QueryInterface");
    check(f_held.back().identity == source.identity, "one object answers with two identities");
    // The interface asked from can be had again from the one given.
    void* back = stale;
    check(SUCCEEDED(f_held.back().p->QueryInterface(source.iid, &back)) && back && back != stale,
          "an interface does not lead back to the one it was asked from");
    static_cast<IUnknown*>(back)->Release();
}

void session::query_without_out() {
    const int from = pick(nullptr);
    const GUID iid = f_in.id();
    if (from >= 0)
        check(FAILED(f_held[from].p->QueryInterface(iid, nullptr)),
              "QueryInterface without an out pointer succeeds");
    else
        check(FAILED(server().get_class_object(iid, IID_IUnknown, nullptr)),
              "DllGetClassObject without an out pointer succeeds");
}

void session::release() {
    const int which = pick(nullptr);
    if (which < 0)
        return;
    f_held[which].p->Release();
    f_held.erase(f_held.begin() + which);
}

void session::add_ref_release() {
    const int which = pick(nullptr);
    if (which < 0)
        return;
    IUnknown* p = f_held[which].p;
    const ULONG added = p->AddRef();
    const ULONG left = p->Release();
    check(added >= 2 && left == added - 1, "AddRef and Release do not count by one");
}

// Locks are taken and given back through one class object, which the pool
// keeps while any lock is out.
void session::lock_server() {
    const int factory = pick(&IID_IClassFactory);
    const bool lock = f_in.byte() & 1;
    if (lock && factory >= 0 && f_locks < 8) {
        auto* classes = static_cast<IClassFactory*>(f_held[factory].p);
        if (!f_locked_by) {
            classes->AddRef();
            f_locked_by = classes;
        }
        check(f_locked_by->LockServer(TRUE) == S_OK, "LockServer(TRUE) fails");
        ++f_locks;
    } else if (!lock && f_locks > 0) {
        check(f_locked_by->LockServer(FALSE) == S_OK, "LockServer(FALSE) fails");
        --f_locks;
    }
}

void session::find_connection_point() {
    const int container = pick(&IID_IConnectionPointContainer);
    const GUID iid = f_in.id();
    if (container < 0)
        return;
    const held source = f_held[container];
    IConnectionPoint* point = static_cast<IConnectionPoint*>(stale);
    const HRESULT hr =
        static_cast<IConnectionPointContainer*>(source.p)->FindConnectionPoint(iid, &point);
    if (FAILED(hr)) {
        check(point == nullptr, "a failed FindConnectionPoint leaves a pointer");
        return;
    }
    take(point, IID_IConnectionPoint, "FindConnectionPoint");
    IID events{};
    check(point->GetConnectionInterface(&events) == S_OK && events == iid,
          "a connection point for another interface than it was found for");
}

void session::enum_connection_points() {
    const int container = pick(&IID_IConnectionPointContainer);
    if (container < 0)
        return;
    IEnumConnectionPoints* points = static_cast<IEnumConnectionPoints*>(stale);
    const HRESULT hr =
        static_cast<IConnectionPointContainer*>(f_held[container].p)->EnumConnectionPoints(&points);
    check(hr == S_OK, "EnumConnectionPoints fails");
    take(points, IID_IEnumConnectionPoints, "EnumConnectionPoints");
}

// A sink of the input's choice, or a new one for an events interface of its
// choice.
void session::advise() {
    const int point = pick(&IID_IConnectionPoint);
    const uint8_t which = f_in.byte();
    if (which >= f_sinks.size() && f_sinks.size() < 16)
        f_sinks.push_back(std::make_unique<sink_object>(f_in.id()));
    if (point < 0 || f_sinks.empty())
        return;
    sink_object* sink = f_sinks[std::min<size_t>(which, f_sinks.size() - 1)].get();
    DWORD cookie = 0xdeadbeef;
    const HRESULT hr = static_cast<IConnectionPoint*>(f_held[point].p)->Advise(sink, &cookie);
    if (SUCCEEDED(hr))
        check(cookie != 0 && cookie != 0xdeadbeef, "Advise succeeds without a cookie");
}

void session::unadvise() {
    const int point = pick(&IID_IConnectionPoint);
    const DWORD cookie = f_in.byte() % 8;
    if (point < 0)
        return;
    const HRESULT hr = static_cast<IConnectionPoint*>(f_held[point].p)->Unadvise(cookie);
    check(hr == S_OK || hr == CONNECT_E_NOCONNECTION, "Unadvise gives " + std::to_string(hr));
}

void session::enum_connections() {
    const int point = pick(&IID_IConnectionPoint);
    if (point < 0)
        return;
    IEnumConnections* connections = static_cast<IEnumConnections*>(stale);
    const HRESULT hr =
        static_cast<IConnectionPoint*>(f_held[point].p)->EnumConnections(&connections);
    check(hr == S_OK, "EnumConnections fails");
    take(connections, IID_IEnumConnections, "EnumConnections");
}

// The container of a connection point is the object the point was found on.
void session::point_container() {
    const int point = pick(&IID_IConnectionPoint);
    if (point < 0)
        return;
    IConnectionPointContainer* container = static_cast<IConnectionPointContainer*>(stale);
    check(
        static_cast<IConnectionPoint*>(f_held[point].p)->GetConnectionPointContainer(&container) ==
            S_OK,
        "GetConnectionPointContainer fails");
    take(container, IID_IConnectionPointContainer, "GetConnectionPointContainer");
    IConnectionPoint* again = nullptr;
    IID events{};
    static_cast<IConnectionPoint*>(f_held[point].p)->GetConnectionInterface(&events);
    check(container->FindConnectionPoint(events, &again) == S_OK &&
              identity_of(again) == f_held[point].identity,
          "a container does not find its own connection point");
    again->Release();
}

void session::next() {
    const bool points = f_in.byte() & 1;
    const int which = pick(points ? &IID_IEnumConnectionPoints : &IID_IEnumConnections);
    const ULONG count = f_in.byte() % 4;
    if (which < 0)
        return;
    ULONG fetched = 99;
    if (points) {
        IConnectionPoint* items[4] = {};
        const HRESULT hr =
            static_cast<IEnumConnectionPoints*>(f_held[which].p)->Next(count, items, &fetched);
        check(fetched <= count && (hr == S_OK) == (fetched == count),
              "IEnumConnectionPoints::Next miscounts");
        for (ULONG i = 0; i < fetched; ++i)
            take(items[i], IID_IConnectionPoint, "IEnumConnectionPoints::Next");
        return;
    }
    CONNECTDATA items[4] = {};
    const HRESULT hr =
        static_cast<IEnumConnections*>(f_held[which].p)->Next(count, items, &fetched);
    check(fetched <= count && (hr == S_OK) == (fetched == count),
          "IEnumConnections::Next miscounts");
    for (ULONG i = 0; i < fetched; ++i) {
        bool ours = false;
        for (const auto& sink : f_sinks)
            ours = ours || items[i].pUnk == sink.get();
        check(ours && items[i].dwCookie >= 1, "a connection that is no sink of ours");
        items[i].pUnk->Release();
    }
}

void session::skip_reset() {
    const int which = pick(nullptr);
    const ULONG count = f_in.byte() % 4;
    if (which < 0)
        return;
    const held& e = f_held[which];
    HRESULT hr = S_OK;
    if (e.iid == IID_IEnumConnectionPoints)
        hr = count ? static_cast<IEnumConnectionPoints*>(e.p)->Skip(count)
                   : static_cast<IEnumConnectionPoints*>(e.p)->Reset();
    else if (e.iid == IID_IEnumConnections)
        hr = count ? static_cast<IEnumConnections*>(e.p)->Skip(count)
                   : static_cast<IEnumConnections*>(e.p)->Reset();
    check(hr == S_OK || (count && hr == S_FALSE), "Skip or Reset gives " + std::to_string(hr));
}

void session::clone() {
    const int which = pick(nullptr);
    if (which < 0)
        return;
    const held e = f_held[which];
    void* copy = stale;
    HRESULT hr = E_NOTIMPL;
    if (e.iid == IID_IEnumConnectionPoints)
        hr = static_cast<IEnumConnectionPoints*>(e.p)->Clone(
            reinterpret_cast<IEnumConnectionPoints**>(&copy));
    else if (e.iid == IID_IEnumConnections)
        hr =
            static_cast<IEnumConnections*>(e.p)->Clone(reinterpret_cast<IEnumConnections**>(&copy));
    else
        return;
    check(hr == S_OK, "Clone fails");
    take(copy, e.iid, "Clone");
    check(f_held.back().identity != e.identity, "a clone is the enumerator itself");
}

// Each class object holds, after an input, as many references as after the
// first one: the module's own and none of the input's.
void check_class_object_references() {
    static ULONG first[2] = {0, 0};
    const CLSID* classes[2] = {&CLSID_ko_selvor_command_impl, &CLSID_ko_selvor_tool_bar};
    for (int i = 0; i < 2; ++i) {
        IUnknown* factory = nullptr;
        check(server().get_class_object(*classes[i], IID_IUnknown,
                                        reinterpret_cast<void**>(&factory)) == S_OK,
              "a class object is not to be had");
        const ULONG refs = factory->AddRef();
        factory->Release();
        factory->Release();
        if (!first[i])
            first[i] = refs;
        check(refs == first[i], "a class object keeps a reference of an input");
    }
}

void session::finish() {
    while (!f_held.empty()) {
        f_held.back().p->Release();
        f_held.pop_back();
    }
    for (; f_locks > 0; --f_locks)
        check(f_locked_by->LockServer(FALSE) == S_OK, "LockServer(FALSE) fails");
    if (f_locked_by)
        f_locked_by->Release();
    for (const auto& outer : f_outers)
        check(outer->f_refs == 0 && !outer->f_inner, "an outer object keeps a reference");
    for (const auto& sink : f_sinks)
        check(sink->f_refs == 1, "a sink keeps a reference");
    check_class_object_references();
    check(server().can_unload_now() == S_OK, "DllCanUnloadNow refuses after every reference");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The class objects' references before any input are the measure.
    static const bool measured = (check_class_object_references(), true);
    (void)measured;
    reader in(data, size);
    session s(in);
    for (int steps = 0; !in.done() && steps < 256; ++steps)
        s.step();
    return 0;
}
