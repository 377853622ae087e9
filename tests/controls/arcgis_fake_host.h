// Host objects made for the tests whose host answers can fail: each call a
// test does not need answers E_NOTIMPL, and the calls a test makes fail
// leave their out-values as they were, as a failing host may.
#pragma once

#include <string>
#include <vector>

#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esridisplay_tlb.h"

namespace controls_test {

// The reference count and the interface lookup of a fake. A fake deletes
// itself through its own (final) class when its last reference goes (see
// KO_FAKE_IUNKNOWN), never through this base: the base lies after the
// interface in each fake, so a delete through it would reach the object
// only through the virtual destructor's pointer adjustment, and the
// optimiser's guess at that call (speculative devirtualisation) frees the
// base's address in a branch that never runs, which GCC 12 reports as a
// free of a non-heap object.
class fake_base {
protected:
    ~fake_base() = default;
    ULONG add_ref() { return ++f_refs; }
    // The count left after one reference went.
    ULONG drop_ref() { return --f_refs; }
    // The object as the interface, with a reference; E_NOINTERFACE when the
    // pointer is null.
    static HRESULT give(void* as_interface, IUnknown* unknown, void** object);

private:
    ULONG f_refs = 0;
};

#define KO_FAKE_IUNKNOWN                                                                           \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;                 \
    ULONG STDMETHODCALLTYPE AddRef() override {                                                    \
        return add_ref();                                                                          \
    }                                                                                              \
    ULONG STDMETHODCALLTYPE Release() override {                                                   \
        ULONG left = drop_ref();                                                                   \
        if (left == 0)                                                                             \
            delete this;                                                                           \
        return left;                                                                               \
    }

class fake_geometry final : public Esrigeometry_tlb::IGeometry, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    Esrigeometry_tlb::esriGeometryType type = Esrigeometry_tlb::esriGeometryPolyline;
    bool fail_type = false;
    HRESULT STDMETHODCALLTYPE get_GeometryType(Esrigeometry_tlb::esriGeometryType* t) override;
    HRESULT STDMETHODCALLTYPE get_SpatialReference(Esrigeometry_tlb::ISpatialReference**) override;
    HRESULT STDMETHODCALLTYPE
    putref_SpatialReference(Esrigeometry_tlb::ISpatialReference*) override;
    HRESULT STDMETHODCALLTYPE get_IsEmpty(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE SetEmpty() override;
    HRESULT STDMETHODCALLTYPE get_Envelope(Esrigeometry_tlb::IEnvelope**) override;
    HRESULT STDMETHODCALLTYPE Project(Esrigeometry_tlb::ISpatialReference*) override;
};

class fake_feature final : public Esrigeodatabase_tlb::IFeature, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    LONG oid = 0;
    bool fail_oid = false;
    TComInterface<Esrigeometry_tlb::IGeometry> shape;
    HRESULT STDMETHODCALLTYPE get_Value(LONG, VARIANT*) override;
    HRESULT STDMETHODCALLTYPE put_Value(LONG, VARIANT) override;
    HRESULT STDMETHODCALLTYPE get_Fields(Esrigeodatabase_tlb::IFields**) override;
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE get_OID(LONG* value) override;
    HRESULT STDMETHODCALLTYPE Store() override;
    HRESULT STDMETHODCALLTYPE get_Shape(Esrigeometry_tlb::IGeometry** value) override;
    HRESULT STDMETHODCALLTYPE putref_Shape(Esrigeometry_tlb::IGeometry*) override;
};

