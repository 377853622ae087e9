// The synthetic area of the sample document: where it lies, its coordinate
// system, and the placement of layers built in local metres.
#pragma once

#include "layer.h"

namespace ko_sample {

// A rectangle of 10 km by 8 km. Layers are built in local metres from its
// south-west corner and placed into the projected system by placement().
const double area_width = 10000.0;
const double area_height = 8000.0;
const double area_east = 420000.0;
const double area_north = 6150000.0;

// WGS 84 / UTM zone 37N in the one-line form of a shapefile projection file.
// Every layer carries the same system, so nothing is projected by default.
extern const char* const projection_wkt;

// The last-update date every table header carries (the tables would
// otherwise differ from run to run only by that date).
const int table_year = 2024;
const int table_month = 1;
const int table_day = 15;

// Moves a layer from local metres into the projected system, rounds the
// coordinates to millimetres and drops repeated consecutive points, parts too
// short to remain a path or a ring, and features left without parts.
void place_layer(Layer& layer);

} // namespace ko_sample
