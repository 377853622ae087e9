// The isoline layers of the sample: relief "physl" (field "ABS"), gravity
// "gravl" and magnetics "magnl" (field "Z").
#pragma once

#include "layer.h"

#include <cstddef>

namespace ko_sample {

// How finely the relief is traced: grid cell and contour interval, metres.
struct Relief_plan {
    double cell = 0.0;
    double interval = 0.0;
};

// The relief layer of the first plan that gives at least min_vertices
// vertices after placement (the densest plan when none does), placed in the
// projected system; *plan tells which plan it is. The plans run from the
// sample's own (50 m grid, 10 m interval) to a 5 m grid at 0.1 m.
Layer relief_layer(size_t min_vertices, Relief_plan* plan);
Layer gravity_layer();
Layer magnetic_layer();

} // namespace ko_sample
