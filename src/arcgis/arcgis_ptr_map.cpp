#include "arcgis/arcgis_ptr_map.h"

#include "arcgis/arcgis_layers.h"
#include "arcgis/arcgis_text.h"

using namespace Esricarto_tlb;

Tko_arcgis_ptr_map::Tko_arcgis_ptr_map() {}

Tko_arcgis_ptr_map::~Tko_arcgis_ptr_map() {}

void Tko_arcgis_ptr_map::set_interface(IMap* map) {
    f_map_intf = map;
}

void Tko_arcgis_ptr_map::set_name(const char* name) {
    if (f_map_intf)
        f_map_intf->put_Name(Tko_host_string(name));
}

// Without a map the group is made all the same but added nowhere; the build
// always holds the map it created.
TComInterface<IGroupLayer> Tko_arcgis_ptr_map::add_group_layer() {
    TComInterface<IGroupLayer> group = new_group_layer();
    if (f_map_intf)
        f_map_intf->AddLayer(group);
    return group;
}
