// Registration in a private registry: the entries of both classes, the
// short path for a module in a folder with a space, unregistration, and
// registrations that cannot be written.
#include "server_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ko_win_standin.h"

using namespace Esrisystemui_tlb;
using namespace Vyt_selvor_tlb;

namespace ko_server_test {
namespace {

struct class_case {
    const CLSID* clsid;
    const char* prog_id;
    const char* help;
};
const class_case classes[] = {
    {&CLSID_ko_selvor_tool_bar, "vyt_selvor.ko_selvor_tool_bar", "ko_selvor_tool_bar"},
    {&CLSID_ko_selvor_command_impl, "vyt_selvor.ko_selvor_command_impl", "ko_selvor_command_impl"},
};

std::string typelib_key() {
    return "TypeLib\\" + guid_text(LIBID_vyt_selvor) + "\\1.0";
}

// Every entry of a class, with the path the class is registered under.
void expect_class_entries(const class_case& c, const std::string& server_path) {
    SCOPED_TRACE(c.prog_id);
    const std::string clsid = guid_text(*c.clsid);
    const std::string key = "CLSID\\" + clsid;
    EXPECT_EQ(c.help, registry_value(key));
    EXPECT_EQ(server_path, registry_value(key + "\\InprocServer32"));
    EXPECT_EQ("Apartment", registry_value(key + "\\InprocServer32", "ThreadingModel"));
    EXPECT_EQ(c.help, registry_value(c.prog_id));
    EXPECT_EQ(clsid, registry_value(std::string(c.prog_id) + "\\CLSID"));
    EXPECT_EQ(c.prog_id, registry_value(key + "\\ProgID"));
    EXPECT_EQ("1.0", registry_value(key + "\\Version"));
    EXPECT_EQ(guid_text(LIBID_vyt_selvor), registry_value(key + "\\Typelib"));
}

// The path the module at `module` is registered under as the classes'
// server: its own when it has no white space, else its short path, an alias
// without any that leads to it (a checkout under "My Projects", say).
void expect_server_path(const std::string& module, const std::string& server) {
    if (module.find_first_of(" \t") == std::string::npos) {
        EXPECT_EQ(module, server);
        return;
    }
    EXPECT_EQ(std::string::npos, server.find_first_of(" \t")) << server;
    EXPECT_TRUE(std::filesystem::equivalent(server, module)) << server;
}

std::string registered_server() {
    return registry_value("CLSID\\" + guid_text(CLSID_ko_selvor_command_impl) + "\\InprocServer32");
}

TEST(registration, WritesBothClassesAndTheTypeLibraryAndUnregistersTwice) {
    private_registry registry;
    loaded_module module(module_path());
    ASSERT_NE(module.handle(), nullptr);
    ASSERT_EQ(S_OK, module.entry().register_server());
    const std::string server = registered_server();
    expect_server_path(module_path(), server);
    for (const class_case& c : classes)
        expect_class_entries(c, server);
    EXPECT_EQ("vyt_selvor Library", registry_value(typelib_key()));
    EXPECT_EQ(module_path(), registry_value(typelib_key() + "\\0\\win32"));
    const std::string folder = module_path().substr(0, module_path().rfind('/') + 1);
    EXPECT_EQ(folder, registry_value(typelib_key() + "\\HELPDIR"));

    // The registered classes are created by ProgID through the registry.
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(u"vyt_selvor.ko_selvor_tool_bar", &clsid));
    TComInterface<IToolBarDef> toolbar;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IToolBarDef,
                                     reinterpret_cast<void**>(&toolbar)));
    toolbar.Reset();

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(S_OK, module.entry().unregister_server());
        for (const class_case& c : classes) {
            EXPECT_FALSE(registry_key_exists("CLSID\\" + guid_text(*c.clsid)));
            EXPECT_FALSE(registry_key_exists(c.prog_id));
        }
        EXPECT_EQ(module_path(), registry_value(typelib_key() + "\\0\\win32"));
    }
}

TEST(registration, ModuleInAFolderWithASpaceRegistersItsShortPath) {
    private_registry registry;
    const std::string copy = registry.folder().file("Program Files/ko/vyt_selvor.so");
    copy_module(copy);
    loaded_module module(copy);
    ASSERT_NE(module.handle(), nullptr);
    ASSERT_EQ(S_OK, module.entry().register_server());
    const std::string server = registered_server();
    expect_server_path(copy, server);
    expect_class_entries(classes[0], server);
    expect_class_entries(classes[1], server);
    EXPECT_EQ(copy, registry_value(typelib_key() + "\\0\\win32"));
    EXPECT_EQ(registry.folder().file("Program Files/ko/"),
              registry_value(typelib_key() + "\\HELPDIR"));
    // The class is made through the registered short path.
    TComInterface<ICommand> command;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_ko_selvor_command_impl, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ICommand, reinterpret_cast<void**>(&command)));
    command.Reset();
    EXPECT_EQ(S_OK, module.entry().unregister_server());
}

