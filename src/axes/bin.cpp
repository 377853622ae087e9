/*
 * Implements the growable byte buffer. Every put_ call builds its value as a small byte array and
 * passes it to write, which moves the cursor past the new bytes with seek. When needed, seek grows
 * the size through resize, and resize grows the block through reserve. The cursor never passes the
 * size, and the size never passes the capacity. write_to hands bytes 0 to size - 1 to a Tko_file
 * in one call.
 */
#include "axes/bin.h"

#include "axes/file.h"
#include "core/mem_util.h"

#include <cstring>

namespace {

const uint32_t grow_step = 1048576; // 1 MiB
const uint32_t max_size = 0xFFFFFFFFu;

} // namespace

Tko_bin::Tko_bin()
    : f_grow_step(grow_step), f_capacity(0), f_size(0), f_cursor(0), f_data(nullptr) {}

Tko_bin::~Tko_bin() {
    clear();
}

void Tko_bin::clear() {
    mem_free(&f_data);
    f_capacity = 0;
    f_size = 0;
    f_cursor = 0;
}

// When the heap has no room (reported by mem_realloc) the old block stays,
// and with it the old capacity.
void Tko_bin::reserve(uint32_t capacity) {
    if (capacity == 0) {
        clear();
        return;
    }
    if (capacity == f_capacity)
        return;
    void* block = mem_realloc(f_data, capacity);
    if (block == nullptr)
        return;
    f_data = static_cast<unsigned char*>(block);
    f_capacity = capacity;
    if (capacity < f_size)
        f_size = capacity;
    if (f_size < f_cursor)
        f_cursor = f_size;
}

// A growth takes the grow step beyond the size asked for (less near the
// 32-bit limit); when the block cannot grow, the size stays.
void Tko_bin::resize(uint32_t size) {
    if (size == f_size)
        return;
    if (size > f_capacity) {
        // Summed in 64 bits: a size of 0xFFFFFF00 plus the 1 MiB step passes 32 bits, so the
        // capacity asked for is clamped to max_size.
        uint64_t wanted = uint64_t(size) + f_grow_step;
        reserve(wanted > max_size ? max_size : uint32_t(wanted));
        if (size > f_capacity)
            return;
    }
    f_size = size;
    if (size < f_cursor)
        f_cursor = size;
}

void Tko_bin::seek(uint32_t position) {
    if (position == f_cursor)
        return;
    if (position > f_size) {
        resize(position);
        if (position > f_size)
            return;
    }
    f_cursor = position;
}

uint32_t Tko_bin::write(int count, const void* bytes) {
    uint32_t start = f_cursor;
    // The end is summed in 64 bits: a cursor of 0xFFFFFFF0 with a count of 32 would pass max_size,
    // so nothing is written and the cursor is given back unchanged.
    if (count <= 0 || uint64_t(start) + uint32_t(count) > max_size)
        return f_cursor;
    seek(start + uint32_t(count));
    // seek stops short when the buffer could not grow; copying then would run past the block.
    if (f_cursor != start + uint32_t(count))
        return f_cursor;
    std::memmove(f_data + start, bytes, uint32_t(count));
    return f_cursor;
}

uint32_t Tko_bin::put_u8(uint8_t value) {
    return write(1, &value);
}

// Assembled byte by byte: little-endian on any machine.
uint32_t Tko_bin::put_i32(int32_t value) {
    unsigned char bytes[4];
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    return write(4, bytes);
}

uint32_t Tko_bin::put_f64(double value) {
    uint64_t v;
    // Copied as bits, not converted, so the double's binary image is what gets stored.
    std::memcpy(&v, &value, sizeof v);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    return write(8, bytes);
}

uint32_t Tko_bin::put_i32_be(int32_t value) {
    uint32_t v = uint32_t(value);
    // Most significant byte first; the result is the cursor after the fourth byte.
    put_u8(uint8_t(v >> 24));
    put_u8(uint8_t(v >> 16));
    put_u8(uint8_t(v >> 8));
    return put_u8(uint8_t(v));
}

int Tko_bin::write_to(Tko_file& file) {
    // file.write takes an int count, so a size above the int range cannot be passed and gives 1.
    if (f_size > 0x7FFFFFFFu)
        return 1;
    return file.write(f_data, int(f_size));
}

int Tko_bin::write_to_start(Tko_file& file) {
    // A file that cannot be placed at 0 gets nothing written.
    if (file.seek(0) != 0)
        return 1;
    return write_to(file);
}
