// One shapefile on disk through shapelib: the shapes of .shp and .shx and the
// table of .dbf, read and written record by record. Texts of the table are in
// the code page its .cpg file names (code_pages.h; without one, the page its
// language driver names, else the ANSI code page), and a shapefile whose
// .cpg names a page the host does not read does not open; new tables are
// written in the ANSI code page with a .cpg file saying so.
// A text value with characters the table's code page lacks is written with
// them replaced, and counted in the record of changed texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <shapefil.h>

#include "fields.h"
#include "geometry.h"
#include "ko_win_standin.h"

namespace ko_host {

// A file a creation made, and which file it is, so that only that very file
// is ever removed by its name.
struct made_file {
    std::string path;
    ko_win::file_identity identity;
};

class shapefile {
public:
    // base: the path without ".shp", in UTF-8, of which "base.shp" is the file
    // ("a.b" is a.b.shp). Opens for update, or for reading when the files
    // cannot be written or reading is all that is asked. Null with a message
    // on failure; a shapefile whose .shp, .shx and .dbf do not agree on their
    // records, or whose .cpg names no code page the host reads, is a read
    // error.
    static std::unique_ptr<shapefile> open(const std::string& base, std::string& error,
                                           bool to_read = false);
    // Makes new empty .shp, .shx and .dbf files of a shape type (SHPT_*).
    // Null with a message on failure: "cannot create the shapefile ...",
    // or, when the interruption failed a write of it, "the run was
    // interrupted (<signal>) before the shapefile <base>.shp was made".
    static std::unique_ptr<shapefile> create(const std::string& base, int shape_type,
                                             std::string& error);
    // The files create made, in order.
    const std::vector<made_file>& made_files() const { return made_; }
    // Writes the code page file of a new table, which says the table is in
    // the ANSI code page; created tells whether the file was made here, and
    // identity which file it is.
    bool write_code_page(bool& created, ko_win::file_identity& identity, std::string& error) const;
    ~shapefile();
    shapefile(const shapefile&) = delete;
    shapefile& operator=(const shapefile&) = delete;

    int shape_type() const { return shape_type_; }
    bool read_only() const { return read_only_; }
    int record_count() const;
    bool record_deleted(int record) const;
    // The corners of the box around every shape; none without shapes.
    std::vector<vertex> bounds() const;

    // The shape of a record with the spatial reference into shape; null for a
    // null shape. False, with a message naming the file and the record, when
    // the record cannot be read, its header carries another number than the
    // record's own (an index entry that leads elsewhere would pass another
    // record's shape off as this one's), or it is no shape of the file's own
    // type with all its points in parts.
    bool read_shape(int record, ISpatialReference* reference, TComInterface<IGeometry>& shape,
                    std::string& error) const;
    // Writes a shape (null or empty: a null shape) at a record, or appends it
    // when record is -1. The record's index, or -1 on failure.
    int write_shape(int record, const geometry_object* shape);

    int column_count() const;
    // The field a column stands for; its name in UTF-16.
    field_definition column_field(int column) const;
    // Adds a column for a field and settles the field's width and digits as
    // written. The new column's index, or -1 with a message.
    int add_column(field_definition& field, std::string& error);
    bool delete_column(int column);

    // The value of a column as a variant of the field type's kind.
    variant_value read_value(int record, int column, esriFieldType type) const;
    // Writes a value (already of the field's kind); false when it does not fit
    // or its table could not be written. A number is written with the
    // column's decimals, or with as many fewer as the column's width needs;
    // one that takes more than the width even without decimals does not fit.
    bool write_value(int record, int column, const VARIANT& value);
    // Why a column cannot hold a value of its field's kind ("it takes 31
    // characters without decimals, and the field is 24 wide"); empty when it
    // can.
    std::string value_refusal(int column, const VARIANT& value) const;
    // "<file> was not written in full: <why>" for the first of the files
    // whose write failed ("the run was interrupted (<signal>) before <file>
    // was written in full" when the interruption failed it); empty while
    // none has.
    std::string write_failure() const;

    // Writes the headers and the index so that other readers see every
    // record; they are not written again at close unless more is written.
    // A write that fails is noted in the record of output files.
    void flush();

private:
    shapefile() = default;
    // The text of a value in a number column, or false with why it does not
    // fit there.
    bool number_value_text(int column, const VARIANT& value, std::string& text,
                           std::string& refusal) const;
    std::string encode(const std::u16string& text) const;
    // Counts a text value of a column that the table's code page could not
    // hold as given, in the record of changed texts.
    void note_changed_text(int column, const std::u16string& given,
                           const std::string& written) const;
    std::u16string decode(const char* text) const;
    // Cuts what a shorter record length left behind the end marker (a
    // deleted column does not shorten the file), so that the table, open on
    // fd, is exactly its header, its records and the end marker.
    void trim_table(int fd, long long size) const;
    long long table_size() const;
    void read_shapes_in_place();
    // What keeps the .shp, .shx and .dbf from agreeing on the records; empty
    // when they agree.
    std::string count_fault() const;

    std::string base_;
    std::vector<made_file> made_;
    bool table_changed_ = false;
    SHPHandle shp_ = nullptr;
    DBFHandle dbf_ = nullptr;
    int shape_type_ = SHPT_NULL;
    bool read_only_ = false;
    UINT code_page_ = 0;
};

// The host geometry type of a shapefile shape type; esriGeometryNull for one
// the host does not handle.
esriGeometryType geometry_type_of(int shape_type);
// The shapefile shape type for a geometry type, or 0 (SHPT_NULL) for none.
int shape_type_of(esriGeometryType type, bool has_z, bool has_m);

} // namespace ko_host
