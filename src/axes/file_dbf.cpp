#include "axes/file_dbf.h"

#include "axes/file.h"
#include "core/str_util.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

const uint32_t header_bytes = 32;
const uint32_t descriptor_bytes = 32;
const size_t scratch_bytes = 1000;
const size_t name_bytes = 10;
const unsigned char header_end = 0x0D;
const unsigned char table_end = 0x1A;
const uint64_t max_position = 0x7FFFFFFF; // what the file handle can seek to

void put_u16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put_u32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t get_u16(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}

uint32_t get_u32(const unsigned char* at) {
    return get_u16(at) | get_u16(at + 2) << 16;
}

// The descriptor holds a width in one byte, and the header keeps the header
// and record lengths in 16 bits.
bool definitions_fit(const Tko_dbf_prpdefs& defs) {
    uint64_t record = 1;
    for (int i = 0; i < defs.count(); ++i) {
        int width = defs.item(i)->width();
        if (width < 1 || width > 255)
            return false;
        record += uint64_t(width);
    }
    uint64_t header = uint64_t(descriptor_bytes) * uint64_t(defs.count()) + 33;
    return record <= 0xFFFF && header <= 0xFFFF;
}

// The first `width` bytes of a little-endian value image; a field wider
// than the image is filled up with zero bytes.
void store_image(unsigned char* at, uint32_t width, uint64_t image, uint32_t image_bytes) {
    for (uint32_t i = 0; i < width; ++i)
        at[i] = i < image_bytes ? static_cast<unsigned char>(image >> (8 * i)) : 0;
}

// A value of a number field (binary 'B', or 'N' and 'F' held as text) that
// reads as a NaN or an infinity ("nan", "inf", "1e999") is no number a table
// may hold. Texts that read as no number at all keep their old handling.
bool number_is_finite(unsigned char type, const char* text) {
    if (type != 'B' && type != 'N' && type != 'F')
        return true;
    double value = 0;
    return !str_to_double(text, &value) || std::isfinite(value);
}

} // namespace

Tko_dbf_prpdef* Tko_dbf_prpdefs::add_prpdef() {
    f_items.push_back(std::make_unique<Tko_dbf_prpdef>());
    return f_items.back().get();
}

Tko_file_dbf_exe::Tko_file_dbf_exe()
    : f_file(new Tko_file), f_header(), f_current(-1), f_dirty(false), f_open(false),
      f_failed(false) {}

Tko_file_dbf_exe::~Tko_file_dbf_exe() {
    close();
}

uint32_t Tko_file_dbf_exe::header_length() const {
    return get_u16(f_header + 8);
}

uint32_t Tko_file_dbf_exe::record_length() const {
    return get_u16(f_header + 10);
}

uint32_t Tko_file_dbf_exe::record_count() const {
    return get_u32(f_header + 4);
}

int Tko_file_dbf_exe::seek_to(uint64_t position) {
    if (position > max_position || f_file->seek(int(position)) != 0) {
        f_failed = true;
        return 1;
    }
    return 0;
}

void Tko_file_dbf_exe::write(const void* bytes, uint64_t count) {
    if (f_file->write(bytes, int(count)) != 0)
        f_failed = true;
}

// The outcome of a table still open when create starts another is dropped;
// a caller that wants it closes first.
int Tko_file_dbf_exe::create(const char* path, const Tko_dbf_prpdefs& defs, int record_count) {
    close();
    f_failed = false;
    f_path = path != nullptr ? path : "";
    if (record_count < 0 || !definitions_fit(defs) || f_file->create(path) != 0) {
        f_failed = true;
        return 1;
    }
    try {
        write_table(defs, record_count);
    } catch (const std::bad_alloc&) {
        // No memory for the buffers: the table stays unfinished and closed.
        free_buffers();
        f_file->close();
        f_failed = true;
        return 1;
    }
    f_open = true;
    return f_failed ? 1 : 0;
}

void Tko_file_dbf_exe::write_table(const Tko_dbf_prpdefs& defs, int record_count) {
    std::memset(f_header, 0, sizeof f_header);
    f_header[0] = 0x03;
    f_header[1] = f_header[2] = f_header[3] = 1; // date of the last update
    put_u32(f_header + 4, uint32_t(record_count));
    put_u16(f_header + 8, descriptor_bytes * uint32_t(defs.count()) + 33);
    build_descriptors(defs);
    write(f_header, header_bytes);
    for (const descriptor& d : f_descriptors)
        write(d.data(), d.size());
    write(&header_end, 1);
    f_record.assign(record_length(), ' ');
    f_blank_record.assign(record_length(), 0);
    f_current = -1;
    f_dirty = false;
    f_scratch.assign(scratch_bytes, 0);
    for (int i = 0; i < record_count; ++i)
        write(f_record.data(), f_record.size());
    write(&table_end, 1);
}

