// The section line and the isoline profiles: the host's geometry goes into
// the crossing engine, and the relief, gravity and magnetic isolines give
// curves of (distance along the section line, value).
#include "profile/selvor_execute.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <sysutils.hpp>
#include <variants.hpp>

#include "arcgis/arcgis_geometry.h"
#include "arcgis/arcgis_text.h"
#include "core/finite2d.h"
#include "core/pp2d.h"
#include "core/profile2d_cross.h"
#include "profile/selvor_params.h"

using Esricarto_tlb::IFeatureLayer;
using Esrigeodatabase_tlb::IFeature;
using Esrigeodatabase_tlb::IFeatureClass;
using Esrigeodatabase_tlb::IFeatureCursor;
using namespace Esrigeometry_tlb;

namespace {

// A host call that fails while a layer is read ends the build: a layer read
// in part must not give a result reported as built.
void require_read(HRESULT result) {
    if (FAILED(result))
        throw EInOutError("Не читается объект слоя.");
}

esriGeometryType geometry_type(IGeometry* shape) {
    esriGeometryType type = esriGeometryNull;
    require_read(shape->get_GeometryType(&type));
    return type;
}

// The feature's own shape, projected in place into the reference when one is
// given; empty when the feature has none.
TComInterface<IGeometry> projected_shape(IFeature* feature, ISpatialReference* reference) {
    TComInterface<IGeometry> shape;
    require_read(feature->get_Shape(&shape));
    if (shape && reference)
        require_read(shape->Project(reference));
    return shape;
}

LONG object_id(IFeature* feature) {
    LONG oid = -1;
    feature->get_OID(&oid);
    return oid;
}

String layer_name(IFeatureLayer* layer) {
    BSTR name = nullptr;
    layer->get_Name(&name);
    return host_string_text(name);
}

// What a value is, for a message: its kind, and the text or the number.
String value_kind(const Variant& value) {
    switch (value.Type()) {
    case VT_NULL:
        return "пустое значение (null)";
    case VT_BSTR:
        return "текст \"" + VarToStr(value) + "\"";
    case VT_R4:
    case VT_R8: {
        char text[32];
        std::snprintf(text, sizeof text, "%g", VarToDouble(value));
        return String("число ") + text;
    }
    default:
        return "значение типа " + IntToStr(value.Type());
    }
}

// The isoline's value as the class library converts it. A value that is no
// finite number (a null, a text that is no number) ends the build with the
// library's conversion error, which names where the value stands, so that
// the user can mend it: the layer, the field, the object and the value.
double isoline_value(IFeatureLayer* layer, const std::string& field_name, IFeature* feature,
                     const Variant& value) {
    double number = 0.0;
    bool converted = true;
    try {
        number = VarToDouble(value);
    } catch (const Exception&) {
        converted = false;
    }
    if (converted && std::isfinite(number))
        return number;
    throw EConvertError("Значение поля " + field_name + " объекта " + IntToStr(object_id(feature)) +
                        " слоя \"" + layer_name(layer) +
                        "\" не преобразуется в конечное число: " + value_kind(value) + ".");
}

// Why a section object gives no section line.
String section_failure(IFeature* feature) {
    if (!feature)
        return "Не задан объект линии профиля.";
    const String object = "Объект " + IntToStr(object_id(feature)) + " линии профиля ";
    TComInterface<IGeometry> shape;
    feature->get_Shape(&shape);
    if (!shape)
        return object + "не имеет формы.";
    const esriGeometryType type = geometry_type(shape);
    if (type != esriGeometryPolyline && type != esriGeometryLine)
        return object + "не является линией (тип геометрии " + IntToStr(type) + ").";
    return object + "имеет меньше двух точек.";
}

} // namespace

// The cursor's next feature into the holder; false at the end of the layer.
bool Tko_selvor_execute::next_feature(IFeatureCursor* cursor, TComInterface<IFeature>& feature) {
    require_read(cursor->NextFeature(&feature));
    return feature.IsBound();
}

void Tko_selvor_execute::read_polyline(IGeometry* shape) {
    TComInterface<IPolyline> polyline(shape);
    TComInterface<IGeometryCollection> parts(polyline.get());
    geometry_to_object(parts, *f_feature_shape);
}

