/*
 * Creates shapefile feature classes through the host's COM objects, copies field definitions and
 * values between classes and features, and makes polyline and polygon features from the system's
 * objects. create_shape_feature_class opens the folder as a shapefile workspace and gives the new
 * class an object id field and a geometry field. Every field added later goes through
 * add_checked_field, which looks the field up again by name and throws when it is missing or not
 * writable. field_counts is the one rule deciding which fields count, used for definitions, for
 * that check and for values.
 */
#include "arcgis/arcgis_feature_class.h"

#include <string>

#include <sysutils.hpp>

#include "arcgis/arcgis_geometry.h"
#include "arcgis/arcgis_text.h"
#include "core/finite2d.h"
#include "esri_com/esridatasourcesfile_tlb.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace Esrisystem_tlb;

namespace {

// A field is copied when it is editable and not the geometry: object ids and
// computed fields are not editable.
bool field_counts(IField* field) {
    // The defaults make a field whose getters fail count as not copied: not editable, and of
    // geometry type.
    VARIANT_BOOL editable = VARIANT_FALSE;
    esriFieldType type = esriFieldTypeGeometry;
    field->get_Editable(&editable);
    field->get_Type(&type);
    return editable != VARIANT_FALSE && type != esriFieldTypeGeometry;
}

// Adds a field to a class; its name must then find a field that values can
// be written into. A field the host refuses, or keeps under another name,
// ends the operation: the values copied by that name would be lost, and the
// class would pass for whole.
void add_checked_field(IFeatureClass* target, IField* field, BSTR name) {
    // The chain stops at the first failed step, so found stays empty unless the add succeeded and
    // the name finds an existing field.
    const HRESULT added = target->AddField(field);
    LONG index = -1;
    TComInterface<IFields> fields;
    TComInterface<IField> found;
    if (SUCCEEDED(added) && SUCCEEDED(target->FindField(name, &index)) && index >= 0 &&
        SUCCEEDED(target->get_Fields(&fields)) && fields)
        fields->get_Field(index, &found);
    // A field the host kept but made read-only also throws here, since field_counts rejects it.
    if (!found || !field_counts(found))
        throw Exception("Не добавляется поле " + host_string_text(SysAllocString(name)) + ".");
}

// Any nonzero flag, such as 2, becomes VARIANT_TRUE.
VARIANT_BOOL host_flag(unsigned char flag) {
    return flag ? VARIANT_TRUE : VARIANT_FALSE;
}

// The shapefile workspace of a folder, or none.
TComInterface<IWorkspace> open_folder(const OLECHAR* folder) {
    // The folder reaches the factory as a BSTR property named DATABASE. VariantClear frees that
    // string once the property is set.
    TComInterface<IWorkspaceFactory> factory = create_host_object<IWorkspaceFactory>(
        Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory);
    TComInterface<IPropertySet> properties = create_host_object<IPropertySet>(CLSID_PropertySet);
    VARIANT database;
    VariantInit(&database);
    database.vt = VT_BSTR;
    database.bstrVal = SysAllocString(folder);
    properties->SetProperty(Tko_host_string("DATABASE"), database);
    VariantClear(&database);
    TComInterface<IWorkspace> workspace;
    // A failed open gives back an empty workspace, whatever the factory wrote to its out value.
    if (FAILED(factory->Open(properties, 0, &workspace)))
        workspace = nullptr;
    return workspace;
}

TComInterface<IGeometryDefEdit> new_geometry_definition(int geometry_type, unsigned char has_m,
                                                        unsigned char has_z) {
    TComInterface<IGeometryDefEdit> definition =
        create_host_object<IGeometryDefEdit>(CLSID_GeometryDef);
    // The int is passed to the host as esriGeometryType without any check here.
    definition->put_GeometryType(static_cast<esriGeometryType>(geometry_type));
    definition->put_HasZ(host_flag(has_z));
    definition->put_HasM(host_flag(has_m));
    definition->putref_SpatialReference(
        create_host_object<ISpatialReference>(CLSID_UnknownCoordinateSystem));
    return definition;
}

// An OID field needs nothing but its name and type.
void add_object_id_field(IFieldsEdit* fields) {
    TComInterface<IField> field = create_host_object<IField>(CLSID_Field);
    TComInterface<IFieldEdit> edit(field.get());
    edit->put_Name(Tko_host_string("OBJECTID"));
    edit->put_AliasName(Tko_host_string("OBJECTID"));
    edit->put_Type(esriFieldTypeOID);
    fields->AddField(field);
}

void add_shape_field(IFieldsEdit* fields, IGeometryDefEdit* definition) {
    TComInterface<IField> field = create_host_object<IField>(CLSID_Field);
    TComInterface<IFieldEdit> edit(field.get());
    edit->put_Name(Tko_host_string("SHAPE"));
    edit->put_IsNullable(VARIANT_TRUE);
    edit->put_Type(esriFieldTypeGeometry);
    // The shape field carries the geometry type, Z and M flags and spatial reference through the
    // definition built above.
    edit->putref_GeometryDef(TComInterface<IGeometryDef>(definition));
    edit->put_Required(VARIANT_TRUE);
    fields->AddField(field);
}

} // namespace

