/*
 * Writes one layer through shapelib. write_shapefile creates the .shp (with its .shx) and the
 * .dbf, and declares the fields. Then, for each feature in turn, it appends the shape and writes
 * the row, so shape n and record n belong to the same feature. Both handles are closed before the
 * .prj is written as plain text. Each failure throws std::runtime_error naming the file, and the
 * files already written stay on disk.
 */
#include "shape_writer.h"

#include "sample_area.h"

#include <shapefil.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace ko_sample {

namespace {

// Deleters that let unique_ptr close the shapefile and the table on every exit, including a throw
// halfway through the rows.
struct Shp_closer {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct Dbf_closer {
    void operator()(DBFInfo* h) const { DBFClose(h); }
};
typedef std::unique_ptr<SHPInfo, Shp_closer> Shp_handle;
typedef std::unique_ptr<DBFInfo, Dbf_closer> Dbf_handle;

void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error("cannot " + what + " " + path);
}

void add_fields(DBFHandle dbf, const Layer& layer, const std::string& path) {
    for (const Field& f : layer.fields) {
        // Integer and real fields both become numeric 'N' columns, told apart only by their
        // decimals; every other type except date is written as character 'C'.
        char native = 'C';
        if (f.type == Field_type::integer || f.type == Field_type::real)
            native = 'N';
        else if (f.type == Field_type::date)
            native = 'D';
        if (DBFAddNativeFieldType(dbf, f.name.c_str(), native, f.width, f.decimals) < 0)
            fail("add the field " + f.name + " to", path);
    }
}

bool write_value(DBFHandle dbf, int row, int column, const Field& field, const Value& v) {
    // A null value is written as null whatever the field's type, before the type is looked at.
    if (v.is_null)
        return DBFWriteNULLAttribute(dbf, row, column) != 0;
    switch (field.type) {
    case Field_type::integer:
        return DBFWriteIntegerAttribute(dbf, row, column, v.i) != 0;
    case Field_type::real:
        return DBFWriteDoubleAttribute(dbf, row, column, v.d) != 0;
    case Field_type::date: {
        // The text writer formats date fields as numbers; a date goes in as
        // its eight digits.
        std::string digits = v.s;
        // The copy gives the call a writable buffer, since it takes a non-const pointer; v.s
        // itself is left untouched.
        return DBFWriteAttributeDirectly(dbf, row, column, &digits[0]) != 0;
    }
    default:
        return DBFWriteStringAttribute(dbf, row, column, v.s.c_str()) != 0;
    }
}

void write_shape(SHPHandle shp, const Layer& layer, const Feature& feature,
                 const std::string& path) {
    std::vector<int> starts;
    std::vector<double> xs, ys;
    for (const Part& part : feature.parts) {
        // Each entry is the index of a part's first vertex in the flat arrays: parts of 3 and 4
        // points give starts {0, 3} and 7 coordinates.
        starts.push_back(int(xs.size()));
        for (const Point& p : part) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
    }
    int type = layer.geometry == Geometry::polygon ? SHPT_POLYGON : SHPT_ARC;
    // The -1 here and in SHPWriteObject appends a new shape. The object is destroyed before a
    // failure is thrown.
    SHPObject* object = SHPCreateObject(type, -1, int(starts.size()), starts.data(), nullptr,
                                        int(xs.size()), xs.data(), ys.data(), nullptr, nullptr);
    int written = SHPWriteObject(shp, -1, object);
    SHPDestroyObject(object);
    if (written < 0)
        fail("write a shape into", path);
}

void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        fail("write", path);
}

} // namespace

void write_shapefile(const std::string& root, const Layer& layer) {
    std::string base = root + "/" + layer.folder + "/" + layer.dataset;
    int type = layer.geometry == Geometry::polygon ? SHPT_POLYGON : SHPT_ARC;
    Shp_handle shp(SHPCreate((base + ".shp").c_str(), type));
    if (!shp)
        fail("create", base + ".shp");
    Dbf_handle dbf(DBFCreateEx((base + ".dbf").c_str(), "UTF-8"));
    if (!dbf)
        fail("create", base + ".dbf");
    // The header stores years since 1900, so 2024 goes in as 124.
    DBFSetLastModifiedDate(dbf.get(), table_year - 1900, table_month, table_day);
    add_fields(dbf.get(), layer, base + ".dbf");
    for (size_t row = 0; row < layer.features.size(); ++row) {
        const Feature& feature = layer.features[row];
        write_shape(shp.get(), layer, feature, base + ".shp");
        // values.at throws std::out_of_range when a feature carries fewer values than the layer
        // has fields.
        for (size_t column = 0; column < layer.fields.size(); ++column)
            if (!write_value(dbf.get(), int(row), int(column), layer.fields[column],
                             feature.values.at(column)))
                fail("write the field " + layer.fields[column].name + " into", base + ".dbf");
    }
    // Closing lets shapelib finish the headers and the .shx before the .prj is written.
    shp.reset();
    dbf.reset();
    write_text_file(base + ".prj", projection_wkt);
}

} // namespace ko_sample
