/*
 * Wraps one host map: it names the map, adds new empty group layers and adds the layer group of
 * one drawing. The drawing's group is built by a fresh Tko_arcgis_axes that is given the held map
 * and lives only for that one call. Every call except add_group_layer returns without effect when
 * no map is held.
 */
#include "arcgis/arcgis_ptr_map.h"

#include <memory>

#include "arcgis/arcgis_axes.h"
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
    // The returned holder keeps its own reference, so the caller can still fill the group after
    // the map has taken it.
    return group;
}

void Tko_arcgis_ptr_map::add_profile_group(const char* name, unsigned char profile_visible,
                                           unsigned char axes_visible, const char* profile_path,
                                           const char* axis_path, const char* labels_path,
                                           int color, double width) {
    if (!f_map_intf)
        return;
    // The unique_ptr frees the helper when this call ends, whether add_to_map returns or throws.
    std::unique_ptr<Tko_arcgis_axes> axes(new Tko_arcgis_axes);
    axes->add_to_map(f_map_intf, name, profile_visible, axes_visible, profile_path, axis_path,
                     labels_path, color, width);
}

void Tko_arcgis_ptr_map::add_profile_group_by_values(
    const char* name, unsigned char profile_visible, unsigned char axes_visible,
    const char* profile_path, const char* axis_path, const char* labels_path,
    const char* field_name, unsigned count, const char* const* values, const char* const* labels,
    const int* colors, const double* widths) {
    if (!f_map_intf)
        return;
    std::unique_ptr<Tko_arcgis_axes> axes(new Tko_arcgis_axes);
    // The arrays are passed on unchecked, so each must have count entries.
    axes->add_to_map_by_values(f_map_intf, name, profile_visible, axes_visible, profile_path,
                               axis_path, labels_path, field_name, count, values, labels, colors,
                               widths);
}
