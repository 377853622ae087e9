// The interfaces of a shapefile feature class.
#include "feature_class.h"

#include <filesystem>

#include "ko_win_standin.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_host {

// Builds the envelope get_Extent hands out, from the shapefile's bound corners and the class's
// spatial reference.
HRESULT new_envelope(const std::vector<vertex>& corners, ISpatialReference* reference,
                     IEnvelope** out);

namespace {
// A negative index means the class has no such field, since oid_index_ and shape_index_ stay -1
// until set; then, or when get_Field gives nothing, the name is an empty text and the call still
// succeeds.
HRESULT field_name(IFields* fields, LONG index, BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = nullptr;
    TComInterface<IField> field;
    if (index >= 0)
        fields->get_Field(index, &field);
    // The comma expression stores the empty text and then yields S_OK.
    return field ? field->get_Name(name) : (*name = SysAllocString(u""), S_OK);
}
} // namespace

HRESULT feature_class_obj::get_Fields(IFields** fields) {
    return get_ref(fields, fields_.get());
}

HRESULT feature_class_obj::FindField(BSTR name, LONG* index) {
    return fields_->FindField(name, index);
}

HRESULT feature_class_obj::AddField(IField* field) {
    field_definition d;
    if (!read_field(field, d))
        return E_POINTER;
    return add_attribute(d);
}

HRESULT feature_class_obj::get_HasOID(VARIANT_BOOL* has_oid) {
    return get_bool(has_oid, oid_index_ >= 0);
}

HRESULT feature_class_obj::get_OIDFieldName(BSTR* name) {
    return field_name(fields_, oid_index_, name);
}

HRESULT feature_class_obj::get_ShapeType(esriGeometryType* type) {
    if (!type)
        return E_POINTER;
    *type = shape_type_;
    return S_OK;
}

HRESULT feature_class_obj::get_ShapeFieldName(BSTR* name) {
    return field_name(fields_, shape_index_, name);
}

HRESULT feature_class_obj::get_FeatureType(esriFeatureType* type) {
    if (!type)
        return E_POINTER;
    *type = esriFTSimple;
    return S_OK;
}

HRESULT feature_class_obj::CreateFeature(IFeature** feature) {
    if (HRESULT hr = check_interruption(); FAILED(hr))
        return hr;
    // The refusal comes before any feature exists, so a read-only shapefile never hands out a
    // feature to be filled in.
    if (file_->read_only())
        return fail(E_ACCESSDENIED, "the shapefile " + base_ + ".shp cannot be written");
    // The new feature is given object id -1, as no record number belongs to it here.
    return hand_out(new feature_obj(this, -1), IID_IFeature, reinterpret_cast<void**>(feature));
}

HRESULT feature_class_obj::GetFeature(LONG oid, IFeature** feature) {
    if (!feature)
        return E_POINTER;
    *feature = nullptr;
    if (HRESULT hr = check_interruption(); FAILED(hr))
        return hr;
    // Object ids are record numbers from 0, so with 5 records only 0 to 4 pass, and a deleted
    // record is refused like a missing one.
    if (oid < 0 || oid >= record_count() || record_deleted(oid))
        return fail(E_INVALIDARG, "no feature " + std::to_string(oid) + " in " + base_ + ".shp");
    return read_feature(oid, feature);
}

// The recycling flag is ignored; each call makes a new cursor.
HRESULT feature_class_obj::Search(IQueryFilter* filter, VARIANT_BOOL, IFeatureCursor** cursor) {
    if (!cursor)
        return E_POINTER;
    *cursor = nullptr;
    if (HRESULT hr = check_interruption(); FAILED(hr))
        return hr;
    // Any filter object is refused, even one that would select every feature.
    if (filter)
        return fail(E_NOTIMPL, "the host searches without a filter only");
    return new_cursor(this, cursor);
}

HRESULT feature_class_obj::FeatureCount(IQueryFilter* filter, LONG* count) {
    if (!count)
        return E_POINTER;
    if (filter)
        return fail(E_NOTIMPL, "the host counts without a filter only");
    *count = 0;
    // Every call scans all records and skips deleted ones: 10 records with 2 deleted give 8.
    for (int r = 0; r < record_count(); ++r)
        *count += record_deleted(r) ? 0 : 1;
    return S_OK;
}

HRESULT feature_class_obj::get_Name(BSTR* name) {
    // Only the last path component is the name, so a base of "data/roads" gives "roads".
    return get_text(name, std::filesystem::path(base_).filename().string());
}

HRESULT feature_class_obj::get_Workspace(IWorkspace** workspace) {
    return get_ref(workspace, workspace_.get());
}

HRESULT feature_class_obj::get_SpatialReference(ISpatialReference** reference) {
    return get_ref(reference, reference_.get());
}

HRESULT feature_class_obj::get_Extent(IEnvelope** extent) {
    return new_envelope(file_->bounds(), reference_, extent);
}

} // namespace ko_host
