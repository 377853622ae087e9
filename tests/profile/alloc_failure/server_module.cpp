/*
 * A googletest global environment loads the server library before any test and frees it after all
 * of them. SetUp looks up DllGetClassObject and DllCanUnloadNow into file-scope pointers, which
 * get_class_object and can_unload_now call straight through, so these are usable only between
 * SetUp and TearDown. SetUp also gives ko_vcl the module as its resource instance.
 */
#include "server_module.h"

#include <gtest/gtest.h>

#include "ko_vcl_standin.h"
#include "ko_win_standin.h"
#include "support/ansi_path.h"

namespace server_module {
namespace {

HRESULT (*g_get_class_object)(REFCLSID, REFIID, void**) = nullptr;
HRESULT (*g_can_unload_now)() = nullptr;

class environment : public ::testing::Environment {
public:
    void SetUp() override {
        f_module = LoadLibraryA(ko_win::ansi_path(ko_test::ansi_path_to(KO_VYT_SELVOR)).c_str());
        ASSERT_NE(f_module, nullptr);
        // Through void*, as the platform's function pointers are cast.
        g_get_class_object = reinterpret_cast<decltype(g_get_class_object)>(
            reinterpret_cast<void*>(GetProcAddress(f_module, "DllGetClassObject")));
        g_can_unload_now = reinterpret_cast<decltype(g_can_unload_now)>(
            reinterpret_cast<void*>(GetProcAddress(f_module, "DllCanUnloadNow")));
        ASSERT_NE(g_get_class_object, nullptr);
        ASSERT_NE(g_can_unload_now, nullptr);
        ko_vcl::set_resource_instance(f_module);
    }
    void TearDown() override {
        // Cleared before FreeLibrary, as the handle would no longer name a loaded module.
        ko_vcl::set_resource_instance(nullptr);
        g_get_class_object = nullptr;
        g_can_unload_now = nullptr;
        FreeLibrary(f_module);
    }

private:
    HMODULE f_module = nullptr;
};

// Registered during static initialization; googletest takes ownership of the environment and runs
// it around every test.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new environment);

} // namespace

HRESULT get_class_object(REFCLSID clsid, REFIID riid, void** object) {
    return g_get_class_object(clsid, riid, object);
}

HRESULT can_unload_now() {
    return g_can_unload_now();
}

} // namespace server_module
