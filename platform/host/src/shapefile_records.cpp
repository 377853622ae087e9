// Records of a shapefile: shapes to and from host geometry, table columns to
// and from host fields, values to and from variants.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "shapefile.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

// The record of changed texts: one entry per table column, so that a
// program that never clears it keeps a bounded memory all the same.
const size_t max_changed_columns = 1000;
std::mutex g_changed_mutex;
std::vector<changed_text> g_changed;

struct object_deleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using object_ptr = std::unique_ptr<SHPObject, object_deleter>;

std::vector<vertex> vertices_of(const SHPObject& o, int first, int end) {
    std::vector<vertex> v(static_cast<size_t>(end - first));
    for (int i = first; i < end; ++i)
        v[static_cast<size_t>(i - first)] = {o.padfX[i], o.padfY[i]};
    return v;
}

// The number in the header of the record read last (1-based, big-endian, at
// the record's start). shapelib reads a record whole, header first, into its
// one buffer, so the check costs no read of its own.
uint32_t header_number(const SHPInfo& shp) {
    const unsigned char* r = shp.pabyRec;
    return static_cast<uint32_t>(r[0]) << 24 | static_cast<uint32_t>(r[1]) << 16 |
           static_cast<uint32_t>(r[2]) << 8 | static_cast<uint32_t>(r[3]);
}

// What is wrong with the parts of a line or polygon record, whose part
// starts shapelib has checked to rise within its points: points before the
// first part, or in none, would be dropped from its shape.
std::string parts_fault(const SHPObject& o) {
    if (o.nVertices == 0 || geometry_type_of(o.nSHPType) == esriGeometryPoint ||
        geometry_type_of(o.nSHPType) == esriGeometryMultipoint)
        return "";
    if (o.nParts == 0)
        return "its " + std::to_string(o.nVertices) + " points are in no part";
    if (o.panPartStart[0] != 0)
        return "its first part starts at point " + std::to_string(o.panPartStart[0] + 1);
    return "";
}

// What is wrong with the record just read (record from 0); empty when
// nothing is. shapelib reads a record by the shape type the record carries,
// so one whose type is neither the file's own nor the null shape would pass
// off a point or a polygon as a line.
std::string record_fault(const SHPObject* o, const SHPInfo& shp, int record) {
    if (!o)
        return "the record cannot be read";
    const uint32_t number = header_number(shp);
    if (number != static_cast<uint32_t>(record) + 1)
        return "its header carries the number " + std::to_string(number) +
               ": the index does not lead to it";
    if (o->nSHPType != shp.nShapeType && o->nSHPType != SHPT_NULL)
        return "its shape type " + std::to_string(o->nSHPType) + " is not the file's own " +
               std::to_string(shp.nShapeType);
    return parts_fault(*o);
}

host_object* shape_of(const SHPObject& o, esriGeometryType type) {
    if (type == esriGeometryPoint)
        return new_point_object({o.padfX[0], o.padfY[0]});
    if (type == esriGeometryMultipoint)
        return new_vertex_list(esriGeometryMultipoint, vertices_of(o, 0, o.nVertices));
    multipart* shape = new_multipart(type);
    for (int p = 0; p < o.nParts; ++p) {
        int end = p + 1 < o.nParts ? o.panPartStart[p + 1] : o.nVertices;
        shape->append_part(vertices_of(o, o.panPartStart[p], end));
    }
    return shape;
}

// The vertices and part starts to write; a polygon's rings are closed, as
// the file format wants them, and parts without vertices are left out.
void collect(const geometry_object& shape, std::vector<double>& x, std::vector<double>& y,
             std::vector<int>& starts) {
    auto add = [&](const std::vector<vertex>& points, bool ring) {
        if (points.empty())
            return;
        starts.push_back(static_cast<int>(x.size()));
        for (const vertex& p : points) {
            x.push_back(p.x);
            y.push_back(p.y);
        }
        if (ring && !same_vertex(points.front(), points.back())) {
            x.push_back(points.front().x);
            y.push_back(points.front().y);
        }
    };
    if (auto* parts = dynamic_cast<const multipart*>(&shape)) {
        for (size_t i = 0; i < parts->part_count(); ++i)
            add(parts->part(i).points(), parts->part_type() == esriGeometryRing);
        return;
    }
    add(shape.vertices(), false);
}