// Reads a feature's shape into the work object: lines take a polyline (one
// part per path) or a line (one part of its points), polygons a polygon (one
// part per ring); any other type reads as nothing. False for a feature
// without shape, which the caller passes over whole. A coordinate that is no
// finite number cannot be read and ends the build.
bool Tko_selvor_execute::read_shape(IFeature* feature, shape_kind kind) {
    TComInterface<IGeometry> shape = projected_shape(feature, f_spatial_reference);
    if (!shape)
        return false;
    f_feature_shape->clear();
    const esriGeometryType type = geometry_type(shape);
    if (kind == polygon_shape) {
        if (type == esriGeometryPolygon) {
            TComInterface<IPolygon> polygon(shape.get());
            TComInterface<IGeometryCollection> rings(polygon.get());
            geometry_to_object(rings, *f_feature_shape);
        }
    } else if (type == esriGeometryPolyline) {
        read_polyline(shape);
    } else if (type == esriGeometryLine) {
        TComInterface<ILine> line(shape.get());
        TComInterface<IPointCollection> points(line.get());
        points_to_path(points, *f_feature_shape->add_part());
    }
    if (!object_is_finite(*f_feature_shape))
        throw EConvertError("Координаты объекта " + IntToStr(object_id(feature)) +
                            " не являются конечными числами.");
    return true;
}

// Every part of the section shape, in order, becomes one path: the end of a
// part is joined to the start of the next by an ordinary section segment. A
// section whose length overflows has no distances to measure along it.
int Tko_selvor_execute::read_section_line() {
    f_section_path->clear();
    Tko_feature_ptr feature = f_run_params->line()->feature();
    if (feature && read_shape(feature, lines_shape)) {
        for (unsigned i = 0; i < f_feature_shape->count(); ++i)
            f_section_path->append(*f_feature_shape->part(i), false);
    }
    if (f_section_path->count() < 2)
        return failed(section_failure(feature));
    if (!std::isfinite(section_length()))
        return failed("Длина линии профиля (объект " + IntToStr(object_id(feature)) +
                      ") не является конечным числом.");
    f_profile_cross->section()->assign(*f_section_path);
    return 0;
}

// Crosses the section line with every isoline of the layer's feature class,
// each carrying its value of the field, and makes the curve a copy of the
// profile curve. False, and the curve untouched, when the layer, its class,
// the cursor or the field is missing. A value that is no finite number
// raises the class library's conversion error, which ends the build.
bool Tko_selvor_execute::scan_isolines(IFeatureLayer* layer, const std::string& field_name,
                                       Tko_op2d* curve) {
    if (!layer)
        return false;
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    if (!feature_class)
        return false;
    TComInterface<IFeatureCursor> cursor;
    feature_class->Search(nullptr, VARIANT_FALSE, &cursor);
    if (!cursor)
        return false;
    LONG index = -1;
    cursor->FindField(Tko_host_string(field_name.c_str()), &index);
    if (index < 0)
        return false;
    TComInterface<IFeature> feature;
    while (next_feature(cursor, feature)) {
        if (!read_shape(feature, lines_shape))
            continue;
        VARIANT value;
        VariantInit(&value);
        const HRESULT read = feature->get_Value(index, &value);
        const Variant held(value);
        VariantClear(&value);
        require_read(read);
        f_profile_cross->add_crossings(*f_feature_shape,
                                       isoline_value(layer, field_name, feature, held));
    }
    f_profile_cross->build_profile_curve(*f_cross_result);
    curve->assign(*f_cross_result);
    return true;
}

int Tko_selvor_execute::read_relief() {
    f_profile_cross->clear_crossings();
    const Tko_selvor_relief_params* relief = f_run_params->relief();
    scan_isolines(relief->layer(), relief->field_name(), f_relief_curve.get());
    Tko_pp2d* sea = f_sea_line->add_part();
    sea->add_point(Tko_point2d(0.0, 0.0));
    sea->add_point(Tko_point2d(section_length(), 0.0));
    return 0;
}

int Tko_selvor_execute::read_isolines(Tko_selvor_izolin_params* entry, Tko_op2d* curve) {
    Tko_feature_layer_ptr layer = entry->layer();
    if (!layer)
        return 0;
    f_profile_cross->clear_crossings();
    scan_isolines(layer, entry->field_name(), curve);
    return 0;
}

int Tko_selvor_execute::read_grav() {
    f_grav_graph->clear();
    if (f_run_params->grav()->enabled())
        read_isolines(f_run_params->grav(), f_grav_graph.get());
    return 0;
}

int Tko_selvor_execute::read_magn() {
    f_magn_graph->clear();
    if (f_run_params->magn()->enabled())
        read_isolines(f_run_params->magn(), f_magn_graph.get());
    return 0;
}
