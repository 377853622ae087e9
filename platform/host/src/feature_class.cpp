#include "feature_class.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "document_io.h"
#include "ko_win_standin.h"
#include "output_file.h"
#include "spatial_reference.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {
namespace {

std::map<std::string, feature_class_obj*>& registry() {
    static std::map<std::string, feature_class_obj*> classes;
    return classes;
}

std::string key_of(const std::string& base) {
    std::error_code ec;
    auto path = std::filesystem::weakly_canonical(base, ec);
    if (ec)
        path = std::filesystem::absolute(base, ec).lexically_normal();
    return path.string();
}

// The spatial reference of a class's projection file: unknown when there is
// none. A file of its name that is no regular file (a fifo would hold the
// reader, a link to a device feed it for ever), is larger than a projection
// file or holds a text that names no coordinate system is refused by name:
// taken for none, it would leave the class unprojected without a word.
bool read_projection(const std::string& path, TComInterface<ISpatialReference>& reference,
                     std::string& error) {
    std::string text;
    if (!ko_win::read_input_file(path, max_named_file_size, text)) {
        if (errno != ENOENT) {
            error = input_error("the projection file", path, errno, max_named_file_size);
            return false;
        }
        text.clear();
    }
    if (prj_spatial_reference(text, reference))
        return true;
    error = "the projection file " + path + " holds no readable coordinate system";
    return false;
}

// The files written for a new class, each with whether the creation made it
// (a .cpg or .prj may be written over a file that was there).
using written_files = std::vector<ko_win::output_file>;

// A creation that fails removes the files it made, and only those: a file
// that was there before stays, and so does one put at a name meanwhile.
void remove_made(const written_files& written) {
    for (const ko_win::output_file& file : written)
        if (file.created && ko_win::names_file(file.path, file.identity))
            std::remove(file.path.c_str());
}

// The projection file of a new class whose spatial reference has a text.
HRESULT write_projection(const std::string& base, ISpatialReference* reference,
                         written_files& written) {
    const std::string wkt = reference_wkt(reference);
    if (wkt.empty())
        return S_OK;
    std::string error;
    bool created = false;
    ko_win::file_identity identity;
    const bool done = write_output_text(base + ".prj", wkt, error, &created, &identity);
    written.push_back({base + ".prj", 0, created, identity});
    return done ? S_OK : fail(E_FAIL, "cannot create the shapefile " + base + ".shp: " + error);
}

// The code page file of a new class, written once its columns are set, so
// that a creation refused on the way leaves a file of its name as it was.
HRESULT write_code_page(const std::string& base, const shapefile& file, written_files& written) {
    std::string error;
    bool created = false;
    ko_win::file_identity identity;
    const bool done = file.write_code_page(created, identity, error);
    written.push_back({base + ".cpg", 0, created, identity});
    return done ? S_OK : fail(E_FAIL, "cannot create the shapefile " + base + ".shp: " + error);
}

field_definition special_field(const char16_t* name, esriFieldType type) {
    field_definition f;
    f.name = name;
    f.type = type;
    f.nullable = type != esriFieldTypeOID;
    f.editable = type == esriFieldTypeGeometry;
    f.required = true;
    return f;
}

// A shapefile keeps no object-id column: its object id is the record number,
// named FID whether the class was opened or created (whatever name a create
// asked for), so that a table column OBJECTID is a field like the others. A
// column FID keeps its name too: the object id then moves aside.
const char16_t object_id_base[] = u"FID";

field_definition object_id_field() {
    return special_field(object_id_base, esriFieldTypeOID);
}

// The first of base, base_1, base_2, ... whose folded form is not taken.
std::u16string free_name(const std::u16string& base, const std::set<std::u16string>& taken) {
    std::u16string name = base;
    for (unsigned n = 1; taken.count(folded_name(name)); ++n) {
        const std::string digits = std::to_string(n);
        name = base + u"_" + std::u16string(digits.begin(), digits.end());
    }
    return name;
}

} // namespace