// At most width bytes, never cutting a UTF-8 sequence.
void cut(std::string& text, size_t width, bool utf8) {
    if (text.size() <= width)
        return;
    size_t end = width;
    while (utf8 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

bool is_number(char type) {
    return type == 'N' || type == 'F';
}

// The text of a number in a column width characters wide with decimals
// decimals, right-aligned as dBASE writers put numbers: with all its
// decimals when they fit, else with as many fewer as the width needs, the
// value rounded to them, as GDAL writes a value of 1e8 or more into the
// N(24,15) of its Reals; empty when even rounded to a whole number the
// value takes more than the width.
std::string number_text(double value, int width, int decimals) {
    char text[1024]; // a double's 309 digits with a column's 254 decimals
    for (int d = std::max(decimals, 0); d >= 0; --d) {
        const int n = std::snprintf(text, sizeof text, "%*.*f", width, d, value);
        if (n >= 0 && n <= width)
            return std::string(text, static_cast<size_t>(n));
    }
    return "";
}


// The dBASE column of a field: type, width and decimals.
bool column_of(const field_definition& f, char& type, int& width, int& decimals) {
    LONG p = f.precision > 0 ? std::min<LONG>(f.precision, 254) : 0;
    type = 'N';
    decimals = 0;
    switch (f.type) {
    case esriFieldTypeString:
        type = 'C';
        width = f.length > 0 ? std::min<LONG>(f.length, 254) : 50;
        return true;
    case esriFieldTypeSmallInteger:
        width = p ? p : 5;
        return true;
    case esriFieldTypeInteger:
        width = p ? p : 9;
        return true;
    case esriFieldTypeSingle:
        width = p ? p : 13;
        decimals = p ? f.scale : 6;
        break;
    case esriFieldTypeDouble:
        width = p ? p : 24;
        decimals = p ? f.scale : 15;
        break;
    case esriFieldTypeDate:
        type = 'D';
        width = 8;
        return true;
    default:
        return false;
    }
    decimals = std::max(0, std::min(decimals, width - 2));
    return true;
}

} // namespace

bool shapefile::read_shape(int record, ISpatialReference* reference,
                           TComInterface<IGeometry>& shape, std::string& error) const {
    shape = nullptr;
    object_ptr o(SHPReadObject(shp_, record));
    const std::string fault = record_fault(o.get(), *shp_, record);
    if (!fault.empty()) {
        error =
            "read error in " + base_ + ".shp, record " + std::to_string(record + 1) + ": " + fault;
        return false;
    }
    esriGeometryType type = geometry_type_of(o->nSHPType);
    if (type == esriGeometryNull || o->nVertices == 0)
        return true;
    shape = hold<IGeometry>(shape_of(*o, type));
    shape->putref_SpatialReference(reference);
    return true;
}

int shapefile::write_shape(int record, const geometry_object* shape) {
    if (read_only_)
        return -1;
    std::vector<double> x, y;
    std::vector<int> starts;
    if (shape)
        collect(*shape, x, y, starts);
    object_ptr o;
    if (x.empty())
        o.reset(SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr));
    else
        o.reset(SHPCreateObject(shape_type_, -1, static_cast<int>(starts.size()), starts.data(),
                                nullptr, static_cast<int>(x.size()), x.data(), y.data(), nullptr,
                                nullptr));
    return o ? SHPWriteObject(shp_, record, o.get()) : -1;
}

int shapefile::column_count() const {
    return DBFGetFieldCount(dbf_);
}

