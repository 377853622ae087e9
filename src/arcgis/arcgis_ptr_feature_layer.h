// The holder of one host feature layer: its visibility, its renderer (one
// line symbol, one line symbol per value of a field, or invisible markers),
// its labels, and the name of its dataset and the path of its workspace.
#ifndef KO_ARCGIS_ARCGIS_PTR_FEATURE_LAYER_H
#define KO_ARCGIS_ARCGIS_PTR_FEATURE_LAYER_H

#include <string>
#include <vector>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

class Tko_arcgis_ptr_feature_layer {
public:
    Tko_arcgis_ptr_feature_layer();
    ~Tko_arcgis_ptr_feature_layer();
    Tko_arcgis_ptr_feature_layer(const Tko_arcgis_ptr_feature_layer&) = delete;
    Tko_arcgis_ptr_feature_layer& operator=(const Tko_arcgis_ptr_feature_layer&) = delete;

    // Holds the layer (may be empty), releasing the previous one.
    void set_interface(Esricarto_tlb::IFeatureLayer* layer);
    // Every operation below does nothing without a layer.
    void set_visible(unsigned char visible);
    // The layer's points are drawn as nothing; their labels still show.
    void set_invisible_marker_renderer();
    // One line symbol of the colour (Windows RGB value) and width.
    void set_line_renderer(int color, double width);
    // One line symbol per value of the field, each with its label, colour and
    // width; every array has count entries.
    void set_unique_value_renderer(const char* field_name, unsigned count,
                                   const char* const* values, const char* const* labels,
                                   const int* colors, const double* widths);
    // Labels the features by the field; a nonzero flag also places each label
    // on top of its point.
    void show_labels(const char* field_name, unsigned char flag);
    // The dataset's name and the workspace's path, in one buffer that the next
    // call of either replaces and that never moves; null without a layer,
    // class, dataset or workspace. A text longer than the longest path gives
    // the empty text.
    const char* dataset_name();
    const char* workspace_path();

private:
    const char* keep(const std::string& text);

    // The longest path the platform hands over, in characters.
    static const size_t name_buffer_size = 4096;
    std::vector<char> f_name_buffer;
    TComInterface<Esricarto_tlb::IFeatureLayer> f_layer_intf;
};

#endif