feature_class_obj::feature_class_obj(IWorkspace* workspace, const std::string& base,
                                     std::unique_ptr<shapefile> file)
    : workspace_(workspace), base_(base), key_(key_of(base)), file_(std::move(file)),
      fields_(make_class_fields()) {
    shape_type_ = geometry_type_of(file_->shape_type());
    registry()[key_] = this;
}

feature_class_obj::~feature_class_obj() {
    registry().erase(key_);
}

std::vector<feature_class_obj*> feature_class_obj::open_classes() {
    std::vector<feature_class_obj*> all;
    for (auto& entry : registry())
        all.push_back(entry.second);
    return all;
}

HRESULT feature_class_obj::open(IWorkspace* workspace, const std::string& base,
                                IFeatureClass** out) {
    auto it = registry().find(key_of(base));
    if (it != registry().end())
        return it->second->QueryInterface(IID_IFeatureClass, reinterpret_cast<void**>(out));
    std::string error;
    TComInterface<ISpatialReference> projection;
    auto file = shapefile::open(base, error);
    if (!file || !read_projection(base + ".prj", projection, error))
        return fail(E_FAIL, error);
    auto* c = new feature_class_obj(workspace, base, std::move(file));
    c->read_fields_from_file();
    c->reference_ = projection;
    return hand_out(c, IID_IFeatureClass, reinterpret_cast<void**>(out));
}

void feature_class_obj::read_fields_from_file() {
    add_class_field(object_id_field(), -1);
    geometry_definition g;
    g.type = shape_type_;
    g.has_z = file_->shape_type() / 10 == 1;
    g.has_m = file_->shape_type() / 10 == 2 || g.has_z;
    field_definition shape = special_field(u"Shape", esriFieldTypeGeometry);
    shape.geometry = make_geometry_definition(g);
    add_class_field(shape, -1);
    for (int c = 0; c < file_->column_count(); ++c)
        add_class_field(file_->column_field(c), c);
    name_own_fields();
}

void feature_class_obj::add_class_field(const field_definition& field, int column) {
    if (field.type == esriFieldTypeOID && oid_index_ < 0)
        oid_index_ = field_count();
    if (field.type == esriFieldTypeGeometry && shape_index_ < 0)
        shape_index_ = field_count();
    append_class_field(fields_, make_field(field));
    info_.push_back({field.type, column, field.name});
}

// The names follow the columns alone, whatever their order: a class created
// column by column and the same file opened again name their fields alike.
void feature_class_obj::name_own_fields() {
    name_own_field(oid_index_, object_id_base);
    name_own_field(shape_index_, shape_base_);
}

// A field keeps its name while no other bears it: the name was the first
// free one when it was given, and columns are only ever added. A renamed
// field is a new field object; the alias follows the name unless it was an
// alias of its own.
void feature_class_obj::name_own_field(LONG index, const std::u16string& base) {
    if (index < 0 || field_named(info_[index].name, index) < 0)
        return;
    std::set<std::u16string> taken;
    for (LONG i = 0; i < field_count(); ++i)
        if (i != index)
            taken.insert(folded_name(info_[i].name));
    const std::u16string name = free_name(base, taken);
    TComInterface<IField> field;
    fields_->get_Field(index, &field);
    field_definition d;
    read_field(field, d);
    if (d.alias == d.name)
        d.alias.clear();
    d.name = name;
    replace_class_field(fields_, index, make_field(d));
    info_[index].name = name;
}

// The index of the column field of the name (letter case ignored), or -1.
LONG feature_class_obj::column_named(const std::u16string& name) const {
    for (LONG i = 0; i < field_count(); ++i)
        if (info_[i].column >= 0 && same_name(info_[i].name, name))
            return i;
    return -1;
}

// The index of a field other than except that bears the name, or -1.
LONG feature_class_obj::field_named(const std::u16string& name, LONG except) const {
    for (LONG i = 0; i < field_count(); ++i)
        if (i != except && same_name(info_[i].name, name))
            return i;
    return -1;
}

