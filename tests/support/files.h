// Temporary folders and whole files for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ko_test {

// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes; std::system_error when it cannot
// be made.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    // The folder followed by the tail as it stands ("/a.shp", "\\out\\a.shp").
    std::string path(const std::string& tail = "") const { return f_path + tail; }
    // A file or folder in the folder.
    std::string file(const std::string& name) const { return f_path + "/" + name; }

private:
    std::string f_path;
};

// The whole file, byte for byte; empty when it cannot be read.
std::string read_file(const std::string& path);

// Every file under a folder, by its path relative to the folder, sorted;
// none when the folder does not exist.
std::vector<std::string> files_under(const std::string& folder);

// A written file's bytes to compare with another build's: a dBASE table's
// date of last update (bytes 1 to 3) is left out, so that two builds on
// either side of midnight compare equal.
std::string build_content(const std::string& path);

// Makes a shapefile's index lie: every entry of the .shx but the last
// becomes a copy of the first, so that those records' entries lead to
// record 1 (of its size), while the index still reaches the end of the .shp.
void point_index_at_first_record(const std::string& shx_path);

// Shapefiles made wrong as a hand or a tool would, their headers mended so
// that each file agrees with itself: the last entry of an index taken off
// (with the .shx's length), the last row of a table taken off (with the
// .dbf's count and its end marker), or a 32-bit little-endian number written
// into a record's content at a byte offset (0 its shape type, 36 its number
// of parts, 44 its first part's start), the record found through the index.
void drop_last_index_entry(const std::string& shx_path);
void drop_last_table_row(const std::string& dbf_path);
void write_record_number(const std::string& shp_path, int record, size_t offset, uint32_t value);

} // namespace ko_test
