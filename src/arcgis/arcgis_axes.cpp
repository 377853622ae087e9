/*
 * Builds one drawing's layer group in a host map in two stages that both public calls share.
 * open_layers gives the map to the map holder and adds the outer group to the map. It then makes
 * the axes group, opens the three shapefile layers, points each owned holder at its layer, and
 * styles the axis lines and labels. The caller then styles the profile layer, and arrange_groups
 * fills the groups, shows or hides them and names them. The layers struct carries the new host
 * interfaces from one stage to the next.
 */
#include "arcgis/arcgis_axes.h"

#include "arcgis/arcgis_layers.h"
#include "arcgis/arcgis_ptr_feature_layer.h"
#include "arcgis/arcgis_ptr_group_layer.h"
#include "arcgis/arcgis_ptr_map.h"

using namespace Esricarto_tlb;

struct Tko_arcgis_axes::layers {
    TComInterface<IGroupLayer> graph_group;
    TComInterface<IGroupLayer> axes_group;
    TComInterface<IFeatureLayer> axis_lines;
    TComInterface<IFeatureLayer> axis_labels;
    TComInterface<IFeatureLayer> profile;
};

// Every holder exists from construction on, so the later steps call through them without checking.
Tko_arcgis_axes::Tko_arcgis_axes() {
    f_map_holder.reset(new Tko_arcgis_ptr_map);
    f_graph_group.reset(new Tko_arcgis_ptr_group_layer);
    f_axes_group.reset(new Tko_arcgis_ptr_group_layer);
    f_axis_lines_layer.reset(new Tko_arcgis_ptr_feature_layer);
    f_axis_labels_layer.reset(new Tko_arcgis_ptr_feature_layer);
    f_profile_layer.reset(new Tko_arcgis_ptr_feature_layer);
}

// Releases the holders in a fixed order: the layer holders first, then the groups, and the map
// holder last. Reverse declaration order would instead drop the labels before the profile.
Tko_arcgis_axes::~Tko_arcgis_axes() {
    f_profile_layer.reset();
    f_axis_labels_layer.reset();
    f_axis_lines_layer.reset();
    f_axes_group.reset();
    f_graph_group.reset();
    f_map_holder.reset();
}

void Tko_arcgis_axes::add_to_map(TComInterface<IMap> map, const char* name,
                                 unsigned char profile_visible, unsigned char axes_visible,
                                 const char* profile_path, const char* axis_path,
                                 const char* labels_path, int color, double width) {
    layers made;
    open_layers(map, profile_path, axis_path, labels_path, made);
    // The profile layer is styled between the two stages: after its holder points at the new
    // layer, and before the layer goes into the group.
    f_profile_layer->set_line_renderer(color, width);
    f_profile_layer->set_visible(profile_visible);
    arrange_groups(made, name, axes_visible);
}

void Tko_arcgis_axes::add_to_map_by_values(TComInterface<IMap> map, const char* name,
                                           unsigned char profile_visible,
                                           unsigned char axes_visible, const char* profile_path,
                                           const char* axis_path, const char* labels_path,
                                           const char* field_name, unsigned count,
                                           const char* const* values, const char* const* labels,
                                           const int* colors, const double* widths) {
    layers made;
    open_layers(map, profile_path, axis_path, labels_path, made);
    // The value, label, colour and width arrays are read together at each index below count, so
    // each must hold at least count entries.
    f_profile_layer->set_unique_value_renderer(field_name, count, values, labels, colors, widths);
    f_profile_layer->set_visible(profile_visible);
    arrange_groups(made, name, axes_visible);
}

// The outer group goes into the map at once, empty and unnamed; the axes
// group goes into the outer group only later.
void Tko_arcgis_axes::open_layers(TComInterface<IMap> map, const char* profile_path,
                                  const char* axis_path, const char* labels_path, layers& made) {
    f_map_holder->set_interface(map);
    made.graph_group = f_map_holder->add_group_layer();
    made.axes_group = new_group_layer();
    made.axis_lines = open_shape_layer(axis_path);
    made.axis_labels = open_shape_layer(labels_path);
    made.profile = open_shape_layer(profile_path);
    f_graph_group->set_interface(made.graph_group);
    f_axes_group->set_interface(made.axes_group);
    f_axis_lines_layer->set_interface(made.axis_lines);
    f_axis_labels_layer->set_interface(made.axis_labels);
    f_profile_layer->set_interface(made.profile);
    // Axis lines get colour 0 and width 1. The label points get a marker with no outline and no
    // colour, so only the text of field ELEM_TEXT shows, placed on top of each point.
    f_axis_lines_layer->set_line_renderer(0, 1.0);
    f_axis_labels_layer->set_invisible_marker_renderer();
    f_axis_labels_layer->show_labels("ELEM_TEXT", 1);
}

void Tko_arcgis_axes::arrange_groups(const layers& made, const char* name,
                                     unsigned char axes_visible) {
    f_axes_group->add_layer(made.axis_lines);
    f_axes_group->add_layer(made.axis_labels);
    f_axes_group->set_visible(axes_visible);
    // The axes group enters the outer group before the profile layer. Names and the collapsed
    // state are set only once both groups are filled.
    f_graph_group->add_layer(made.axes_group);
    f_graph_group->add_layer(made.profile);
    f_axes_group->set_name("Оси координат");
    f_axes_group->set_expanded(0);
    f_graph_group->set_name(name);
}
