#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "test_objects.h"
#include "utilcls.h"

namespace {

// Same ids as the library line and the Sample coclass line in sample, in GUID form for the API
// calls.
DEFINE_GUID(LIBID_Sample, 0x0A000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x01);
DEFINE_GUID(CLSID_Sample, 0x0A000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x03);

// One declaration per line: '#' starts a comment, quoted text is the help string with
// backslash-escaped quotes, and an implements line belongs to the coclass before it, so the file
// holds three types: IEvents, Sample and Bare.
const char sample[] =
    "# a sample\n"
    "library sample {0A000000-0000-0000-0000-000000000001} 1.2 lcid=0 \"sample \\\"Library\\\"\"\n"
    "dispinterface IEvents {0A000000-0000-0000-0000-000000000002} 1.0 \"Events\"\n"
    "coclass Sample {0A000000-0000-0000-0000-000000000003} 1.0 creatable \"Sample object\"\n"
    "implements IEvents {0A000000-0000-0000-0000-000000000002} default source\n"
    "coclass Bare {0A000000-0000-0000-0000-000000000004} 1.0 flags=0x402\n";

// Frees the BSTR it is given; a null one reads as <null>, so a missing string is told apart from
// an empty one.
std::u16string take(BSTR s) {
    std::u16string out = s ? std::u16string(s, SysStringLen(s)) : u"<null>";
    SysFreeString(s);
    return out;
}

class TypeLib : public testing::Test {
protected:
    std::u16string write(const std::string& name, const std::string& text) {
        std::string path = temp.dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return ko_win::utf8_to_utf16(path);
    }
    temp_registry temp;
};

TEST_F(TypeLib, LoadsAFileAndDescribesItsTypes) {
    TComInterface<ITypeLib> lib;
    ASSERT_EQ(S_OK, LoadTypeLib(write("sample.tlb", sample).c_str(), &lib));
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&attr));
    EXPECT_TRUE(attr->guid == LIBID_Sample);
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(2, attr->wMinorVerNum);
    EXPECT_EQ(0u, attr->lcid);
    lib->ReleaseTLibAttr(attr);
    EXPECT_EQ(3u, lib->GetTypeInfoCount());
    BSTR name = nullptr, doc = nullptr;
    // Index -1 asks for the library's own name and help string; the escaped quotes come back as
    // plain quotes.
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    EXPECT_EQ(u"sample", take(name));
    EXPECT_EQ(u"sample \"Library\"", take(doc));

    TComInterface<ITypeInfo> info;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Sample, &info));
    info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
    EXPECT_EQ(u"Sample object", take(doc));
    TYPEATTR* type = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
    EXPECT_EQ(TKIND_COCLASS, type->typekind);
    EXPECT_EQ(TYPEFLAG_FCANCREATE, type->wTypeFlags);
    EXPECT_EQ(1, type->cImplTypes);
    info->ReleaseTypeAttr(type);
    // Index 2 is the third type in file order, Bare, which has flags but no quoted help string.
    ASSERT_EQ(S_OK, lib->GetTypeInfo(2, &info));
    info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
    EXPECT_EQ(u"", take(doc)); // no help string
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, lib->GetTypeInfoOfGuid(LIBID_Sample, &info));
}

TEST_F(TypeLib, BadFilesAreRefused) {
    ITypeLib* lib = nullptr;
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY,
              LoadTypeLib(ko_win::utf8_to_utf16(temp.dir + "/missing.tlb").c_str(), &lib));
    // In order: empty, no library line first, a malformed id, a non-numeric version, an unclosed
    // quote and an unknown keyword; each fails with lib left null.
    for (const char* bad :
         {"", "coclass X {0A000000-0000-0000-0000-000000000003} 1.0\n", "library x {bad} 1.0\n",
          "library x {0A000000-0000-0000-0000-000000000001} one\n",
          "library x {0A000000-0000-0000-0000-000000000001} 1.0 \"open\n",
          "library x {0A000000-0000-0000-0000-000000000001} 1.0\nwidget y\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(TYPE_E_INVDATAREAD, LoadTypeLib(write("bad.tlb", bad).c_str(), &lib));
        EXPECT_EQ(nullptr, lib);
    }
    // A shared object without a type library resource.
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, LoadTypeLib(u"/proc/self/exe", &lib));
}

