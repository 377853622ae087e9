// The layer group of one drawing in the new map: a group named after the
// drawing that holds a collapsed group "Оси координат" with the axis lines
// and the axis labels, and then the drawing's own layer.
#ifndef KO_ARCGIS_ARCGIS_AXES_H
#define KO_ARCGIS_ARCGIS_AXES_H

#include <memory>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

class Tko_arcgis_ptr_map;
class Tko_arcgis_ptr_group_layer;
class Tko_arcgis_ptr_feature_layer;

class Tko_arcgis_axes {
public:
    Tko_arcgis_axes();
    ~Tko_arcgis_axes();
    Tko_arcgis_axes(const Tko_arcgis_axes&) = delete;
    Tko_arcgis_axes& operator=(const Tko_arcgis_axes&) = delete;

    // Adds the group of the drawing whose layer is drawn with one line
    // symbol of the colour (Windows RGB value) and width. The map reference
    // is released at the end.
    void add_to_map(TComInterface<Esricarto_tlb::IMap> map, const char* name,
                    unsigned char profile_visible, unsigned char axes_visible,
                    const char* profile_path, const char* axis_path, const char* labels_path,
                    int color, double width);
    // The same with one line symbol per value of the field.
    void add_to_map_by_values(TComInterface<Esricarto_tlb::IMap> map, const char* name,
                              unsigned char profile_visible, unsigned char axes_visible,
                              const char* profile_path, const char* axis_path,
                              const char* labels_path, const char* field_name, unsigned count,
                              const char* const* values, const char* const* labels,
                              const int* colors, const double* widths);

private:
    // The host layers of one call, released when it ends.
    struct layers;
    // Steps shared by both: the map held, the groups made, the files opened
    // and the axis layers drawn; then the groups filled and named.
    void open_layers(TComInterface<Esricarto_tlb::IMap> map, const char* profile_path,
                     const char* axis_path, const char* labels_path, layers& made);
    void arrange_groups(const layers& made, const char* name, unsigned char axes_visible);

    // Owned: a holder made before one that cannot be made goes with the
    // failed constructor.
    std::unique_ptr<Tko_arcgis_ptr_map> f_map_holder;
    std::unique_ptr<Tko_arcgis_ptr_group_layer> f_graph_group;
    std::unique_ptr<Tko_arcgis_ptr_group_layer> f_axes_group;
    std::unique_ptr<Tko_arcgis_ptr_feature_layer> f_axis_lines_layer;
    std::unique_ptr<Tko_arcgis_ptr_feature_layer> f_profile_layer;
    std::unique_ptr<Tko_arcgis_ptr_feature_layer> f_axis_labels_layer;
};

#endif
