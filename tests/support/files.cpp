/*
 * Gives tests a temporary folder of their own, reads whole files, and spoils shapefile parts byte
 * by byte while mending their headers. The shapefile helpers read a whole file, change bytes at
 * fixed offsets through put, which stores a 32-bit number in either byte order, and write the
 * whole file back through write_whole; write_record_number first finds its record's offset in the
 * .shx index.
 */
#include "support/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <system_error>
#include <vector>

namespace ko_test {

temp_folder::temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ko_test_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Without a folder of its own a test would work in the root folder,
    // where every other test without one would meet its files.
    if (mkdtemp(buffer.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "no temporary folder " + pattern);
    // Set only once the folder exists; a throw before this skips the destructor.
    f_path = buffer.data();
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    // Errors from the removal are dropped so the destructor never throws.
    if (!f_path.empty())
        std::filesystem::remove_all(f_path, ignored);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterators then yield nothing,
    // giving an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> files_under(const std::string& folder) {
    std::vector<std::string> result;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    if (!std::filesystem::is_directory(folder, error))
        return result;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            result.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Sorted so the result does not follow the directory iteration's order.
    std::sort(result.begin(), result.end());
    return result;
}

std::string build_content(const std::string& path) {
    std::string bytes = read_file(path);
    // Only a name ending in .dbf with more than four bytes is changed: bytes 1, 2 and 3 become
    // zero.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".dbf" && bytes.size() > 4)
        bytes.replace(1, 3, 3, '\0');
    return bytes;
}

void point_index_at_first_record(const std::string& shx_path) {
    const size_t header = 100, entry = 8;
    std::string bytes = read_file(shx_path);
    // Every entry from the second up to the one before the last becomes a copy of the first at
    // offset 100; in a 132-byte index, entries 108 and 116 are overwritten and 124 stays.
    for (size_t at = header + entry; at + 2 * entry <= bytes.size(); at += entry)
        bytes.replace(at, entry, bytes, header, entry);
    std::ofstream(shx_path, std::ios::binary | std::ios::trunc) << bytes;
}

namespace {

void write_whole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

uint32_t big_endian_at(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void put(std::string& bytes, size_t at, uint32_t value, bool big_endian) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + (big_endian ? 3 - i : i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

} // namespace

void drop_last_index_entry(const std::string& shx_path) {
    std::string bytes = read_file(shx_path);
    bytes.resize(bytes.size() - 8);
    // The file length at offset 24 counts 16-bit words, big-endian: a 132-byte index cut to 124
    // bytes records 62.
    put(bytes, 24, static_cast<uint32_t>(bytes.size() / 2), true);
    write_whole(shx_path, bytes);
}

void drop_last_table_row(const std::string& dbf_path) {
    std::string bytes = read_file(dbf_path);
    const auto byte = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]));
    };
    // The row count at offset 4 is 32-bit and the header and row lengths at 8 and 10 are 16-bit,
    // all little-endian.
    const uint32_t rows = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    const uint32_t header = byte(8) | byte(9) << 8, row = byte(10) | byte(11) << 8;
    put(bytes, 4, rows - 1, false);
    // Cuts the last row and the old end marker; with header 65, row 11 and 3 rows, 87 bytes stay
    // and 0x1A is appended as the new marker.
    bytes.resize(header + (rows - 1) * row);
    write_whole(dbf_path, bytes + '\x1A');
}

void write_record_number(const std::string& shp_path, int record, size_t offset, uint32_t value) {
    const std::string index = read_file(shp_path.substr(0, shp_path.size() - 4) + ".shx");
    // Entry `record` (from 0) at 100 + 8 * record holds the record's offset in 16-bit words;
    // doubling gives bytes and 8 skips the record header, so offset 50 puts the content at 108.
    const size_t at = 2 * size_t{big_endian_at(index, 100 + 8 * size_t(record))} + 8 + offset;
    std::string bytes = read_file(shp_path);
    put(bytes, at, value, false);
    write_whole(shp_path, bytes);
}

} // namespace ko_test