field_definition shapefile::column_field(int column) const {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf_, column, name, &width, &decimals);
    char type = DBFGetNativeFieldType(dbf_, column);
    field_definition f;
    f.name = decode(name);
    // The field's type holds every value of the column's width: a short
    // integer at most four digits (-999 to 9999), an integer at most nine,
    // a double what is wider or has decimals.
    if (is_number(type)) {
        f.type = decimals > 0 || width > 9 ? esriFieldTypeDouble
                 : width > 4               ? esriFieldTypeInteger
                                           : esriFieldTypeSmallInteger;
        f.precision = width;
        f.scale = decimals;
    } else if (type == 'D') {
        f.type = esriFieldTypeDate;
        f.length = 8;
    } else {
        f.type = esriFieldTypeString;
        f.length = width;
    }
    return f;
}

int shapefile::add_column(field_definition& field, std::string& error) {
    char type = 'C';
    int width = 0, decimals = 0;
    if (!column_of(field, type, width, decimals)) {
        error = "a table stores no field of the type " + std::to_string(field.type);
        return -1;
    }
    if (read_only_ || field.name.empty()) {
        error = read_only_ ? "the shapefile cannot be written" : "a field needs a name";
        return -1;
    }
    // A name cut short or changed in its code page would no longer find the
    // column: such a name is refused, never stored as another.
    const std::string name = encode(field.name);
    if (decode(name.c_str()) != field.name) {
        error =
            "the code page " + std::to_string(code_page_) + " of its table cannot hold the name";
        return -1;
    }
    if (name.size() > static_cast<size_t>(XBASE_FLDNAME_LEN_WRITE)) {
        error = "a column's name holds at most " + std::to_string(XBASE_FLDNAME_LEN_WRITE) +
                " bytes, and this one takes " + std::to_string(name.size());
        return -1;
    }
    table_changed_ = true;
    int column = DBFAddNativeFieldType(dbf_, name.c_str(), type, width, decimals);
    if (column < 0) {
        error = "the table takes no further column of its width";
        return -1;
    }
    field.name = decode(name.c_str());
    if (type == 'C' || type == 'D') {
        field.length = width;
        field.precision = field.scale = 0;
    } else {
        field.precision = width;
        field.scale = decimals;
    }
    return column;
}

bool shapefile::delete_column(int column) {
    table_changed_ = table_changed_ || !read_only_;
    return !read_only_ && DBFDeleteField(dbf_, column);
}

variant_value shapefile::read_value(int record, int column, esriFieldType type) const {
    variant_value value;
    value.v.vt = VT_NULL;
    if (record >= DBFGetRecordCount(dbf_))
        return value;
    char native = DBFGetNativeFieldType(dbf_, column);
    if (is_number(native)) {
        if (DBFIsAttributeNULL(dbf_, record, column))
            return value;
        double d = DBFReadDoubleAttribute(dbf_, record, column);
        if (type == esriFieldTypeSmallInteger && d >= -32768 && d <= 32767) {
            value.v.vt = VT_I2;
            value.v.iVal = static_cast<SHORT>(d);
        } else if ((type == esriFieldTypeSmallInteger || type == esriFieldTypeInteger) &&
                   d >= -2147483648.0 && d <= 2147483647.0) {
            value.v.vt = VT_I4;
            value.v.lVal = static_cast<LONG>(d);
        } else if (type == esriFieldTypeSingle) {
            value.v.vt = VT_R4;
            value.v.fltVal = static_cast<float>(d);
        } else {
            value.v.vt = VT_R8;
            value.v.dblVal = d;
        }
        return value;
    }
    const char* text = DBFReadStringAttribute(dbf_, record, column);
    if (native == 'D') {
        SYSTEMTIME t = {};
        int year = 0, month = 0, day = 0;
        DATE date = 0;
        if (text && std::strlen(text) == 8 &&
            std::sscanf(text, "%4d%2d%2d", &year, &month, &day) == 3) {
            t.wYear = static_cast<WORD>(year);
            t.wMonth = static_cast<WORD>(month);
            t.wDay = static_cast<WORD>(day);
            if (SystemTimeToVariantTime(&t, &date)) {
                value.v.vt = VT_DATE;
                value.v.date = date;
            }
        }
        return value;
    }
    value.v.vt = VT_BSTR;
    value.v.bstrVal = make_bstr(decode(text));
    return value;
}