HRESULT feature_class_obj::create(IWorkspace* workspace, const std::string& base, IFields* fields,
                                  const std::u16string& shape_field, IFeatureClass** out) {
    if (registry().count(key_of(base)) || std::filesystem::exists(base + ".shp"))
        return fail(E_FAIL, "the shapefile " + base + ".shp exists already");
    LONG count = 0;
    if (!fields || FAILED(fields->get_FieldCount(&count)))
        return fail(E_INVALIDARG, "a new feature class needs its fields");
    geometry_definition g;
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> f;
        field_definition d;
        fields->get_Field(i, &f);
        if (read_field(f, d) && d.type == esriFieldTypeGeometry && same_name(d.name, shape_field))
            read_geometry_definition(d.geometry, g);
    }
    int shape_type = shape_type_of(g.type, g.has_z, g.has_m);
    if (shape_type == SHPT_NULL)
        return fail(E_INVALIDARG, "no shape field " + ko_win::utf16_to_utf8(shape_field) +
                                      " of a type a shapefile stores");
    std::string error;
    auto file = shapefile::create(base, shape_type, error);
    if (!file)
        return fail(E_FAIL, error);
    written_files written;
    for (const made_file& made : file->made_files())
        written.push_back({made.path, 0, true, made.identity});
    auto* c = new feature_class_obj(workspace, base, std::move(file));
    TComInterface<IFeatureClass> holder = hold<IFeatureClass>(c);
    c->reference_ = g.reference ? g.reference : make_spatial_reference("");
    HRESULT hr = c->set_up_new(fields, shape_field);
    if (SUCCEEDED(hr))
        hr = write_projection(base, c->reference_, written);
    if (SUCCEEDED(hr))
        hr = write_code_page(base, *c->file_, written);
    // The host application tells from this record which files a build made,
    // also those a creation that failed removes again.
    for (const ko_win::output_file& made : written)
        ko_win::note_output_file(made.path, made.created, made.identity);
    if (FAILED(hr)) {
        holder.Reset();
        remove_made(written);
        return hr;
    }
    c->dirty_ = true;
    c->flush();
    *out = holder.Detach();
    return S_OK;
}

// The requested fields in their order: the object id (first when none was
// asked for), the shape field, every attribute field a column of the table.
HRESULT feature_class_obj::set_up_new(IFields* requested, const std::u16string& shape_field) {
    LONG count = 0;
    requested->get_FieldCount(&count);
    std::vector<field_definition> wanted;
    bool has_oid = false;
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> f;
        field_definition d;
        requested->get_Field(i, &f);
        if (!read_field(f, d))
            continue;
        has_oid = has_oid || d.type == esriFieldTypeOID;
        wanted.push_back(d);
    }
    if (!has_oid)
        add_class_field(object_id_field(), -1);
    for (field_definition& d : wanted) {
        if (d.type == esriFieldTypeOID) {
            add_class_field(object_id_field(), -1);
            continue;
        }
        if (d.type == esriFieldTypeGeometry) {
            if (!same_name(d.name, shape_field))
                continue;
            geometry_definition g;
            if (read_geometry_definition(d.geometry, g))
                d.geometry = make_geometry_definition(g);
            d.editable = true;
            if (shape_index_ < 0)
                shape_base_ = d.name;
            add_class_field(d, -1);
            continue;
        }
        HRESULT hr = add_attribute(d);
        if (FAILED(hr))
            return hr;
    }
    name_own_fields();
    if (file_->column_count() > 0)
        return S_OK;
    field_definition id;
    id.name = u"Id";
    id.type = esriFieldTypeInteger;
    id.precision = 6;
    std::string error;
    if (file_->add_column(id, error) < 0)
        return fail(E_FAIL, error);
    placeholder_ = true;
    return S_OK;
}

// A column keeps the name asked for or is not added: a column of another
// name, or a second column that a name finds, would lose the values copied
// by that name. The object id or the shape moves aside for it.
HRESULT feature_class_obj::add_attribute(field_definition& field) {
    const std::string refused = "the shapefile " + base_ + ".shp cannot take the field \"" +
                                ko_win::utf16_to_utf8(field.name) + "\": ";
    if (field.type == esriFieldTypeOID || field.type == esriFieldTypeGeometry)
        return fail(E_INVALIDARG, refused + "a class has one object-id field and one shape field");
    const LONG existing = column_named(field.name);
    if (existing >= 0)
        return fail(E_INVALIDARG, refused + "its table has the column \"" +
                                      ko_win::utf16_to_utf8(info_[existing].name) + "\"");
    field.editable = true;
    field.geometry = nullptr;
    std::string error;
    int column = file_->add_column(field, error);
    if (column < 0)
        return fail(E_FAIL, refused + error);
    if (placeholder_) {
        file_->delete_column(0);
        placeholder_ = false;
        --column;
    }
    add_class_field(field, column);
    name_own_fields();
    dirty_ = true;
    return S_OK;
}

