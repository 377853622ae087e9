#include "server_fixture.h"

#include <filesystem>

#include "ko_win_standin.h"
#include "support/ansi_path.h"

namespace ko_server_test {

private_registry::private_registry() {
    // Both settings take paths inside f_folder, which is built before this body runs, so the
    // test's registry file and short paths live in that folder.
    ko_win::set_registry_file(registry_file());
    ko_win::set_short_path_dir(f_folder.file("short"));
}

private_registry::~private_registry() {
    // Clears both settings here because f_folder, which holds those files, is destroyed only after
    // this body.
    ko_win::set_registry_file("");
    ko_win::set_short_path_dir("");
}

loaded_module::loaded_module(const std::string& path) {
    f_module = LoadLibraryA(ko_win::ansi_path(path).c_str());
    // After a failed load every entry point stays null; callers check handle() first, as SetUp
    // does.
    if (!f_module)
        return;
    // Through void*, as the platform's function pointers are cast.
    auto entry = [&](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(f_module, name));
    };
    // A missing export leaves its pointer null, since GetProcAddress returns null for a name it
    // cannot find.
    f_entry.get_class_object =
        reinterpret_cast<decltype(f_entry.get_class_object)>(entry("DllGetClassObject"));
    f_entry.can_unload_now =
        reinterpret_cast<decltype(f_entry.can_unload_now)>(entry("DllCanUnloadNow"));
    f_entry.register_server =
        reinterpret_cast<decltype(f_entry.register_server)>(entry("DllRegisterServer"));
    f_entry.unregister_server =
        reinterpret_cast<decltype(f_entry.unregister_server)>(entry("DllUnregisterServer"));
}

loaded_module::~loaded_module() {
    // Frees only a library that was loaded, so a failed load leaves nothing to free.
    if (f_module)
        FreeLibrary(f_module);
}

std::string module_path() {
    // Goes through ansi_path_to so LoadLibraryA, which takes ANSI paths, can open the module even
    // when the build folder's name holds letters outside code page 1251.
    return ko_test::ansi_path_to(KO_VYT_SELVOR);
}

void copy_module(const std::string& to) {
    // The target's folders are made first because copy_file does not create them; a file already
    // at the target is overwritten.
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(module_path(), to,
                               std::filesystem::copy_options::overwrite_existing);
}

std::string registry_value(const std::string& key_name, const char* name) {
    HKEY key = nullptr;
    // The two markers let a test tell a missing key from a key that lacks the value.
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key_name.c_str(), &key) != ERROR_SUCCESS)
        return "<no key>";
    char data[1024];
    DWORD size = sizeof data, type = 0;
    const LONG error =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || type != REG_SZ)
        return "<no value>";
    // size counts the terminating null of a REG_SZ, so one byte is dropped: a value "abc" comes
    // back with size 4 and yields 3 characters.
    return ko_win::ansi_to_utf8(std::string(data, size > 0 ? size - 1 : 0));
}

bool registry_key_exists(const std::string& key_name) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key_name.c_str(), &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string guid_text(REFGUID guid) {
    OLECHAR text[40];
    // A GUID in braces is 38 characters plus the terminator, so 40 is enough.
    StringFromGUID2(guid, text, 40);
    return ko_win::utf16_to_utf8(text);
}

std::string utf8(BSTR text) {
    std::string out = text ? ko_win::utf16_to_utf8(std::u16string(text, SysStringLen(text))) : "";
    // The BSTR is freed on every path, so the caller must neither use nor free it again.
    SysFreeString(text);
    return out;
}

void server_test::SetUp() {
    f_module = std::make_unique<loaded_module>(module_path());
    // ASSERT_* returns from SetUp on failure, so a failed load never reaches entry().
    ASSERT_NE(f_module->handle(), nullptr);
    ASSERT_NE(entry().get_class_object, nullptr);
    ASSERT_EQ(S_OK, entry().register_server());
}

void server_test::TearDown() {
    // Frees the module here, before f_registry's destructor clears the registry settings.
    f_module.reset();
}

TComInterface<IClassFactory> server_test::factory(REFCLSID clsid) {
    TComInterface<IClassFactory> f;
    // EXPECT rather than ASSERT: when this fails, the test goes on with whatever f holds.
    EXPECT_EQ(S_OK,
              entry().get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)));
    return f;
}

template <class T> TComInterface<T> server_test::create(REFCLSID clsid) {
    TComInterface<T> object;
    EXPECT_EQ(S_OK, factory(clsid)->CreateInstance(nullptr, TComInterface<T>::iid(),
                                                   reinterpret_cast<void**>(&object)));
    return object;
}

TComInterface<Esrisystemui_tlb::ICommand> server_test::new_command() {
    return create<Esrisystemui_tlb::ICommand>(Vyt_selvor_tlb::CLSID_ko_selvor_command_impl);
}

TComInterface<Esrisystemui_tlb::IToolBarDef> server_test::new_toolbar() {
    return create<Esrisystemui_tlb::IToolBarDef>(Vyt_selvor_tlb::CLSID_ko_selvor_tool_bar);
}

} // namespace ko_server_test
