/*
 * Turns a grid into a polyline layer with one feature per traced isoline, holding an ID and the
 * line's level. It also picks the relief grid and interval by trying plans from coarse to fine.
 * IDs are numbered only after place_layer, because placement can drop features, and numbering
 * afterwards keeps the IDs running 1 to n.
 */
#include "isoline_layers.h"

#include "contour_tracer.h"
#include "sample_area.h"

namespace ko_sample {

namespace {

// Cells shrink at the 10 m interval down to 5 m, then the interval narrows.
const Relief_plan plans[] = {{50.0, 10.0}, {25.0, 10.0}, {20.0, 10.0}, {10.0, 10.0},
                             {5.0, 10.0},  {5.0, 5.0},   {5.0, 2.0},   {5.0, 1.0},
                             {5.0, 0.5},   {5.0, 0.2},   {5.0, 0.1}};

Layer isoline_layer(const std::string& dataset, const std::string& title,
                    const std::string& value_field, const Grid& grid, double interval) {
    Layer layer;
    layer.dataset = dataset;
    layer.folder = "area1/shape";
    layer.title = title;
    layer.geometry = Geometry::polyline;
    // Three decimals keep levels as fine as the 0.1 m interval.
    layer.fields = {{"ID", Field_type::integer, 9, 0}, {value_field, Field_type::real, 12, 3}};
    for (Isoline& line : trace_isolines(grid, interval)) {
        Feature f;
        f.parts.push_back(std::move(line.points));
        f.values = {Value::integer(0), Value::real(line.level)};
        layer.features.push_back(std::move(f));
    }
    place_layer(layer);
    for (size_t n = 0; n < layer.features.size(); ++n)
        layer.features[n].values[0] = Value::integer(int(n + 1));
    return layer;
}

} // namespace

Layer relief_layer(size_t min_vertices, Relief_plan* chosen) {
    const size_t n = sizeof plans / sizeof plans[0];
    // The loop has no exit test of its own: the last plan always returns. The first plan is always
    // traced, with no count check.
    for (size_t k = 0;; ++k) {
        bool last = k + 1 == n;
        Grid grid = sample_grid(relief_height, area_width, area_height, plans[k].cell);
        // Plans that cannot reach the count are skipped without tracing.
        if (k > 0 && !last && count_level_crossings(grid, plans[k].interval) < min_vertices)
            continue;
        Layer layer = isoline_layer("physl", "Рельеф", "ABS", grid, plans[k].interval);
        if (layer.vertex_count() >= min_vertices || last) {
            *chosen = plans[k];
            return layer;
        }
    }
}

Layer gravity_layer() {
    Grid grid = sample_grid(gravity_anomaly, area_width, area_height, 100.0);
    return isoline_layer("gravl", "Гравиметрия", "Z", grid, 2.0);
}

Layer magnetic_layer() {
    Grid grid = sample_grid(magnetic_anomaly, area_width, area_height, 100.0);
    return isoline_layer("magnl", "Магнитометрия", "Z", grid, 50.0);
}

} // namespace ko_sample
