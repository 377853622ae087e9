// The enumerators of the server's connection points under allocations that
// fail: each operation that hands out an enumerator answers E_OUTOFMEMORY
// with no enumerator, never lets std::bad_alloc cross the interface, and
// keeps no reference it was given.
#include <functional>
#include <new>

#include <gtest/gtest.h>

#include <ocidl.h>
#include <utilcls.h>

#include "failing_new.h"
#include "profile/vyt_selvor_tlb.h"
#include "server_module.h"
#include "support/counting_sink.h"

using namespace Vyt_selvor_tlb;

namespace {

// One operation that hands out an enumerator through its out pointer.
struct hand_out_case {
    const char* name;
    std::function<HRESULT(IUnknown**)> call;
};

// Runs the operation with the first allocation failing, then the second, and
// so on until it succeeds. Gives the number of failed rounds.
int fail_each_allocation(const hand_out_case& c) {
    int failures = 0;
    for (long count = 0;; ++count) {
        const long before = failing_new::live_blocks();
        IUnknown* out = reinterpret_cast<IUnknown*>(&failures); // anything but null
        failing_new::fail_after(count);
        HRESULT hr = E_FAIL;
        try {
            hr = c.call(&out);
        } catch (const std::bad_alloc&) {
            failing_new::reset();
            ADD_FAILURE() << c.name << ": std::bad_alloc left the call, allocation " << count;
            return failures;
        }
        const bool failed = failing_new::failed();
        failing_new::reset();
        if (!failed) {
            EXPECT_EQ(S_OK, hr) << c.name;
            if (SUCCEEDED(hr) && out)
                out->Release();
            return failures;
        }
        ++failures;
        EXPECT_EQ(E_OUTOFMEMORY, hr) << c.name << ": allocation " << count;
        EXPECT_EQ(nullptr, out) << c.name << ": allocation " << count;
        EXPECT_EQ(before, failing_new::live_blocks()) << c.name << ": allocation " << count;
    }
}

TEST(AllocationFailure, EnumeratorsAnswerOutOfMemory) {
    TComInterface<IConnectionPointContainer> container;
    {
        TComInterface<IClassFactory> factory;
        ASSERT_EQ(S_OK,
                  server_module::get_class_object(CLSID_ko_selvor_command_impl, IID_IClassFactory,
                                                  reinterpret_cast<void**>(&factory)));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IConnectionPointContainer,
                                                reinterpret_cast<void**>(&container)));
    }
    TComInterface<IConnectionPoint> point;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID_Iko_selvor_command_implEvents, &point));
    ko_test::counting_sink sink(DIID_Iko_selvor_command_implEvents);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
    TComInterface<IEnumConnectionPoints> points;
    ASSERT_EQ(S_OK, container->EnumConnectionPoints(&points));
    TComInterface<IEnumConnections> connections;
    ASSERT_EQ(S_OK, point->EnumConnections(&connections));

    const hand_out_case cases[] = {
        {"EnumConnectionPoints",
         [&](IUnknown** out) {
             return container->EnumConnectionPoints(reinterpret_cast<IEnumConnectionPoints**>(out));
         }},
        {"EnumConnections",
         [&](IUnknown** out) {
             return point->EnumConnections(reinterpret_cast<IEnumConnections**>(out));
         }},
        {"IEnumConnectionPoints::Clone",
         [&](IUnknown** out) {
             return points->Clone(reinterpret_cast<IEnumConnectionPoints**>(out));
         }},
        {"IEnumConnections::Clone",
         [&](IUnknown** out) {
             return connections->Clone(reinterpret_cast<IEnumConnections**>(out));
         }},
    };
    for (const hand_out_case& c : cases)
        EXPECT_GE(fail_each_allocation(c), 2) << c.name << ": the enumerator and its items";

    connections.Reset();
    points.Reset();
    EXPECT_EQ(2u, sink.refs) << "the connection's own reference alone";
    point.Reset();
    container.Reset();
    EXPECT_EQ(1u, sink.refs) << "the command let go of its sink";
    EXPECT_EQ(S_OK, server_module::can_unload_now());
}

} // namespace