class fake_field final : public Esrigeodatabase_tlb::IField, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    std::string name;
    Esrigeodatabase_tlb::esriFieldType type = Esrigeodatabase_tlb::esriFieldTypeDouble;
    bool editable = true;
    bool fail_name = false;
    bool fail_type = false;
    bool fail_editable = false;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_AliasName(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_Type(Esrigeodatabase_tlb::esriFieldType* value) override;
    HRESULT STDMETHODCALLTYPE get_Length(LONG*) override;
    HRESULT STDMETHODCALLTYPE get_Precision(LONG*) override;
    HRESULT STDMETHODCALLTYPE get_Scale(LONG*) override;
    HRESULT STDMETHODCALLTYPE get_IsNullable(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE get_Editable(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_Required(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE get_GeometryDef(Esrigeodatabase_tlb::IGeometryDef**) override;
};

class fake_fields final : public Esrigeodatabase_tlb::IFields, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    std::vector<TComInterface<Esrigeodatabase_tlb::IField>> fields;
    HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_Field(LONG index, Esrigeodatabase_tlb::IField** field) override;
    HRESULT STDMETHODCALLTYPE FindField(BSTR, LONG* index) override;
};

// A class of features given in search order; GetFeature finds them by OID
// (a failing OID is not found). It has no fields and no display field.
class fake_feature_class final : public Esrigeodatabase_tlb::IFeatureClass, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    Esrigeometry_tlb::esriGeometryType shape_type = Esrigeometry_tlb::esriGeometryPolyline;
    bool fail_shape_type = false;
    std::vector<TComInterface<fake_feature>> features;
    HRESULT STDMETHODCALLTYPE get_Fields(Esrigeodatabase_tlb::IFields**) override;
    HRESULT STDMETHODCALLTYPE FindField(BSTR, LONG* index) override;
    HRESULT STDMETHODCALLTYPE AddField(Esrigeodatabase_tlb::IField*) override;
    HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE get_OIDFieldName(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_ShapeType(Esrigeometry_tlb::esriGeometryType* value) override;
    HRESULT STDMETHODCALLTYPE get_ShapeFieldName(BSTR*) override;
    HRESULT STDMETHODCALLTYPE get_FeatureType(Esrigeodatabase_tlb::esriFeatureType*) override;
    HRESULT STDMETHODCALLTYPE CreateFeature(Esrigeodatabase_tlb::IFeature**) override;
    HRESULT STDMETHODCALLTYPE GetFeature(LONG oid,
                                         Esrigeodatabase_tlb::IFeature** feature) override;
    HRESULT STDMETHODCALLTYPE Search(Esrigeodatabase_tlb::IQueryFilter*, VARIANT_BOOL,
                                     Esrigeodatabase_tlb::IFeatureCursor** cursor) override;
    HRESULT STDMETHODCALLTYPE FeatureCount(Esrigeodatabase_tlb::IQueryFilter*, LONG*) override;
};

class fake_feature_layer final : public Esricarto_tlb::IFeatureLayer, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    std::string name;
    TComInterface<fake_feature_class> feature_class;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override;
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override;
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override;
    HRESULT STDMETHODCALLTYPE get_FeatureClass(Esrigeodatabase_tlb::IFeatureClass** value) override;
    HRESULT STDMETHODCALLTYPE putref_FeatureClass(Esrigeodatabase_tlb::IFeatureClass*) override;
    HRESULT STDMETHODCALLTYPE get_DisplayField(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_DisplayField(BSTR) override;
    HRESULT STDMETHODCALLTYPE Search(Esrigeodatabase_tlb::IQueryFilter* filter,
                                     VARIANT_BOOL recycling,
                                     Esrigeodatabase_tlb::IFeatureCursor** cursor) override;
};

// A map whose enumeration gives the layers as listed, null entries
// included, each with S_OK; it ignores the interface filter.
class fake_map final : public Esricarto_tlb::IMap, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    std::vector<TComInterface<Esricarto_tlb::ILayer>> layers;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override;
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override;
    HRESULT STDMETHODCALLTYPE get_LayerCount(LONG*) override;
    HRESULT STDMETHODCALLTYPE get_Layer(LONG, Esricarto_tlb::ILayer**) override;
    HRESULT STDMETHODCALLTYPE AddLayer(Esricarto_tlb::ILayer*) override;
    HRESULT STDMETHODCALLTYPE get_Layers(Esrisystem_tlb::IUID*, VARIANT_BOOL,
                                         Esricarto_tlb::IEnumLayer** value) override;
    HRESULT STDMETHODCALLTYPE get_SpatialReference(Esrigeometry_tlb::ISpatialReference**) override;
    HRESULT STDMETHODCALLTYPE
    putref_SpatialReference(Esrigeometry_tlb::ISpatialReference*) override;
};

// A display that counts its calls.
class fake_display final : public Esridisplay_tlb::IDisplay, public fake_base {
public:
    KO_FAKE_IUNKNOWN
    int calls = 0;
    HRESULT counted() {
        ++calls;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StartDrawing(OLE_HANDLE, SHORT) override;
    HRESULT STDMETHODCALLTYPE FinishDrawing() override;
    HRESULT STDMETHODCALLTYPE SetSymbol(Esridisplay_tlb::ISymbol*) override;
    HRESULT STDMETHODCALLTYPE DrawPoint(Esrigeometry_tlb::IGeometry*) override;
    HRESULT STDMETHODCALLTYPE DrawMultipoint(Esrigeometry_tlb::IGeometry*) override;
    HRESULT STDMETHODCALLTYPE DrawPolyline(Esrigeometry_tlb::IGeometry*) override;
    HRESULT STDMETHODCALLTYPE DrawPolygon(Esrigeometry_tlb::IGeometry*) override;
};

// A new fake of the kind, held.
template <class F> TComInterface<F> fake() {
    return TComInterface<F>(new F);
}

} // namespace controls_test
