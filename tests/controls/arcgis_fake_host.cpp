/*
 * Implements the fake host objects declared in arcgis_fake_host.h. Each QueryInterface answers
 * only the identifiers of its own interface through fake_base::give. Each getter whose fail_ flag
 * is set returns E_FAIL without writing its out-value. References are handed out through hand,
 * which adds a reference to a non-null object and reports a null one as S_OK with a null result. A
 * map hands out a fresh layer enumerator over a copy of its list, and a class or layer search
 * hands out a fresh cursor over a copy of its features, so every enumeration starts at the first
 * item whatever earlier callers did.
 */
#include "arcgis_fake_host.h"

#include "ko_win_standin.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace controls_test {
namespace {

// Gives the text as a new BSTR holding exactly the UTF-16 units that ko_win::ansi_to_utf16
// returns; each call allocates, and the receiver of the out-value owns and frees it.
BSTR host_text(const std::string& text) {
    std::u16string wide = ko_win::ansi_to_utf16(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Only a null out pointer is refused; a null object yields S_OK with a null result, which is how a
// fake reports "none" (no shape, no spatial reference, a null map entry).
template <class T> HRESULT hand(T* object, T** out) {
    if (!out)
        return E_POINTER;
    *out = object;
    if (object)
        object->AddRef();
    return S_OK;
}

// Walks a copy of a map's layer list in order, handing each entry with S_OK, null entries
// included, until the end, where it yields null and S_FALSE; Reset starts again from the first
// entry.
class fake_enum_layer final : public IEnumLayer, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    explicit fake_enum_layer(std::vector<TComInterface<ILayer>> layers)
        : f_layers(std::move(layers)) {}
    HRESULT STDMETHODCALLTYPE Next(ILayer** layer) override {
        if (f_next >= f_layers.size()) {
            *layer = nullptr;
            return S_FALSE;
        }
        // Post-increment: the entry at f_next is handed out and the next call moves on; once
        // f_next equals the list's size, every further call gives S_FALSE.
        return hand(f_layers[f_next++].get(), layer);
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        f_next = 0;
        return S_OK;
    }

private:
    std::vector<TComInterface<ILayer>> f_layers;
    size_t f_next = 0;
};

// Yields a search's features one by one in the class's order, then null with S_FALSE; its field
// lookups answer E_NOTIMPL.
class fake_cursor final : public IFeatureCursor, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    explicit fake_cursor(std::vector<TComInterface<fake_feature>> features)
        : f_features(std::move(features)) {}
    HRESULT STDMETHODCALLTYPE NextFeature(IFeature** feature) override {
        if (f_next >= f_features.size()) {
            *feature = nullptr;
            return S_FALSE;
        }
        // The explicit IFeature is needed: from the arguments alone T would be deduced as
        // fake_feature from the first and IFeature from the second.
        return hand<IFeature>(f_features[f_next++].get(), feature);
    }
    HRESULT STDMETHODCALLTYPE FindField(BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Fields(IFields**) override { return E_NOTIMPL; }

private:
    std::vector<TComInterface<fake_feature>> f_features;
    size_t f_next = 0;
};

HRESULT fake_enum_layer::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IEnumLayer ? static_cast<IEnumLayer*>(this)
                                                               : nullptr,
                this, object);
}

HRESULT fake_cursor::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IFeatureCursor
                    ? static_cast<IFeatureCursor*>(this)
                    : nullptr,
                this, object);
}

} // namespace

// Writes the out-value before the check, so a refused identifier leaves it null; the reference is
// added through the object's IUnknown, so every interface of a fake shares the one count.
HRESULT fake_base::give(void* as_interface, IUnknown* unknown, void** object) {
    *object = as_interface;
    if (!as_interface)
        return E_NOINTERFACE;
    unknown->AddRef();
    return S_OK;
}

// --- fake_geometry

