#include "section_lines.h"

#include "sample_area.h"

namespace ko_sample {

std::vector<std::vector<Part>> section_paths() {
    return {
        // West to east across the valley.
        {{{300, 4300}, {3000, 3600}, {6000, 4600}, {9700, 3900}}},
        // South-west to north-east over both hills' flanks.
        {{{800, 700}, {4000, 3500}, {6500, 5200}, {9300, 7400}}},
        // North to south through the middle.
        {{{5600, 7700}, {5000, 5000}, {5400, 2500}, {4800, 300}}},
        // A broken line in the north: two parts with a gap between them.
        {{{600, 6800}, {3400, 6000}, {5200, 6500}}, {{5400, 6400}, {7600, 5200}, {9500, 5600}}},
    };
}

Layer section_layer() {
    Layer layer;
    layer.dataset = "sectl";
    layer.folder = "area1/shape";
    layer.title = "Линии разрезов";
    layer.geometry = Geometry::polyline;
    layer.fields = {{"NAME", Field_type::string, 40, 0}};
    int n = 0;
    for (std::vector<Part>& parts : section_paths()) {
        Feature f;
        f.parts = std::move(parts);
        f.values = {Value::text("Разрез " + std::to_string(++n))};
        layer.features.push_back(std::move(f));
    }
    place_layer(layer);
    return layer;
}

} // namespace ko_sample
