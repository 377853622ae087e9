/*
 * Host objects for fields, field sets and geometry definitions, each holding a plain definition
 * that its getters read and its setters overwrite without checks. read_field and
 * read_geometry_definition copy any IField or IGeometryDef, host or not, into such a definition
 * through its interface, and make_field and make_geometry_definition build host objects from one.
 * A class's field set is made locked, so AddField from callers fails, while append_class_field and
 * replace_class_field reach the host object directly and change it anyway. The create_ functions
 * make empty, unlocked objects for clients by interface id.
 */
#include "fields.h"

#include <vector>

using namespace Esrigeodatabase_tlb;

namespace ko_host {
namespace {

// Setters store whatever they get; no type, flag or count is checked against another.
class geometry_def_obj final : public IGeometryDefEdit, public host_object {
public:
    geometry_def_obj() = default;
    explicit geometry_def_obj(const geometry_definition& d) : d_(d) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_GeometryType(esriGeometryType* type) override {
        return get_value(type, d_.type);
    }
    HRESULT STDMETHODCALLTYPE get_HasZ(VARIANT_BOOL* has_z) override {
        return get_bool(has_z, d_.has_z);
    }
    HRESULT STDMETHODCALLTYPE get_HasM(VARIANT_BOOL* has_m) override {
        return get_bool(has_m, d_.has_m);
    }
    HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) override {
        return get_ref(reference, d_.reference.get());
    }
    HRESULT STDMETHODCALLTYPE get_AvgNumPoints(LONG* count) override {
        return get_value(count, d_.avg_points);
    }
    HRESULT STDMETHODCALLTYPE get_GridCount(LONG* count) override {
        return get_value(count, d_.grid_count);
    }
    HRESULT STDMETHODCALLTYPE put_GeometryType(esriGeometryType type) override {
        d_.type = type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_HasZ(VARIANT_BOOL has_z) override {
        // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
        d_.has_z = has_z != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_HasM(VARIANT_BOOL has_m) override {
        d_.has_m = has_m != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE putref_SpatialReference(ISpatialReference* reference) override {
        d_.reference = reference;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AvgNumPoints(LONG count) override {
        d_.avg_points = count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_GridCount(LONG count) override {
        d_.grid_count = count;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IGeometryDef, IGeometryDefEdit>(riid))
            return static_cast<IGeometryDefEdit*>(this);
        return nullptr;
    }

private:
    geometry_definition d_;
};

// Object-id fields are never editable. The shape field is, as a host's shape
// fields are: its value is the feature's shape. A client that copies
// attributes must therefore leave out the geometry type itself.
class field_obj final : public IFieldEdit, public host_object {
public:
    field_obj() = default;
    explicit field_obj(const field_definition& d) : d_(d) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override { return get_text(name, d_.name); }
    HRESULT STDMETHODCALLTYPE get_AliasName(BSTR* name) override {
        // An empty alias reads back as the name, so a field never reports an empty alias unless
        // its name is empty too.
        return get_text(name, d_.alias.empty() ? d_.name : d_.alias);
    }
    HRESULT STDMETHODCALLTYPE get_Type(esriFieldType* type) override {
        return get_value(type, d_.type);
    }
    HRESULT STDMETHODCALLTYPE get_Length(LONG* length) override {
        return get_value(length, d_.length);
    }
    HRESULT STDMETHODCALLTYPE get_Precision(LONG* precision) override {
        return get_value(precision, d_.precision);
    }
    HRESULT STDMETHODCALLTYPE get_Scale(LONG* scale) override { return get_value(scale, d_.scale); }
    HRESULT STDMETHODCALLTYPE get_IsNullable(VARIANT_BOOL* nullable) override {
        return get_bool(nullable, d_.nullable);
    }
    HRESULT STDMETHODCALLTYPE get_Editable(VARIANT_BOOL* editable) override {
        // An object-id field reads as not editable whatever its stored flag says:
        // put_Editable(VARIANT_TRUE) on one still gives VARIANT_FALSE here.
        return get_bool(editable, d_.editable && d_.type != esriFieldTypeOID);
    }
    HRESULT STDMETHODCALLTYPE get_Required(VARIANT_BOOL* required) override {
        return get_bool(required, d_.required);
    }
    HRESULT STDMETHODCALLTYPE get_GeometryDef(IGeometryDef** definition) override {
        return get_ref(definition, d_.geometry.get());
    }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override {
        d_.name = bstr_text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AliasName(BSTR name) override {
        d_.alias = bstr_text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Type(esriFieldType type) override {
        d_.type = type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Length(LONG length) override {
        d_.length = length;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Precision(LONG precision) override {
        d_.precision = precision;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Scale(LONG scale) override {
        d_.scale = scale;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsNullable(VARIANT_BOOL nullable) override {
        d_.nullable = nullable != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Editable(VARIANT_BOOL editable) override {
        d_.editable = editable != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Required(VARIANT_BOOL required) override {
        d_.required = required != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE putref_GeometryDef(IGeometryDef* definition) override {
        d_.geometry = definition;
        return S_OK;
    }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IField, IFieldEdit>(riid))
            return static_cast<IFieldEdit*>(this);
        return nullptr;
    }

private:
    field_definition d_;
};

class fields_obj final : public IFieldsEdit, public host_object {
public:
    // Sets made through create_fields use the default and accept AddField; make_class_fields
    // passes true.
    explicit fields_obj(bool locked = false) : locked_(locked) {}
    KO_HOST_IUNKNOWN

    HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) override {
        return get_value(count, static_cast<LONG>(fields_.size()));
    }
    HRESULT STDMETHODCALLTYPE get_Field(LONG index, IField** field) override {
        return get_item(fields_, index, field, "field index out of range");
    }
    // A name not found leaves -1 and still returns S_OK, so callers must test the index rather
    // than the result.
    HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) override {
        if (!index)
            return E_POINTER;
        *index = -1;
        std::u16string wanted = bstr_text(name);
        // A linear scan that stops at the first match, so among duplicate names the lowest index
        // wins.
        for (size_t i = 0; i < fields_.size(); ++i) {
            BSTR own = nullptr;
            fields_[i]->get_Name(&own);
            bool same = same_name(bstr_text(own), wanted);
            // Each name from get_Name is freed before the next iteration, whatever the comparison
            // gave.
            SysFreeString(own);
            if (same) {
                *index = static_cast<LONG>(i);
                break;
            }
        }
        return S_OK;
    }
    // No check for a duplicate name is made; a second field of the same name is added and
    // FindField still finds the first.
    HRESULT STDMETHODCALLTYPE AddField(IField* field) override {
        if (!field)
            return E_POINTER;
        if (locked_)
            return fail(E_ACCESSDENIED, "the fields of a class change through the class");
        // The set keeps the caller's own field object, so later edits through that object's
        // IFieldEdit show in the set.
        fields_.emplace_back(field);
        return S_OK;
    }

    // Bypasses the lock; class code reaches it through append_class_field.
    void append(IField* field) { fields_.emplace_back(field); }
    // The index must already lie within the set.
    void replace(LONG index, IField* field) { fields_[static_cast<size_t>(index)] = field; }

protected:
    void* find_interface(REFIID riid) override {
        if (is_one_of<IUnknown, IFields, IFieldsEdit>(riid))
            return static_cast<IFieldsEdit*>(this);
        return nullptr;
    }

private:
    bool locked_;
    std::vector<TComInterface<IField>> fields_;
};

// A flag read through a getter; false when the getter fails.
template <class I>
bool read_flag(I* source, HRESULT (STDMETHODCALLTYPE I::*getter)(VARIANT_BOOL*), bool otherwise) {
    VARIANT_BOOL value = otherwise ? VARIANT_TRUE : VARIANT_FALSE;
    if (FAILED((source->*getter)(&value)))
        return otherwise;
    return value != VARIANT_FALSE;
}

} // namespace

bool read_geometry_definition(IGeometryDef* source, geometry_definition& out) {
    if (!source)
        return false;
    // Resetting first makes every getter that fails leave its default: type esriGeometryNull,
    // counts 0, no reference.
    out = geometry_definition();
    source->get_GeometryType(&out.type);
    // Z and M read as absent when their getters fail.
    out.has_z = read_flag(source, &IGeometryDef::get_HasZ, false);
    out.has_m = read_flag(source, &IGeometryDef::get_HasM, false);
    source->get_SpatialReference(&out.reference);
    source->get_AvgNumPoints(&out.avg_points);
    source->get_GridCount(&out.grid_count);
    return true;
}

TComInterface<IGeometryDef> make_geometry_definition(const geometry_definition& d) {
    TComInterface<IGeometryDef> result;
    hand_out(new geometry_def_obj(d), IID_IGeometryDef, reinterpret_cast<void**>(&result));
    return result;
}

bool read_field(IField* source, field_definition& out) {
    if (!source)
        return false;
    out = field_definition();
    BSTR name = nullptr, alias = nullptr;
    source->get_Name(&name);
    source->get_AliasName(&alias);
    out.name = bstr_text(name);
    out.alias = bstr_text(alias);
    // SysFreeString accepts null, so a getter that failed and left the name null needs no check.
    SysFreeString(name);
    SysFreeString(alias);
    source->get_Type(&out.type);
    source->get_Length(&out.length);
    source->get_Precision(&out.precision);
    source->get_Scale(&out.scale);
    // Defaults differ by flag: a failing getter leaves nullable and editable true but required
    // false.
    out.nullable = read_flag(source, &IField::get_IsNullable, true);
    out.editable = read_flag(source, &IField::get_Editable, true);
    out.required = read_flag(source, &IField::get_Required, false);
    source->get_GeometryDef(&out.geometry);
    return true;
}

TComInterface<IField> make_field(const field_definition& d) {
    TComInterface<IField> result;
    hand_out(new field_obj(d), IID_IField, reinterpret_cast<void**>(&result));
    return result;
}

TComInterface<IFields> make_class_fields() {
    TComInterface<IFields> result;
    // Locked, so a caller's AddField on a class's field set fails with E_ACCESSDENIED.
    hand_out(new fields_obj(true), IID_IFields, reinterpret_cast<void**>(&result));
    return result;
}

void append_class_field(IFields* fields, IField* field) {
    // Only a host field set is changed; for any other IFields impl_of gives null and nothing
    // happens.
    if (auto* impl = impl_of<fields_obj>(fields))
        impl->append(field);
}

void replace_class_field(IFields* fields, LONG index, IField* field) {
    if (auto* impl = impl_of<fields_obj>(fields))
        impl->replace(index, field);
}

// Each create_ function makes an object with default contents, here a field of the definition's
// defaults.
HRESULT create_field(REFIID riid, void** object) {
    return create_object<field_obj>(riid, object);
}
HRESULT create_fields(REFIID riid, void** object) {
    return create_object<fields_obj>(riid, object);
}
HRESULT create_geometry_def(REFIID riid, void** object) {
    return create_object<geometry_def_obj>(riid, object);
}

} // namespace ko_host
