// Smooth analytic fields of the sample area and their values on a square grid.
#pragma once

#include "layer.h"

#include <vector>

namespace ko_sample {

// Values of a field at the nodes of a square grid that covers the area from
// (0, 0) to (width, height) in local metres; node (i, j) lies at
// (i * cell, j * cell).
struct Grid {
    int nx = 0;
    int ny = 0;
    double cell = 0.0;
    std::vector<double> z; // row by row, from the south

    double at(int i, int j) const { return z[size_t(j) * size_t(nx) + size_t(i)]; }
};

typedef double (*Surface)(double x, double y);

// The cell must divide both sides of the area.
Grid sample_grid(Surface surface, double width, double height, double cell);

// Relief in metres: two hills, a lower one in the north-east, and a valley
// that winds west to east and sinks below sea level towards the east.
double relief_height(double x, double y);
// Bouguer gravity anomaly in milligals: a regional slope, a high and a low.
double gravity_anomaly(double x, double y);
// Magnetic anomaly in nanoteslas: a dipole pair and a broad eastern high.
double magnetic_anomaly(double x, double y);

} // namespace ko_sample
