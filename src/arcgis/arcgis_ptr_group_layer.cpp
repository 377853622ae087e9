/*
 * Wraps one host group layer in a TComInterface holder. Each setter passes its value to the host
 * only while a group is held, so an empty holder makes every call do nothing.
 */
#include "arcgis/arcgis_ptr_group_layer.h"

#include "arcgis/arcgis_text.h"

using namespace Esricarto_tlb;

Tko_arcgis_ptr_group_layer::Tko_arcgis_ptr_group_layer() {}

Tko_arcgis_ptr_group_layer::Tko_arcgis_ptr_group_layer(IGroupLayer* group) : f_group_intf(group) {}

Tko_arcgis_ptr_group_layer::~Tko_arcgis_ptr_group_layer() {}

void Tko_arcgis_ptr_group_layer::set_interface(IGroupLayer* group) {
    f_group_intf = group;
}

void Tko_arcgis_ptr_group_layer::set_visible(unsigned char visible) {
    // Any nonzero flag means true, so 2 shows the group just as 1 does.
    if (f_group_intf)
        f_group_intf->put_Visible(visible ? VARIANT_TRUE : VARIANT_FALSE);
}

void Tko_arcgis_ptr_group_layer::set_expanded(unsigned char expanded) {
    if (f_group_intf)
        f_group_intf->put_Expanded(expanded ? VARIANT_TRUE : VARIANT_FALSE);
}

void Tko_arcgis_ptr_group_layer::set_name(const char* name) {
    // A null name becomes the empty host string, which is freed when this statement ends.
    if (f_group_intf)
        f_group_intf->put_Name(Tko_host_string(name));
}

void Tko_arcgis_ptr_group_layer::add_layer(ILayer* layer) {
    if (f_group_intf)
        f_group_intf->Add(layer);
}
