// The module through the loader: class objects, creation plain and
// aggregated, the lock count and the connection points.
#include "server_fixture.h"
#include "support/counting_sink.h"

using namespace Esrisystemui_tlb;
using namespace Vyt_selvor_tlb;

namespace ko_server_test {
namespace {

using module_test = server_test;

TEST_F(module_test, ClassObjectsAreCachedAndOnlyForTheTwoClasses) {
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(S_OK, entry().get_class_object(CLSID_ko_selvor_command_impl, IID_IClassFactory,
                                             reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK, entry().get_class_object(CLSID_ko_selvor_command_impl, IID_IUnknown,
                                             reinterpret_cast<void**>(&second)));
    // Asking for IClassFactory and for IUnknown returns one cached factory per class.
    EXPECT_EQ(first, second);
    second->Release();
    first->Release();

    struct refusal {
        const CLSID* clsid;
        const IID* iid;
        HRESULT result;
    };
    // A known class asked for an interface its factory lacks gives E_NOINTERFACE. A GUID that
    // names no class, such as the library or an interface, gives CLASS_E_CLASSNOTAVAILABLE.
    for (const refusal& r :
         {refusal{&CLSID_ko_selvor_command_impl, &IID_IDispatch, E_NOINTERFACE},
          refusal{&CLSID_ko_selvor_tool_bar, &IID_ICommand, E_NOINTERFACE},
          refusal{&LIBID_vyt_selvor, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
          refusal{&IID_ICommand, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE}}) {
        // The out pointer is preset to a non-null value so the test sees it cleared on refusal.
        void* out = this;
        EXPECT_EQ(r.result, entry().get_class_object(*r.clsid, *r.iid, &out));
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(E_POINTER,
              entry().get_class_object(CLSID_ko_selvor_tool_bar, IID_IClassFactory, nullptr));
    // The factory asked for a missing interface stays cached.
    IUnknown* again = nullptr;
    // The factory refused for ICommand above is still the one cached afterwards.
    ASSERT_EQ(S_OK, entry().get_class_object(CLSID_ko_selvor_tool_bar, IID_IUnknown,
                                             reinterpret_cast<void**>(&again)));
    IUnknown* same = nullptr;
    ASSERT_EQ(S_OK, entry().get_class_object(CLSID_ko_selvor_tool_bar, IID_IUnknown,
                                             reinterpret_cast<void**>(&same)));
    EXPECT_EQ(again, same);
    again->Release();
    same->Release();
}

// An object that aggregates another and counts what reaches its IUnknown.
class outer_object : public IUnknown {
public:
    // IUnknown is answered by the outer object itself. Every other interface is forwarded to the
    // inner object's non-delegating IUnknown, and each query is counted.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        ++queries;
        if (riid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, object) : E_NOINTERFACE;
    }
    // The counts never delete anything because the object lives on the stack. The starting value
    // of 1 stands for the test's own reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    IUnknown* inner = nullptr;
    ULONG refs = 1;
    int queries = 0;
};

TEST_F(module_test, CreationPlainAndAggregated) {
    TComInterface<IClassFactory> commands = factory(CLSID_ko_selvor_command_impl);
    void* out = this;
    // An unsupported interface is refused with a null out pointer. The object built for the
    // request is destroyed again, as the unload check shows.
    EXPECT_EQ(E_NOINTERFACE, commands->CreateInstance(nullptr, IID_IDispatch, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(S_OK, entry().can_unload_now()) << "the refused object is gone again";
    EXPECT_EQ(E_POINTER, commands->CreateInstance(nullptr, IID_ICommand, nullptr));

    // A plain object: one identity for all its interfaces.
    TComInterface<ICommand> command = new_command();
    IUnknown* identity1 = nullptr;
    IUnknown* identity2 = nullptr;
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(S_OK, command->QueryInterface(IID_IConnectionPointContainer,
                                            reinterpret_cast<void**>(&container)));
    command->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity1));
    container->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity2));
    // Both interfaces must give the same IUnknown pointer, which is COM's rule for object
    // identity.
    EXPECT_EQ(identity1, identity2);
    identity1->Release();
    identity2->Release();
    container->Release();
    command.Reset();

    // Aggregated: only as IUnknown; its interfaces answer through the outer object.
    outer_object outer;
    // With an outer object, any interface but IUnknown is refused with CLASS_E_NOAGGREGATION.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, commands->CreateInstance(&outer, IID_ICommand, &out));
    IUnknown* inner = nullptr;
    ASSERT_EQ(S_OK,
              commands->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    outer.inner = inner;
    ICommand* aggregated = nullptr;
    // An interface from the inner object counts on the outer one, so its refs go from 1 to 2.
    ASSERT_EQ(S_OK, inner->QueryInterface(IID_ICommand, reinterpret_cast<void**>(&aggregated)));
    EXPECT_EQ(2u, outer.refs) << "the interface counts on the outer object";
    IUnknown* outer_identity = nullptr;
    const int queries = outer.queries;
    // QueryInterface through an aggregated interface delegates to the outer object. It returns
    // &outer and raises the query count by one.
    aggregated->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&outer_identity));
    EXPECT_EQ(outer_identity, &outer);
    EXPECT_EQ(queries + 1, outer.queries);
    outer_identity->Release();
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(S_OK, aggregated->get_Enabled(&enabled));
    EXPECT_EQ(VARIANT_TRUE, enabled);
    aggregated->Release();
    // Releasing the interface lowers the outer count back to 1, while the inner object stays
    // alive.
    EXPECT_EQ(1u, outer.refs);
    EXPECT_EQ(S_FALSE, entry().can_unload_now());
    // Only the inner object's own Release, here returning 0, destroys it and lets the module
    // unload.
    EXPECT_EQ(0u, inner->Release());
    EXPECT_EQ(S_OK, entry().can_unload_now());
}

TEST_F(module_test, UnloadWaitsForObjectsAndLocksButNotForAHeldFactory) {
    TComInterface<IClassFactory> held = factory(CLSID_ko_selvor_tool_bar);
    // A factory that is merely held does not keep the module loaded.
    EXPECT_EQ(S_OK, entry().can_unload_now());
    {
        TComInterface<ICommand> command = new_command();
        TComInterface<IToolBarDef> toolbar = new_toolbar();
        EXPECT_EQ(S_FALSE, entry().can_unload_now());
        command.Reset();
        // The toolbar alone is still enough to block unloading.
        EXPECT_EQ(S_FALSE, entry().can_unload_now());
    }
    EXPECT_EQ(S_OK, entry().can_unload_now());
    EXPECT_EQ(S_OK, held->LockServer(TRUE));
    EXPECT_EQ(S_OK, held->LockServer(TRUE));
    EXPECT_EQ(S_FALSE, entry().can_unload_now());
    held->LockServer(FALSE);
    // Locks are counted: two LockServer(TRUE) calls need two unlocks.
    EXPECT_EQ(S_FALSE, entry().can_unload_now());
    held->LockServer(FALSE);
    EXPECT_EQ(S_OK, entry().can_unload_now());
}

using sink_object = ko_test::counting_sink;

TEST_F(module_test, ConnectionPointTakesFiveSinksOfItsEventsInterface) {
    struct point_case {
        const char* name;
        IUnknown* object;
        const IID* events;
    };
    TComInterface<ICommand> command = new_command();
    TComInterface<IToolBarDef> toolbar = new_toolbar();
    for (const point_case& c :
         {point_case{"command", command.get(), &DIID_Iko_selvor_command_implEvents},
          point_case{"toolbar", toolbar.get(), &DIID_Iko_selvor_tool_barEvents}}) {
        SCOPED_TRACE(c.name);
        TComInterface<IConnectionPointContainer> container;
        ASSERT_EQ(S_OK, c.object->QueryInterface(IID_IConnectionPointContainer,
                                                 reinterpret_cast<void**>(&container)));
        TComInterface<IConnectionPoint> point;
        // Only the object's own events interface has a connection point. IDispatch finds none.
        EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IDispatch, &point));
        ASSERT_EQ(S_OK, container->FindConnectionPoint(*c.events, &point));
        IID iid{};
        point->GetConnectionInterface(&iid);
        EXPECT_TRUE(iid == *c.events);

