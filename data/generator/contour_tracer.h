// Isolines of a grid by marching squares: the crossings of each level with
// the grid's edges are joined cell by cell into polylines, open where they
// reach the border of the grid and closed rings inside it.
#pragma once

#include "grid.h"

#include <vector>

namespace ko_sample {

struct Isoline {
    double level = 0.0;
    bool closed = false; // a ring: the last point repeats the first
    Part points;
};

// Every level k * interval that crosses the grid, lowest level first. A node
// counts as above a level when its value is the level or more. Each isoline
// runs with higher ground on its right; a saddle cell is split by the value
// at its centre.
std::vector<Isoline> trace_isolines(const Grid& grid, double interval);

// The number of crossings of the levels with the grid's edges: about the
// number of vertices trace_isolines gives, found without tracing.
size_t count_level_crossings(const Grid& grid, double interval);

} // namespace ko_sample