// Names are cut to 10 characters (byte 10 stays zero); each field starts
// where the previous one ends, the first at 1 behind the deletion flag.
void Tko_file_dbf_exe::build_descriptors(const Tko_dbf_prpdefs& defs) {
    f_descriptors.assign(size_t(defs.count()), descriptor());
    uint32_t displacement = 1;
    for (int i = 0; i < defs.count(); ++i) {
        const Tko_dbf_prpdef* def = defs.item(i);
        descriptor& d = f_descriptors[size_t(i)];
        d.fill(0);
        std::memcpy(d.data(), def->name(), strnlen(def->name(), name_bytes));
        d[11] = static_cast<unsigned char>(def->type());
        put_u32(d.data() + 12, displacement);
        d[16] = static_cast<unsigned char>(def->width());
        d[17] = static_cast<unsigned char>(def->decimals());
        displacement += d[16];
    }
    put_u16(f_header + 10, displacement);
}

void Tko_file_dbf_exe::free_buffers() {
    std::vector<descriptor>().swap(f_descriptors);
    std::vector<unsigned char>().swap(f_record);
    std::vector<unsigned char>().swap(f_blank_record);
    std::vector<char>().swap(f_scratch);
    f_current = -1;
    f_dirty = false;
}

void Tko_file_dbf_exe::write_back() {
    if (f_dirty && f_current >= 0 &&
        seek_to(header_length() + uint64_t(f_current) * record_length()) == 0)
        write(f_record.data(), f_record.size());
    f_dirty = false;
}

// Close does not rewrite the header: the record count on disk is the one
// written by create or by the last append_records.
int Tko_file_dbf_exe::close() {
    if (f_open) {
        write_back();
        free_buffers();
        f_open = false;
    }
    if (f_file->close() != 0)
        f_failed = true;
    return f_failed ? 1 : 0;
}

// A refused index leaves no record current, so that the following
// set_field calls cannot land in the record that was current before.
int Tko_file_dbf_exe::go_to_record(int index) {
    if (!f_open) {
        f_failed = true;
        return 1;
    }
    if (index < 0 || uint32_t(index) >= record_count()) {
        write_back();
        f_current = -1;
        f_failed = true;
        return 1;
    }
    if (index == f_current)
        return 0;
    write_back();
    f_current = -1;
    if (seek_to(header_length() + uint64_t(index) * record_length()) != 0)
        return 1;
    if (f_file->read(f_record.data(), int(f_record.size())) != 0) {
        f_failed = true;
        return 1;
    }
    f_current = index;
    return 0;
}

int Tko_file_dbf_exe::set_field(int field_index, const char* text) {
    if (!f_open || f_current < 0 || field_index < 0 || field_index >= int(f_descriptors.size())) {
        f_failed = true;
        return 1;
    }
    const descriptor& d = f_descriptors[size_t(field_index)];
    if (!number_is_finite(d[11], text)) {
        f_failed = true;
        return 1;
    }
    unsigned char* at = f_record.data() + get_u32(d.data() + 12);
    const uint32_t width = d[16];
    if (d[11] == 'B') {
        double value = 0;
        str_to_double(text, &value);
        uint64_t image;
        std::memcpy(&image, &value, sizeof image);
        store_image(at, width, image, 8);
    } else if (d[11] == 'I') {
        int value = 0;
        str_to_int(text, &value);
        store_image(at, width, uint32_t(value), 4);
    } else {
        store_text(d, text);
        std::memcpy(at, f_scratch.data(), width);
    }
    f_dirty = true;
    return 0;
}

// The text cut to the field's width and padded with spaces, in the scratch
// buffer (widths stay below its 1000 bytes).
void Tko_file_dbf_exe::store_text(const descriptor& field, const char* text) {
    const size_t width = field[16];
    const size_t length = text != nullptr ? strnlen(text, width) : 0;
    if (length > 0)
        std::memcpy(f_scratch.data(), text, length);
    std::memset(f_scratch.data() + length, ' ', width - length);
    f_scratch[width] = '\0';
}

int Tko_file_dbf_exe::append_records(int count) {
    if (!f_open || count < 0 || uint64_t(record_count()) + uint64_t(count) > 0xFFFFFFFFu) {
        f_failed = true;
        return 1;
    }
    std::fill(f_blank_record.begin(), f_blank_record.end(), ' ');
    if (seek_to(header_length() + uint64_t(record_length()) * record_count()) != 0)
        return 1;
    for (int i = 0; i < count; ++i)
        write(f_blank_record.data(), f_blank_record.size());
    write(&table_end, 1);
    put_u32(f_header + 4, record_count() + uint32_t(count));
    if (seek_to(0) == 0)
        write(f_header, header_bytes);
    return 1;
}

Tko_file_dbf::Tko_file_dbf() : f_exe(new Tko_file_dbf_exe) {}

Tko_file_dbf::~Tko_file_dbf() {}
