// Writes one layer as a shapefile set: .shp, .shx, .dbf with UTF-8 texts, .cpg
// naming that encoding, and .prj with the area's coordinate system.
#pragma once

#include "layer.h"

#include <string>

namespace ko_sample {

// Writes the layer under the document root; throws std::runtime_error when a
// file cannot be written. The bytes depend on nothing but the layer.
void write_shapefile(const std::string& root, const Layer& layer);

} // namespace ko_sample
