// The new map and what is shown in it: the crossings group, the relief with
// its base line and the two field graphs, each with its axes and projection
// files.
#include "profile/selvor_execute.h"

#include <memory>

#include "arcgis/arcgis_feature_class.h"
#include "arcgis/arcgis_layers.h"
#include "arcgis/arcgis_ptr_group_layer.h"
#include "arcgis/arcgis_ptr_map.h"
#include "arcgis/arcgis_ptr_mx_doc.h"
#include "arcgis/arcgis_text.h"
#include "axes/axis2d_builder.h"
#include "core/finite2d.h"
#include "core/pp2d.h"
#include "core/profile2d_cross.h"
#include "core/segment_func.h"
#include "profile/selvor_params.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace {

// A source layer whose output the crossing passes wrote: it has a feature
// class. Items without one got no file and are left out of the map.
bool item_has_output(Tko_selvor_cross_params* item) {
    Tko_feature_layer_ptr layer = item->layer();
    if (!layer)
        return false;
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    return feature_class.IsBound();
}

// The item's output file as a layer drawn with the source layer's own
// renderer object; empty when the file does not open as a class.
TComInterface<IFeatureLayer> crossing_layer(Tko_selvor_cross_params* item) {
    const std::string file_name = item->file_name();
    TComInterface<IFeatureLayer> layer = open_shape_layer(file_name.c_str());
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    if (!feature_class)
        return TComInterface<IFeatureLayer>();
    TComInterface<IGeoFeatureLayer> source(item->layer().get());
    TComInterface<IGeoFeatureLayer> target(layer.get());
    TComInterface<IFeatureRenderer> renderer;
    source->get_Renderer(&renderer);
    target->putref_Renderer(renderer);
    return layer;
}

void add_crossing_list(Tko_selvor_crosses_params* items, Tko_arcgis_ptr_group_layer& group) {
    for (unsigned i = 0; i < items->count(); ++i) {
        if (!item_has_output(items->item(i)))
            continue;
        TComInterface<IFeatureLayer> layer = crossing_layer(items->item(i));
        if (layer)
            group.add_layer(TComInterface<ILayer>(layer.get()));
    }
}

void set_integer(IFeature* feature, LONG index, int value) {
    if (index < 0)
        return;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    feature->put_Value(index, v);
}

} // namespace

int Tko_selvor_execute::build_new_map() {
    TComInterface<IMap> map = f_mx_doc->create_map();
    f_profile_map->set_interface(map);
    f_profile_map->set_name(f_run_params->new_map()->name().c_str());
    int result = add_crossing_layers();
    if (result == 0)
        result = write_relief();
    if (result == 0)
        result = write_grav_graph();
    if (result == 0)
        result = write_magn_graph();
    f_mx_doc->activate_map(map);
    return result;
}

int Tko_selvor_execute::add_crossing_layers() {
    Tko_selvor_crosses_params* lines = f_run_params->line_crosses();
    Tko_selvor_crosses_params* polygons = f_run_params->polygon_crosses();
    if (lines->count() == 0 && polygons->count() == 0)
        return 0;
    Tko_arcgis_ptr_group_layer group(f_profile_map->add_group_layer());
    group.set_name("Пересечения");
    add_crossing_list(lines, group);
    add_crossing_list(polygons, group);
    return 0;
}

// Builds the axes of a frame (paper units) over the distances 0 to the
// section length and the values vy0 to vy1, and writes them.
int Tko_selvor_execute::write_axes(const std::string& axis_file, const std::string& text_file,
                                   const Tko_box2d& frame, double vy0, double vy1) {
    // Held so that it goes also when the build throws.
    const std::unique_ptr<Tko_axis2d_params> params(new Tko_axis2d_params());
    int result = f_axis_builder->build(*params, frame.xmin, frame.xmax, frame.ymin, frame.ymax, 0.0,
                                       section_length(), vy0, vy1);
    if (result == 0)
        result = f_axis_builder->write_lines(axis_file.c_str());
    if (result == 0)
        result = f_axis_builder->write_labels(text_file.c_str());
    if (result != 0)
        failed("Не записываются оси рисунка в файлы " + axis_file + " и " + text_file + ".");
    return result;
}

