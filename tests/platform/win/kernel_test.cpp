#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/cerr_taken.h"
#include "test_objects.h"
#include "windows.h"

namespace {

using ko_test::cerr_taken;

TEST(Kernel, InterlockedCountsFromManyThreads) {
    LONG count = 0;
    std::vector<std::thread> threads;
    // Four threads each add 2 and take 1, 10000 times, for a net 40000; any lost update would show
    // as a smaller count.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&count);
                InterlockedIncrement(&count);
                InterlockedDecrement(&count);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(40000, count);
    EXPECT_EQ(40001, InterlockedIncrement(&count));
    // The comparand matches, so 5 is stored and the old value 40001 is returned.
    EXPECT_EQ(40001, InterlockedCompareExchange(&count, 5, 40001));
    EXPECT_EQ(5, count);
}

TEST(Kernel, CriticalSectionIsRecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The owning thread enters twice, and another thread's try fails until both entries are left.
    EnterCriticalSection(&cs);
    bool other_got_it = true;
    std::thread([&] { other_got_it = TryEnterCriticalSection(&cs) != FALSE; }).join();
    EXPECT_FALSE(other_got_it);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other_got_it = TryEnterCriticalSection(&cs) != FALSE;
        // The other thread leaves again, so the section is not held when it is deleted.
        if (other_got_it)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(other_got_it);
    DeleteCriticalSection(&cs);
}

TEST(Kernel, SleepAndMessageBoxGoThroughHandlers) {
    {
        ui_recorder ui;
        Sleep(500);
        Sleep(0);
        // ui_recorder records each requested duration, including 0.
        EXPECT_EQ((std::vector<DWORD>{500, 0}), ui.sleeps);
        // "Ошибка!" in 1251.
        EXPECT_EQ(IDOK, MessageBoxA(nullptr, "text", "\xCE\xF8\xE8\xE1\xEA\xE0!", MB_OK));
        ASSERT_EQ(1u, ui.boxes.size());
        EXPECT_EQ("\xCE\xF8\xE8\xE1\xEA\xE0!", ui.boxes[0].caption);
        EXPECT_EQ("\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0!", ui.boxes[0].caption_utf8);
        // A character outside the 1251 code page becomes "?" in the ANSI form but stays exact in
        // UTF-8.
        MessageBoxW(nullptr, u"\u4E2D", u"w", MB_OK);
        EXPECT_EQ("\xE4\xB8\xAD", ui.boxes[1].text_utf8);
        EXPECT_EQ("?", ui.boxes[1].text);
    }
    // ui_recorder has gone out of scope, so with no handler the box is written to stderr as
    // "caption: text", converted to UTF-8.
    testing::internal::CaptureStderr();
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, "\xD2\xE5\xEA\xF1\xF2", "\xCE\xF8\xE8\xE1\xEA\xE0!", 0));
    EXPECT_EQ("\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0!: "
              "\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82\n",
              testing::internal::GetCapturedStderr());
}

// Without a handler a message box is one line of std::cerr, inserted
// whole: a program that writes each line of std::cerr in one write, in order
// with its own lines (the host application's report), writes it so too.
TEST(Kernel, AMessageBoxWithoutAHandlerIsOneLineOfStdCerr) {
    cerr_taken err;
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, "first\nsecond", "caption", MB_OK));
    EXPECT_EQ("caption: first\nsecond\n", err.str());
    // Text with an embedded newline still arrives as a single insertion.
    EXPECT_EQ(1, err.insertions);
}

TEST(Kernel, DebugOutputAndLastError) {
    std::vector<std::string> lines;
    // The handler receives each string while it is set; after it is reset to null, output is
    // dropped.
    ko_win::set_debug_output_handler([&](const char* s) { lines.push_back(s); });
    OutputDebugStringA("attach");
    ko_win::set_debug_output_handler(nullptr);
    OutputDebugStringA("dropped");
    EXPECT_EQ(std::vector<std::string>{"attach"}, lines);
    SetLastError(87);
    // The last error belongs to its thread: a new thread reads 0 while this one keeps 87.
    std::thread([] { EXPECT_EQ(0u, GetLastError()); }).join();
    EXPECT_EQ(87u, GetLastError());
}

} // namespace
