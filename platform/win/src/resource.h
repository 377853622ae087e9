// Resource tables: the section ".ko_rsrc" that ko_win_module compiles into a
// module. Layout (little-endian 32-bit words, offsets from the table start):
//   "KORSRC1\0", count, 0,
//   count entries of: type id, type name offset, name id, name offset,
//   data offset, data size
// A name offset of 0 means the id counts; otherwise it points at an upper-case
// null-terminated name.
#pragma once

#include <cstdint>
#include <string>

#include "windows.h"

namespace ko_win::resources {

struct entry {
    uint32_t type_id, type_offset, name_id, name_offset, data_offset, data_size;
};

// The entry of a type and name (MAKEINTRESOURCE ids, "#70" or names; names
// ignore letter case) in a table of `size` bytes (0: trust the table).
const entry* find(const unsigned char* table, size_t size, LPCSTR name, LPCSTR type);

// The table of a module file read from disk without loading it, from the
// file open as fd; false when it has none, or none that lies within it.
bool read_file_table(int fd, std::string& table);

} // namespace ko_win::resources
