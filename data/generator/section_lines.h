// The section line layer "sectl": polylines of several vertices, one of them
// of two parts, that cross the whole area and every other layer of it.
#pragma once

#include "layer.h"

#include <vector>

namespace ko_sample {

// The section lines in local metres, one list of parts per line.
std::vector<std::vector<Part>> section_paths();

// The layer "sectl" (field NAME), placed in the projected system.
Layer section_layer();

} // namespace ko_sample
