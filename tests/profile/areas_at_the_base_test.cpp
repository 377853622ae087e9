// Areas and ticks where the relief meets the base of the areas (its lowest
// value when that is below 0, else 0): each stretch's area is split there
// into rings of the same feature, a piece of no height gives no ring, and a
// tick there is left out; a feature left with nothing is not written. Every
// area and tick is checked valid by GEOS through ogrinfo, and the rings of
// each feature must cover what the one ring along the relief and back along
// the base covered. The expected rings and areas are worked out by hand.
#include <shapefil.h>

#include <cctype>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"
#include "profile_test_support.h"

using namespace profile_test;

namespace {

// A polygon over the section (0, 0)-(100, 0) from x1 to x2.
feature unit(double x1, double x2, const std::string& name) {
    return feature{{{x1, -5, x1, 5, x2, 5, x2, -5, x1, -5}}, {name}};
}

// A fault that crosses the section at each x given, as one line.
feature fault(const std::vector<double>& at, const std::string& name) {
    coords xy;
    double y = -5;
    for (double x : at) {
        xy.insert(xy.end(), {x, y, x, -y});
        y = -y;
    }
    return feature{{xy}, {name}};
}

struct meeting_case {
    const char* name;
    std::vector<std::pair<double, std::string>> relief; // vertical isolines: x, value
    std::vector<feature> units;
    std::vector<feature> faults;
    // Per unit written, in order: its name, its rings in profile coordinates,
    // and the area of the one ring that ran along the relief and back along
    // the base before it was split.
    struct area {
        const char* unit;
        std::vector<coords> rings;
        double one_ring_area;
    };
    std::vector<area> areas;
    // Per fault written, in order: its name and the x of each tick.
    struct ticks {
        const char* fault;
        std::vector<double> at;
    };
    std::vector<ticks> faults_written;
};

void PrintTo(const meeting_case& c, std::ostream* os) {
    *os << c.name;
}

// Base -20, top 30: the relief's lowest point at 50 is on the base.
const meeting_case pit = {
    "a pit",
    {{10, "30"}, {50, "-20"}, {90, "30"}},
    {unit(20, 80, "over the pit")},
    {fault({50}, "at the pit"), fault({50, 90}, "at the pit and beyond the unit")},
    {{"over the pit",
      {{20, 17.5, 50, -20, 20, -20, 20, 17.5}, {50, -20, 80, 17.5, 80, -20, 50, -20}},
      2 * 0.5 * 37.5 * 30}},
    {{"at the pit and beyond the unit", {90}}},
};

// Base 0 (no value below it), top 20: the contour at 0 between two hills.
const meeting_case zero_contour = {
    "a contour at 0 between two hills",
    {{10, "20"}, {50, "0"}, {90, "20"}},
    {unit(20, 80, "over the valley")},
    {fault({50}, "at the contour")},
    {{"over the valley",
      {{20, 15, 50, 0, 20, 0, 20, 15}, {50, 0, 80, 15, 80, 0, 50, 0}},
      2 * 0.5 * 15 * 30}},
    {},
};

// Base 0, top 20: a bay between two crossings of the coast at 0, with no
// contour below 0, where the relief lies on the base from 30 to 70.
const meeting_case bay = {
    "a stretch on the base",
    {{10, "20"}, {30, "0"}, {70, "0"}, {90, "20"}},
    {unit(20, 80, "over the bay and its shores"), unit(40, 60, "over the bay only")},
    {fault({50}, "in the bay"), fault({20, 50}, "on the shore and in the bay")},
    {{"over the bay and its shores",
      {{20, 10, 30, 0, 20, 0, 20, 10}, {70, 0, 80, 10, 80, 0, 70, 0}},
      2 * 0.5 * 10 * 10}},
    {{"on the shore and in the bay", {20}}},
};

// Base -10, top 30: the relief begins on the base at its first contour
// crossing, 20, below the straight rise of the upper edge from (-10, 30).
// The upper edge stands at 30 - 40 / 3 = 50 / 3 at 0.
const meeting_case first_crossing = {
    "a relief that begins at the first contour crossing",
    {{20, "-10"}, {60, "30"}, {90, "10"}},
    {unit(-5, 50, "across the first crossing"), unit(20, 50, "from the first crossing"),
     unit(-5, 20, "up to the first crossing")},
    {fault({20}, "at the first crossing")},
    {{"across the first crossing",
      {{0, 50.0 / 3, 20, -10, 0, -10, 0, 50.0 / 3}, {20, -10, 50, 20, 50, -10, 20, -10}},
      0.5 * (50.0 / 3 + 10) * 20 + 0.5 * 30 * 30},
     {"from the first crossing", {{20, -10, 50, 20, 50, -10, 20, -10}}, 0.5 * 30 * 30},
     {"up to the first crossing",
      {{0, 50.0 / 3, 20, -10, 0, -10, 0, 50.0 / 3}},
      0.5 * (50.0 / 3 + 10) * 20}},
    {},
};

// Profile coordinates to paper: both scales 1 : 100.
const double scale = 0.01;

coords on_paper(coords xy) {
    for (double& c : xy)
        c *= scale;
    return xy;
}

// Twice the signed area of a ring: negative when it runs clockwise (x right,
// y up), as the shapefile format wants an outer ring.
double twice_signed_area(const coords& ring) {
    double sum = 0;
    for (size_t i = 0; i + 3 < ring.size(); i += 2)
        sum += ring[i] * ring[i + 3] - ring[i + 2] * ring[i + 1];
    return sum;
}

// One row per feature of what GEOS says of it: "<valid> <area or length>".
std::vector<std::string> geos_rows(const std::string& shp, const char* measure) {
    const std::string layer = shp.substr(shp.rfind('/') + 1, shp.size() - shp.rfind('/') - 5);
    const std::string sql = std::string("SELECT ST_IsValid(geometry) AS valid, ") + measure +
                            "(geometry) AS measure FROM \"" + layer + "\"";
    const std::string text = run("ogrinfo -ro -q -dialect SQLite -sql '" + sql + "' '" + shp + "'");
    std::vector<std::string> rows;
    std::istringstream lines(text);
    std::string line, valid;
    while (std::getline(lines, line)) {
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos)
            continue;
        if (line.find("valid") != std::string::npos)
            valid = line.substr(eq + 3);
        else if (line.find("measure") != std::string::npos)
            rows.push_back(valid + " " + line.substr(eq + 3));
    }
    return rows;
}

