// The makers of every host class that COM can create, for the class table.
#pragma once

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

} // namespace ko_host
