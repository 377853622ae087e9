// The holder of one host map: it names the map and adds group layers to it,
// among them the layer group of one drawing.
#ifndef KO_ARCGIS_ARCGIS_PTR_MAP_H
#define KO_ARCGIS_ARCGIS_PTR_MAP_H

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

class Tko_arcgis_ptr_map {
public:
    Tko_arcgis_ptr_map();
    ~Tko_arcgis_ptr_map();
    Tko_arcgis_ptr_map(const Tko_arcgis_ptr_map&) = delete;
    Tko_arcgis_ptr_map& operator=(const Tko_arcgis_ptr_map&) = delete;

    // Holds the map (may be empty), releasing the previous one.
    void set_interface(Esricarto_tlb::IMap* map);
    // Names the held map; nothing without a map.
    void set_name(const char* name);
    // A new empty, unnamed group layer, added to the held map.
    TComInterface<Esricarto_tlb::IGroupLayer> add_group_layer();
    // Add the layer group of one drawing (see Tko_arcgis_axes): its layer
    // drawn with one line symbol of the colour (Windows RGB value) and width,
    // or with one line symbol per value of the field. Nothing without a map.
    void add_profile_group(const char* name, unsigned char profile_visible,
                           unsigned char axes_visible, const char* profile_path,
                           const char* axis_path, const char* labels_path, int color, double width);
    void add_profile_group_by_values(const char* name, unsigned char profile_visible,
                                     unsigned char axes_visible, const char* profile_path,
                                     const char* axis_path, const char* labels_path,
                                     const char* field_name, unsigned count,
                                     const char* const* values, const char* const* labels,
                                     const int* colors, const double* widths);

private:
    TComInterface<Esricarto_tlb::IMap> f_map_intf;
};

#endif
