// The library's own dBASE III table writer (version byte 3, no memo file):
// fixed-width fields, a table created with blank records and grown by
// appending more, filled field by field through a one-record buffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tko_file;

// The definition of one field.
class Tko_dbf_prpdef {
public:
    const char* name() const { return f_name.c_str(); }
    char type() const { return f_type; }
    int width() const { return f_width; }
    int decimals() const { return f_decimals; }
    void set_name(const char* name) { f_name = name != nullptr ? name : ""; }
    void set_type(char type) { f_type = type; }
    void set_width(int width) { f_width = width; }

private:
    std::string f_name;
    char f_type = 'C';
    int32_t f_width = 20;
    int32_t f_decimals = 0;
};

// An owning list of field definitions, in the table's field order.
class Tko_dbf_prpdefs {
public:
    // Appends a definition with the defaults and gives it for filling.
    Tko_dbf_prpdef* add_prpdef();
    int count() const { return int(f_items.size()); }
    Tko_dbf_prpdef* item(int index) const { return f_items[size_t(index)].get(); }
    void clear() { f_items.clear(); }

private:
    std::vector<std::unique_ptr<Tko_dbf_prpdef>> f_items;
};

class Tko_file_dbf_exe {
public:
    Tko_file_dbf_exe();
    ~Tko_file_dbf_exe();

    // Closes the table that is open, then writes a new one at `path` with
    // the fields of `defs` and `record_count` blank records. Gives 0 when the
    // table was written whole; 1 when the file cannot be created, when it was
    // not written whole, or when the definitions do not fit the format
    // (widths 1 to 255, header and record lengths within 16 bits, a record
    // count of 0 or more) - refused definitions leave the file untouched.
    int create(const char* path, const Tko_dbf_prpdefs& defs, int record_count);
    // Writes back a changed record and closes the file. Gives 0 when
    // everything since the last create reached the file whole, 1 after any
    // failure (a failed create, a short write or read, a call refused).
    int close();
    // Makes record `index` current, writing back the changed one first.
    // Gives 0; 1 when the index is outside the table or the record cannot be
    // read (no record is current then) or the writer is not open.
    int go_to_record(int index);
    // Stores `text` in field `field_index` of the current record. Gives 0;
    // 1, storing nothing, without a current record or with a field index
    // outside the table or when the writer is not open, or when a number
    // field is given a text that reads as a NaN or an infinity.
    int set_field(int field_index, const char* text);
    // Appends `count` blank records and rewrites the header. Gives 1.
    int append_records(int count);

private:
    Tko_file_dbf_exe(const Tko_file_dbf_exe&) = delete;
    Tko_file_dbf_exe& operator=(const Tko_file_dbf_exe&) = delete;

    typedef std::array<unsigned char, 32> descriptor;

    void write_table(const Tko_dbf_prpdefs& defs, int record_count);
    void build_descriptors(const Tko_dbf_prpdefs& defs);
    uint32_t header_length() const;
    uint32_t record_length() const;
    uint32_t record_count() const;
    int seek_to(uint64_t position);
    void write(const void* bytes, uint64_t count);
    void write_back();
    void store_text(const descriptor& field, const char* text);
    void free_buffers();

    std::string f_path;
    std::unique_ptr<Tko_file> f_file;
    unsigned char f_header[32];
    std::vector<descriptor> f_descriptors;
    int32_t f_current;
    bool f_dirty;
    std::vector<unsigned char> f_record;
    std::vector<unsigned char> f_blank_record;
    std::vector<char> f_scratch;
    // A table is open: created, buffers allocated, not yet closed.
    bool f_open;
    // Something since the last create did not reach the file whole.
    bool f_failed;
};

// The handle callers hold; every call goes to its Tko_file_dbf_exe.
class Tko_file_dbf {
public:
    Tko_file_dbf();
    ~Tko_file_dbf();

    int create(const char* path, const Tko_dbf_prpdefs& defs, int record_count) {
        return f_exe->create(path, defs, record_count);
    }
    int close() { return f_exe->close(); }
    int go_to_record(int index) { return f_exe->go_to_record(index); }
    int set_field(int field_index, const char* text) { return f_exe->set_field(field_index, text); }
    int append_records(int count) { return f_exe->append_records(count); }

private:
    Tko_file_dbf(const Tko_file_dbf&) = delete;
    Tko_file_dbf& operator=(const Tko_file_dbf&) = delete;

    std::unique_ptr<Tko_file_dbf_exe> f_exe;
};
