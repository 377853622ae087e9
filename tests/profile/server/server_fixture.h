// The server module for tests: loaded through the platform's loader, with a
// registry file and a short-path folder of its own, and registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <utilcls.h>

#include "esri_com/esrisystemui_tlb.h"
#include "profile/vyt_selvor_tlb.h"
#include "support/dispatch_members.h"
#include "support/files.h"

namespace ko_server_test {

// The module's entry points, from the loaded library.
struct entry_points {
    HRESULT (*get_class_object)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*can_unload_now)() = nullptr;
    HRESULT (*register_server)() = nullptr;
    HRESULT (*unregister_server)() = nullptr;
};

// Gives the test a registry file and a short-path folder in a temporary
// folder of its own while it lives.
class private_registry {
public:
    private_registry();
    ~private_registry();
    const ko_test::temp_folder& folder() const { return f_folder; }
    std::string registry_file() const { return f_folder.file("registry.reg"); }

private:
    ko_test::temp_folder f_folder;
};

// Loads a copy of the module (or the module itself) with LoadLibraryA.
class loaded_module {
public:
    explicit loaded_module(const std::string& path);
    ~loaded_module();
    loaded_module(const loaded_module&) = delete;
    loaded_module& operator=(const loaded_module&) = delete;
    HMODULE handle() const { return f_module; }
    const entry_points& entry() const { return f_entry; }

private:
    HMODULE f_module = nullptr;
    entry_points f_entry;
};

// The four IDispatch members of a test object, none of them used.
using dispatch_stub = ko_test::dispatch_members<IDispatch>;

// The built module's path.
std::string module_path();
// Copies the module to a new path (folders made as needed).
void copy_module(const std::string& to);

// The default or named value of a key under HKEY_CLASSES_ROOT, or
// "<no key>" / "<no value>".
std::string registry_value(const std::string& key, const char* name = nullptr);
bool registry_key_exists(const std::string& key);
std::string guid_text(REFGUID guid);
std::string utf8(BSTR text); // frees the text

// A test with the module loaded and registered in a private registry.
class server_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The class factory of a class, as IClassFactory.
    TComInterface<IClassFactory> factory(REFCLSID clsid);
    template <class T> TComInterface<T> create(REFCLSID clsid);
    TComInterface<Esrisystemui_tlb::ICommand> new_command();
    TComInterface<Esrisystemui_tlb::IToolBarDef> new_toolbar();
    const entry_points& entry() const { return f_module->entry(); }

    private_registry f_registry;
    std::unique_ptr<loaded_module> f_module;
};

} // namespace ko_server_test