bool feature_class_obj::accepts(IGeometry* shape) const {
    auto* g = impl_of<geometry_object>(shape);
    return g && g->type() == shape_type_;
}

HRESULT feature_class_obj::read_feature(int record, IFeature** out) {
    TComInterface<IGeometry> shape;
    std::string error;
    if (!file_->read_shape(record, reference_, shape, error))
        return fail(E_FAIL, error);
    auto* f = new feature_obj(this, record);
    f->set_shape(shape);
    for (LONG i = 0; i < field_count(); ++i)
        if (info_[i].column >= 0)
            f->set_value(i, file_->read_value(record, info_[i].column, info_[i].type));
    return hand_out(f, IID_IFeature, reinterpret_cast<void**>(out));
}

HRESULT feature_class_obj::store(feature_obj& feature) {
    if (file_->read_only())
        return fail(E_ACCESSDENIED, "the shapefile " + base_ + ".shp cannot be written");
    int record = file_->write_shape(feature.oid(), impl_of<geometry_object>(feature.shape()));
    if (record < 0)
        return fail(E_FAIL, file_->write_failure().empty()
                                ? "the shape cannot be written to " + base_ + ".shp"
                                : file_->write_failure());
    std::string refused;
    for (LONG i = 0; i < field_count(); ++i) {
        if (info_[i].column < 0 || file_->write_value(record, info_[i].column, feature.value(i)) ||
            !refused.empty())
            continue;
        const std::string value = value_text(feature.value(i));
        const std::string field = ko_win::utf16_to_utf8(info_[i].name);
        const std::string why = value_refusal(i, feature.value(i));
        refused = why.empty() ? "the value " + value + " of the field " + field +
                                    " could not be written to " + base_ + ".shp"
                              : "the value " + value + " does not fit the field " + field +
                                    " of " + base_ + ".shp: " + why;
    }
    if (placeholder_) {
        VARIANT zero;
        zero.vt = VT_I4;
        zero.lVal = 0;
        file_->write_value(record, 0, zero);
    }
    feature.set_oid(record);
    dirty_ = true;
    // A table that could not be written is told as such: its values did fit.
    if (const std::string failure = file_->write_failure(); !failure.empty())
        return fail(E_FAIL, failure);
    return refused.empty() ? S_OK : fail(E_FAIL, refused);
}

std::string feature_class_obj::value_refusal(LONG index, const VARIANT& value) const {
    return info_[index].column >= 0 ? file_->value_refusal(info_[index].column, value) : "";
}

void feature_class_obj::flush() {
    if (!dirty_)
        return;
    file_->flush();
    dirty_ = false;
}

// The files are opened to be read before those written are closed, while
// the name still names what was written; a shapefile that does not read
// back as written is noted as not written in full, and is kept open as it
// was.
void feature_class_obj::finish() {
    if (file_->made_files().empty() || file_->read_only())
        return;
    flush();
    std::string error;
    std::unique_ptr<shapefile> reader = shapefile::open(base_, error, true);
    if (!reader) {
        ko_win::note_output_failure(base_ + ".shp", EIO);
        return;
    }
    file_ = std::move(reader);
}

void* feature_class_obj::find_interface(REFIID riid) {
    if (is_one_of<IUnknown, IClass, IFeatureClass>(riid))
        return static_cast<IFeatureClass*>(this);
    if (is_one_of<IDataset>(riid))
        return static_cast<IDataset*>(this);
    if (is_one_of<IGeoDataset>(riid))
        return static_cast<IGeoDataset*>(this);
    return nullptr;
}

} // namespace ko_host