class AreasAtTheBase : public ::testing::TestWithParam<meeting_case> {};

} // namespace

TEST_P(AreasAtTheBase, SplitIntoValidRingsAndNoTickWithoutLength) {
    const meeting_case& c = GetParam();
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines(c.relief));
    s.add_layer("units", SHPT_POLYGON, name_field, c.units);
    s.add_layer("faults", SHPT_ARC, name_field, c.faults);
    s.open();
    Tko_selvor_params params;
    set_basics(params, s, "sect", 0, "relief", "ABS", scale, scale, s.out("ramr\\ramrl.shp"));
    add_line_cross(params, s, "faults", s.out("ticks.shp"));
    add_polygon_cross(params, s, "units", s.out("areas.shp"));
    ASSERT_EQ(0, run_profile(&params));

    const shapefile_content areas = read_shapefile(s.out("areas.shp"));
    ASSERT_EQ(c.areas.size(), areas.shapes.size());
    const std::vector<std::string> area_rows = geos_rows(s.out("areas.shp"), "ST_Area");
    ASSERT_EQ(c.areas.size(), area_rows.size());
    for (size_t i = 0; i < c.areas.size(); ++i) {
        SCOPED_TRACE(c.areas[i].unit);
        EXPECT_EQ(c.areas[i].unit, areas.values[i][0]);
        std::vector<coords> rings;
        for (const coords& ring : c.areas[i].rings)
            rings.push_back(on_paper(ring));
        expect_parts(rings, areas.shapes[i].parts, 1e-12);
        for (const coords& ring : areas.shapes[i].parts)
            EXPECT_LT(twice_signed_area(ring), 0) << "an outer ring runs clockwise";
        // Valid for GEOS, and covering what the one ring covered.
        std::istringstream row(area_rows[i]);
        int valid = 0;
        double area = 0;
        row >> valid >> area;
        EXPECT_EQ(1, valid) << area_rows[i];
        EXPECT_NEAR(c.areas[i].one_ring_area * scale * scale, area, 1e-12) << area_rows[i];
    }

    const shapefile_content ticks = read_shapefile(s.out("ticks.shp"));
    ASSERT_EQ(c.faults_written.size(), ticks.shapes.size());
    for (size_t i = 0; i < c.faults_written.size(); ++i) {
        SCOPED_TRACE(c.faults_written[i].fault);
        EXPECT_EQ(c.faults_written[i].fault, ticks.values[i][0]);
        ASSERT_EQ(c.faults_written[i].at.size(), ticks.shapes[i].parts.size());
        for (size_t k = 0; k < c.faults_written[i].at.size(); ++k)
            EXPECT_DOUBLE_EQ(c.faults_written[i].at[k] * scale, ticks.shapes[i].parts[k][0]);
    }
    for (const std::string& row : geos_rows(s.out("ticks.shp"), "ST_Length")) {
        std::istringstream fields(row);
        int valid = 0;
        double length = 0;
        fields >> valid >> length;
        EXPECT_EQ(1, valid) << row;
        EXPECT_GT(length, 0) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Reliefs, AreasAtTheBase,
                         ::testing::Values(pit, zero_contour, bay, first_crossing),
                         [](const ::testing::TestParamInfo<meeting_case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
