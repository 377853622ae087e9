#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "test_objects.h"
#include "utilcls.h"

namespace {

DEFINE_GUID(LIBID_Sample, 0x0A000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x01);
DEFINE_GUID(CLSID_Sample, 0x0A000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x03);

const char sample[] =
    "# a sample\n"
    "library sample {0A000000-0000-0000-0000-000000000001} 1.2 lcid=0 \"sample \\\"Library\\\"\"\n"
    "dispinterface IEvents {0A000000-0000-0000-0000-000000000002} 1.0 \"Events\"\n"
    "coclass Sample {0A000000-0000-0000-0000-000000000003} 1.0 creatable \"Sample object\"\n"
    "implements IEvents {0A000000-0000-0000-0000-000000000002} default source\n"
    "coclass Bare {0A000000-0000-0000-0000-000000000004} 1.0 flags=0x402\n";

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
    ASSERT_EQ(S_OK, lib->GetTypeInfo(2, &info));
    info->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr);
    EXPECT_EQ(u"", take(doc)); // no help string
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, lib->GetTypeInfoOfGuid(LIBID_Sample, &info));
}

TEST_F(TypeLib, BadFilesAreRefused) {
    ITypeLib* lib = nullptr;
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY,
              LoadTypeLib(ko_win::utf8_to_utf16(temp.dir + "/missing.tlb").c_str(), &lib));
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

// Only a regular file is read: a fifo would hold the reader, a device feed
// it. Should a load wait on the fifo, the test opens the fifo's other end to
// free it, and fails, rather than waiting for ever.
TEST_F(TypeLib, WhatIsNoRegularFileIsRefusedUnread) {
    const std::string fifo = temp.dir + "/fifo.tlb";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    for (const std::string& path : {fifo, std::string("/dev/zero"), fifo + "/1"}) {
        auto load = std::async(std::launch::async, [&] {
            ITypeLib* lib = nullptr;
            return LoadTypeLib(ko_win::utf8_to_utf16(path).c_str(), &lib);
        });
        if (load.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << path << " holds the reader";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, load.get()) << path;
    }
}

TEST_F(TypeLib, RegistrationWritesAndRemovesItsKeys) {
    TComInterface<ITypeLib> lib;
    std::u16string path = write("sample.tlb", sample);
    ASSERT_EQ(S_OK, LoadTypeLib(path.c_str(), &lib));
    ASSERT_EQ(S_OK, RegisterTypeLib(lib, path.c_str(), u"/help/"));
    char buf[512];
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
    EXPECT_EQ(S_OK, LoadRegTypeLib(LIBID_Sample, 1, 0, 0, &again));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_Sample, 1, 3, 0, &again));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_Sample, 2, 0, 0, &again));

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