// A whole column narrower than ten digits takes the value as an integer,
// any other number column as a double.
bool shapefile::number_value_text(int column, const VARIANT& value, std::string& text,
                                  std::string& refusal) const {
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf_, column, nullptr, &width, &decimals);
    const bool whole = decimals == 0 && width < 10;
    variant_value real, integer;
    if (FAILED(VariantChangeType(&real.v, &value, 0, VT_R8))) {
        refusal = "it is no number";
        return false;
    }
    if (!whole || SUCCEEDED(VariantChangeType(&integer.v, &value, 0, VT_I4)))
        text = number_text(whole ? integer.v.lVal : real.v.dblVal, width, decimals);
    if (!text.empty())
        return true;
    refusal = "it takes " + std::to_string(std::snprintf(nullptr, 0, "%.0f", real.v.dblVal)) +
              " characters without decimals, and the field is " + std::to_string(width) +
              " wide";
    return false;
}

std::string shapefile::value_refusal(int column, const VARIANT& value) const {
    std::string text, refusal;
    if (value.vt != VT_NULL && value.vt != VT_EMPTY &&
        is_number(DBFGetNativeFieldType(dbf_, column)))
        number_value_text(column, value, text, refusal);
    return refusal;
}

// A number that does not fit leaves the field empty: no value cut short
// stands in the table for it.
bool shapefile::write_value(int record, int column, const VARIANT& value) {
    if (read_only_)
        return false;
    table_changed_ = true;
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return DBFWriteNULLAttribute(dbf_, record, column);
    char native = DBFGetNativeFieldType(dbf_, column);
    variant_value v;
    if (is_number(native)) {
        std::string text, refusal;
        if (!number_value_text(column, value, text, refusal)) {
            DBFWriteNULLAttribute(dbf_, record, column);
            return false;
        }
        // shapelib writes a number into a number column as it is.
        return DBFWriteAttributeDirectly(dbf_, record, column, text.data());
    }
    if (native == 'D') {
        SYSTEMTIME t = {};
        if (FAILED(VariantChangeType(&v.v, &value, 0, VT_DATE)) ||
            !VariantTimeToSystemTime(v.v.date, &t))
            return false;
        char text[16];
        std::snprintf(text, sizeof text, "%04u%02u%02u", t.wYear % 10000u, t.wMonth, t.wDay);
        // shapelib writes texts into date columns as numbers: the bytes go in as they are.
        return DBFWriteAttributeDirectly(dbf_, record, column, text);
    }
    if (FAILED(VariantChangeType(&v.v, &value, 0, VT_BSTR)))
        return false;
    char name[XBASE_FLDNAME_LEN_READ + 1];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf_, column, name, &width, &decimals);
    // The text is converted once per value, and whether it lost a character
    // comes with the conversion: a value that converts costs nothing more.
    const std::u16string given = bstr_text(v.v.bstrVal);
    bool replaced = false;
    std::string text = ko_win::from_utf16(code_page_, given, replaced);
    cut(text, static_cast<size_t>(width), code_page_ == CP_UTF8);
    if (replaced)
        note_changed_text(column, given, text);
    return DBFWriteStringAttribute(dbf_, record, column, text.c_str());
}

void shapefile::note_changed_text(int column, const std::u16string& given,
                                  const std::string& written) const {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    DBFGetFieldInfo(dbf_, column, name, nullptr, nullptr);
    const std::string shp = base_ + ".shp";
    const std::string field = ko_win::utf16_to_utf8(decode(name));
    std::lock_guard<std::mutex> lock(g_changed_mutex);
    for (changed_text& entry : g_changed)
        if (entry.shapefile == shp && entry.field == field) {
            ++entry.count;
            return;
        }
    if (g_changed.size() < max_changed_columns)
        g_changed.push_back({shp, field, code_page_, 1, ko_win::utf16_to_utf8(given),
                             ko_win::utf16_to_utf8(decode(written.c_str()))});
}

std::vector<changed_text> changed_texts() {
    std::lock_guard<std::mutex> lock(g_changed_mutex);
    return g_changed;
}

void clear_changed_texts() {
    std::lock_guard<std::mutex> lock(g_changed_mutex);
    g_changed.clear();
}

} // namespace ko_host