TComInterface<IFeatureClass> create_shape_feature_class(const char* path, int geometry_type,
                                                        unsigned char has_m, unsigned char has_z) {
    // A null path counts as empty. The folder keeps its final separator, and the file name keeps
    // its extension, which also becomes the class name.
    std::string file_name = ExtractFileName(path ? path : "");
    std::string folder = ExtractFilePath(path ? path : "");
    const Tko_wide_string wide_name = to_wide_text(file_name.c_str());
    const Tko_wide_string wide_folder = to_wide_text(folder.c_str());

    TComInterface<IFeatureClass> result;
    TComInterface<IWorkspace> workspace = open_folder(wide_folder.c_str());
    // The caller sees an empty result both when the folder fails and when CreateFeatureClass
    // refuses, because result is only filled by a successful create.
    if (!workspace)
        return result;
    TComInterface<IFields> fields = create_host_object<IFields>(CLSID_Fields);
    TComInterface<IFieldsEdit> fields_edit(fields.get());
    TComInterface<IGeometryDefEdit> definition =
        new_geometry_definition(geometry_type, has_m, has_z);
    add_object_id_field(fields_edit);
    add_shape_field(fields_edit, definition);

    TComInterface<IFeatureWorkspace> feature_workspace(workspace.get());
    feature_workspace->CreateFeatureClass(Tko_host_string(wide_name.c_str()), fields, nullptr,
                                          nullptr, esriFTSimple, Tko_host_string("Shape"),
                                          Tko_host_string(""), &result);
    return result;
}

void copy_field_definitions(IFeatureClass* source, IFeatureClass* target) {
    TComInterface<IFeatureClass> from(source), to(target);
    require_host_object(source, "copy_field_definitions");
    require_host_object(target, "copy_field_definitions");
    TComInterface<IFields> fields;
    from->get_Fields(&fields);
    LONG count = 0;
    // A class without fields gives a count of 0, and nothing is copied.
    if (fields)
        fields->get_FieldCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> field;
        fields->get_Field(i, &field);
        if (!field || !field_counts(field))
            continue;
        // The target gets the source's own field object; the host copies
        // its definition.
        BSTR name = nullptr;
        field->get_Name(&name);
        // The name is copied before its BSTR is freed, so add_checked_field gets a string that is
        // still live.
        const Tko_host_string held_name(name);
        SysFreeString(name);
        // The first field the target refuses throws; fields added before it stay in the target.
        add_checked_field(to, field, held_name);
    }
}

