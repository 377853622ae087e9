// The host's geodatabase library: workspaces, datasets, fields, feature
// classes, features and cursors.
#pragma once

#include "esri_com/esrigeometry_tlb.h"
#include "esri_com/esrisystem_tlb.h"

namespace Esrigeodatabase_tlb {

using Esrigeometry_tlb::esriGeometryType;
using Esrigeometry_tlb::IEnvelope;
using Esrigeometry_tlb::IGeometry;
using Esrigeometry_tlb::ISpatialReference;
using Esrisystem_tlb::IPropertySet;
using Esrisystem_tlb::IUID;

// Values travel by value through IFieldEdit::put_Type and IField::get_Type, so each number must
// stay the one the host uses for that type.
enum esriFieldType {
    esriFieldTypeSmallInteger = 0,
    esriFieldTypeInteger = 1,
    esriFieldTypeSingle = 2,
    esriFieldTypeDouble = 3,
    esriFieldTypeString = 4,
    esriFieldTypeDate = 5,
    // The object identifier field; IClass::get_OIDFieldName names it and IRow::get_OID reads its
    // value.
    esriFieldTypeOID = 6,
    // The shape field; IField::get_GeometryDef describes the shapes it holds.
    esriFieldTypeGeometry = 7,
    esriFieldTypeBlob = 8,
};

enum esriFeatureType {
    // The only feature type declared here, and so the value given to
    // IFeatureWorkspace::CreateFeatureClass as feature_type.
    esriFTSimple = 1,
};

struct IWorkspace;
struct IFeatureClass;

struct IGeometryDef : public IUnknown {
    // Describes the shapes of a geometry field: their kind, whether points carry Z and M values,
    // their spatial reference and the grid count.
    virtual HRESULT STDMETHODCALLTYPE get_GeometryType(esriGeometryType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasZ(VARIANT_BOOL* has_z) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasM(VARIANT_BOOL* has_m) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AvgNumPoints(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GridCount(LONG* count) = 0;
};
KO_ESRI_IID(IGeometryDef)

struct IGeometryDefEdit : public IGeometryDef {
    // IGeometryDefEdit derives from IGeometryDef, so its six setters sit after the six getters, in
    // the same order; a geometry field's definition is filled in here and attached with
    // IFieldEdit::putref_GeometryDef.
    virtual HRESULT STDMETHODCALLTYPE put_GeometryType(esriGeometryType type) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_HasZ(VARIANT_BOOL has_z) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_HasM(VARIANT_BOOL has_m) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_SpatialReference(ISpatialReference* reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AvgNumPoints(LONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GridCount(LONG count) = 0;
};
KO_ESRI_IID(IGeometryDefEdit)

// Length counts the characters of a text field; precision and scale give the
// digits of a number (0: the host's default).
struct IField : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AliasName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(esriFieldType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Length(LONG* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Precision(LONG* precision) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Scale(LONG* scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNullable(VARIANT_BOOL* nullable) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Editable(VARIANT_BOOL* editable) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Required(VARIANT_BOOL* required) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GeometryDef(IGeometryDef** definition) = 0;
};
KO_ESRI_IID(IField)

struct IFieldEdit : public IField {
    // The setters mirror IField's ten getters in the same order; a new field is built here and
    // then added with IFieldsEdit::AddField or IClass::AddField.
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AliasName(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(esriFieldType type) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Length(LONG length) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Precision(LONG precision) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Scale(LONG scale) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsNullable(VARIANT_BOOL nullable) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Editable(VARIANT_BOOL editable) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Required(VARIANT_BOOL required) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_GeometryDef(IGeometryDef* definition) = 0;
};
KO_ESRI_IID(IFieldEdit)

// FindField gives -1 for a name that is not there.
struct IFields : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Field(LONG index, IField** field) = 0;
    // Example: with fields OBJECTID, Shape and NAME, FindField of NAME gives 2, the index
    // IRowBuffer::get_Value takes; check for -1 before using it.
    virtual HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) = 0;
};
KO_ESRI_IID(IFields)

struct IFieldsEdit : public IFields {
    // Fills a field collection, such as the one passed to IFeatureWorkspace::CreateFeatureClass;
    // IClass::AddField adds a field to a class that already exists.
    virtual HRESULT STDMETHODCALLTYPE AddField(IField* field) = 0;
};
KO_ESRI_IID(IFieldsEdit)

struct IQueryFilter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_WhereClause(BSTR* clause) = 0;
    // Passed to Search and FeatureCount to narrow them to matching features.
    virtual HRESULT STDMETHODCALLTYPE put_WhereClause(BSTR clause) = 0;
};
KO_ESRI_IID(IQueryFilter)

struct IWorkspace : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_PathName(BSTR* path) = 0;
};
KO_ESRI_IID(IWorkspace)

struct IDataset : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    // The workspace that holds the dataset, such as the shapefile folder a feature class was
    // opened from.
    virtual HRESULT STDMETHODCALLTYPE get_Workspace(IWorkspace** workspace) = 0;
};
KO_ESRI_IID(IDataset)

struct IGeoDataset : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_SpatialReference(ISpatialReference** reference) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Extent(IEnvelope** extent) = 0;
};
KO_ESRI_IID(IGeoDataset)

struct IWorkspaceFactory : public IUnknown {
    // Open reads the location from a property set ("DATABASE" for shapefiles); OpenFromFile reads
    // it from a path.
    virtual HRESULT STDMETHODCALLTYPE Open(IPropertySet* properties, OLE_HANDLE window,
                                           IWorkspace** workspace) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenFromFile(BSTR path, OLE_HANDLE window,
                                                   IWorkspace** workspace) = 0;
};
KO_ESRI_IID(IWorkspaceFactory)

// Values of a row by field index.
struct IRowBuffer : public IUnknown {
    // The VARIANT given back belongs to the caller, which frees it with VariantClear; put_Value
    // takes its VARIANT by value, and the caller keeps and frees its own copy.
    virtual HRESULT STDMETHODCALLTYPE get_Value(LONG index, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Value(LONG index, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) = 0;
};
KO_ESRI_IID(IRowBuffer)

struct IRow : public IRowBuffer {
    // Read OID only when HasOID is true; for a row from CreateFeature, read it only after Store.
    virtual HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL* has_oid) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OID(LONG* oid) = 0;
    // Writes the row into its table; a new row gets its object identifier.
    virtual HRESULT STDMETHODCALLTYPE Store() = 0;
};
KO_ESRI_IID(IRow)

struct IFeature : public IRow {
    // The feature's own shape object, not a copy.
    virtual HRESULT STDMETHODCALLTYPE get_Shape(IGeometry** shape) = 0;
    // Because get_Shape gives the feature's own shape, changing that shape changes the feature;
    // Store writes either kind of change to the table.
    virtual HRESULT STDMETHODCALLTYPE putref_Shape(IGeometry* shape) = 0;
};
KO_ESRI_IID(IFeature)

// Gives the features of a search one by one, then none.
struct IFeatureCursor : public IUnknown {
    // Call NextFeature in a loop until it gives no feature; the caller releases each feature it
    // receives.
    virtual HRESULT STDMETHODCALLTYPE NextFeature(IFeature** feature) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) = 0;
};
KO_ESRI_IID(IFeatureCursor)

struct IClass : public IUnknown {
    // Every feature class is also an IClass, so its field list, FindField and object identifier
    // field are reached here.
    virtual HRESULT STDMETHODCALLTYPE get_Fields(IFields** fields) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindField(BSTR name, LONG* index) = 0;
    // Adds a field with the definition of the given one.
    virtual HRESULT STDMETHODCALLTYPE AddField(IField* field) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasOID(VARIANT_BOOL* has_oid) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OIDFieldName(BSTR* name) = 0;
};
KO_ESRI_IID(IClass)

struct IFeatureClass : public IClass {
    virtual HRESULT STDMETHODCALLTYPE get_ShapeType(esriGeometryType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ShapeFieldName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FeatureType(esriFeatureType* type) = 0;
    // A new feature that is not in the class until it is stored.
    virtual HRESULT STDMETHODCALLTYPE CreateFeature(IFeature** feature) = 0;
    // Looks up one feature by its object identifier, the value IRow::get_OID gives.
    virtual HRESULT STDMETHODCALLTYPE GetFeature(LONG oid, IFeature** feature) = 0;
    // No filter: every feature once. Every feature is an object of its own.
    virtual HRESULT STDMETHODCALLTYPE Search(IQueryFilter* filter, VARIANT_BOOL recycling,
                                             IFeatureCursor** cursor) = 0;
    virtual HRESULT STDMETHODCALLTYPE FeatureCount(IQueryFilter* filter, LONG* count) = 0;
};
KO_ESRI_IID(IFeatureClass)

struct IFeatureWorkspace : public IUnknown {
    // shape_field_name names the geometry field among `fields`.
    virtual HRESULT STDMETHODCALLTYPE CreateFeatureClass(BSTR name, IFields* fields, IUID* clsid,
                                                         IUID* extension_clsid,
                                                         esriFeatureType feature_type,
                                                         BSTR shape_field_name,
                                                         BSTR configuration_keyword,
                                                         IFeatureClass** feature_class) = 0;
    // For a shapefile workspace, the name is that of a .shp file in its folder.
    virtual HRESULT STDMETHODCALLTYPE OpenFeatureClass(BSTR name,
                                                       IFeatureClass** feature_class) = 0;
};
KO_ESRI_IID(IFeatureWorkspace)

KO_ESRI_CLSID(Fields);
// Created Field and GeometryDef objects are filled in through IFieldEdit and IGeometryDefEdit, the
// only setters declared for them.
KO_ESRI_CLSID(Field);
KO_ESRI_CLSID(GeometryDef);
// A new QueryFilter is set up through put_WhereClause before it is passed to a search or a count.
KO_ESRI_CLSID(QueryFilter);

} // namespace Esrigeodatabase_tlb
