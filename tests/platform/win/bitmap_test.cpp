/*
 * Tests 32-bit DIB sections made by CreateDIBSection. A handle keeps naming its bitmap after being
 * narrowed to an OLE_HANDLE and widened back. GetObject reports the bitmap's size and pixel
 * pointer, GetBitmapBits gives rows top first, and a deleted handle stops answering. format builds
 * the header that each test varies; the header forms tested as refused give null and
 * ERROR_INVALID_PARAMETER.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "windows.h"

namespace {

// An uncompressed header; a positive height means rows stored bottom-up, a negative one top-down.
BITMAPINFO format(LONG width, LONG height, WORD bit_count = 32) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bit_count;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A handle as a 32-bit OLE_HANDLE and back, as it crosses an interface.
HBITMAP through_ole_handle(HBITMAP handle) {
    // Cuts the handle to OLE_HANDLE width and widens it back; the tests then use only the result.
    const OLE_HANDLE narrow = static_cast<OLE_HANDLE>(reinterpret_cast<UINT_PTR>(handle));
    return reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(narrow));
}

TEST(Bitmap, HandleSurvivesThirtyTwoBitsAndGivesItsPixelsFromTheTop) {
    BITMAPINFO info = format(3, 2); // bottom-up: the first row in memory is the lowest
    void* bits = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(bits, nullptr);
    auto pixels = static_cast<DWORD*>(bits);
    // With bottom-up storage, pixels 1, 2, 3 form the lowest row and 4, 5, 6 the top row.
    for (DWORD i = 0; i < 6; ++i)
        pixels[i] = i + 1;

    HBITMAP back = through_ole_handle(handle);
    BITMAP bm{};
    ASSERT_EQ(static_cast<int>(sizeof bm), GetObject(back, sizeof bm, &bm));
    EXPECT_EQ(3, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    // 3 pixels at 4 bytes each give 12 bytes per row.
    EXPECT_EQ(12, bm.bmWidthBytes);
    EXPECT_EQ(32, bm.bmBitsPixel);
    EXPECT_EQ(bits, bm.bmBits);

    std::vector<DWORD> top_first(6);
    // 24 bytes are all 6 pixels, top row first: 4, 5, 6, then 1, 2, 3.
    EXPECT_EQ(24, GetBitmapBits(back, 24, top_first.data()));
    EXPECT_EQ((std::vector<DWORD>{4, 5, 6, 1, 2, 3}), top_first);
    DWORD first_two[2] = {0, 0};
    // 8 bytes give only the first two top-row pixels, 4 and 5.
    EXPECT_EQ(8, GetBitmapBits(back, 8, first_two));
    EXPECT_EQ(5u, first_two[1]);
    // A buffer one byte shorter than BITMAP gets nothing.
    EXPECT_EQ(0, GetObject(back, sizeof bm - 1, &bm));

    // Deleting through the narrowed handle deletes the bitmap, so a delete or a read through the
    // original handle then fails.
    EXPECT_TRUE(DeleteObject(back));
    EXPECT_FALSE(DeleteObject(handle));
    EXPECT_EQ(0, GetBitmapBits(handle, 24, top_first.data()));
}

TEST(Bitmap, HandleOfADeletedBitmapDoesNotNameTheNextOne) {
    // Height -1 asks for one top-down row; no pixel pointer is requested.
    BITMAPINFO info = format(1, -1);
    HBITMAP first = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(first, nullptr);
    DeleteObject(first);
    HBITMAP second = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(second, nullptr);
    // The new bitmap gets a different handle, so the stale handle gives 0 from GetObject.
    EXPECT_NE(first, second);
    BITMAP bm{};
    EXPECT_EQ(0, GetObject(first, sizeof bm, &bm));
    EXPECT_NE(0, GetObject(second, sizeof bm, &bm));
    DeleteObject(second);
}

TEST(Bitmap, OnlyThirtyTwoBitUncompressedImagesAreMade) {
    // A zero width, a zero height, 24 bits per pixel and a width of 70000 are each refused.
    for (BITMAPINFO info : {format(0, 4), format(4, 0), format(4, 4, 24), format(70000, 1)}) {
        // bits starts non-null and the last error at 0, so the checks see what the failed call
        // itself wrote.
        void* bits = &info;
        SetLastError(0);
        EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        EXPECT_EQ(nullptr, bits);
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    }
    EXPECT_EQ(0, GetObject(nullptr, sizeof(BITMAP), nullptr));
}

} // namespace
