// The library's own shapefile writer: a main file (.shp) and its index
// (.shx) of Point and PolyLine records. Records stream to the end of the
// .shp as they come; the index is kept in memory; both headers are
// rewritten at close.
#pragma once

#include "core/geom2d.h"

#include <cstdint>
#include <memory>

class Tko_bin;
class Tko_file;
class Tko_op2d;

// Shape types the writer's callers use.
const int shp_type_point = 1;
const int shp_type_polyline = 3;

class Tko_file_shp_exe {
public:
    Tko_file_shp_exe();
    ~Tko_file_shp_exe();

    // Finishes a pair still open, then starts a pair at `path` and at `path`
    // with the extension ".shx", and writes both headers. Gives 0; gives 1
    // when either file cannot be created or its header not written: a pair
    // that cannot be created leaves the writer closed.
    int create(const char* path, int shape_type);
    // Rewrites both headers when anything was written, then closes both
    // files. Gives 0 when everything since the last create reached the
    // files whole, 1 after any failure (a failed create, a short write, an
    // operation while not open, a record refused). A writer with no pair
    // open does nothing more.
    int close();

    // Append one record; give true when it was assembled and written whole.
    // A writer with no pair open, or a coordinate that is no finite number,
    // writes nothing and gives false.
    bool write_point(const Tko_point2d& point);
    bool write_parts(const Tko_op2d& object, int shape_type);
    bool write_polyline(const Tko_op2d& object);

    // Writes both headers from the current state; 0 when written whole.
    int write_headers();

private:
    Tko_file_shp_exe(const Tko_file_shp_exe&) = delete;
    Tko_file_shp_exe& operator=(const Tko_file_shp_exe&) = delete;

    bool is_open() const;
    bool refuse_record();
    int open_pair(const char* path);
    bool begin_record(uint64_t content_bytes);
    bool record_complete(uint64_t content_bytes);
    bool commit_record(uint64_t content_bytes);

    std::unique_ptr<Tko_file> f_shx_file;
    std::unique_ptr<Tko_file> f_shp_file;
    std::unique_ptr<Tko_bin> f_record;
    std::unique_ptr<Tko_bin> f_shx_image;
    int32_t f_record_count;
    int32_t f_shape_type;
    Tko_box2d f_box;
    uint32_t f_shp_length;
    uint32_t f_shx_length;
    bool f_dirty;
    // Something since the last create did not reach the files whole.
    bool f_failed;
    // The .shp stream stands at the end of the file.
    bool f_shp_at_end;
};

// The handle callers hold; every call goes to its Tko_file_shp_exe.
class Tko_file_shp {
public:
    Tko_file_shp();
    ~Tko_file_shp();

    int create(const char* path, int shape_type) { return f_exe->create(path, shape_type); }
    int close() { return f_exe->close(); }
    bool write_point(const Tko_point2d& point) { return f_exe->write_point(point); }
    bool write_polyline(const Tko_op2d& object) { return f_exe->write_polyline(object); }

private:
    Tko_file_shp(const Tko_file_shp&) = delete;
    Tko_file_shp& operator=(const Tko_file_shp&) = delete;

    std::unique_ptr<Tko_file_shp_exe> f_exe;
};