TEST(registration, FailuresAreReportedAndNothingIsWritten) {
    // A module path that does not fit the 260-character buffer.
    {
        private_registry registry;
        const std::string deep = registry.folder().file(std::string(120, 'a') + "/" +
                                                        std::string(120, 'b') + "/vyt_selvor.so");
        copy_module(deep);
        loaded_module module(deep);
        ASSERT_NE(module.handle(), nullptr);
        EXPECT_TRUE(FAILED(module.entry().register_server()));
        EXPECT_FALSE(registry_key_exists("CLSID\\" + guid_text(CLSID_ko_selvor_tool_bar)));
        EXPECT_FALSE(registry_key_exists(typelib_key()));
    }
    // A registry that cannot be written: the failure comes back.
    {
        private_registry registry;
        const std::string blocker = registry.folder().file("blocker");
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ko_win::set_registry_file(blocker + "/registry.reg");
        loaded_module module(module_path());
        ASSERT_NE(module.handle(), nullptr);
        EXPECT_TRUE(FAILED(module.entry().register_server()));
        EXPECT_EQ(S_OK, module.entry().unregister_server());
    }
}

// Keys that stay registered are a failure: an uninstaller told otherwise
// would delete a module that the host still finds in the registry.
TEST(registration, UnregistrationThatLeavesTheKeysIsAnError) {
    private_registry registry;
    loaded_module module(module_path());
    ASSERT_NE(module.handle(), nullptr);
    ASSERT_EQ(S_OK, module.entry().register_server());
    namespace fs = std::filesystem;
    const fs::perms writable = fs::status(registry.registry_file()).permissions();
    fs::permissions(registry.registry_file(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(FAILED(module.entry().unregister_server()));
    for (const class_case& c : classes) {
        EXPECT_TRUE(registry_key_exists("CLSID\\" + guid_text(*c.clsid))) << c.prog_id;
        EXPECT_TRUE(registry_key_exists(c.prog_id));
    }
    fs::permissions(registry.registry_file(), writable);
    EXPECT_EQ(S_OK, module.entry().unregister_server());
    EXPECT_FALSE(registry_key_exists("CLSID\\" + guid_text(CLSID_ko_selvor_tool_bar)));
}

// A subkey that a program of the wide functions named in characters the
// ANSI code page lacks is listed as '?', a name that does not reach it.
// Unregistration reports the key it leaves rather than taking it for gone;
// the other keys are still removed.
TEST(registration, AKeyThatCannotBeReachedByItsNameIsReportedAsLeft) {
    private_registry registry;
    loaded_module module(module_path());
    ASSERT_NE(module.handle(), nullptr);
    ASSERT_EQ(S_OK, module.entry().register_server());
    const std::string key = "CLSID\\" + guid_text(CLSID_ko_selvor_command_impl);
    const std::string stray = u8"[HKEY_CLASSES_ROOT\\" + key + u8"\\InprocServer32\\設定]\n";
    std::ofstream(registry.registry_file(), std::ios::app) << stray << "@=\"x\"\n";
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_CANTOPEN), module.entry().unregister_server());
    EXPECT_TRUE(registry_key_exists(key + "\\InprocServer32"));
    EXPECT_NE(std::string::npos, ko_test::read_file(registry.registry_file()).find(stray));
    EXPECT_FALSE(registry_key_exists("vyt_selvor.ko_selvor_command_impl"));
    EXPECT_FALSE(registry_key_exists("CLSID\\" + guid_text(CLSID_ko_selvor_tool_bar)));
    EXPECT_FALSE(registry_key_exists("vyt_selvor.ko_selvor_tool_bar"));
}

TEST(registration, TypeLibraryDescribesTheClassesWithTheDeclaredIdentifiers) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(S_OK, LoadTypeLib(ko_win::utf8_to_utf16(module_path()).c_str(), &lib));
    TLIBATTR* attr = nullptr;
    lib->GetLibAttr(&attr);
    EXPECT_TRUE(attr->guid == LIBID_vyt_selvor);
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    EXPECT_EQ(0u, attr->lcid);
    lib->ReleaseTLibAttr(attr);
    struct type_case {
        const GUID* guid;
        TYPEKIND kind;
        const char* help;
    };
    const type_case types[] = {
        {&DIID_Iko_selvor_tool_barEvents, TKIND_DISPATCH,
         "Events interface for ko_selvor_tool_bar Object"},
        {&CLSID_ko_selvor_tool_bar, TKIND_COCLASS, "ko_selvor_tool_bar"},
        {&DIID_Iko_selvor_command_implEvents, TKIND_DISPATCH,
         "Events interface for ko_selvor_command_impl Object"},
        {&CLSID_ko_selvor_command_impl, TKIND_COCLASS, "ko_selvor_command_impl"},
    };
    ASSERT_EQ(4u, lib->GetTypeInfoCount());
    for (UINT i = 0; i < 4; ++i) {
        ITypeInfo* info = nullptr;
        ASSERT_EQ(S_OK, lib->GetTypeInfo(i, &info));
        TYPEATTR* t = nullptr;
        info->GetTypeAttr(&t);
        EXPECT_TRUE(t->guid == *types[i].guid) << i;
        EXPECT_EQ(types[i].kind, t->typekind);
        if (t->typekind == TKIND_COCLASS) {
            EXPECT_EQ(TYPEFLAG_FCANCREATE, t->wTypeFlags) << "creatable, not aggregatable";
        }
        info->ReleaseTypeAttr(t);
        BSTR help = nullptr;
        info->GetDocumentation(MEMBERID_NIL, nullptr, &help, nullptr, nullptr);
        EXPECT_EQ(types[i].help, utf8(help));
        info->Release();
    }
    lib->Release();
}

} // namespace
} // namespace ko_server_test
