// Writing the axis elements as shapefiles with their dBASE tables: one shape
// and one table record per element, shape k belonging to record k.
#include <string>

#include "axes/axis2d_elems.h"
#include "axes/file_dbf.h"
#include "axes/file_shp.h"
#include "core/path_util.h"

namespace {

const char* const type_field = "ELEM_TYPE";
const int type_width = 25;
const char* const text_field = "ELEM_TEXT";
const int text_width = 50;

const char* geom_type_text(unsigned char type) {
    switch (type) {
    case axis2d_axis_line:
        return "axis";
    case axis2d_main_marks:
        return "main_tick";
    case axis2d_add_marks:
        return "add_tick";
    default:
        return nullptr;
    }
}

const char* label_type_text(unsigned char type) {
    switch (type) {
    case axis2d_main_label:
        return "main_tick";
    case axis2d_add_label:
        return "add_tick";
    default:
        return nullptr;
    }
}

void add_text_field(Tko_dbf_prpdefs& defs, const char* name, int width) {
    Tko_dbf_prpdef* def = defs.add_prpdef();
    def->set_name(name);
    def->set_type('C');
    def->set_width(width);
}

// The shapefile pair and the table of one writing. A set that cannot be
// created stops the writing: a main file that fails leaves no table behind,
// a table that fails leaves the main file and its index without records.
class Axis_file_set {
public:
    int create(const char* path, int shape_type, const Tko_dbf_prpdefs& defs) {
        const std::string shp_path = path != nullptr ? path : "";
        const std::string dbf_path = path_change_ext(shp_path.c_str(), "dbf");
        if (f_shp.create(shp_path.c_str(), shape_type) != 0) {
            return 1;
        }
        f_shp_open = true;
        if (f_dbf.create(dbf_path.c_str(), defs, 0) != 0) {
            return 1;
        }
        f_dbf_open = true;
        return 0;
    }

    // Grows the table by one blank record and makes it the current one r.
    bool next_record(int r) {
        f_dbf.append_records(1); // its result carries no meaning; close reports a failure
        return f_dbf.go_to_record(r) == 0;
    }

    // Closes what is open; nonzero when anything did not reach the files whole.
    int close() {
        int result = 0;
        if (f_dbf_open && f_dbf.close() != 0) {
            result = 1;
        }
        if (f_shp_open && f_shp.close() != 0) {
            result = 1;
        }
        f_dbf_open = f_shp_open = false;
        return result;
    }

    Tko_file_shp& shp() { return f_shp; }
    Tko_file_dbf& dbf() { return f_dbf; }

private:
    Tko_file_shp f_shp;
    Tko_file_dbf f_dbf;
    bool f_shp_open = false;
    bool f_dbf_open = false;
};

// Creates the set, writes every element that `write` accepts and closes it.
// A record that cannot be written ends the writing, so that the shapes and
// the records written stay in step.
template <class Elems, class Write>
int write_elems(const char* path, int shape_type, const Tko_dbf_prpdefs& defs, const Elems& elems,
                Write write) {
    Axis_file_set files;
    int result = files.create(path, shape_type, defs);
    int r = 0;
    for (int i = 0; result == 0 && i < elems.count(); ++i) {
        const int written = write(files, *elems.item(i), r);
        if (written < 0) {
            result = 1;
        } else {
            r += written;
        }
    }
    return files.close() != 0 ? 1 : result;
}

// Gives 1 when the element was written, 0 when its type is skipped, -1 on failure.
int write_geom_elem(Axis_file_set& files, const Tko_axis2d_geom_elem& elem, int r) {
    const char* type_text = geom_type_text(elem.type());
    if (type_text == nullptr) {
        return 0;
    }
    if (!files.shp().write_polyline(*elem.object()) || !files.next_record(r) ||
        files.dbf().set_field(0, type_text) != 0) {
        return -1;
    }
    return 1;
}

int write_text_elem(Axis_file_set& files, const Tko_axis2d_text_elem& elem, int r) {
    const char* type_text = label_type_text(elem.type());
    if (type_text == nullptr) {
        return 0;
    }
    if (!files.shp().write_point(elem.anchor()) || !files.next_record(r) ||
        files.dbf().set_field(0, type_text) != 0 || files.dbf().set_field(1, elem.text()) != 0) {
        return -1;
    }
    return 1;
}

} // namespace

// Every failure, an exception included, gives 1; the files keep what was
// written before it.
int Tko_axis2d_geom_elems::write_shp(const char* path) const {
    try {
        Tko_dbf_prpdefs defs;
        add_text_field(defs, type_field, type_width);
        return write_elems(path, shp_type_polyline, defs, *this, write_geom_elem);
    } catch (...) {
        return 1;
    }
}

int Tko_axis2d_text_elems::write_shp(const char* path) const {
    try {
        Tko_dbf_prpdefs defs;
        add_text_field(defs, type_field, type_width);
        add_text_field(defs, text_field, text_width);
        return write_elems(path, shp_type_point, defs, *this, write_text_elem);
    } catch (...) {
        return 1;
    }
}