HRESULT fake_geometry::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IGeometry ? static_cast<IGeometry*>(this)
                                                              : nullptr,
                this, object);
}
// With fail_type set, the out-value keeps whatever the caller put there, as a failing host may
// leave it.
HRESULT fake_geometry::get_GeometryType(esriGeometryType* t) {
    if (fail_type)
        return E_FAIL;
    *t = type;
    return S_OK;
}
HRESULT fake_geometry::get_SpatialReference(ISpatialReference**) {
    return E_NOTIMPL;
}
HRESULT fake_geometry::putref_SpatialReference(ISpatialReference*) {
    return E_NOTIMPL;
}
HRESULT fake_geometry::get_IsEmpty(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT fake_geometry::SetEmpty() {
    return E_NOTIMPL;
}
HRESULT fake_geometry::get_Envelope(IEnvelope**) {
    return E_NOTIMPL;
}
HRESULT fake_geometry::Project(ISpatialReference*) {
    return E_NOTIMPL;
}

// --- fake_feature

HRESULT fake_feature::QueryInterface(REFIID riid, void** object) {
    // All four identifiers get the same IFeature pointer, so a row or row-buffer query reaches the
    // same object and the same reference count.
    bool known =
        riid == IID_IUnknown || riid == IID_IRowBuffer || riid == IID_IRow || riid == IID_IFeature;
    return give(known ? static_cast<IFeature*>(this) : nullptr, this, object);
}
HRESULT fake_feature::get_Value(LONG, VARIANT*) {
    return E_NOTIMPL;
}
HRESULT fake_feature::put_Value(LONG, VARIANT) {
    return E_NOTIMPL;
}
HRESULT fake_feature::get_Fields(IFields**) {
    return E_NOTIMPL;
}
HRESULT fake_feature::get_HasOID(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
// With fail_oid set, the query fails and GetFeature of the owning class also skips this feature.
HRESULT fake_feature::get_OID(LONG* value) {
    if (fail_oid)
        return E_FAIL;
    *value = oid;
    return S_OK;
}
HRESULT fake_feature::Store() {
    return E_NOTIMPL;
}
// An unbound shape gives S_OK and a null geometry: a feature without a shape.
HRESULT fake_feature::get_Shape(IGeometry** value) {
    return hand(shape.get(), value);
}
HRESULT fake_feature::putref_Shape(IGeometry*) {
    return E_NOTIMPL;
}

// --- fake_field

HRESULT fake_field::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IField ? static_cast<IField*>(this) : nullptr,
                this, object);
}
// Each successful call returns a newly allocated BSTR of the name.
HRESULT fake_field::get_Name(BSTR* value) {
    if (fail_name)
        return E_FAIL;
    *value = host_text(name);
    return S_OK;
}
HRESULT fake_field::get_AliasName(BSTR*) {
    return E_NOTIMPL;
}
HRESULT fake_field::get_Type(esriFieldType* value) {
    if (fail_type)
        return E_FAIL;
    *value = type;
    return S_OK;
}
HRESULT fake_field::get_Length(LONG*) {
    return E_NOTIMPL;
}
HRESULT fake_field::get_Precision(LONG*) {
    return E_NOTIMPL;
}
HRESULT fake_field::get_Scale(LONG*) {
    return E_NOTIMPL;
}
HRESULT fake_field::get_IsNullable(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
// The bool becomes VARIANT_TRUE or VARIANT_FALSE; with fail_editable set, the out-value is left
// untouched.
HRESULT fake_field::get_Editable(VARIANT_BOOL* value) {
    if (fail_editable)
        return E_FAIL;
    *value = editable ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT fake_field::get_Required(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT fake_field::get_GeometryDef(IGeometryDef**) {
    return E_NOTIMPL;
}

// --- fake_fields

HRESULT fake_fields::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IFields ? static_cast<IFields*>(this) : nullptr,
                this, object);
}
HRESULT fake_fields::get_FieldCount(LONG* count) {
    *count = static_cast<LONG>(fields.size());
    return S_OK;
}
// The index is checked against the list: with two fields, index 2 or -1 gives E_INVALIDARG and no
// field.
HRESULT fake_fields::get_Field(LONG index, IField** field) {
    if (index < 0 || index >= static_cast<LONG>(fields.size()))
        return E_INVALIDARG;
    return hand(fields[index].get(), field);
}
// Every name is reported with S_OK as not found (-1), so callers cannot locate a field by name
// here.
HRESULT fake_fields::FindField(BSTR, LONG* index) {
    *index = -1;
    return S_OK;
}

// --- fake_feature_class

HRESULT fake_feature_class::QueryInterface(REFIID riid, void** object) {
    bool known = riid == IID_IUnknown || riid == IID_IClass || riid == IID_IFeatureClass;
    return give(known ? static_cast<IFeatureClass*>(this) : nullptr, this, object);
}
HRESULT fake_feature_class::get_Fields(IFields**) {
    return E_NOTIMPL;
}
HRESULT fake_feature_class::FindField(BSTR, LONG* index) {
    *index = -1;
    return S_OK;
}
HRESULT fake_feature_class::AddField(IField*) {
    return E_NOTIMPL;
}
HRESULT fake_feature_class::get_HasOID(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT fake_feature_class::get_OIDFieldName(BSTR*) {
    return E_NOTIMPL;
}
HRESULT fake_feature_class::get_ShapeType(esriGeometryType* value) {
    if (fail_shape_type)
        return E_FAIL;
    *value = shape_type;
    return S_OK;
}
HRESULT fake_feature_class::get_ShapeFieldName(BSTR*) {
    return E_NOTIMPL;
}
HRESULT fake_feature_class::get_FeatureType(esriFeatureType*) {
    return E_NOTIMPL;
}
HRESULT fake_feature_class::CreateFeature(IFeature**) {
    return E_NOTIMPL;
}
// Clears the out-value first, then scans in list order; the first feature with a matching OID
// wins, and features with fail_oid are skipped. With OIDs 0 and 1 and fail_oid on the second,
// GetFeature(1) gives E_INVALIDARG and null.
HRESULT fake_feature_class::GetFeature(LONG oid, IFeature** feature) {
    *feature = nullptr;
    for (const TComInterface<fake_feature>& f : features)
        if (!f->fail_oid && f->oid == oid)
            return hand<IFeature>(f.get(), feature);
    return E_INVALIDARG;
}
HRESULT fake_feature_class::Search(IQueryFilter*, VARIANT_BOOL, IFeatureCursor** cursor) {
    // The filter and the recycling flag are ignored: each search yields all features, in list
    // order, from a cursor holding its own copy of the list.
    return hand<IFeatureCursor>(TComInterface<IFeatureCursor>(new fake_cursor(features)), cursor);
}
HRESULT fake_feature_class::FeatureCount(IQueryFilter*, LONG*) {
    return E_NOTIMPL;
}

// --- fake_feature_layer

HRESULT fake_feature_layer::QueryInterface(REFIID riid, void** object) {
    bool known = riid == IID_IUnknown || riid == IID_ILayer || riid == IID_IFeatureLayer;
    return give(known ? static_cast<IFeatureLayer*>(this) : nullptr, this, object);
}
HRESULT fake_feature_layer::get_Name(BSTR* value) {
    *value = host_text(name);
    return S_OK;
}
HRESULT fake_feature_layer::put_Name(BSTR) {
    return E_NOTIMPL;
}
HRESULT fake_feature_layer::get_Visible(VARIANT_BOOL*) {
    return E_NOTIMPL;
}
HRESULT fake_feature_layer::put_Visible(VARIANT_BOOL) {
    return E_NOTIMPL;
}
HRESULT fake_feature_layer::get_FeatureClass(IFeatureClass** value) {
    // Explicit IFeatureClass for the same deduction reason as in the cursor; an unbound class
    // gives S_OK and null.
    return hand<IFeatureClass>(feature_class.get(), value);
}
HRESULT fake_feature_layer::putref_FeatureClass(IFeatureClass*) {
    return E_NOTIMPL;
}
// Reports an empty display field as a zero-length BSTR that the caller frees.
HRESULT fake_feature_layer::get_DisplayField(BSTR* value) {
    *value = host_text("");
    return S_OK;
}
HRESULT fake_feature_layer::put_DisplayField(BSTR) {
    return E_NOTIMPL;
}
HRESULT fake_feature_layer::Search(IQueryFilter* filter, VARIANT_BOOL recycling,
                                   IFeatureCursor** cursor) {
    // The layer's search is the class's own, so it also returns every feature whatever the filter.
    return feature_class->Search(filter, recycling, cursor);
}

// --- fake_map

HRESULT fake_map::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IMap ? static_cast<IMap*>(this) : nullptr, this,
                object);
}
HRESULT fake_map::get_Name(BSTR*) {
    return E_NOTIMPL;
}
HRESULT fake_map::put_Name(BSTR) {
    return E_NOTIMPL;
}
HRESULT fake_map::get_LayerCount(LONG*) {
    return E_NOTIMPL;
}
HRESULT fake_map::get_Layer(LONG, ILayer**) {
    return E_NOTIMPL;
}
HRESULT fake_map::AddLayer(ILayer*) {
    return E_NOTIMPL;
}
HRESULT fake_map::get_Layers(Esrisystem_tlb::IUID*, VARIANT_BOOL, IEnumLayer** value) {
    // The UID filter and the recursion flag are ignored: every listed layer comes out, groups and
    // null entries included.
    return hand<IEnumLayer>(TComInterface<IEnumLayer>(new fake_enum_layer(layers)), value);
}
HRESULT fake_map::get_SpatialReference(ISpatialReference** value) {
    // S_OK with a null reference: the map has no coordinate system.
    return hand<ISpatialReference>(nullptr, value);
}
HRESULT fake_map::putref_SpatialReference(ISpatialReference*) {
    return E_NOTIMPL;
}

// --- fake_display

HRESULT fake_display::QueryInterface(REFIID riid, void** object) {
    return give(riid == IID_IUnknown || riid == IID_IDisplay ? static_cast<IDisplay*>(this)
                                                             : nullptr,
                this, object);
}
// Each drawing call only counts and succeeds, so a test can tell whether and how often a control
// drew.
HRESULT fake_display::StartDrawing(OLE_HANDLE, SHORT) {
    return counted();
}
HRESULT fake_display::FinishDrawing() {
    return counted();
}
HRESULT fake_display::SetSymbol(ISymbol*) {
    return counted();
}
HRESULT fake_display::DrawPoint(IGeometry*) {
    return counted();
}
HRESULT fake_display::DrawMultipoint(IGeometry*) {
    return counted();
}
HRESULT fake_display::DrawPolyline(IGeometry*) {
    return counted();
}
HRESULT fake_display::DrawPolygon(IGeometry*) {
    return counted();
}

} // namespace controls_test
