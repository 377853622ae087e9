// Fonts and bitmaps.
#include <cstring>

#include "graphics.hpp"

void TFont::Assign(TPersistent* source) {
    // Only the five listed fields are copied. A source that is not a font goes to the base Assign.
    auto* other = dynamic_cast<TFont*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    Name = other->Name;
    Height = other->Height;
    Color = other->Color;
    Charset = other->Charset;
    Style = other->Style;
}

namespace {

// A pixel of the bitmap's handle is 0x00RRGGBB, a colour 0x00BBGGRR.
DWORD swap_red_blue(DWORD c) {
    // For example 0x00112233 becomes 0x00332211; the top byte is dropped.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

} // namespace

TColor TCanvas::GetPixel(int x, int y) const {
    const TBitmap* b = bitmap_;
    // Pixels are stored top row first at index y * width + x. Coordinates outside the image read
    // as clNone.
    if (x < 0 || y < 0 || x >= b->width_ || y >= b->height_)
        return clNone;
    return static_cast<TColor>(
        swap_red_blue(b->bits_[static_cast<size_t>(y) * static_cast<size_t>(b->width_) + x]));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    TBitmap* b = bitmap_;
    // Writes outside the image are ignored, and the colour's top byte is masked off.
    if (x >= 0 && y >= 0 && x < b->width_ && y < b->height_)
        b->bits_[static_cast<size_t>(y) * static_cast<size_t>(b->width_) + x] =
            swap_red_blue(static_cast<DWORD>(color) & 0xFFFFFF);
}

TBitmap::TBitmap() : canvas_(new TCanvas(this)) {}
TBitmap::~TBitmap() {
    release_image();
}

void TBitmap::release_image() {
    // bits_ points into the image owned by handle_, so both are cleared together.
    if (handle_)
        DeleteObject(handle_);
    handle_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

HBITMAP TBitmap::GetHandle() const {
    return handle_;
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int resource_id) {
    load_resource(instance, MAKEINTRESOURCEA(resource_id));
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const String& resource_name) {
    load_resource(instance, resource_name.c_str());
}

void TBitmap::load_resource(HINSTANCE instance, LPCSTR name) {
    HRSRC found = FindResourceA(instance, name, RT_BITMAP);
    HGLOBAL data = found ? LoadResource(instance, found) : nullptr;
    // A resource that is missing or cannot be loaded throws EResNotFound.
    if (!data)
        throw EResNotFound("Resource not found");
    LoadFromBytes(LockResource(data), SizeofResource(instance, found));
}

namespace {

uint32_t u32(const unsigned char* p) {
    // Both helpers read little-endian values from unaligned bytes.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
[[noreturn]] void invalid() {
    throw EInvalidOperation("Bitmap image is not valid");
}

} // namespace

// Reads an uncompressed 24- or 32-bit image; the file header is optional.
void TBitmap::LoadFromBytes(const void* data, size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    // A leading "BM" file header of 14 bytes is skipped when present. The info header that follows
    // must be at least 40 bytes, and its first field gives its size.
    if (size >= 14 && p[0] == 'B' && p[1] == 'M') {
        p += 14;
        size -= 14;
    }
    if (size < 40 || u32(p) < 40)
        invalid();
    int32_t w = static_cast<int32_t>(u32(p + 4)), h = static_cast<int32_t>(u32(p + 8));
    int bits = u16(p + 14);
    uint32_t compression = u32(p + 16);
    // A negative height marks rows stored top-down.
    bool top_down = h < 0;
    if (top_down)
        h = -h;
    if (w <= 0 || h <= 0 || w > 65536 || h > 65536 || (bits != 24 && bits != 32) ||
        compression != 0)
        invalid();
    size_t bytes = static_cast<size_t>(bits / 8);
    // Each source row is padded to a multiple of four bytes; a 3-pixel 24-bit row takes 9 bytes
    // and so a stride of 12.
    size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t(3);
    // Pixel rows are read directly after the info header, at an offset equal to its size.
    const unsigned char* rows = p + u32(p);
    if (u32(p) + stride * static_cast<size_t>(h) > size)
        invalid();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The created image is always 32-bit and top-down, whatever the source layout.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* target = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &target, nullptr, 0);
    if (!handle)
        throw EInvalidOperation("Out of system resources");
    auto out = static_cast<DWORD*>(target);
    for (int y = 0; y < h; ++y) {
        // Bottom-up sources are read from their last row, so output row 0 is always the top.
        const unsigned char* row = rows + stride * static_cast<size_t>(top_down ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const unsigned char* px = row + bytes * static_cast<size_t>(x);
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + x] =
                px[0] | (px[1] << 8) | (static_cast<DWORD>(px[2]) << 16);
        }
    }
    // The old image is released only after the new one is decoded, so a throw above leaves the
    // bitmap unchanged.
    release_image();
    handle_ = handle;
    bits_ = out;
    width_ = w;
    height_ = h;
    format_ = bits == 24 ? pf24bit : pf32bit;
}
