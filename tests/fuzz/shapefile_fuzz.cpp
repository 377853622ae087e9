// Fuzz target: a shapefile read through the host as the build reads the
// features of a layer: the workspace of its folder opens the class, a search
// without a filter gives every feature, and of each feature the shape's parts
// and points and every field's value are read, every host result checked.
//
// An input holds the three files of one shapefile: the lengths of the .shp
// and the .shx (4 bytes each, little-endian), the .shp, the .shx, and the
// rest is the .dbf. tests/fuzz/pack_shapefile makes one from a shapefile.
// The files carry no .prj, so shapes are not projected.
#include <cstring>
#include <string>

#include <utilcls.h>

#include "esri_com/esridatasourcesfile_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"
#include "fuzz_support.h"

using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace {

template <class I> TComInterface<I> query(IUnknown* object, REFIID iid) {
    TComInterface<I> result;
    if (object)
        object->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

BSTR text(const char16_t* value) {
    return SysAllocString(value);
}

void read_points(IPointCollection* points) {
    LONG count = 0;
    if (FAILED(points->get_PointCount(&count)) || count < 0)
        ko_fuzz::fail("a point collection without a count");
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IPoint> point;
        double x = 0, y = 0;
        if (FAILED(points->get_Point(i, &point)) || !point || FAILED(point->get_X(&x)) ||
            FAILED(point->get_Y(&y)))
            ko_fuzz::fail("a point of the count does not come");
    }
}

// A shape read is one of its class's type: a record of another type, a
// polygon or a point in a file of lines, is a read error, never a shape.
void read_shape(IGeometry* shape, esriGeometryType class_type) {
    esriGeometryType type = esriGeometryNull;
    shape->get_GeometryType(&type);
    if (type != class_type)
        ko_fuzz::fail("a shape of another type than its class's");
    if (auto point = query<IPoint>(shape, IID_IPoint)) {
        double x = 0;
        point->get_X(&x);
        return;
    }
    auto parts = query<IGeometryCollection>(shape, IID_IGeometryCollection);
    if (!parts) {
        if (auto points = query<IPointCollection>(shape, IID_IPointCollection))
            read_points(points);
        return;
    }
    LONG count = 0;
    parts->get_GeometryCount(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IGeometry> part;
        if (FAILED(parts->get_Geometry(i, &part)) || !part)
            ko_fuzz::fail("a part of the count does not come");
        if (auto points = query<IPointCollection>(part, IID_IPointCollection))
            read_points(points);
    }
}

void read_features(IFeatureClass* feature_class) {
    TComInterface<IFields> fields;
    LONG field_count = 0;
    if (FAILED(feature_class->get_Fields(&fields)) || !fields ||
        FAILED(fields->get_FieldCount(&field_count)))
        ko_fuzz::fail("a class without fields");
    esriGeometryType class_type = esriGeometryNull;
    feature_class->get_ShapeType(&class_type);
    TComInterface<IFeatureCursor> cursor;
    if (FAILED(feature_class->Search(nullptr, VARIANT_FALSE, &cursor)) || !cursor)
        return;
    TComInterface<IFeature> feature;
    HRESULT hr;
    while (SUCCEEDED(hr = cursor->NextFeature(&feature)) && feature) {
        TComInterface<IGeometry> shape;
        feature->get_Shape(&shape);
        if (shape)
            read_shape(shape, class_type);
        for (LONG i = 0; i < field_count; ++i) {
            VARIANT value;
            VariantInit(&value);
            feature->get_Value(i, &value);
            VariantClear(&value);
        }
        feature = nullptr;
    }
}

uint32_t length_at(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ko_fuzz::start_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    const size_t shp = length_at(data), shx = length_at(data + 4);
    if (shp > size - 8 || shx > size - 8 - shp)
        return 0;
    const std::string base = ko_fuzz::scratch() + "/f";
    ko_fuzz::write_file(base + ".shp", data + 8, shp);
    ko_fuzz::write_file(base + ".shx", data + 8 + shp, shx);
    ko_fuzz::write_file(base + ".dbf", data + 8 + shp + shx, size - 8 - shp - shx);

    TComInterface<IWorkspaceFactory> factory;
    CoCreateInstance(Esridatasourcesfile_tlb::CLSID_ShapefileWorkspaceFactory, nullptr,
                     CLSCTX_INPROC_SERVER, IID_IWorkspaceFactory,
                     reinterpret_cast<void**>(&factory));
    if (!factory)
        ko_fuzz::fail("no shapefile workspace factory");
    const std::u16string folder(ko_fuzz::scratch().begin(), ko_fuzz::scratch().end());
    BSTR folder_text = text(folder.c_str());
    TComInterface<IWorkspace> workspace;
    const HRESULT opened = factory->OpenFromFile(folder_text, 0, &workspace);
    SysFreeString(folder_text);
    if (FAILED(opened) || !workspace)
        ko_fuzz::fail("the scratch folder does not open");
    BSTR name = text(u"f.shp");
    TComInterface<IFeatureClass> feature_class;
    query<IFeatureWorkspace>(workspace, IID_IFeatureWorkspace)
        ->OpenFeatureClass(name, &feature_class);
    SysFreeString(name);
    if (feature_class)
        read_features(feature_class);
    return 0;
}
