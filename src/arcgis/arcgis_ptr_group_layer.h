// The holder of one host group layer: its visibility, its expanded state in
// the table of contents, its name and the layers it holds.
#ifndef KO_ARCGIS_ARCGIS_PTR_GROUP_LAYER_H
#define KO_ARCGIS_ARCGIS_PTR_GROUP_LAYER_H

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esricarto_tlb.h"

class Tko_arcgis_ptr_group_layer {
public:
    Tko_arcgis_ptr_group_layer();
    explicit Tko_arcgis_ptr_group_layer(Esricarto_tlb::IGroupLayer* group);
    ~Tko_arcgis_ptr_group_layer();
    Tko_arcgis_ptr_group_layer(const Tko_arcgis_ptr_group_layer&) = delete;
    Tko_arcgis_ptr_group_layer& operator=(const Tko_arcgis_ptr_group_layer&) = delete;

    // Holds the group (may be empty), releasing the previous one.
    void set_interface(Esricarto_tlb::IGroupLayer* group);
    // Every operation below does nothing without a group.
    void set_visible(unsigned char visible);
    void set_expanded(unsigned char expanded);
    void set_name(const char* name);
    // Appends the layer to the group, which keeps it.
    void add_layer(Esricarto_tlb::ILayer* layer);

private:
    TComInterface<Esricarto_tlb::IGroupLayer> f_group_intf;
};

#endif
