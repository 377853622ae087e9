// Growable in-memory byte buffer with a write cursor: binary records are
// assembled in it field by field and written to a file in one piece.
#pragma once

#include <cstdint>

class Tko_file;

class Tko_bin {
public:
    Tko_bin();
    ~Tko_bin();

    // Frees the block; capacity, size and cursor become 0.
    void clear();
    // Sets the capacity exactly; the size and cursor follow a shrink.
    void reserve(uint32_t capacity);
    // Sets the size, growing the capacity by the grow step beyond the size
    // asked for when needed; a cursor beyond the new size is pulled back.
    void resize(uint32_t size);
    // Moves the cursor; a position beyond the size grows the size to it.
    void seek(uint32_t position);

    // Copies `count` bytes to the cursor, growing as needed, and gives the
    // new cursor. When the buffer cannot grow nothing is copied and the
    // cursor stays: the size then falls short of what the caller wrote.
    uint32_t write(int count, const void* bytes);
    uint32_t put_u8(uint8_t value);
    uint32_t put_i32(int32_t value);    // little-endian
    uint32_t put_f64(double value);     // IEEE 754 binary64, little-endian
    uint32_t put_i32_be(int32_t value); // big-endian

    // Write bytes 0 to size - 1 at the file's position (after seeking it to
    // 0 for write_to_start); give the file's result (0 when written whole).
    int write_to(Tko_file& file);
    int write_to_start(Tko_file& file);

    uint32_t capacity() const { return f_capacity; }
    uint32_t size() const { return f_size; }
    uint32_t cursor() const { return f_cursor; }
    const unsigned char* data() const { return f_data; }

private:
    Tko_bin(const Tko_bin&) = delete;
    Tko_bin& operator=(const Tko_bin&) = delete;

    uint32_t f_grow_step;
    uint32_t f_capacity;
    uint32_t f_size;
    uint32_t f_cursor;
    unsigned char* f_data;
};
