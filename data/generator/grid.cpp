/*
 * Samples an analytic surface at the nodes of a square grid. It also defines the three sample
 * surfaces, each a planar trend plus Gaussian bumps. Node counts round width / cell and add one,
 * so both edges of the area get a row or column of nodes.
 */
#include "grid.h"

#include <cmath>

namespace ko_sample {

Grid sample_grid(Surface surface, double width, double height, double cell) {
    Grid g;
    g.cell = cell;
    // For a width of 10000 and a cell of 50, this gives 201 columns. lround absorbs a quotient
    // such as 199.9999.
    g.nx = int(std::lround(width / cell)) + 1;
    g.ny = int(std::lround(height / cell)) + 1;
    g.z.resize(size_t(g.nx) * size_t(g.ny));
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i)
            g.z[size_t(j) * size_t(g.nx) + size_t(i)] = surface(i * cell, j * cell);
    return g;
}

namespace {

// A round bump of unit height and the given spread.
double bump(double dx, double dy, double spread) {
    // Equals 1 at the centre and about 0.607 at one spread from it.
    return std::exp(-(dx * dx + dy * dy) / (2.0 * spread * spread));
}

} // namespace

double relief_height(double x, double y) {
    double valley_axis = 3900.0 + 500.0 * std::sin(x / 1500.0);
    // across is the distance from the winding valley axis in units of 550 m. The valley deepens
    // eastward, from 70 m at x = 0 to 160 m at x = 10000.
    double across = (y - valley_axis) / 550.0;
    double valley_depth = 70.0 + 0.009 * x;
    double z = 45.0 + 0.004 * y;
    z += 240.0 * bump(x - 2800.0, y - 5900.0, 1300.0);
    z += 170.0 * bump(x - 7300.0, y - 2100.0, 1500.0);
    z += 90.0 * bump(x - 8600.0, y - 6700.0, 900.0);
    z -= valley_depth * std::exp(-0.5 * across * across);
    return z;
}

double gravity_anomaly(double x, double y) {
    double z = -8.0 + 0.0012 * x + 0.0006 * y;
    z += 14.0 * bump(x - 6200.0, y - 4700.0, 1900.0);
    z -= 9.0 * bump(x - 2300.0, y - 2200.0, 1400.0);
    return z;
}

double magnetic_anomaly(double x, double y) {
    double z = 0.012 * x - 40.0;
    z += 460.0 * bump(x - 4200.0, y - 5100.0, 1000.0);
    z -= 260.0 * bump(x - 4100.0, y - 3700.0, 1200.0);
    z += 150.0 * bump(x - 8100.0, y - 2300.0, 1600.0);
    return z;
}

} // namespace ko_sample
