/*
 * Builds the sample's geological layers in local metres, then moves them all into the projected
 * system with place_layer. The six own layers come from fixed builder functions. Layers past those
 * come from extra_layer, which cycles through the layer codes. Many shapes are anchored to section
 * lines: body_on_section and vein_across take the point and direction at a fraction along the
 * first part of a section path. Polygon outer rings are made clockwise and holes
 * counter-clockwise. Each feature carries four values in the order of its layer's four fields.
 */
#include "geology.h"

#include "sample_area.h"
#include "section_lines.h"

#include <cmath>
#include <functional>

namespace ko_sample {

namespace {

// extra_layer indexes this table modulo 22, so the modulus must match the array's size.
const char* const layer_codes[22] = {"BASE", "OVER", "RMET", "ALTR", "TECT", "STRC", "ISLN", "VOLC",
                                     "TECH", "BEDD", "ROBS", "OOBS", "STRA", "PETR", "DRUD", "DPLC",
                                     "PANN", "CHEM", "PHYS", "MFA2", "SECT", "DNET"};

const char* const polygons_group = "Геология/Полигоны";
const char* const lines_group = "Геология";

std::vector<Field> polygon_fields() {
    return {{"NAME", Field_type::string, 60, 0},
            {"CODE", Field_type::integer, 9, 0},
            {"AGE", Field_type::real, 10, 2},
            {"SURVEYED", Field_type::date, 8, 0}};
}

std::vector<Field> line_fields() {
    return {{"NAME", Field_type::string, 60, 0},
            {"CODE", Field_type::integer, 9, 0},
            {"DIP", Field_type::real, 6, 1},
            {"SURVEYED", Field_type::date, 8, 0}};
}

// Every layer here shares one folder. Polygon and line layers differ only in their third field:
// AGE with two decimals or DIP with one.
Layer new_layer(const std::string& dataset, const std::string& title, const std::string& group,
                Geometry geometry) {
    Layer layer;
    layer.dataset = dataset;
    layer.folder = "area1/geology";
    layer.title = title;
    layer.group = group;
    layer.geometry = geometry;
    layer.fields = geometry == Geometry::polygon ? polygon_fields() : line_fields();
    return layer;
}

// The values follow the field order set by new_layer: name, code, the real number (AGE or DIP) and
// the survey date. A null number leaves that cell empty.
void add(Layer& layer, std::vector<Part> parts, const std::string& name, int code, Value number,
         Value surveyed) {
    Feature f;
    f.parts = std::move(parts);
    f.values = {Value::text(name), Value::integer(code), number, surveyed};
    layer.features.push_back(std::move(f));
}

// A boundary between two stratigraphic bands, west to east every 250 m.
Part boundary(double base, double swing, double wave, double phase) {
    // Gives 41 points from x 0 to x 10000. For example, base 2000 with swing 300 keeps y between
    // 1700 and 2300.
    Part line;
    for (int k = 0; k <= 40; ++k) {
        double x = 250.0 * k;
        line.push_back(Point{x, base + swing * std::sin(x / wave + phase)});
    }
    return line;
}

// The band between a lower and an upper boundary, both running west to east.
Part band(const Part& lower, const Part& upper) {
    // Runs along the lower boundary west to east, then back along the upper one east to west, and
    // closes on the first point. This gives a simple ring as long as the upper boundary stays
    // above the lower one.
    Part ring = lower;
    ring.insert(ring.end(), upper.rbegin(), upper.rend());
    ring.push_back(ring.front());
    return clockwise(ring);
}

Layer stratigraphy() {
    Layer layer = new_layer("STRA_units", "Стратиграфия", polygons_group, Geometry::polygon);
    // The two-point edges along y 0 and y area_height let the first and last bands reach the
    // area's border.
    Part south = {{0, 0}, {area_width, 0}}, north = {{0, area_height}, {area_width, area_height}};
    Part b1 = boundary(2000, 300, 1500, 0), b2 = boundary(4300, 400, 2100, 1);
    Part b3 = boundary(6300, 250, 1200, 2);
    // The ring is used twice: reversed as a hole in feature 102 and as the outer ring of feature
    // 105, so 105 fills that hole exactly. Its y extent, about 2790 to 3610, lies between the
    // highest point of b1 (2300) and the lowest of b2 (3900).
    Part inlier = ellipse(Point{5200, 3200}, 650, 380, 0.3, 32);
    add(layer, {band(south, b1)}, "Четвертичные пески", 101, Value::real(0.5),
        Value::date(2019, 6, 14));
    add(layer, {band(b1, b2), counter_clockwise(inlier)}, "Юрские глины", 102, Value::real(165.0),
        Value::date(2019, 6, 20));
    add(layer, {band(b2, b3)}, "Меловые мергели", 103, Value::real(100.5), Value::date(2020, 7, 2));
    add(layer, {band(b3, north)}, "Пермские известняки", 104, Value::real(272.3),
        Value::date(2020, 7, 9));
    add(layer, {clockwise(inlier)}, "Триасовые песчаники", 105, Value::real(230.0),
        Value::date(2021, 5, 28));
    return layer;
}

// A straight belt of the given half width, with a vertex every kilometre or
// so along both sides.
Part belt(Point from, Point to, double half_width) {
    // n is the left-hand normal of the axis, scaled to half_width. For the crushed belt, dx is
    // 7000 and dy is -6700, so len is about 9690 and steps is 10. That gives 11 points per side
    // plus the closing point.
    double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
    Point n{-dy / len * half_width, dx / len * half_width};
    int steps = int(std::ceil(len / 1000.0));
    Part ring;
    for (int k = 0; k <= steps; ++k)
        ring.push_back(Point{from.x + dx * k / steps + n.x, from.y + dy * k / steps + n.y});
    for (int k = steps; k >= 0; --k)
        ring.push_back(Point{from.x + dx * k / steps - n.x, from.y + dy * k / steps - n.y});
    ring.push_back(ring.front());
    return clockwise(ring);
}

// An ellipse that sits on a section line at a fraction of its first part,
// its long axis along the line.
Part body_on_section(int section, double fraction, double rx, double ry) {
    Point direction;
    // at() throws std::out_of_range for a section index past the paths. Only the first part of the
    // path is used.
    Point centre = point_along(section_paths().at(size_t(section)).front(), fraction, &direction);
    return ellipse(centre, rx, ry, std::atan2(direction.y, direction.x), 24);
}

// A short bent vein across a section line at a fraction of its first part.
Part vein_across(int section, double fraction, double length) {
    Point d;
    Point c = point_along(section_paths().at(size_t(section)).front(), fraction, &d);
    double a = std::atan2(d.y, d.x) + 1.9; // not quite square to the line
    Point u{std::cos(a) * length / 2.0, std::sin(a) * length / 2.0};
    // The middle point is the centre moved by a tenth of u, turned a quarter turn clockwise, which
    // bends the vein.
    return {{c.x - u.x, c.y - u.y}, {c.x + 0.1 * u.y, c.y - 0.1 * u.x}, {c.x + u.x, c.y + u.y}};
}

Layer tectonic_zones() {
    Layer layer = new_layer("TECT_zones", "Тектонические зоны", polygons_group, Geometry::polygon);
    add(layer, {belt(Point{1500, 7500}, Point{8500, 800}, 350)}, "Зона дробления", 201,
        Value::real(12.0), Value::date(2018, 8, 1));
    // Age unknown: the one null number of the polygon layers.
    add(layer, {body_on_section(0, 0.25, 600, 350), body_on_section(1, 0.8, 700, 400)},
        "Блоки поднятия", 202, Value::null(), Value::date(2018, 8, 3));
    return layer;
}

Layer intrusions() {
    Layer layer = new_layer("PETR_bodies", "Интрузии", polygons_group, Geometry::polygon);
    // s runs from 0 to 3, so at least four section paths are needed. For example, s = 2 gives rx
    // 550, code 303 and age 287.5.
    const double at[4] = {0.62, 0.35, 0.55, 0.3};
    const char* const names[4] = {"Гранитный шток", "Габбровый массив", "Сиенитовое тело",
                                  "Диоритовый шток"};
    for (int s = 0; s < 4; ++s)
        add(layer, {body_on_section(s, at[s], 450 + 50 * s, 300)}, names[s], 301 + s,
            Value::real(290.0 - 7.5 * s), Value::date(2022, 6, 10 + s));
    // This body is placed directly in local metres and is not tied to any section line.
    add(layer, {ellipse(Point{8800, 800}, 300, 200, 0.0, 24)}, "Малое тело", 305,
        Value::real(255.0), Value::date(2022, 6, 20));
    return layer;
}

Layer faults() {
    Layer layer = new_layer("TECT_faults", "Разломы", lines_group, Geometry::polyline);
    add(layer, {{{2000, 0}, {2150, 1800}, {2500, 3500}, {2350, 5200}, {2700, 6900}, {2600, 8000}}},
        "Западный разлом", 401, Value::real(75.0), Value::date(2017, 9, 12));
    add(layer, {{{0, 5600}, {2500, 5750}, {5000, 5450}, {7500, 5300}, {10000, 5200}}},
        "Центральный сброс", 402, Value::real(60.0), Value::date(2017, 9, 15));
    // The layer's two-part feature: its parts leave a gap between (7800, 5000) and (8000, 4600).
    add(layer,
        {{{6000, 8000}, {7000, 6500}, {7800, 5000}}, {{8000, 4600}, {8800, 3000}, {9800, 1500}}},
        "Восточный надвиг", 403, Value::real(35.0), Value::date(2017, 9, 20));
    return layer;
}

Layer veins() {
    Layer layer = new_layer("drud_veins", "Рудные жилы", lines_group, Geometry::polyline);
    const double at[4] = {0.45, 0.6, 0.4, 0.7};
    for (int s = 0; s < 4; ++s)
        add(layer, {vein_across(s, at[s], 700)}, "Жила " + std::to_string(s + 1), 501 + s,
            Value::real(80.0 - 4 * s), Value::date(2023, 3, 1 + s));
    // The fifth vein is placed directly in local metres, not on a section line.
    add(layer, {{{9200, 300}, {9500, 700}, {9600, 1200}}}, "Жила 5", 505, Value::real(70.0),
        Value::date(2023, 3, 9));
    return layer;
}

Layer other_faults() {
    // An empty group puts the layer at the top level of the description.
    Layer layer = new_layer("faults_misc", "Прочие разрывы", "", Geometry::polyline);
    add(layer, {{{0, 3000}, {3300, 4200}, {6600, 5300}, {10000, 6500}}}, "Разрыв А", 601,
        Value::real(55.0), Value::date(2016, 10, 5));
    add(layer, {{{7000, 0}, {7400, 2600}, {6900, 4800}}}, "Разрыв Б", 602, Value::real(50.0),
        Value::date(2016, 10, 7));
    return layer;
}

// Further layers for larger documents: one feature on each section line.
Layer extra_layer(int index) {
    // The first extra index equals sample_geology_count, so codes start again from the first
    // entry. Index 6 gives dataset "BASE_extra7", and index 28 returns to BASE after DNET at 27.
    std::string code = layer_codes[(index - sample_geology_count) % 22];
    std::string dataset = code + "_extra" + std::to_string(index + 1);
    // Even indexes give polygon layers and odd ones line layers, starting with a polygon layer at
    // index 6.
    bool polygon = index % 2 == 0;
    Layer layer = new_layer(dataset, "Слой " + std::to_string(index + 1),
                            polygon ? polygons_group : lines_group,
                            polygon ? Geometry::polygon : Geometry::polyline);
    for (int s = 0; s < 4; ++s) {
        // The fraction steps through 0.15 to 0.85 by 0.1. For index 6 and s = 1, (6 + 3) % 8 is 1,
        // so the fraction is 0.25 and the code is 6001.
        double at = 0.15 + 0.1 * ((index + 3 * s) % 8);
        Part part = polygon ? body_on_section(s, at, 300, 200) : vein_across(s, at, 500);
        add(layer, {part}, code + " " + std::to_string(s + 1), 1000 * index + s,
            Value::real(10.0 * s), Value::date(2024, 1, 1 + s));
    }
    return layer;
}

} // namespace

std::vector<Layer> geology_layers(int count) {
    // The builders must stay in the order the header lists and fill exactly sample_geology_count
    // slots.
    const std::function<Layer()> own[sample_geology_count] = {
        stratigraphy, tectonic_zones, intrusions, faults, veins, other_faults};
    std::vector<Layer> layers;
    for (int n = 0; n < count; ++n)
        layers.push_back(n < sample_geology_count ? own[n]() : extra_layer(n));
    // Placement runs after every layer is built. It can drop parts and whole features that become
    // too short.
    for (Layer& layer : layers)
        place_layer(layer);
    return layers;
}

} // namespace ko_sample
