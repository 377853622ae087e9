// A seeded sweep of small documents in local grid coordinates where
// crossings coincide within a rounding: contours through the section's bends
// and a rounding beside each other, faults and units' edges a rounding beside
// contours' crossings, units with a vertex or an edge on a bend and units
// made from contours, levels made by multiplying, at the scales of the
// dialog's list. Every output file is judged as in the table of cases: by
// GEOS (read back with shapelib, and through ogrinfo), with no repeated point
// and no part of no length, and each unit's rings against the unit's own
// cover of the section.
#include <shapefil.h>

#include <cmath>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "paper_checks.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace profile_test;

namespace {

const std::vector<field> wide_value_field = {{"ABS", 'W'}};

// Paper cm per metre, as the parameter set gets them from the dialog's list.
const double scales[] = {0.001 * 100, 0.0001 * 100, 4e-05 * 100, 2e-05 * 100, 5e-06 * 100};

struct point {
    double x, y;
};

// One document of the sweep, made from its seed.
class document {
public:
    explicit document(unsigned seed) : f_random(seed) {
        make_section();
        make_relief();
        make_units();
        make_faults();
        across = scales[pick(0, 4)];
        up = scales[pick(0, 3)];
    }

    coords section;
    std::vector<feature> relief, units, faults;
    double across = 0, up = 0;

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(f_random); }
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(f_random);
    }
    // A coordinate of a local grid as a surveyor types it: centimetres.
    static double grid(double v) { return std::round(v * 100) / 100; }

    point vertex(size_t i) const { return {section[2 * i], section[2 * i + 1]}; }
    size_t vertices() const { return section.size() / 2; }

    void make_section() {
        point p{grid(real(0, 3000)), grid(real(0, 3000))};
        section = {p.x, p.y};
        const int legs = pick(1, 3);
        double heading = real(0, 2 * M_PI);
        for (int i = 0; i < legs; ++i) {
            const double length = real(30, 1500);
            p = {grid(p.x + length * std::cos(heading)), grid(p.y + length * std::sin(heading))};
            section.insert(section.end(), {p.x, p.y});
            heading += real(-1.2, 1.2);
        }
    }

    // A point of the section at the fraction t of leg i, and the leg's
    // direction.
    point on_leg(size_t i, double t) const {
        const point a = vertex(i), b = vertex(i + 1);
        return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    point leg_direction(size_t i) const {
        const point a = vertex(i), b = vertex(i + 1);
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        return {(b.x - a.x) / l, (b.y - a.y) / l};
    }
    // A point where lines cross the section: on a leg, or a bend.
    point crossing_place() {
        if (vertices() > 2 && pick(0, 3) == 0)
            return vertex(static_cast<size_t>(pick(1, static_cast<int>(vertices()) - 2)));
        return on_leg(static_cast<size_t>(pick(0, static_cast<int>(vertices()) - 2)), real(0, 1));
    }
    // A line through c at an angle to the section, of two or three points.
    coords line_through(point c) {
        const point d = leg_direction(0);
        const double turn = real(0.4, M_PI - 0.4);
        const double ux = d.x * std::cos(turn) - d.y * std::sin(turn);
        const double uy = d.x * std::sin(turn) + d.y * std::cos(turn);
        const double a = real(5, 200), b = real(5, 200);
        coords xy = {c.x - a * ux, c.y - a * uy};
        if (pick(0, 1) == 1)
            xy.insert(xy.end(), {c.x, c.y});
        xy.insert(xy.end(), {c.x + b * ux, c.y + b * uy});
        return xy;
    }
    // A rounding or two beside a point.
    point beside(point c) {
        for (int k = pick(0, 2); k > 0; --k)
            c = {std::nextafter(c.x, pick(0, 1) ? INFINITY : -INFINITY),
                 std::nextafter(c.y, pick(0, 1) ? INFINITY : -INFINITY)};
        return c;
    }

    std::string level() {
        static const double steps[] = {0.2, 0.1, 0.3, 2.5, 0.7};
        const double v = pick(-6, 12) * steps[pick(0, 4)] + (pick(0, 3) == 0 ? 0.1 : 0.0);
        std::ostringstream text;
        text.precision(17);
        text << v;
        return text.str();
    }

    void make_relief() {
        const int n = pick(1, 9);
        for (int i = 0; i < n; ++i) {
            const point c = crossing_place();
            relief.push_back(feature{{line_through(c)}, {level()}});
            f_places.push_back(c);
            if (pick(0, 2) == 0) // another contour a rounding beside it
                relief.push_back(feature{{line_through(beside(c))}, {level()}});
        }
    }

    coords ring(const std::vector<point>& p) const {
        coords xy;
        for (const point& q : p)
            xy.insert(xy.end(), {q.x, q.y});
        xy.insert(xy.end(), {p[0].x, p[0].y});
        return xy;
    }

    void make_units() {
        const int n = pick(1, 4);
        for (int i = 0; i < n; ++i) {
            const std::string name = "u" + std::to_string(i);
            const int kind = pick(0, 3);
            if (kind == 0 && vertices() > 2) { // a vertex on a bend
                const point v =
                    vertex(static_cast<size_t>(pick(1, static_cast<int>(vertices()) - 2)));
                const double a = real(0, 2 * M_PI), w = real(20, 600), h = real(20, 600);
                const point p1{v.x + w * std::cos(a), v.y + w * std::sin(a)};
                const point p3{v.x + h * std::cos(a + 1.9), v.y + h * std::sin(a + 1.9)};
                const point p2{p1.x + p3.x - v.x, p1.y + p3.y - v.y};
                units.push_back(feature{{ring({v, p3, p2, p1})}, {name}});
            } else if (kind == 1 && vertices() > 2) { // an edge through a bend
                const point v =
                    vertex(static_cast<size_t>(pick(1, static_cast<int>(vertices()) - 2)));
                const double w = real(20, 600) * (pick(0, 1) ? 1 : -1);
                const double lo = v.y - real(10, 500), hi = v.y + real(10, 500);
                units.push_back(
                    feature{{ring({{v.x, lo}, {v.x, hi}, {v.x + w, hi}, {v.x + w, lo}})}, {name}});
            } else if (kind == 2 && !relief.empty()) { // made from a contour
                const coords& c =
                    relief[static_cast<size_t>(pick(0, static_cast<int>(relief.size()) - 1))]
                        .parts[0];
                const point a{c[0], c[1]}, b{c[c.size() - 2], c[c.size() - 1]};
                const double l = std::hypot(b.x - a.x, b.y - a.y);
                const double s = real(20, 600) * (pick(0, 1) ? 1 : -1);
                const point n{-(b.y - a.y) / l * s, (b.x - a.x) / l * s};
                std::vector<point> p;
                for (size_t k = 0; k < c.size(); k += 2)
                    p.push_back({c[k], c[k + 1]});
                p.push_back({b.x + n.x, b.y + n.y});
                p.push_back({a.x + n.x, a.y + n.y});
                units.push_back(feature{{ring(p)}, {name}});
            } else { // across a stretch of the section, its ends beside crossings
                const point a = f_places.empty() ? crossing_place()
                                                 : beside(f_places[static_cast<size_t>(pick(
                                                       0, static_cast<int>(f_places.size()) - 1))]);
                const point d = leg_direction(0);
                point b = crossing_place();
                // Not flat: the two ends apart across the offset.
                if (std::fabs((b.x - a.x) * d.x + (b.y - a.y) * d.y) < 1)
                    b = {a.x + 50 * d.x, a.y + 50 * d.y};
                const double h = real(10, 400);
                units.push_back(feature{{ring({{a.x - d.y * h, a.y + d.x * h},
                                               {b.x - d.y * h, b.y + d.x * h},
                                               {b.x + d.y * h, b.y - d.x * h},
                                               {a.x + d.y * h, a.y - d.x * h}})},
                                        {name}});
            }
        }
    }

    void make_faults() {
        const int n = pick(0, 3);
        for (int i = 0; i < n; ++i) {
            const point c = f_places.empty() || pick(0, 2) == 0
                                ? crossing_place()
                                : beside(f_places[static_cast<size_t>(
                                      pick(0, static_cast<int>(f_places.size()) - 1))]);
            faults.push_back(feature{{line_through(c)}, {"f" + std::to_string(i)}});
        }
    }

    std::mt19937 f_random;
    std::vector<point> f_places;
};

