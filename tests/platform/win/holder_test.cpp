/*
 * Checks how TComInterface holds references, counted through test_object's refs field: copying,
 * moving, taking an out-parameter address, Attach and Detach, and converting through
 * QueryInterface. ui_recorder captures the message boxes, which is how a failed conversion is
 * checked to show its message before throwing.
 */
#include <gtest/gtest.h>

#include "test_objects.h"
#include "utilcls.h"

namespace {

TEST(Holder, HoldsOneReferenceAndReleasesItWhenItGoes) {
    test_object a, b;
    {
        // Building from a raw pointer adds one reference, and copying adds another.
        TComInterface<ITestThing> h(&a);
        EXPECT_EQ(1u, a.refs);
        TComInterface<ITestThing> copy = h;
        EXPECT_EQ(2u, a.refs);
        copy = &b; // gets another: the first is released
        EXPECT_EQ(1u, a.refs);
        EXPECT_EQ(1u, b.refs);
        // A move takes the reference over without AddRef and leaves the source unbound.
        TComInterface<ITestThing> moved = std::move(copy);
        EXPECT_EQ(1u, b.refs);
        EXPECT_FALSE(copy.IsBound());
        LONG v = 0;
        moved->Value(&v);
        // A default test_object reports 7.
        EXPECT_EQ(7, v);
    }
    EXPECT_EQ(0u, a.refs);
    EXPECT_EQ(0u, b.refs);
}

TEST(Holder, OutParameterReleasesFirstAndAttachDetachKeepCounts) {
    test_object a, b;
    TComInterface<ITestThing> h(&a);
    // Taking the address releases the held object first, so the slot starts null for an out
    // parameter and a.refs drops to 0.
    ITestThing** slot = &h;
    EXPECT_EQ(0u, a.refs);
    EXPECT_EQ(nullptr, *slot);
    // Attach adopts a reference without AddRef, so the test adds one first; Detach hands it back
    // without Release, so the caller releases it.
    b.AddRef();
    h.Attach(&b);
    EXPECT_EQ(1u, b.refs);
    ITestThing* raw = h.Detach();
    EXPECT_EQ(&b, raw);
    EXPECT_EQ(1u, b.refs);
    raw->Release();
    EXPECT_EQ(nullptr, h.get());
}

TEST(Holder, ConvertsThroughQueryInterface) {
    ui_recorder ui;
    test_object dispatch(5, true);
    TComInterface<ITestThing> thing(&dispatch);
    {
        // Converting to another interface goes through QueryInterface, and each successful one
        // adds a reference.
        TComInterface<IDispatch> d = thing;
        EXPECT_EQ(2u, dispatch.refs);
        TComInterface<IUnknown> u;
        u = d;
        EXPECT_EQ(3u, dispatch.refs);
    }
    EXPECT_EQ(1u, dispatch.refs);
    // An empty source is not asked.
    TComInterface<ITestThing> empty;
    // An empty source gives an empty holder, with no query and no message box.
    TComInterface<IDispatch> none = empty;
    EXPECT_FALSE(none.IsBound());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(Holder, FailedConversionShowsTheCallAndThrows) {
    ui_recorder ui;
    test_object plain;
    TComInterface<ITestThing> thing(&plain);
    try {
        // On failure the message names the interface, its GUID text and the HRESULT in hex; the
        // same text is shown in an MB_OK box and then thrown as Exception.
        TComInterface<IDispatch> d = thing;
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, e.Message.find("QueryInterface for IDispatch"));
        EXPECT_NE(std::string::npos, e.Message.find("{00020400-0000-0000-C000-000000000046}"));
        EXPECT_NE(std::string::npos, e.Message.find("0x80004002"));
        ASSERT_EQ(1u, ui.boxes.size());
        EXPECT_EQ(e.Message, ui.boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK), ui.boxes[0].type);
    }
    // An assignment that fails keeps what the holder had.
    test_object dispatch(1, true);
    TComInterface<IDispatch> held(static_cast<IDispatch*>(&dispatch));
    // plain.refs at 1 shows that the failed query left no reference behind.
    EXPECT_THROW(held = thing, Exception);
    EXPECT_EQ(static_cast<IDispatch*>(&dispatch), held.get());
    EXPECT_EQ(1u, plain.refs);
}

} // namespace
