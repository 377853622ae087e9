/*
 * Checks per-thread error information. set_sample_error fills an object from CreateErrorInfo,
 * queries it for IErrorInfo and stores it with SetErrorInfo. GetErrorInfo hands that object back
 * once and then clears it, and another thread sees none.
 */
#include <gtest/gtest.h>

#include <thread>

#include "utilcls.h"
#include "windows.h"

namespace {

DEFINE_GUID(IID_Sample, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);

// Copies by SysStringLen, so the length comes from the BSTR and not from a terminator; a null BSTR
// reads as empty, and the string is freed in either case.
std::u16string take(BSTR s) {
    std::u16string out = s ? std::u16string(s, SysStringLen(s)) : u"";
    SysFreeString(s);
    return out;
}

void set_sample_error() {
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(S_OK, CreateErrorInfo(&create));
    create->SetGUID(IID_Sample);
    create->SetSource(const_cast<LPOLESTR>(u"test.source"));
    // Non-ASCII text checks that the description round-trips as UTF-16.
    create->SetDescription(const_cast<LPOLESTR>(u"\u041E\u0448\u0438\u0431\u043A\u0430"));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(S_OK, create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)));
    // After this call both local references are released, and the later read still succeeds.
    EXPECT_EQ(S_OK, SetErrorInfo(0, info));
    info->Release();
    create->Release();
}

TEST(ErrorInfo, SetAndReadBackOnce) {
    set_sample_error();
    IErrorInfo* info = nullptr;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    GUID guid;
    info->GetGUID(&guid);
    EXPECT_TRUE(guid == IID_Sample);
    BSTR text = nullptr;
    info->GetSource(&text);
    EXPECT_EQ(u"test.source", take(text));
    info->GetDescription(&text);
    EXPECT_EQ(u"\u041E\u0448\u0438\u0431\u043A\u0430", take(text));
    // The help file and context were never set, so they read back as empty and 0; the context is
    // preset to 9 to show it is written.
    info->GetHelpFile(&text);
    EXPECT_EQ(u"", take(text));
    DWORD context = 9;
    info->GetHelpContext(&context);
    EXPECT_EQ(0u, context);
    info->Release();
    // Reading it cleared it.
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));
    EXPECT_EQ(nullptr, info);
}

TEST(ErrorInfo, BelongsToItsThread) {
    set_sample_error();
    std::thread([] {
        // Preset to a non-null value so the test sees the thread's failure clear it.
        IErrorInfo* info = reinterpret_cast<IErrorInfo*>(1);
        EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));
        EXPECT_EQ(nullptr, info);
    }).join();
    // Clears the main thread's record so it does not reach later tests.
    SetErrorInfo(0, nullptr);
    IErrorInfo* info = nullptr;
    EXPECT_EQ(S_FALSE, GetErrorInfo(0, &info));
}

} // namespace