// LoadTypeLib's answer, from a child process should the load wait.
std::string load_answer(const std::string& path) {
    // The HRESULT comes back as decimal text, or as a note of how the child ended if its alarm
    // stopped a hung load.
    return answer_in_child([&]() -> long {
        ITypeLib* lib = nullptr;
        const HRESULT hr = LoadTypeLib(ko_win::utf8_to_utf16(path).c_str(), &lib);
        if (lib)
            lib->Release();
        return hr;
    });
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The test server's module with its bytes changed by `change`, which gets
// the ELF header and the resource table's section header to change.
std::string changed_module(const std::string& path,
                           const std::function<void(Elf64_Ehdr&, Elf64_Shdr&)>& change) {
    // Offsets are read from the unchanged bytes, so the search walks valid headers; the section
    // header is written back to its original place even when change moves e_shoff, so only the
    // values the loader reads are corrupted.
    std::string bytes = read_bytes(KO_TEST_SERVER);
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    Elf64_Shdr names;
    std::memcpy(&names, bytes.data() + eh.e_shoff + eh.e_shstrndx * sizeof names, sizeof names);
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        char* at = &bytes[eh.e_shoff + i * sizeof(Elf64_Shdr)];
        Elf64_Shdr sh;
        std::memcpy(&sh, at, sizeof sh);
        if (std::strcmp(bytes.c_str() + names.sh_offset + sh.sh_name, ".ko_rsrc") != 0)
            continue;
        change(eh, sh);
        std::memcpy(at, &sh, sizeof sh);
        std::memcpy(&bytes[0], &eh, sizeof eh);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ADD_FAILURE() << "the test server has no resource table";
    return path;
}

// A type library is read from a regular file only, and from a module only
// as far as its resource table, whose place the file gives: a pipe would
// hold the load for ever, a device or a huge file feed it without end, an
// offset past the end of a corrupt module lead outside it, and a resource
// number past 16 bits is none. Each is refused at once, and a module's own
// type library still loads, by its number too.
TEST_F(TypeLib, WhatIsNoTypeLibraryIsRefusedWithoutWaiting) {
    const std::string fifo = temp.dir + "/pipe.tlb", huge = temp.dir + "/huge.tlb";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    std::ofstream{huge};
    // 1 << 30 bytes, one GiB, reported as the file's size.
    ASSERT_EQ(0, ::truncate(huge.c_str(), 1l << 30)); // sparse: no room taken
    const std::string sections_past_the_end =
        changed_module(temp.dir + "/a.so", [](Elf64_Ehdr& eh, Elf64_Shdr&) {
            // 2^64 − 64 plus one 64-byte section header already reaches 2^64 and wraps to 0.
            eh.e_shoff = ~uint64_t{0} - 63; // with the headers' size: past 2^64
        });
    const std::string table_past_the_end =
        changed_module(temp.dir + "/b.so", [](Elf64_Ehdr&, Elf64_Shdr& sh) {
            // 2^64 − 16 plus the 32-byte size wraps to 16, a small end inside any file.
            sh.sh_offset = ~uint64_t{0} - 15;
            sh.sh_size = 32;
        });
    const std::string module = KO_TEST_SERVER;
    const std::string loaded = std::to_string(S_OK);
    const std::string refused = std::to_string(TYPE_E_CANTLOADLIBRARY);
    const struct {
        std::string path;
        std::string answer;
    } cases[] = {
        {fifo, refused},
        {fifo + "/1", refused},
        {temp.dir, refused},
        {"/dev/zero", refused},
        {huge, refused},
        {sections_past_the_end, refused},
        {table_past_the_end, refused},
        {module + "/99999999999999999999", refused},
        {module + "/2", refused},
        {module + "/1", loaded},
        {module, loaded},
    };
    // Each case runs in its own child, so a hung load ends with that child's alarm instead of
    // stopping the test.
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, load_answer(c.path)) << c.path;
    // The pipe must still exist as a pipe: refusing it neither removed nor replaced it.
    struct stat st {};
    EXPECT_EQ(0, ::stat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(TypeLib, RegistrationWritesAndRemovesItsKeys) {
    TComInterface<ITypeLib> lib;
    std::u16string path = write("sample.tlb", sample);
    ASSERT_EQ(S_OK, LoadTypeLib(path.c_str(), &lib));
    ASSERT_EQ(S_OK, RegisterTypeLib(lib, path.c_str(), u"/help/"));
    char buf[512];
    // size is both in and out: RegQueryValueA sets it to the bytes read, so it is reset before the
    // next query.
    LONG size = sizeof buf;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueA(HKEY_CLASSES_ROOT,
                             "TypeLib\\{0A000000-0000-0000-0000-000000000001}\\1.2\\0\\win32", buf,
                             &size));
    EXPECT_EQ(ko_win::utf16_to_utf8(path), buf);
    size = sizeof buf;
    RegQueryValueA(HKEY_CLASSES_ROOT,
                   "TypeLib\\{0A000000-0000-0000-0000-000000000001}\\1.2\\HELPDIR", buf, &size);
    EXPECT_STREQ("/help/", buf);

    TComInterface<ITypeLib> again;
    // A request for 1.0 finds the registered 1.2, since a lower minor version is accepted; a
    // higher minor or another major is not.
    EXPECT_EQ(S_OK, LoadRegTypeLib(LIBID_Sample, 1, 0, 0, &again));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_Sample, 1, 3, 0, &again));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_Sample, 2, 0, 0, &again));

    // Removing 1.2 takes away the whole library key and the Interface key written for the IEvents
    // dispinterface.
    EXPECT_EQ(S_OK, UnRegisterTypeLib(LIBID_Sample, 1, 2, 0, SYS_WIN32));
    HKEY k;
    EXPECT_EQ(
        ERROR_FILE_NOT_FOUND,
        RegOpenKeyA(HKEY_CLASSES_ROOT, "TypeLib\\{0A000000-0000-0000-0000-000000000001}", &k));
    EXPECT_EQ(
        ERROR_FILE_NOT_FOUND,
        RegOpenKeyA(HKEY_CLASSES_ROOT, "Interface\\{0A000000-0000-0000-0000-000000000002}", &k));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_Sample, 1, 0, 0, &again));
}

} // namespace
