// Placement of layers into the projected system.
#include "sample_area.h"

#include <gtest/gtest.h>

using namespace ko_sample;

TEST(SampleArea, PlacementRoundsAndDropsWhatCollapses) {
    Layer lines;
    lines.geometry = Geometry::polyline;
    lines.features.resize(2);
    lines.features[0].parts = {{{0.0001, 0.0}, {0.0004, 0.0}, {10.0, 20.00049}},
                               {{5.0, 5.0}, {5.0002, 5.0}}};
    lines.features[1].parts = {{{1.0, 1.0}, {1.0, 1.0}}};
    place_layer(lines);
    ASSERT_EQ(lines.features.size(), 1u);
    ASSERT_EQ(lines.features[0].parts.size(), 1u);
    const Part& p = lines.features[0].parts[0];
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].x, area_east);
    EXPECT_EQ(p[0].y, area_north);
    EXPECT_EQ(p[1].x, area_east + 10.0);
    EXPECT_EQ(p[1].y, area_north + 20.0);

    Layer rings;
    rings.geometry = Geometry::polygon;
    rings.features.resize(1);
    // The tiny second ring collapses and is dropped, while the unit triangle stays.
    rings.features[0].parts = {{{0, 0}, {0, 1}, {1, 0}, {0, 0}},
                               {{0, 0}, {0, 0.0001}, {0.0001, 0}, {0, 0}}};
    place_layer(rings);
    ASSERT_EQ(rings.features.size(), 1u);
    EXPECT_EQ(rings.features[0].parts.size(), 1u);
}
