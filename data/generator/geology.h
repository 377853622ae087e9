// The geological layers of the sample, the layers a section is crossed with.
//
// The sample's own six, in this order: polygons "STRA_units" (stratigraphic
// bands, one of them with a hole that another unit fills), "TECT_zones" (a
// crushed belt and a two-ring block feature) and "PETR_bodies" (intrusions);
// lines "TECT_faults" (one of two parts), "drud_veins" (a lower-case code)
// and "faults_misc" (a name that begins with no layer code). Further layers,
// named "<CODE>_extra<n>" after the layer codes in turn, alternate polygons
// and lines. Each layer is crossed by every section line.
#pragma once

#include "layer.h"

#include <vector>

namespace ko_sample {

const int sample_geology_count = 6;

// The first count layers of the list above, placed in the projected system.
std::vector<Layer> geology_layers(int count);

} // namespace ko_sample