TComInterface<IField> add_field(IFeatureClass* feature_class, const char* name, int type) {
    TComInterface<IFeatureClass> held(feature_class);
    require_host_object(feature_class, "add_field");
    TComInterface<IField> field = create_host_object<IField>(CLSID_Field);
    TComInterface<IFieldEdit> edit(field.get());
    const Tko_host_string host_name(name);
    edit->put_Name(host_name);
    edit->put_Type(static_cast<esriFieldType>(type));
    add_checked_field(held, field, host_name);
    // Returns the field object built here, not the one the class holds under that name.
    return field;
}

void copy_field_values(IFeature* source, IFeature* target) {
    TComInterface<IFeature> from(source), to(target);
    require_host_object(source, "copy_field_values");
    require_host_object(target, "copy_field_values");
    TComInterface<IFields> source_fields, target_fields;
    from->get_Fields(&source_fields);
    to->get_Fields(&target_fields);
    LONG count = 0;
    if (source_fields && target_fields)
        source_fields->get_FieldCount(&count);
    // Fields match by name, not position. If the source has OBJECTID, SHAPE, NAME and the target
    // has OBJECTID, SHAPE, CODE, NAME, the source NAME at 2 goes to the target at 3. OBJECTID (not
    // editable) and SHAPE (geometry) are skipped.
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> field;
        source_fields->get_Field(i, &field);
        if (!field)
            continue;
        BSTR name = nullptr;
        field->get_Name(&name);
        // Stays -1 when FindField finds nothing, and the field is skipped.
        LONG j = -1;
        target_fields->FindField(name, &j);
        const std::string field_name = host_string_text(name);
        TComInterface<IField> target_field;
        if (j >= 0)
            target_fields->get_Field(j, &target_field);
        if (!target_field || !field_counts(target_field))
            continue;
        VARIANT value;
        VariantInit(&value);
        HRESULT copied = from->get_Value(i, &value);
        if (SUCCEEDED(copied))
            copied = to->put_Value(j, value);
        // The value is cleared whether or not the put succeeded.
        VariantClear(&value);
        // A value the host cannot read or take would leave the field empty
        // in a feature that is then stored as if it were whole.
        if (FAILED(copied))
            throw Exception("Не копируется значение поля " + field_name + ".");
    }
}

namespace {

// Shared by both feature kinds: Shape is the host geometry interface, and fill writes the object's
// parts into the new shape.
template <class Shape>
TComInterface<IFeature> create_feature(IFeatureClass* feature_class, const Tko_op2d& object,
                                       REFCLSID shape_class, const char* what,
                                       void (*fill)(const Tko_op2d&, Shape*)) {
    TComInterface<IFeatureClass> held(feature_class);
    require_host_object(feature_class, what);
    // No coordinate that is no finite number reaches the host's files: such
    // an object ends the operation before the host makes a feature.
    if (!object_is_finite(object))
        throw Exception(std::string("Координаты объекта не являются конечными числами: ") + what +
                        ".");
    TComInterface<IFeature> feature;
    held->CreateFeature(&feature);
    // A class that gives back no feature ends the operation here.
    require_host_object(feature, what);
    TComInterface<Shape> shape = create_host_object<Shape>(shape_class);
    fill(object, shape);
    // The feature only gets its shape; it is not stored.
    feature->putref_Shape(shape);
    return feature;
}

} // namespace

TComInterface<IFeature> create_polyline_feature(IFeatureClass* feature_class,
                                                const Tko_op2d& object) {
    // Each part of the object becomes one path of the polyline.
    return create_feature<IPolyline>(feature_class, object, CLSID_Polyline,
                                     "create_polyline_feature", object_to_polyline);
}

TComInterface<IFeature> create_polygon_feature(IFeatureClass* feature_class,
                                               const Tko_op2d& object) {
    // Each part of the object becomes one ring of the polygon, without being closed.
    return create_feature<IPolygon>(feature_class, object, CLSID_Polygon, "create_polygon_feature",
                                    object_to_polygon);
}
