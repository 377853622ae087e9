// The bitmap handle table: each live bitmap has a slot, and its handle is
// the slot's number with a use count, so a handle of a deleted bitmap does
// not name the next bitmap that takes the slot.
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "windows.h"

namespace {

// Each pixel is 32 bits and rows are packed at width*4 bytes with no padding. The pixel storage
// lives here, and the pointer that CreateDIBSection hands out points into it.
struct dib {
    LONG width = 0, height = 0; // height negative: rows from the top
    std::vector<BYTE> pixels;
    LONG row_bytes() const { return width * 4; }
};

struct slot {
    std::unique_ptr<dib> bitmap;
    // Rises each time the slot takes a new bitmap. Only its low 12 bits go into the handle.
    unsigned uses = 0;
};

// Handles are 0x4uuunnnn: u the slot's use count, n the slot's index.
constexpr uintptr_t handle_tag = 0x40000000;
// The index takes the handle's low 16 bits, which gives 65536 slots.
constexpr size_t max_slots = 0x10000;

std::mutex table_mutex;
std::vector<slot>& table() {
    static std::vector<slot> slots;
    return slots;
}

uintptr_t handle_value(size_t index, unsigned uses) {
    // Example: index 3 with uses 2 gives 0x40000000 | 0x20000 | 3 = 0x40020003.
    return handle_tag | (static_cast<uintptr_t>(uses & 0xFFF) << 16) | index;
}

// The bitmap a handle names, or null; the table's lock is held.
dib* lookup(const void* handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    const size_t index = value & 0xFFFF;
    // The mask keeps bit 28 and above, and these must equal the tag. For 0x40020003 this gives
    // 0x40000000, which passes, and index 3.
    if ((value & ~uintptr_t(0x0FFFFFFF)) != handle_tag || index >= table().size())
        return nullptr;
    slot& s = table()[index];
    // A handle made before the slot was reused carries an older use count and fails this
    // comparison.
    return s.bitmap && handle_value(index, s.uses) == value ? s.bitmap.get() : nullptr;
}

bool valid_format(const BITMAPINFO* info) {
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Only single-plane, uncompressed 32-bit bitmaps pass. The 65536 bounds keep width*4 at most
    // 262144, which fits a LONG.
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biBitCount == 32 &&
           h.biCompression == BI_RGB && h.biWidth > 0 && h.biWidth <= 65536 && h.biHeight != 0 &&
           h.biHeight >= -65536 && h.biHeight <= 65536;
}

} // namespace

extern "C" {

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE,
                                DWORD) {
    if (bits)
        *bits = nullptr;
    if (!valid_format(info) || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_unique<dib>();
    bitmap->width = info->bmiHeader.biWidth;
    bitmap->height = info->bmiHeader.biHeight;
    // The rows come from the absolute height. The zero-filled buffer is allocated before the lock
    // is taken.
    const size_t rows = static_cast<size_t>(bitmap->height < 0 ? -bitmap->height : bitmap->height);
    bitmap->pixels.assign(rows * static_cast<size_t>(bitmap->row_bytes()), 0);
    std::lock_guard<std::mutex> lock(table_mutex);
    size_t index = 0;
    // The lowest free slot is reused first.
    while (index < table().size() && table()[index].bitmap)
        ++index;
    // This is reached only when all 65536 slots hold a bitmap.
    if (index == max_slots) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (index == table().size())
        table().emplace_back();
    slot& s = table()[index];
    // The count rises before the handle is formed, so a slot's first handle has uses 1.
    ++s.uses;
    if (bits)
        *bits = bitmap->pixels.data();
    // The pointer is taken before the move. Moving the unique_ptr leaves the dib and its vector
    // where they are, so the pointer stays valid until DeleteObject.
    s.bitmap = std::move(bitmap);
    return reinterpret_cast<HBITMAP>(handle_value(index, s.uses));
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    std::lock_guard<std::mutex> lock(table_mutex);
    if (!lookup(object))
        return FALSE;
    // The pixels are freed, but the slot keeps its use count, so the next bitmap placed there gets
    // a different handle.
    table()[reinterpret_cast<uintptr_t>(object) & 0xFFFF].bitmap.reset();
    return TRUE;
}

int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) {
    std::lock_guard<std::mutex> lock(table_mutex);
    dib* bitmap = lookup(object);
    if (!bitmap || !buffer || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP info{};
    info.bmWidth = bitmap->width;
    // The reported height is always positive, whichever way the rows run.
    info.bmHeight = bitmap->height < 0 ? -bitmap->height : bitmap->height;
    info.bmWidthBytes = bitmap->row_bytes();
    info.bmPlanes = 1;
    info.bmBitsPixel = 32;
    info.bmBits = bitmap->pixels.data();
    std::memcpy(buffer, &info, sizeof info);
    return sizeof info;
}

LONG WINAPI GetBitmapBits(HBITMAP handle, LONG size, LPVOID bits) {
    std::lock_guard<std::mutex> lock(table_mutex);
    dib* bitmap = lookup(handle);
    if (!bitmap || !bits || size <= 0)
        return 0;
    const size_t row = static_cast<size_t>(bitmap->row_bytes());
    const size_t rows = bitmap->pixels.size() / row;
    size_t left = static_cast<size_t>(size), copied = 0;
    auto out = static_cast<BYTE*>(bits);
    // Rows are copied top row first until size bytes are used, and the last row may be cut short.
    // Example: width 2 (8 bytes per row), 3 rows and size 20 copy 8, 8 and 4 bytes.
    for (size_t y = 0; y < rows && left > 0; ++y) {
        // A bottom-up bitmap keeps its top row last.
        const size_t source_row = bitmap->height < 0 ? y : rows - 1 - y;
        const size_t n = left < row ? left : row;
        std::memcpy(out + copied, bitmap->pixels.data() + source_row * row, n);
        copied += n;
        left -= n;
    }
    return static_cast<LONG>(copied);
}

} // extern "C"