        // The two sinks are built with different interface IDs: the sink with the point's events
        // interface, the stranger with IClassFactory.
        sink_object sink(*c.events), stranger(IID_IClassFactory);
        DWORD cookies[5] = {};
        for (DWORD& cookie : cookies)
            EXPECT_EQ(S_OK, point->Advise(&sink, &cookie));
        DWORD cookie = 0;
        // Five connections are the limit, so a sixth is refused.
        EXPECT_EQ(CONNECT_E_ADVISELIMIT, point->Advise(&sink, &cookie));
        // The sink's count of 6 is its own 1 plus the 5 references the point keeps.
        EXPECT_EQ(6u, sink.refs);
        EXPECT_EQ(S_OK, point->Unadvise(cookies[2]));
        // A cookie works only once, and an unknown cookie such as 99 is refused too.
        EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookies[2]));
        EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(99));
        EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(&stranger, &cookie));
        // The refused stranger is left with no reference held on it.
        EXPECT_EQ(1u, stranger.refs);
        // The slot freed by Unadvise can be taken again, bringing the connections back to five.
        EXPECT_EQ(S_OK, point->Advise(&sink, &cookie));

        TComInterface<IEnumConnections> connections;
        ASSERT_EQ(S_OK, point->EnumConnections(&connections));
        CONNECTDATA data[6];
        ULONG fetched = 0;
        // Asking for 6 yields the 5 that exist and S_FALSE.
        EXPECT_EQ(S_FALSE, connections->Next(6, data, &fetched));
        EXPECT_EQ(5u, fetched);
        for (ULONG i = 0; i < fetched; ++i)
            data[i].pUnk->Release();
        connections.Reset();
        point.Reset();
        container.Reset();
        // The object's final release lets go of every sink.
        if (c.object == command.get())
            command.Reset();
        else
            toolbar.Reset();
        // Only the sink's own reference is left.
        EXPECT_EQ(1u, sink.refs);
    }
    EXPECT_EQ(S_OK, entry().can_unload_now());
}

