// The base of the server's objects and their connection point.
#include <new>
#include <vector>

#include "profile/selvor_server.h"

// Gives each server object its own IUnknown with a plain reference count, plus the connection
// point, its one-point container and a snapshot enumerator for connections and points. Each live
// object adds one to the module's lock count: it takes it when constructed and gives it back when
// deleted. Creation asks the inner IUnknown for the requested interface under a temporary count,
// so a request it cannot answer deletes the object. A connection point forwards its counting to
// its container, and each enumerator holds its owner for as long as it lives.
Tko_com_object::Tko_com_object(IUnknown* outer) : f_controlling(outer ? outer : &f_inner) {
    ko_selvor_module().lock();
}

Tko_com_object::~Tko_com_object() {
    ko_selvor_module().unlock();
}

HRESULT Tko_com_object::query_new(REFIID riid, void** object) {
    // Held by a count of its own while it is asked, so that a failed
    // question destroys it.
    f_inner.AddRef();
    // Traced for a plain object: the count goes from 0 to 1 before this line, reaches 2 if the
    // question succeeds, and drops back to 1 after the release, which is the caller's reference.
    // If the question fails, the count goes from 1 to 0 and the object is deleted.
    const HRESULT hr = f_inner.QueryInterface(riid, object);
    f_inner.Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE Tko_com_object::inner_unknown::QueryInterface(REFIID riid,
                                                                        void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IID_IUnknown yields the inner object itself, never the controlling one, so the identity
    // handed out at creation is the object's own. Every other interface comes from find_interface.
    IUnknown* found = riid == IID_IUnknown ? this : f_owner->find_interface(riid);
    if (!found)
        return E_NOINTERFACE;
    // AddRef on an interface other than IUnknown goes through its delegating IUnknown. For a plain
    // object that is still f_refs; for an aggregated one it counts on the controlling object.
    found->AddRef();
    *object = found;
    return S_OK;
}

ULONG STDMETHODCALLTYPE Tko_com_object::inner_unknown::AddRef() {
    return ++f_owner->f_refs;
}

ULONG STDMETHODCALLTYPE Tko_com_object::inner_unknown::Release() {
    // The count is copied before the delete, so returning it reads no member. Deletion runs the
    // virtual destructor, which gives back the module's lock.
    const ULONG left = --f_owner->f_refs;
    if (left == 0)
        delete f_owner;
    return left;
}

namespace {

// A snapshot of items handed out one by one; every item handed out carries
// a reference of its own. The enumerator holds the connection point or
// container it came from, so that its object, and with it the module's lock,
// stays while the enumerator's code can still be called.
template <class Interface, class Item> class Tko_enumerator final : public Interface {
public:
    Tko_enumerator(IUnknown* owner, std::vector<Item> items)
        : f_owner(owner), f_items(std::move(items)) {
        // The snapshot keeps one reference on each item and on the owner for its whole life,
        // released in the destructor. Items handed out by Next carry a further reference that
        // belongs to the caller.
        f_owner->AddRef();
        for (Item& item : f_items)
            add_ref(item);
    }
    ~Tko_enumerator() {
        for (Item& item : f_items)
            release(item);
        f_owner->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Besides IUnknown, only the identifier of the enumerator's own interface is answered.
        if (riid != IID_IUnknown &&
            riid != ko_interface_iid(static_cast<const Interface*>(nullptr)))
            return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++f_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --f_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* items, ULONG* fetched) override {
        // A single item may be asked for without a fetched count. Example: with 3 items, f_next at
        // 2 and count 2, one item is copied, fetched is 1, the result is S_FALSE and f_next ends
        // at 3.
        if (!items || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        for (; n < count && f_next < f_items.size(); ++n, ++f_next) {
            items[n] = f_items[f_next];
            add_ref(items[n]);
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // Moves at most to the end. With 3 items and f_next at 1, Skip(5) sets f_next to 3 and
        // returns S_FALSE; Skip(2) also reaches 3 but returns S_OK.
        const size_t left = f_items.size() - f_next;
        f_next += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        f_next = 0;
        return S_OK;
    }
    // The copy of the snapshot can fail after the clone's own memory was
    // had: no exception may cross the interface, so that failure too is
    // E_OUTOFMEMORY with no clone.
    HRESULT STDMETHODCALLTYPE Clone(Interface** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        Tko_enumerator* clone = nullptr;
        try {
            clone = new Tko_enumerator(f_owner, f_items);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // The clone starts at the same position but moves on its own afterwards. It holds the same
        // owner and its own references on the copied items.
        clone->f_next = f_next;
        clone->AddRef();
        *copy = clone;
        return S_OK;
    }

private:
    static void add_ref(IConnectionPoint* p) { p->AddRef(); }
    static void release(IConnectionPoint* p) { p->Release(); }
    static void add_ref(CONNECTDATA& c) { c.pUnk->AddRef(); }
    static void release(CONNECTDATA& c) { c.pUnk->Release(); }

    IUnknown* f_owner;
    std::vector<Item> f_items;
    size_t f_next = 0;
    ULONG f_refs = 0;
};

// A new enumerator, held by the owner, of the items that fill() gives.
// Gathering the items allocates as well as making the enumerator: a failure
// of either is E_OUTOFMEMORY with no enumerator, never an exception across
// the interface.
template <class Item, class Interface, class Fill>
HRESULT hand_out(IUnknown* owner, Fill fill, Interface** enumerator) {
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    try {
        std::vector<Item> items;
        fill(items);
        auto* e = new Tko_enumerator<Interface, Item>(owner, std::move(items));
        // The new enumerator starts at count 0, so this reference is the one the caller receives.
        e->AddRef();
        *enumerator = e;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace

Tko_connection_point::Tko_connection_point(IConnectionPointContainer* container, const IID& events)
    : f_container(container), f_events(events) {}

Tko_connection_point::~Tko_connection_point() {
    // Sinks still connected when the container's object goes are released here.
    for (IUnknown*& sink : f_sinks)
        if (sink) {
            sink->Release();
            sink = nullptr;
        }
}

HRESULT STDMETHODCALLTYPE Tko_connection_point::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Tko_connection_point::GetConnectionInterface(IID* iid) {
    if (!iid)
        return E_POINTER;
    *iid = f_events;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
Tko_connection_point::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container)
        return E_POINTER;
    f_container->AddRef();
    *container = f_container;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Tko_connection_point::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    // The first empty slot is taken, and the cookie is slot + 1 so that 0 never names a
    // connection. Example: with slots 0 and 1 in use, slot 2 is taken and the cookie is 3.
    int free_slot = 0;
    while (free_slot < max_sinks && f_sinks[free_slot])
        ++free_slot;
    if (free_slot == max_sinks)
        return CONNECT_E_ADVISELIMIT;
    IUnknown* events = nullptr;
    // The sink is kept as its events interface, with the reference QueryInterface added; the
    // IUnknown it was passed is not held. A full table is reported before the sink is asked at
    // all.
    if (FAILED(sink->QueryInterface(f_events, reinterpret_cast<void**>(&events))) || !events)
        return CONNECT_E_CANNOTCONNECT;
    f_sinks[free_slot] = events;
    *cookie = static_cast<DWORD>(free_slot + 1);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Tko_connection_point::Unadvise(DWORD cookie) {
    // A cookie of 0, one above 5, or one naming an empty slot all give CONNECT_E_NOCONNECTION. The
    // slot is cleared before Release runs, so code run by that release finds it already empty.
    if (cookie < 1 || cookie > static_cast<DWORD>(max_sinks) || !f_sinks[cookie - 1])
        return CONNECT_E_NOCONNECTION;
    IUnknown* sink = f_sinks[cookie - 1];
    f_sinks[cookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Tko_connection_point::EnumConnections(IEnumConnections** connections) {
    return hand_out<CONNECTDATA>(
        this,
        [this](std::vector<CONNECTDATA>& items) {
            // The snapshot lists the connected sinks with their cookies. Later Advise or Unadvise
            // calls leave an enumerator already handed out unchanged.
            for (int i = 0; i < max_sinks; ++i)
                if (f_sinks[i])
                    items.push_back(CONNECTDATA{f_sinks[i], static_cast<DWORD>(i + 1)});
        },
        connections);
}

HRESULT STDMETHODCALLTYPE Tko_one_point_container::FindConnectionPoint(REFIID riid,
                                                                       IConnectionPoint** found) {
    if (!found)
        return E_POINTER;
    *found = nullptr;
    // Only the one events identifier is known; any other identifier gives CONNECT_E_NOCONNECTION.
    if (riid != f_connection_point.events())
        return CONNECT_E_NOCONNECTION;
    // This reference counts on the container, and so on the object that holds the point.
    f_connection_point.AddRef();
    *found = &f_connection_point;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
Tko_one_point_container::EnumConnectionPoints(IEnumConnectionPoints** points) {
    // The enumerator holds this container and one reference on the point, and both count on the
    // same object.
    return hand_out<IConnectionPoint*>(
        this,
        [this](std::vector<IConnectionPoint*>& items) { items.push_back(&f_connection_point); },
        points);
}

HRESULT ko_new_text(const OLECHAR* text, BSTR* out) {
    if (!out)
        return E_POINTER;
    // On failure *out is left as it was, and a null text ends here too, since SysAllocString
    // returns null for it. On success the caller frees the string with SysFreeString.
    BSTR copy = SysAllocString(text);
    if (!copy)
        return E_OUTOFMEMORY;
    *out = copy;
    return S_OK;
}
