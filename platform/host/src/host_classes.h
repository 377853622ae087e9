// The makers of every host class that COM can create, for the class table.
#pragma once

#include "esri_com/esrisystem_tlb.h"
#include "geometry.h"
#include "host_object.h"

namespace ko_host {

HRESULT create_property_set(REFIID riid, void** object);
HRESULT create_unknown_coordinate_system(REFIID riid, void** object);
HRESULT create_field(REFIID riid, void** object);
HRESULT create_fields(REFIID riid, void** object);
HRESULT create_geometry_def(REFIID riid, void** object);
HRESULT create_shapefile_workspace_factory(REFIID riid, void** object);
HRESULT create_rgb_color(REFIID riid, void** object);
HRESULT create_feature_layer(REFIID riid, void** object);
HRESULT create_group_layer(REFIID riid, void** object);
HRESULT create_uid(REFIID riid, void** object);
HRESULT create_map(REFIID riid, void** object);
HRESULT create_map_frame(REFIID riid, void** object);
HRESULT create_simple_line_symbol(REFIID riid, void** object);
HRESULT create_simple_marker_symbol(REFIID riid, void** object);
HRESULT create_simple_fill_symbol(REFIID riid, void** object);
HRESULT create_simple_renderer(REFIID riid, void** object);
HRESULT create_unique_value_renderer(REFIID riid, void** object);
HRESULT create_feature_bookmark(REFIID riid, void** object);

// The interface identifier an identifier object holds; false for none.
bool uid_guid(Esrisystem_tlb::IUID* uid, GUID& guid);

} // namespace ko_host