// An enumerator is code of the module like the objects: while one is held
// the module must not be unloaded, whichever of the object's references went
// before it.
TEST_F(module_test, AnEnumeratorKeepsTheModuleLoaded) {
    for (const bool connections : {true, false}) {
        SCOPED_TRACE(connections ? "connections" : "connection points");
        TComInterface<IConnectionPointContainer> container;
        // The temporary command goes away at the end of the statement, leaving the container as
        // its only holder.
        ASSERT_EQ(S_OK, new_command()->QueryInterface(IID_IConnectionPointContainer,
                                                      reinterpret_cast<void**>(&container)));
        TComInterface<IConnectionPoint> point;
        ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID_Iko_selvor_command_implEvents, &point));
        IUnknown* enumerator = nullptr;
        if (connections)
            ASSERT_EQ(S_OK,
                      point->EnumConnections(reinterpret_cast<IEnumConnections**>(&enumerator)));
        else
            ASSERT_EQ(S_OK, container->EnumConnectionPoints(
                                reinterpret_cast<IEnumConnectionPoints**>(&enumerator)));
        // Releasing the container and the point first leaves the enumerator as the module's last
        // live object.
        container.Reset();
        point.Reset();
        EXPECT_EQ(S_FALSE, entry().can_unload_now());
        // Returning 0 means the enumerator is destroyed, and only then may the module unload.
        EXPECT_EQ(0u, enumerator->Release());
        EXPECT_EQ(S_OK, entry().can_unload_now());
    }
}

} // namespace
} // namespace ko_server_test
