// Every output as its file holds it, in paper centimetres: a section whose
// bend lies on a unit's edge or vertex, values a rounding apart that the
// paper's scale makes one (two pits, a crossing before the section's end or
// beside a contour's, a crossing above the base), a relief of one crossing
// and a section that crosses no contour. Every file is judged by GEOS (read
// back with shapelib, and through ogrinfo), with no repeated point and no
// part of no length, and each unit's rings must cover what GEOS finds the
// unit covers of the section, where the relief stands above the base.
#include <shapefil.h>

#include <cctype>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "paper_checks.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace profile_test;

namespace {

// A value field wide enough for every digit of a double: N(24,15), as GIS
// tools write a real.
const std::vector<field> wide_value_field = {{"ABS", 'W'}};

// The scale codes of the dialog's list, as the parameter set gets them.
const double at_1000 = 0.001 * 100;
const double at_10000 = 0.0001 * 100;
const double at_50000 = 2e-05 * 100;
const double at_200000 = 5e-06 * 100;

struct paper_case {
    const char* name;
    coords section;
    std::vector<feature> relief; // lines with their value
    std::vector<feature> units;  // one outer ring each, named
    std::vector<feature> faults; // named
    double across, up;           // scale factors, paper cm per metre
    // Worked out by hand: rings written per unit (0: no feature), ticks
    // written per fault (0: no feature), points of the relief line (0: none).
    std::map<std::string, size_t> rings;
    std::map<std::string, size_t> ticks;
    size_t relief_points;
};

void PrintTo(const paper_case& c, std::ostream* os) {
    *os << c.name;
}

feature named(const coords& xy, const std::string& name) {
    return feature{{xy}, {name}};
}

feature contour(const coords& xy, const std::string& value) {
    return feature{{xy}, {value}};
}

// A vertical line across the x axis at x, from y -5 to 5.
coords across_at(double x) {
    return {x, -5, x, 5};
}

// A unit over the x axis from x1 to x2 (clockwise).
coords box(double x1, double x2) {
    return {x1, -5, x1, 5, x2, 5, x2, -5, x1, -5};
}

const double before_50 = std::nextafter(50.0, 0.0);

// A section across a local grid, and lines across it and a unit around it at
// fractions of its length.
const coords diagonal = {1153.51, 408.96, 622.89, 1639.21};

Tko_point2d on_diagonal(double t, double off) {
    const double dx = diagonal[2] - diagonal[0], dy = diagonal[3] - diagonal[1];
    const double length = std::hypot(dx, dy);
    return Tko_point2d(diagonal[0] + t * dx - off * dy / length,
                       diagonal[1] + t * dy + off * dx / length);
}

coords across_diagonal(double t) {
    const Tko_point2d a = on_diagonal(t, -5), b = on_diagonal(t, 5);
    return {a.x, a.y, b.x, b.y};
}

coords around_diagonal(double t1, double t2) {
    const Tko_point2d a = on_diagonal(t1, -50), b = on_diagonal(t1, 50), c = on_diagonal(t2, 50),
                      d = on_diagonal(t2, -50);
    return {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, a.x, a.y};
}
const double after_321_09 = std::nextafter(321.09, 1000.0);

// The section of the bend cases: along the x axis to (5000, 0), then up to
// (10000, 3000); the relief crosses both legs.
const coords bent = {0, 0, 5000, 0, 10000, 3000};
const std::vector<feature> bent_relief = {contour({1000, -500, 1000, 500}, "100"),
                                          contour({4000, -500, 4000, 500}, "150"),
                                          contour({8000, 1000, 8000, 3000}, "120")};

// A bend snapped onto a unit's edge from A to B, at 0.155 of it: it lies
// within a rounding of the edge, not on it.
const coords snapped = {0, 0, 193.393, 123.07599999999999, 593.39300000000003, 223.07599999999999};
const coords beyond_the_snap = {100.3, 200.7, 700.9, -300.1, 1500, 300, 900, 900, 100.3, 200.7};

// A unit whose vertex lies on the section's line within a rounding, at 0.008
// of the section (0, 0)-(1000.7, 370.3); the section enters the unit there.
const Tko_point2d near_vertex(8.0056000000000012, 2.9624000000000001);
const coords from_the_vertex = {near_vertex.x,       near_vertex.y,       near_vertex.x + 200,
                                near_vertex.y - 300, near_vertex.x + 500, near_vertex.y + 300,
                                near_vertex.x - 100, near_vertex.y + 200, near_vertex.x,
                                near_vertex.y};

const paper_case cases[] = {
    {"a bend on a unit's edge, leaving it",
     bent,
     bent_relief,
     {named({2000, -1000, 2000, 1000, 5000, 1000, 5000, -1000, 2000, -1000}, "u")},
     {},
     at_200000,
     at_50000,
     {{"u", 1}},
     {},
     5},
    {"a bend on a unit's edge, entering it",
     bent,
     bent_relief,
     {named({5000, -1000, 5000, 5000, 7000, 5000, 7000, -1000, 5000, -1000}, "u")},
     {},
     at_200000,
     at_50000,
     {{"u", 1}},
     {},
     5},
    {"a bend on a unit's vertex, leaving it",
     bent,
     bent_relief,
     {named({2000, -1000, 2000, 1000, 5000, 0, 2000, -1000}, "u")},
     {},
     at_200000,
     at_50000,
     {{"u", 1}},
     {},
     5},
    {"a bend on a unit's vertex, entering it",
     bent,
     bent_relief,
     {named({5000, 0, 7000, 5000, 10000, 1000, 5000, 0}, "u")},
     {},
     at_200000,
     at_50000,
     {{"u", 1}},
     {},
     4},
    {"a bend snapped to a unit's edge",
     snapped,
     {contour({100, 0, 100, 150}, "50"), contour({400, 100, 400, 300}, "80")},
     {named(beyond_the_snap, "u")},
     {},
     at_1000,
     at_1000,
     {{"u", 1}},
     {},
     3},
    {"a unit's vertex a rounding from the section",
     {0, 0, 1000.7, 370.3},
     {contour({300, 0, 300, 200}, "20"), contour({700, 150, 700, 350}, "40")},
     {named(from_the_vertex, "u")},
     {},
     at_10000,
     at_1000,
     {{"u", 1}},
     {},
     3},
    // -66 x 0.2 is -13.200000000000001, a rounding below -13.2: the base.
    // On paper both pits lie on it, so the unit splits at both, and the fault
    // at the higher pit has no tick.
    {"two pits a rounding apart",
     {0, 0, 100, 0},
     {contour(across_at(10), "30"), contour(across_at(35), "-13.2"), contour(across_at(50), "30"),
      contour(across_at(65), "-13.200000000000001"), contour(across_at(90), "30")},
     {named(box(20, 80), "over both pits")},
     {named(across_at(35), "at the higher pit"), named(across_at(50), "between")},
     at_10000,
     at_10000,
     {{"over both pits", 3}},
     {{"at the higher pit", 0}, {"between", 1}},
     7},
    // The fault crosses a rounding before the end of a section in a local
    // grid, where the upper edge climbs steeply from the contour at 0, the
    // base: on paper the crossing and the end are one x, and the unit's
    // upper edge has two vertices there.
    {"a crossing a rounding before the end",
     diagonal,
     {contour(across_diagonal(0.3), "200"), contour(across_diagonal(0.999), "0")},
     {named(around_diagonal(0.95, 1.05), "to the end")},
     {named({625.6446955903142, 1640.3981297087032, 620.135304409686, 1638.0218702912964},
            "before the end")},
     at_1000,
     at_1000,
     {{"to the end", 2}},
     {{"before the end", 1}},
     3},
    {"a crossing a rounding beside a contour's",
     {0, 0, 1000, 0},
     {contour(across_at(100), "20"), contour(across_at(321.09), "37"),
      contour(across_at(600), "40")},
     {named(box(300, 400), "around the contour")},
     {named(across_at(after_321_09), "beside the contour")},
     at_1000,
     at_10000,
     {{"around the contour", 1}},
     {{"beside the contour", 1}},
     5},
    // The unit's edge crosses a rounding before the pit at -12.8, the base:
    // the relief stands a rounding above it there, on it on paper.
    {"a crossing a rounding above the base",
     {0, 0, 100, 0},
     {contour(across_at(10), "-1.8"), contour(across_at(50), "-12.8"),
      contour(across_at(90), "-1.8")},
     {named(box(before_50, 80), "from the pit")},
     {},
     at_10000,
     at_10000,
     {{"from the pit", 1}},
     {},
     5},
    {"one crossing",
     {0, 0, 20, 0},
     {contour(across_at(15), "26")},
     {named(box(5, 18), "u")},
     {named(across_at(10), "f")},
     at_1000,
     at_10000,
     {{"u", 1}},
     {{"f", 1}},
     0},
    {"no crossing",
     {0, 0, 20, 0},
     {contour(across_at(30), "26")},
     {named(box(5, 18), "u")},
     {named(across_at(10), "f")},
     at_1000,
     at_10000,
     {{"u", 1}},
     {{"f", 1}},
     0},
};

class OutputsOnPaper : public ::testing::TestWithParam<paper_case> {};

// The records of a file whose first field holds the name.
std::vector<const shape_record*> named_records(const shapefile_content& content,
                                               const std::string& name) {
    std::vector<const shape_record*> records;
    for (size_t r = 0; r < content.shapes.size(); ++r)
        if (!content.values[r].empty() && content.values[r][0] == name)
            records.push_back(&content.shapes[r]);
    return records;
}

} // namespace

