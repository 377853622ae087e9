// The three functions of distance (upper, lower, relief curve) and the
// crossing layers: a breakpoint pass over every item, then a writing pass
// that draws the ticks and areas and writes one shapefile per item.
#include "profile/selvor_execute.h"

#include <cmath>

#include <sysutils.hpp>

#include "arcgis/arcgis_feature_class.h"
#include "core/pp2d.h"
#include "core/profile2d_cross.h"
#include "core/segment_func.h"
#include "profile/selvor_params.h"

using Esricarto_tlb::IFeatureLayer;
using Esrigeodatabase_tlb::IFeature;
using Esrigeodatabase_tlb::IFeatureClass;
using Esrigeodatabase_tlb::IFeatureCursor;
using namespace Esrigeometry_tlb;

// Stores a new feature of an output. A store the host refuses ends the build:
// an output that lost features must not be reported as built.
void Tko_selvor_execute::store_feature(IFeature* feature, const std::string& path) {
    if (FAILED(feature->Store()))
        throw EInOutError("Не записывается объект в файл " + path + ".");
}

// Upper function: the relief curve, with straight runs out to a top level a
// tenth of the section length before its start and after its end. Lower
// function: the constant bottom. Curve function: the relief curve with gaps.
// 1 when a level is no finite number.
int Tko_selvor_execute::build_segment_functions() {
    Tko_segment_func* upper = f_profile_cross->upper_func();
    Tko_segment_func* lower = f_profile_cross->lower_func();
    Tko_segment_func* curve = f_profile_cross->curve_func();
    upper->clear();
    lower->clear();
    curve->clear();
    const double length = section_length();
    double top = 0.025 * length;
    double bottom = 0.0;
    const double left = -0.1 * length;
    const double right = 1.1 * length;
    // Without relief points: top 0.025 L, bottom 0, and no curve.
    const Tko_box2d box = f_relief_curve->box();
    if (box.valid) {
        if (box.ymin < 0.0)
            bottom = box.ymin;
        if (box.ymax > 0.0)
            top = box.ymax;
        object_to_func(*f_relief_curve, *upper, false);
        object_to_func(*f_relief_curve, *curve, true);
    }
    // Levels that overflow (a section near the largest number) would carry
    // infinities into every tick and area.
    if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(left) ||
        !std::isfinite(right))
        return failed("Уровни рисунка профиля не являются конечными числами.");
    upper->set(left, top, true);
    upper->set(right, top, true);
    lower->set(left, bottom, true);
    lower->set(right, bottom, true);
    return 0;
}

int Tko_selvor_execute::compute_crossings() {
    // Ticks and areas are written on the relief's scales: the engine judges
    // them there.
    f_profile_cross->set_paper_map(*f_relief_transform);
    int result = build_segment_functions();
    if (result == 0)
        result = cross_line_items(false);
    if (result == 0)
        result = cross_polygon_items(false);
    if (result == 0)
        result = cross_line_items(true);
    if (result == 0)
        result = cross_polygon_items(true);
    return result;
}

int Tko_selvor_execute::cross_line_items(bool write) {
    const Tko_selvor_crosses_params* items = f_run_params->line_crosses();
    for (unsigned i = 0; i < items->count(); ++i)
        cross_line_item(items->item(i), write);
    return 0;
}

int Tko_selvor_execute::cross_polygon_items(bool write) {
    const Tko_selvor_crosses_params* items = f_run_params->polygon_crosses();
    for (unsigned i = 0; i < items->count(); ++i)
        cross_polygon_item(items->item(i), write);
    return 0;
}

int Tko_selvor_execute::cross_line_item(Tko_selvor_cross_params* item, bool write) {
    return cross_item(item, write, lines_shape);
}

int Tko_selvor_execute::cross_polygon_item(Tko_selvor_cross_params* item, bool write) {
    return cross_item(item, write, polygon_shape);
}

// One item in one pass. The writing pass creates the output class before any
// feature is read, so an item that crosses nothing still gets its file, and
// writes the projection file after the last feature.
int Tko_selvor_execute::cross_item(Tko_selvor_cross_params* item, bool write, shape_kind kind) {
    Tko_feature_layer_ptr layer = item->layer();
    if (!layer)
        return 0;
    TComInterface<IFeatureClass> source;
    layer->get_FeatureClass(&source);
    if (!source)
        return 0;
    const std::string file_name = item->file_name();
    TComInterface<IFeatureClass> target;
    if (write) {
        make_folders(file_name.c_str());
        const int type = kind == polygon_shape ? esriGeometryPolygon : esriGeometryPolyline;
        target = create_shape_feature_class(file_name.c_str(), type, 0, 0);
        copy_field_definitions(source, target);
    }
    const int pass = write ? prf_pass_geometry : prf_pass_breakpoints;
    TComInterface<IFeatureCursor> cursor;
    source->Search(nullptr, VARIANT_FALSE, &cursor);
    TComInterface<IFeature> feature;
    while (cursor && next_feature(cursor, feature)) {
        if (!read_shape(feature, kind))
            continue;
        const bool crossed =
            kind == polygon_shape
                ? f_profile_cross->cross_polygons(*f_feature_shape, pass, *f_cross_result)
                : f_profile_cross->cross_lines(*f_feature_shape, pass, *f_cross_result);
        if (!crossed || !write)
            continue;
        f_relief_transform->transform_object(*f_cross_result);
        TComInterface<IFeature> output = kind == polygon_shape
                                             ? create_polygon_feature(target, *f_cross_result)
                                             : create_polyline_feature(target, *f_cross_result);
        copy_field_values(feature, output);
        store_feature(output, file_name);
    }
    if (write)
        write_prj(file_name.c_str());
    return 0;
}
