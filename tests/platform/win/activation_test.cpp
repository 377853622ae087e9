/*
 * Tests how the platform layer loads shared-object servers and activates classes through its
 * registry. The tests cover loading and freeing a module with its attach and detach notices,
 * refusing paths that are no loadable shared object, finding resources, registering and
 * unregistering a server, and creating objects through the registry or through a class object
 * registered in the process. Each test works on a copy of the test server in a folder whose path
 * has a space, under the registry object's folder, with a short-path folder set there too. The
 * server's debug-output notices are gathered into events. Every setting SetUp makes is undone by
 * TearDown, so no test sees another's registry, handler or short-path folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "test_objects.h"
#include "utilcls.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// The class and library identifiers whose text forms make up the CLSID and TypeLib key names the
// tests read.
DEFINE_GUID(CLSID_TestThing, 0x5C1D7F10, 0x0000, 0x4B2B, 0x8C, 0x3C, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
            0x03);
DEFINE_GUID(LIBID_TestServer, 0x5C1D7F10, 0x0000, 0x4B2B, 0x8C, 0x3C, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
            0x01);

// The signature of the exports called through call: DllRegisterServer and DllUnregisterServer take
// no arguments and return an HRESULT.
typedef HRESULT(STDAPICALLTYPE* entry_fn)();

// Reads a value under HKEY_CLASSES_ROOT, the key's default value when name is null. It returns
// marker text instead of failing, so an EXPECT_EQ shows which step was missing: "<no key>" when
// the key does not open, "<no value>" when the query fails.
std::string read_value(const std::string& key, const char* name = nullptr) {
    HKEY k;
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k) != ERROR_SUCCESS)
        return "<no key>";
    char buf[1024];
    // size goes in as the buffer's capacity and comes back as the number of bytes written.
    DWORD size = sizeof buf;
    LONG r = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? buf : "<no value>";
}

// Reads the whole file as bytes, with no newline translation, to compare with resource data or
// written output; a file that does not open gives an empty string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test server copied into a folder whose path has a space, a registry
// and a short-path folder of the test's own, and the server's attach and
// detach notices.
class Activation : public testing::Test {
protected:
    void SetUp() override {
        // The space in this name lets the registration test check that InprocServer32 holds a path
        // without one.
        folder = registry.dir + "/server folder";
        fs::create_directories(folder);
        server = folder + "/ko_test_server.so";
        fs::copy_file(KO_TEST_SERVER, server);
        // Set before any registration, so DllRegisterServer can write a short path; the
        // registration test checks that this path names the same inode as server.
        ko_win::set_short_path_dir(registry.dir + "/short");
        // Each debug-output string the server writes is appended here. Comparing events with
        // "attach ready" and "detach ready" shows when the library was really loaded and unloaded.
        ko_win::set_debug_output_handler([this](const char* s) { events.push_back(s); });
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override {
        // Unused libraries are freed while the handler still points at this fixture, so notices
        // written while unloading land in events and not in a later test.
        CoFreeUnusedLibraries();
        CoUninitialize();
        ko_win::set_debug_output_handler(nullptr);
        ko_win::set_short_path_dir("");
    }

    // Looks up an export by name and calls it. A missing export gives E_NOTIMPL instead of a call
    // through null, so an absent entry shows as a failed expectation. The cast goes through void*
    // to turn the procedure address into the entry type.
    HRESULT call(HMODULE module, const char* name) {
        auto fn = reinterpret_cast<entry_fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        return fn ? fn() : E_NOTIMPL;
    }

    // Loads the copied server, runs its DllRegisterServer and frees it. An ASSERT here returns
    // only from this helper, so the calling test carries on after a failure.
    void register_server() {
        HMODULE module = LoadLibraryA(server.c_str());
        ASSERT_NE(nullptr, module);
        ASSERT_EQ(S_OK, call(module, "DllRegisterServer"));
        FreeLibrary(module);
    }

    // Gives dir, under which every path of the test is made, and file, whose mode the
    // unloadable-path test widens.
    temp_registry registry;
    std::string folder, server;
    std::vector<std::string> events;
};

// LoadLibraryA sends the attach notice on the first load only, and FreeLibrary sends the detach
// notice on the last free only.
TEST_F(Activation, LoadAndFreeRunTheEntryFunctionAfterAndBeforeStaticObjects) {
    HMODULE module = LoadLibraryA(server.c_str());
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(std::vector<std::string>{"attach ready"}, events);
    // A second load of the same path gives the same handle and no second notice; it only raises a
    // count, which the first FreeLibrary below drops again.
    HMODULE again = LoadLibraryA(server.c_str());
    EXPECT_EQ(module, again);
    EXPECT_EQ(1u, events.size()); // one attach per process
    char path[MAX_PATH];
    ASSERT_EQ(server.size(), GetModuleFileNameA(module, path, MAX_PATH));
    EXPECT_EQ(server, path);
    // The module is also found by its file name written in capitals.
    EXPECT_EQ(module, GetModuleHandleA("KO_TEST_SERVER.SO"));
    EXPECT_EQ(nullptr, GetProcAddress(module, "NoSuchFunction"));
    EXPECT_EQ(nullptr, GetProcAddress(module, "fopen")); // not its own export
    FreeLibrary(again);
    EXPECT_EQ(1u, events.size());
    // Only this last free sends the detach notice; freeing the same handle again then fails.
    FreeLibrary(module);
    EXPECT_EQ((std::vector<std::string>{"attach ready", "detach ready"}), events);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(nullptr, LoadLibraryA((folder + "/missing.so").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

// A module is loaded only from a regular file that is a shared object, and
// a path that is none gives the error the platform's loader gives: the
// loader would wait on a fifo for ever and read a device without end. A
// class registered with such a path as its server is not created. Each call
// runs in a child process, which an alarm ends should it wait; a child of
// the super-user, whom no mode keeps out, becomes another user first.
TEST_F(Activation, WhatCannotBeLoadedIsNeitherLoadedNorCreated) {
    // The default value of this key names the file CoCreateInstance loads; each row overwrites it
    // with its own path.
    const std::string clsid = "CLSID\\{5C1D7F10-0000-4B2B-8C3C-0A0B0C0D0E03}\\InprocServer32";
    // One path that must not load: a label, the path, what puts it on disk, and the error
    // LoadLibraryA must leave.
    struct unloadable {
        const char* what;
        std::string path;
        std::function<void()> make;
        DWORD error;
    };
    const unloadable rows[] = {
        {"nothing", folder + "/missing.so", [] {}, ERROR_MOD_NOT_FOUND},
        {"a fifo", folder + "/fifo.so",
         [&] { ASSERT_EQ(0, ::mkfifo((folder + "/fifo.so").c_str(), 0644)); }, ERROR_BAD_FORMAT},
        {"a device", "/dev/zero", [] {}, ERROR_BAD_FORMAT},
        {"a folder", folder + "/folder.so", [&] { fs::create_directory(folder + "/folder.so"); },
         ERROR_ACCESS_DENIED},
        {"a file that is no shared object", folder + "/text.so",
         [&] { std::ofstream(folder + "/text.so") << "text"; }, ERROR_BAD_EXE_FORMAT},
        {"a module that may not be read", folder + "/private.so",
         [&] {
             fs::copy_file(server, folder + "/private.so");
             fs::permissions(folder + "/private.so", fs::perms::none);
         },
         ERROR_ACCESS_DENIED},
    };
    // Another user reads the registry and the folders, but no file whose
    // mode keeps others out.
    fs::permissions(registry.dir,
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Run inside a child. When the child is the super-user, it switches group and then user to
    // 65534 so that file modes apply to it; setgid must come first because it is no longer allowed
    // after setuid. If either fails, the child exits with status 3 without making the call.
    const auto as_another_user = [] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(3);
    };
    for (const unloadable& row : rows) {
        // make runs in the parent, so the fifo, folder, text file or unreadable copy exists before
        // the child starts; "nothing" and "a device" make nothing.
        row.make();
        HKEY k = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, clsid.c_str(), &k));
        RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(row.path.c_str()),
                       static_cast<DWORD>(row.path.size() + 1));
        RegCloseKey(k);
        // Runs after each write of the key, so a child running as another user can read the
        // registry file with the new path.
        fs::permissions(registry.file, fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
        // The child's answer comes back as text, hence std::to_string. The loader's error must be
        // the row's: ERROR_MOD_NOT_FOUND, ERROR_BAD_FORMAT, ERROR_ACCESS_DENIED or
        // ERROR_BAD_EXE_FORMAT.
        EXPECT_EQ(std::to_string(row.error), answer_in_child([&]() -> long {
                      as_another_user();
                      return LoadLibraryA(row.path.c_str()) ? ERROR_SUCCESS : GetLastError();
                  }))
            << row.what;
        // Whatever the loader's error was, creating the class through that path gives
        // CO_E_DLLNOTFOUND.
        EXPECT_EQ(std::to_string(CO_E_DLLNOTFOUND), answer_in_child([&]() -> long {
                      as_another_user();
                      void* made = nullptr;
                      return CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown,
                                              &made);
                  }))
            << row.what;
    }
}

TEST_F(Activation, ResourcesAreFoundByTypeAndName) {
    HMODULE module = LoadLibraryA(server.c_str());
    ASSERT_NE(nullptr, module);
    // Bitmap resource 70 must hold exactly the bytes of mark.bmp in KO_TEST_SERVER_DIR.
    HRSRC bitmap = FindResourceA(module, MAKEINTRESOURCEA(70), RT_BITMAP);
    ASSERT_NE(nullptr, bitmap);
    std::string expected = file_bytes(KO_TEST_SERVER_DIR "/mark.bmp");
    ASSERT_EQ(expected.size(), SizeofResource(module, bitmap));
    auto data = static_cast<const char*>(LockResource(LoadResource(module, bitmap)));
    EXPECT_EQ(expected, std::string(data, expected.size()));
    // The text "#70" finds the same resource as the number 70, and the name "ttestform" is found
    // in lower case.
    EXPECT_NE(nullptr, FindResourceA(module, "#70", RT_BITMAP));
    EXPECT_NE(nullptr, FindResourceA(module, "ttestform", RT_RCDATA));
    EXPECT_NE(nullptr, FindResourceA(module, MAKEINTRESOURCEA(1), "typelib"));
    // A wrong number, a wrong type and a null module each find nothing.
    EXPECT_EQ(nullptr, FindResourceA(module, MAKEINTRESOURCEA(71), RT_BITMAP));
    EXPECT_EQ(nullptr, FindResourceA(module, MAKEINTRESOURCEA(70), RT_RCDATA));
    EXPECT_EQ(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(70), RT_BITMAP));
    // test_server_resource_size is the server's own export. Its lookup of "TTESTFORM" must give
    // the size of form.txt, so resources are found from inside the module too.
    typedef DWORD (*size_fn)(const char*, const char*);
    auto own = reinterpret_cast<size_fn>(
        reinterpret_cast<void*>(GetProcAddress(module, "test_server_resource_size")));
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(file_bytes(KO_TEST_SERVER_DIR "/form.txt").size(), own("TTESTFORM", RT_RCDATA));
    FreeLibrary(module);
}

TEST_F(Activation, RegistrationUsesTheShortPathAndCreationFollowsIt) {
    register_server();
    std::string clsid = "CLSID\\{5C1D7F10-0000-4B2B-8C3C-0A0B0C0D0E03}";
    std::string inproc = read_value(clsid + "\\InprocServer32");
    // The server's real path has a space, so a registered path without one shows that the short
    // path was written; the stat calls confirm it names the same file.
    EXPECT_EQ(std::string::npos, inproc.find(' ')) << inproc;
    struct stat a, b;
    ASSERT_EQ(0, stat(inproc.c_str(), &a));
    ASSERT_EQ(0, stat(server.c_str(), &b));
    EXPECT_EQ(a.st_ino, b.st_ino); // the same file
    EXPECT_EQ("Apartment", read_value(clsid + "\\InprocServer32", "ThreadingModel"));
    EXPECT_EQ("Test thing", read_value(clsid));
    EXPECT_EQ("KoTest.TestThing", read_value(clsid + "\\ProgID"));
    // The type library is registered by its long path.
    std::string lib = "TypeLib\\{5C1D7F10-0000-4B2B-8C3C-0A0B0C0D0E01}\\1.0";
    EXPECT_EQ("ko_test_server Library", read_value(lib));
    // Unlike the class, the type library is registered by the long path, space included.
    EXPECT_EQ(server, read_value(lib + "\\0\\win32"));
    EXPECT_EQ("ITestThingEvents", read_value("Interface\\{5C1D7F10-0000-4B2B-8C3C-0A0B0C0D0E02}"));

    // Cleared so that only the load caused by creation is counted.
    events.clear();
    CLSID by_prog_id;
    // The ProgID resolves to the class id; creating through it loads the server once, which sends
    // one attach notice.
    ASSERT_EQ(S_OK, CLSIDFromProgID(u"KoTest.TestThing", &by_prog_id));
    TComInterface<ITestThing> thing;
    ASSERT_EQ(S_OK, CoCreateInstance(by_prog_id, nullptr, CLSCTX_ALL, IID_ITestThing,
                                     reinterpret_cast<void**>(&thing)));
    EXPECT_EQ(std::vector<std::string>{"attach ready"}, events);
    LONG value = 0;
    thing->Value(&value);
    EXPECT_EQ(42, value);
    HMODULE module = GetModuleHandleA("ko_test_server.so");
    char path[MAX_PATH];
    GetModuleFileNameA(module, path, MAX_PATH);
    EXPECT_EQ(inproc, path); // loaded by its short path

    CoFreeUnusedLibraries(); // an object still lives: the library stays
    EXPECT_EQ(1u, events.size());
    // Releasing the last object lets the next CoFreeUnusedLibraries unload the server, which shows
    // as the detach notice.
    thing.Reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ((std::vector<std::string>{"attach ready", "detach ready"}), events);

    ITypeLib* registered = nullptr;
    // Version 1.0 and locale 0 must find the library under LIBID_TestServer.
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_TestServer, 1, 0, 0, &registered));
    registered->Release();
}

TEST_F(Activation, ClassObjectsOfTheProcessComeFirst) {
    register_server();
    events.clear();
    test_factory local(99);
    DWORD cookie;
    // A class object registered in the process is used before the registry entry: the object
    // reports 99, the value given to test_factory, not the server's 42, and no attach notice
    // appears.
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestThing, &local, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &cookie));
    TComInterface<ITestThing> thing;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_ITestThing,
                                     reinterpret_cast<void**>(&thing)));
    LONG value = 0;
    thing->Value(&value);
    EXPECT_EQ(99, value);
    EXPECT_TRUE(events.empty()); // the library was not loaded
    thing.Reset();
    // Revoked only after the object is released.
    CoRevokeClassObject(cookie);
}

TEST_F(Activation, UnregistrationRemovesTheClassKeys) {
    register_server();
    HMODULE module = LoadLibraryA(server.c_str());
    // Unregistering twice returns S_OK both times, so keys already removed are no error.
    EXPECT_EQ(S_OK, call(module, "DllUnregisterServer"));
    EXPECT_EQ(S_OK, call(module, "DllUnregisterServer"));
    FreeLibrary(module);
    // The class key and the ProgID key are both gone. Creating the class gives
    // CLASS_E_CLASSNOTAVAILABLE, and asking for its ProgID gives REGDB_E_CLASSNOTREG.
    EXPECT_EQ("<no key>", read_value("CLSID\\{5C1D7F10-0000-4B2B-8C3C-0A0B0C0D0E03}"));
    EXPECT_EQ("<no key>", read_value("KoTest.TestThing"));
    void* object = nullptr;
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown, &object));
    LPOLESTR prog_id = nullptr;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(CLSID_TestThing, &prog_id));
}

// A library that loads but hands out no class object (the paths that do
// not load are in the table above).
TEST_F(Activation, ABrokenRegistrationIsAnError) {
    HKEY k;
    RegCreateKeyA(HKEY_CLASSES_ROOT,
                  "CLSID\\{5C1D7F10-0000-4B2B-8C3C-0A0B0C0D0E03}\\InprocServer32", &k);
    // A bare system library name that loads but exports no class-object entry, so creation gives
    // CO_E_ERRORINDLL instead of a load error.
    const std::string plain = "libm.so.6";
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()),
                   static_cast<DWORD>(plain.size() + 1));
    RegCloseKey(k);
    void* object = nullptr;
    EXPECT_EQ(CO_E_ERRORINDLL,
              CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown, &object));
}

TEST_F(Activation, ModulesWriteByAnsiPaths) {
    HMODULE module = LoadLibraryA(server.c_str());
    typedef int (*write_fn)(const char*, const char*);
    auto write = reinterpret_cast<write_fn>(
        reinterpret_cast<void*>(GetProcAddress(module, "test_server_write")));
    ASSERT_NE(nullptr, write);
    // "Профиль" in 1251, written with Windows separators.
    fs::create_directories(registry.dir +
                           "/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C");
    // The folder made above, written in its 1251 bytes with backslashes; the server's write must
    // reach the UTF-8 folder on disk.
    std::string path = registry.dir + "\\\xCF\xF0\xEE\xF4\xE8\xEB\xFC\\out.txt";
    // test_server_write returns 0 on success; the file read back through the UTF-8 path must hold
    // what was written.
    EXPECT_EQ(0, write(path.c_str(), "text"));
    EXPECT_EQ("text",
              file_bytes(registry.dir +
                         "/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C/out.txt"));
    FreeLibrary(module);
}

} // namespace
