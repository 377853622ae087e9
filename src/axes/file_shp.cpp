#include "axes/file_shp.h"

#include "axes/bin.h"
#include "axes/file.h"
#include "core/finite2d.h"
#include "core/message_table.h"
#include "core/path_util.h"
#include "core/pp2d.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const uint32_t header_bytes = 100;
const uint32_t record_header_bytes = 8;
const uint32_t index_entry_bytes = 8;
// Lengths and offsets are stored as signed 32-bit counts of 16-bit words.
const uint64_t max_file_bytes = 0xFFFFFFFEu;
// A record reaches the file in one write of at most this many bytes.
const uint64_t max_record_bytes = 0x7FFFFFFFu;

void put_be32(unsigned char* at, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

void put_le32(unsigned char* at, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_le64(unsigned char* at, double value) {
    uint64_t v;
    std::memcpy(&v, &value, sizeof v);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The 100-byte header of either file. While nothing with a point was
// written the box reads 0, 0, 1, 1; the Z and M ranges are always 0 to 1.
void fill_header(unsigned char* header, uint32_t length, int32_t shape_type, const Tko_box2d& box) {
    std::memset(header, 0, header_bytes);
    put_be32(header, 9994);
    put_be32(header + 24, int32_t(length / 2));
    put_le32(header + 28, 1000);
    put_le32(header + 32, shape_type);
    double bounds[8] = {0.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0};
    if (box.valid) {
        bounds[0] = box.xmin;
        bounds[1] = box.ymin;
        bounds[2] = box.xmax;
        bounds[3] = box.ymax;
    }
    for (int i = 0; i < 8; ++i)
        put_le64(header + 36 + 8 * i, bounds[i]);
}

char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// True when `index_path` is `path` with only its extension replaced by
// ".shx": the index lies beside the main file under the same name. It is
// not when the main path's folder or name was too long to be kept whole,
// or when the main path already has the extension ".shx" (any case), which
// would make the two files one.
bool index_beside(const std::string& index_path, const std::string& path) {
    if (index_path.size() < 4)
        return false;
    const size_t stem = index_path.size() - 4;
    if (path.compare(0, stem, index_path, 0, stem) != 0)
        return false;
    std::string old_ext = path.substr(stem);
    if (old_ext.find_first_of("/\\") != std::string::npos)
        return false;
    std::transform(old_ext.begin(), old_ext.end(), old_ext.begin(), lower_ascii);
    return old_ext != ".shx";
}

} // namespace

Tko_file_shp_exe::Tko_file_shp_exe()
    : f_shx_file(new Tko_file), f_shp_file(new Tko_file), f_record(new Tko_bin),
      f_shx_image(new Tko_bin), f_record_count(0), f_shape_type(0), f_box(), f_shp_length(0),
      f_shx_length(0), f_dirty(false), f_failed(false), f_shp_at_end(false) {}

Tko_file_shp_exe::~Tko_file_shp_exe() {
    close();
}

bool Tko_file_shp_exe::is_open() const {
    return f_shp_file->is_open() && f_shx_file->is_open();
}

// The outcome of a pair still open when create starts another is dropped;
// a caller that wants it closes first.
int Tko_file_shp_exe::create(const char* path, int shape_type) {
    close();
    f_failed = false;
    f_shp_length = header_bytes;
    f_shx_length = header_bytes;
    f_record_count = 0;
    f_shape_type = shape_type;
    f_box = Tko_box2d();
    f_shx_image->resize(0);
    if (open_pair(path) != 0) {
        f_failed = true;
        return 1;
    }
    if (write_headers() != 0)
        f_failed = true;
    f_dirty = false;
    return f_failed ? 1 : 0;
}

// Opens both files, or neither. A main path whose index would not lie
// beside it is refused as an open failure of the main path.
int Tko_file_shp_exe::open_pair(const char* path) {
    if (path == nullptr)
        path = "";
    std::string index_path = path_change_ext(path, ".shx");
    if (!index_beside(index_path, path)) {
        report_error_text(msg_cannot_open_file, path);
        return 1;
    }
    if (f_shp_file->create(path) != 0)
        return 1;
    if (f_shx_file->create(index_path.c_str()) == 0)
        return 0;
    f_shp_file->close();
    return 1;
}

int Tko_file_shp_exe::close() {
    if (is_open() && f_dirty) {
        if (write_headers() != 0)
            f_failed = true;
        f_dirty = false;
    }
    if (f_shx_file->close() != 0)
        f_failed = true;
    if (f_shp_file->close() != 0)
        f_failed = true;
    return f_failed ? 1 : 0;
}

// The index image is checked against its expected length: an entry that
// could not be added (no memory) shows there and fails the headers.
int Tko_file_shp_exe::write_headers() {
    unsigned char header[header_bytes];
    fill_header(header, f_shx_length, f_shape_type, f_box);
    int result = 0;
    f_shx_image->seek(0);
    f_shx_image->write(int(header_bytes), header);
    if (f_shx_image->size() != f_shx_length || f_shx_image->write_to_start(*f_shx_file) != 0)
        result = 1;
    put_be32(header + 24, int32_t(f_shp_length / 2));
    f_shp_at_end = false;
    if (f_shp_file->seek(0) != 0 || f_shp_file->write(header, int(header_bytes)) != 0)
        result = 1;
    return result;
}

// Starts the record in the record buffer: its number and content length.
// Refused while no pair is open, or when the record would carry either
// file past the lengths the format can state.
bool Tko_file_shp_exe::begin_record(uint64_t content_bytes) {
    if (!is_open() || content_bytes + record_header_bytes > max_record_bytes ||
        f_shp_length + record_header_bytes + content_bytes > max_file_bytes ||
        f_shx_length + index_entry_bytes > max_file_bytes) {
        f_failed = true;
        return false;
    }
    f_record->resize(0);
    f_record->put_i32_be(f_record_count + 1);
    f_record->put_i32_be(int32_t(content_bytes / 2));
    return true;
}

// False, with nothing counted, when the record buffer could not hold the
// whole record (no memory).
bool Tko_file_shp_exe::record_complete(uint64_t content_bytes) {
    if (f_record->size() == record_header_bytes + content_bytes)
        return true;
    f_failed = true;
    return false;
}

// Adds the record's index entry, appends the record to the .shp and counts
// it. A failure here leaves a broken pair: it is remembered for close.
bool Tko_file_shp_exe::commit_record(uint64_t content_bytes) {
    bool ok = true;
    f_shx_image->seek(f_shx_image->size());
    f_shx_image->put_i32_be(int32_t(f_shp_length / 2));
    f_shx_image->put_i32_be(int32_t(content_bytes / 2));
    if (f_shx_image->size() != f_shx_length + index_entry_bytes)
        ok = false;
    // After a record written whole the stream already stands at the end:
    // the seek is left out, so records stream out through the stream's
    // buffer (a seek would write out and refill that buffer every time).
    if (!f_shp_at_end && f_shp_file->seek_from_end(0) != 0)
        ok = false;
    else if (f_record->write_to(*f_shp_file) != 0)
        ok = false;
    f_shp_at_end = ok;
    f_shp_length += uint32_t(record_header_bytes + content_bytes);
    f_shx_length += index_entry_bytes;
    ++f_record_count;
    f_dirty = true;
    if (!ok)
        f_failed = true;
    return ok;
}

// A coordinate that is no finite number never reaches a file: the record is
// refused like one that could not be written, and close reports it.
bool Tko_file_shp_exe::refuse_record() {
    f_failed = true;
    return false;
}

bool Tko_file_shp_exe::write_point(const Tko_point2d& point) {
    const uint64_t content_bytes = 20;
    if (!point_is_finite(point))
        return refuse_record();
    if (!begin_record(content_bytes))
        return false;
    f_record->put_i32(shp_type_point);
    f_record->put_f64(point.x);
    f_record->put_f64(point.y);
    if (!record_complete(content_bytes))
        return false;
    f_box.extend(point.x, point.y);
    return commit_record(content_bytes);
}

bool Tko_file_shp_exe::write_parts(const Tko_op2d& object, int shape_type) {
    if (!object_is_finite(object))
        return refuse_record();
    const unsigned part_count = object.count();
    uint64_t point_count = 0;
    for (unsigned i = 0; i < part_count; ++i)
        point_count += object.part(i)->count();
    const uint64_t content_bytes = 44 + 4 * uint64_t(part_count) + 16 * point_count;
    if (!begin_record(content_bytes))
        return false;
    f_record->put_i32(shape_type);
    // An object without points has the empty box, written as 0, 0, 0, 0.
    Tko_box2d box = object.box();
    f_record->put_f64(box.xmin);
    f_record->put_f64(box.ymin);
    f_record->put_f64(box.xmax);
    f_record->put_f64(box.ymax);
    f_record->put_i32(int32_t(part_count));
    f_record->put_i32(int32_t(point_count));
    int32_t start = 0;
    for (unsigned i = 0; i < part_count; ++i) {
        f_record->put_i32(start);
        start += int32_t(object.part(i)->count());
    }
    for (unsigned i = 0; i < part_count; ++i) {
        const Tko_pp2d* part = object.part(i);
        for (unsigned j = 0; j < part->count(); ++j) {
            Tko_point2d p = part->point(j);
            f_record->put_f64(p.x);
            f_record->put_f64(p.y);
        }
    }
    if (!record_complete(content_bytes))
        return false;
    f_box = box_union(f_box, box);
    return commit_record(content_bytes);
}

bool Tko_file_shp_exe::write_polyline(const Tko_op2d& object) {
    return write_parts(object, shp_type_polyline);
}

Tko_file_shp::Tko_file_shp() : f_exe(new Tko_file_shp_exe) {}

Tko_file_shp::~Tko_file_shp() {}