// The relief line (feature 1, T = 1) and the sea line (feature 2, T = 2) on
// the chosen scales. The frame spans the whole section and always takes in
// the value 0; without relief points it is (0, 0)-(L, 0), of zero height, and
// its vertical axis gets no ticks. A drawing, frame or value range that
// overflows (a span of values beyond the largest number, a scale that carries
// a value there) ends the output with 1 before its files are made.
int Tko_selvor_execute::write_relief() {
    const Tko_selvor_relief_params* relief = f_run_params->relief();
    const std::string relief_file = relief->relief_file();
    const std::string axis_file = relief->axis_file();
    const std::string text_file = relief->text_file();
    make_folders(relief_file.c_str());
    make_folders(axis_file.c_str());
    make_folders(text_file.c_str());

    func_to_object(*f_profile_cross->curve_func(), *f_relief_line);
    Tko_box2d frame = f_relief_line->box();
    frame.valid = true;
    frame.xmin = 0.0;
    frame.xmax = section_length();
    if (frame.ymin > 0.0)
        frame.ymin = 0.0;
    if (frame.ymax < 0.0)
        frame.ymax = 0.0;
    const Tko_box2d values = frame;
    f_relief_transform->transform_object(*f_relief_line);
    f_relief_transform->transform_object(*f_sea_line);
    // A relief of one crossing is one point; two crossings a rounding apart
    // can be one point on paper: no line is written of either.
    f_relief_line->remove_degenerate_lines();
    f_sea_line->remove_degenerate_lines();
    f_relief_transform->transform_box(frame);
    f_relief_frame = frame;
    if (!box_is_finite(values) || !box_is_finite(frame) || !object_is_finite(*f_relief_line) ||
        !object_is_finite(*f_sea_line))
        return failed("Координаты рисунка рельефа в масштабе не являются конечными числами.");

    TComInterface<IFeatureClass> relief_class =
        create_shape_feature_class(relief_file.c_str(), esriGeometryPolyline, 0, 0);
    add_field(relief_class, "T", esriFieldTypeInteger);
    LONG index = -1;
    relief_class->FindField(Tko_host_string("T"), &index);
    // A line left with no part (no crossing, or a section of no length on
    // paper) is not written.
    if (f_relief_line->count() > 0) {
        TComInterface<IFeature> relief_feature =
            create_polyline_feature(relief_class, *f_relief_line);
        set_integer(relief_feature, index, 1);
        store_feature(relief_feature, relief_file);
    }
    if (f_sea_line->count() > 0) {
        TComInterface<IFeature> sea_feature = create_polyline_feature(relief_class, *f_sea_line);
        set_integer(sea_feature, index, 2);
        store_feature(sea_feature, relief_file);
    }

    const int result = write_axes(axis_file, text_file, frame, values.ymin, values.ymax);
    write_prj(relief_file.c_str());
    write_prj(axis_file.c_str());
    write_prj(text_file.c_str());
    if (result == 0) {
        const char* const tags[] = {"1", "2"};
        const char* const labels[] = {"Линия рельефа", "Линия моря"};
        const int colors[] = {static_cast<int>(RGB(255, 0, 0)), static_cast<int>(RGB(0, 0, 255))};
        const double widths[] = {2.0, 1.0};
        f_profile_map->add_profile_group_by_values("Рельеф", 1, 1, relief_file.c_str(),
                                                   axis_file.c_str(), text_file.c_str(), "T", 2,
                                                   tags, labels, colors, widths);
    }
    return result;
}

void Tko_selvor_execute::widen_flat_box(Tko_box2d& box) {
    if (box.valid && box.ymin == box.ymax) {
        const double value = box.ymin;
        box.ymin = value - 1.0;
        box.ymax = value + 1.0;
    }
}

int Tko_selvor_execute::write_grav_graph() {
    return write_graph(f_run_params->grav(), f_grav_graph.get(), f_grav_transform.get(),
                       "График гравитационного поля", static_cast<int>(RGB(0, 128, 0)));
}

int Tko_selvor_execute::write_magn_graph() {
    return write_graph(f_run_params->magn(), f_magn_graph.get(), f_magn_transform.get(),
                       "График магнитного поля", static_cast<int>(RGB(0, 0, 255)));
}

// A graph stretched box to box onto the relief frame: distance d lands where
// it lands in the relief drawing, the lowest value on the frame's bottom and
// the highest on its top. A graph without any point (its isolines miss the
// section line) is skipped like one whose layer could not be read: it has no
// value range to draw or to label, and a file of it would hold an empty
// shape under axes of nothing. A value range that overflows, or a stretch
// that carries a point beyond the largest number (values a tiny distance
// apart), ends the output with 1 before its files are made.
int Tko_selvor_execute::write_graph(Tko_selvor_izolin_params* entry, Tko_op2d* graph,
                                    Tko_affine2d* transform, const char* group_name, int color) {
    if (!entry->enabled() || graph->count() == 0 || !graph->box().valid)
        return 0;
    const std::string graph_file = entry->graph_file();
    const std::string axis_file = entry->axis_file();
    const std::string text_file = entry->text_file();
    make_folders(graph_file.c_str());
    make_folders(axis_file.c_str());
    make_folders(text_file.c_str());

    Tko_box2d source = graph->box();
    widen_flat_box(source);
    source.xmin = 0.0;
    source.xmax = section_length();
    transform->set_box_to_box(source, f_relief_frame);
    transform->transform_object(*graph);
    graph->remove_degenerate_lines();
    if (!box_is_finite(source) || !object_is_finite(*graph))
        return failed(std::string("Координаты рисунка \"") + group_name +
                      "\" в масштабе не являются конечными числами.");

    TComInterface<IFeatureClass> graph_class =
        create_shape_feature_class(graph_file.c_str(), esriGeometryPolyline, 0, 0);
    // A graph of one point, or of points one on paper, has no line to write.
    if (graph->count() > 0) {
        TComInterface<IFeature> feature = create_polyline_feature(graph_class, *graph);
        store_feature(feature, graph_file);
    }

    const int result = write_axes(axis_file, text_file, f_relief_frame, source.ymin, source.ymax);
    write_prj(graph_file.c_str());
    write_prj(axis_file.c_str());
    write_prj(text_file.c_str());
    if (result == 0)
        f_profile_map->add_profile_group(group_name, 1, 0, graph_file.c_str(), axis_file.c_str(),
                                         text_file.c_str(), color, 2.0);
    return result;
}
