/*
 * Checks the COM activation layer: per-thread initialization counting, activation through class
 * objects registered with CoRegisterClassObject, matching of server contexts, argument checks,
 * OleRun, and ProgID and CLSID lookups through the registry. The Com fixture initializes COM
 * before each test and uninitializes it after. It also holds a temp_registry for the test's
 * lifetime. The tests follow each test_factory's reference count through its refs field to see
 * when registration, creation and revocation take or drop a reference.
 */
#include <gtest/gtest.h>

#include "test_objects.h"
#include "windows.h"

namespace {

// The two class ids differ only in their second field; CLSID_Nowhere is never registered, so any
// lookup of it takes the not-found paths.
DEFINE_GUID(CLSID_TestThing, 0x6a3c1f20, 0x2222, 0x4a4a, 0x9b, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44,
            0x55);
DEFINE_GUID(CLSID_Nowhere, 0x6a3c1f20, 0x3333, 0x4a4a, 0x9b, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44,
            0x55);

class Com : public testing::Test {
protected:
    // ASSERT stops the test if initialization fails, and each SetUp is paired with one
    // CoUninitialize in TearDown.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
    temp_registry registry;
};

// Uses a plain TEST rather than the fixture, because the thread must start without COM
// initialized.
TEST(ComInit, CountsPerThreadAndGuardsActivation) {
    void* object = nullptr;
    // The missing initialization is reported ahead of the class lookup, even for an unregistered
    // class.
    EXPECT_EQ(CO_E_NOTINITIALIZED,
              CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_ALL, IID_IUnknown, &object));
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    // A second initialization on the same thread returns S_FALSE, and it needs its own
    // CoUninitialize; after both, a new CoInitialize returns S_OK again.
    EXPECT_EQ(S_FALSE, CoInitialize(nullptr));
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    CoUninitialize();
}

TEST_F(Com, RegisteredClassObjectCreatesInstances) {
    test_factory factory(42);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestThing, &factory, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie));
    // Registration holds exactly one reference to the factory.
    EXPECT_EQ(1u, factory.refs);

    ITestThing* thing = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_ITestThing,
                                     reinterpret_cast<void**>(&thing)));
    LONG value = 0;
    thing->Value(&value);
    EXPECT_EQ(42, value);
    EXPECT_EQ(S_OK, OleRun(thing));
    thing->Release();
    // CoCreateInstance's temporary reference to the factory is gone again, so the count returns to
    // the registration's 1.
    EXPECT_EQ(1u, factory.refs); // the factory was released after use

    IUnknown* unknown = nullptr;
    // The class exists but its object lacks IDispatch, so the out pointer is set to null.
    EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IDispatch,
                                              reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(nullptr, unknown);
    // A non-null outer unknown asks for aggregation, which this factory refuses.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(CLSID_TestThing, &factory, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)));

    ASSERT_EQ(S_OK, CoRevokeClassObject(cookie));
    // Revoking drops the registration's reference; the cookie is then unknown, and so is the
    // class.
    EXPECT_EQ(0u, factory.refs);
    EXPECT_EQ(CO_E_OBJNOTREG, CoRevokeClassObject(cookie));
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)));
}

TEST_F(Com, ContextOfTheRegistrationMustMatch) {
    test_factory factory(1);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestThing, &factory, CLSCTX_LOCAL_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie));
    void* object = nullptr;
    // A LOCAL_SERVER registration is not found by an in-process-only request, but CLSCTX_ALL
    // includes it.
    EXPECT_EQ(
        CLASS_E_CLASSNOTAVAILABLE,
        CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object));
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown, &object));
    static_cast<IUnknown*>(object)->Release();
    CoRevokeClassObject(cookie);
}

TEST_F(Com, UnknownClassAndBadArguments) {
    // Preset to a non-null value to show that the failure writes nullptr.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_ALL, IID_IUnknown, &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(E_POINTER,
              CoCreateInstance(CLSID_Nowhere, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr));
    test_factory factory(1);
    // A null cookie pointer is refused before anything is registered.
    EXPECT_EQ(E_INVALIDARG, CoRegisterClassObject(CLSID_TestThing, &factory, CLSCTX_ALL,
                                                  REGCLS_MULTIPLEUSE, nullptr));
}

TEST_F(Com, OleRunRunsRunnableObjectsOnly) {
    // runs counts the calls OleRun makes, and refs at 0 shows OleRun leaves no reference behind;
    // the plain object still gets S_OK.
    test_object runnable(1, false, true);
    test_object plain;
    EXPECT_EQ(S_OK, OleRun(static_cast<ITestThing*>(&runnable)));
    EXPECT_EQ(1, runnable.runs);
    EXPECT_EQ(0u, runnable.refs);
    EXPECT_EQ(S_OK, OleRun(static_cast<ITestThing*>(&plain)));
    EXPECT_EQ(E_INVALIDARG, OleRun(nullptr));
}

TEST_F(Com, ProgIdsGoThroughTheRegistry) {
    LPOLESTR prog_id = nullptr;
    // With no registry keys yet, the class has no ProgID.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(CLSID_TestThing, &prog_id));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyA(HKEY_CLASSES_ROOT,
                            "CLSID\\{6A3C1F20-2222-4A4A-9B01-001122334455}\\ProgID", &key));
    // 11 bytes are the 10 characters of "test.thing" and their terminator.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("test.thing"), 11);
    RegCloseKey(key);
    // The reverse mapping is stored under a differently cased name, "Test.Thing".
    RegSetValueA(HKEY_CLASSES_ROOT, "Test.Thing\\CLSID", REG_SZ,
                 "{6A3C1F20-2222-4A4A-9B01-001122334455}", 0);

    ASSERT_EQ(S_OK, ProgIDFromCLSID(CLSID_TestThing, &prog_id));
    EXPECT_EQ(u"test.thing", std::u16string(prog_id));
    CoTaskMemFree(prog_id);
    CLSID clsid;
    // Found under the "Test.Thing" key, which shows that ProgID lookup ignores case.
    ASSERT_EQ(S_OK, CLSIDFromProgID(u"test.thing", &clsid)); // letter case ignored
    EXPECT_TRUE(clsid == CLSID_TestThing);
    // CLSIDFromString also accepts a ProgID, not only braced text.
    ASSERT_EQ(S_OK, CLSIDFromString(u"Test.Thing", &clsid));
    // An unknown ProgID gives CO_E_CLASSSTRING.
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromProgID(u"No.Such", &clsid));
}

} // namespace