TEST_P(OutputsOnPaper, EveryFileIsSoundAndEveryAreaCoversItsUnit) {
    const paper_case& c = GetParam();
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {named(c.section, "a")});
    s.add_layer("relief", SHPT_ARC, wide_value_field, c.relief);
    s.add_layer("units", SHPT_POLYGON, name_field, c.units);
    s.add_layer("faults", SHPT_ARC, name_field, c.faults);
    s.open();
    Tko_selvor_params params;
    set_basics(params, s, "sect", 0, "relief", "ABS", c.across, c.up, s.out("ramr\\ramrl.shp"));
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    add_polygon_cross(params, s, "units", s.out("areas.shp"));
    ASSERT_EQ(0, run_profile(&params));

    for (const std::string& fault : output_faults(s.out("")))
        ADD_FAILURE() << fault;

    const relief_on_paper relief = read_relief(s.out("ramr/ramrl.shp"));
    EXPECT_EQ(c.relief_points == 0 ? 0u : 1u,
              named_records(read_shapefile(s.out("ramr/ramrl.shp")), "1").size());
    EXPECT_EQ(c.relief_points, relief.line.size() / 2);

    const shapefile_content areas = read_shapefile(s.out("areas.shp"));
    const double tolerance = 1e-9 * c.across * (c.section[c.section.size() - 2] + 10000);
    for (const feature& unit : c.units) {
        const std::string& name = unit.values[0];
        SCOPED_TRACE(name);
        const std::vector<const shape_record*> written = named_records(areas, name);
        ASSERT_EQ(c.rings.at(name) == 0 ? 0u : 1u, written.size());
        std::vector<coords> rings;
        if (!written.empty()) {
            rings = written[0]->parts;
            EXPECT_EQ(c.rings.at(name), rings.size());
        }
        EXPECT_EQ("", area_cover_difference(c.section, unit.parts[0], rings, relief, c.across,
                                            tolerance));
    }

    const shapefile_content ticks = read_shapefile(s.out("ticks.shp"));
    for (const feature& fault : c.faults) {
        const std::string& name = fault.values[0];
        const std::vector<const shape_record*> written = named_records(ticks, name);
        EXPECT_EQ(c.ticks.at(name) == 0 ? 0u : 1u, written.size()) << name;
        if (!written.empty()) {
            EXPECT_EQ(c.ticks.at(name), written[0]->parts.size()) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputsOnPaper, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<paper_case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
