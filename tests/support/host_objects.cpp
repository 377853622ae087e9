/*
 * Wraps host COM calls for tests: text converted between UTF-8 and host strings, variants, counts
 * and names read back, a shapefile workspace opened, a field set built, and geometry read as
 * coordinate lists. Objects are created through make, which fails the test instead of throwing,
 * and interfaces are held in TComInterface.
 */
#include "support/host_objects.h"

#include "esri_com/esridatasourcesfile_tlb.h"
#include "ko_win_standin.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace ko_test {

// The UTF-16 copy lasts for the call only; SysAllocString copies it into a host string that this
// object frees.
bstr::bstr(const std::string& utf8) : b_(SysAllocString(ko_win::utf8_to_utf16(utf8).c_str())) {}

bstr::~bstr() {
    SysFreeString(b_);
}

std::string utf8(BSTR text) {
    // A null string gives empty text; SysStringLen supplies the length, so embedded nulls are
    // kept.
    std::string t = text ? ko_win::utf16_to_utf8(std::u16string(text, SysStringLen(text))) : "";
    // The string is freed here, so the caller must not use or free it afterwards.
    SysFreeString(text);
    return t;
}

VARIANT long_variant(LONG value) {
    VARIANT v;
    // VariantInit sets VT_EMPTY before the type and value are filled in.
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT text_variant(const std::string& utf8) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The variant owns the new string, which clearing the variant frees.
    v.bstrVal = SysAllocString(ko_win::utf8_to_utf16(utf8).c_str());
    return v;
}

LONG map_count(Esriarcmapui_tlb::IMxDocument* document) {
    TComInterface<Esricarto_tlb::IMaps> maps;
    document->get_Maps(&maps);
    LONG count = 0;
    maps->get_Count(&count);
    return count;
}

std::string layer_name(Esricarto_tlb::ILayer* layer) {
    // Starts null, so utf8 gives empty text when get_Name sets nothing.
    BSTR name = nullptr;
    layer->get_Name(&name);
    return utf8(name);
}

TComInterface<IFeatureWorkspace> open_workspace(const std::string& folder) {
    auto factory =
        make<IWorkspaceFactory>(Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory);
    TComInterface<IWorkspace> workspace;
    // A failed open fails the test but still returns, with the workspace possibly empty.
    EXPECT_EQ(S_OK, factory->OpenFromFile(bstr(folder), 0, &workspace));
    return TComInterface<IFeatureWorkspace>(workspace.get());
}

namespace {

TComInterface<IFieldEdit> make_field(const char* name, esriFieldType type) {
    auto field = make<IFieldEdit>(CLSID_Field);
    field->put_Name(bstr(name));
    field->put_Type(type);
    return field;
}

} // namespace

TComInterface<IFields> make_fields(esriGeometryType type,
                                   std::initializer_list<attribute> attributes,
                                   ISpatialReference* reference, const char* oid_name) {
    auto fields = make<IFieldsEdit>(CLSID_Fields);
    // The object id comes first and SHAPE second, then the attributes in the order given.
    fields->AddField(make_field(oid_name, esriFieldTypeOID));
    auto definition = make<IGeometryDefEdit>(CLSID_GeometryDef);
    definition->put_GeometryType(type);
    // A null reference leaves the geometry with no spatial reference.
    definition->putref_SpatialReference(reference);
    auto shape = make_field("SHAPE", esriFieldTypeGeometry);
    shape->putref_GeometryDef(definition);
    fields->AddField(shape);
    for (const attribute& a : attributes) {
        auto field = make_field(a.name, a.type);
        // An attribute that sets no length passes 0.
        field->put_Length(a.length);
        fields->AddField(field);
    }
    return TComInterface<IFields>(fields.get());
}

coords host_points(IPointCollection* points) {
    coords xy;
    LONG n = 0;
    points->get_PointCount(&n);
    // Each point appends x then y, so n points give 2n numbers.
    for (LONG j = 0; j < n; ++j) {
        TComInterface<IPoint> p;
        points->get_Point(j, &p);
        double x = 0, y = 0;
        p->QueryCoords(&x, &y);
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

std::vector<coords> host_parts(IUnknown* shape) {
    std::vector<coords> result;
    // The shape is read as a geometry collection, and each member as a point collection.
    TComInterface<IGeometryCollection> parts(shape);
    LONG count = 0;
    parts->get_GeometryCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IGeometry> part;
        parts->get_Geometry(i, &part);
        result.push_back(host_points(TComInterface<IPointCollection>(part.get())));
    }
    return result;
}

} // namespace ko_test