class OutputsOnPaperSweep : public ::testing::TestWithParam<unsigned> {};

} // namespace

TEST_P(OutputsOnPaperSweep, EveryFileIsSoundAndEveryAreaCoversItsUnit) {
    const document d(GetParam());
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {feature{{d.section}, {"a"}}});
    s.add_layer("relief", SHPT_ARC, wide_value_field, d.relief);
    s.add_layer("units", SHPT_POLYGON, name_field, d.units);
    s.add_layer("faults", SHPT_ARC, name_field, d.faults);
    s.open();
    Tko_selvor_params params;
    set_basics(params, s, "sect", 0, "relief", "ABS", d.across, d.up, s.out("ramrl.shp"));
    set_graph(params.grav(), s, "relief", "ABS", s.out("gravl.shp"));
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    add_polygon_cross(params, s, "units", s.out("areas.shp"));
    ASSERT_EQ(0, run_profile(&params));

    for (const std::string& fault : output_faults(s.out("")))
        ADD_FAILURE() << fault;

    const relief_on_paper relief = read_relief(s.out("ramrl.shp"));
    const shapefile_content areas = read_shapefile(s.out("areas.shp"));
    const double tolerance = 1e-9 * d.across * 5000;
    for (const feature& unit : d.units) {
        SCOPED_TRACE(unit.values[0]);
        std::vector<coords> rings;
        for (size_t r = 0; r < areas.shapes.size(); ++r)
            if (areas.values[r][0] == unit.values[0])
                rings = areas.shapes[r].parts;
        EXPECT_EQ("", area_cover_difference(d.section, unit.parts[0], rings, relief, d.across,
                                            tolerance));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OutputsOnPaperSweep, ::testing::Range(0u, 150u));
