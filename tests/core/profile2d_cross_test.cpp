/*
 * Checks the crossing list and the first stage of Tko_profile2d_cross. Isoline parts are
 * intersected with the section polyline, and each crossing records its distance along the section,
 * its segment, point and value. The crossings are then sorted and deduplicated into a profile
 * curve of (distance, value) points. The static helpers point_less and intersect_oriented are
 * checked too; the latter must give the same point whatever the segment directions.
 */
#include "core/profile2d_cross.h"

#include "point_lists.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<double> distances(const Tko_profile2d_cross& e) {
    std::vector<double> r;
    for (unsigned i = 0; i < e.crossings()->count(); ++i) {
        r.push_back(e.crossings()->item(i)->distance());
    }
    return r;
}

// The section line (0, 0), (10, 0), (10, 10).
class SectionCorner : public ::testing::Test {
protected:
    // Segment 0 runs 10 along x and segment 1 runs 10 up y, so a point (10, y) on segment 1 lies
    // at distance 10 + y.
    void SetUp() override { set_path(*engine.section(), {{0, 0}, {10, 0}, {10, 10}}); }
    Tko_profile2d_cross engine;
};

} // namespace

TEST(PrfCrs2d, ListAddResizeClear) {
    Tko_prfcrs2d_vec v;
    Tko_prfcrs2d* c = v.add();
    EXPECT_EQ(c->distance(), 0.0);
    EXPECT_EQ(c->segment(), 0);
    EXPECT_EQ(c->value(), 0.0);
    c->set_distance(4);
    c->set_segment(2);
    c->set_point(Tko_point2d(1, 2));
    c->set_value(9);
    // Growing keeps the existing item at the same address and adds zeroed ones.
    v.resize(3);
    EXPECT_EQ(v.item(0), c);
    EXPECT_EQ(v.item(2)->distance(), 0.0);
    Tko_prfcrs2d copy;
    copy.assign(*c);
    EXPECT_EQ(copy.distance(), 4.0);
    EXPECT_EQ(copy.segment(), 2);
    EXPECT_EQ(copy.point().y, 2.0);
    EXPECT_EQ(copy.value(), 9.0);
    v.resize(1);
    EXPECT_EQ(v.count(), 1u);
    v.clear();
    EXPECT_EQ(v.count(), 0u);
}

TEST(PrfCrs2d, SortAndUniqueKeepOneCrossingPerExactDistance) {
    Tko_prfcrs2d_vec v;
    v.unique(); // empty list: nothing happens
    EXPECT_EQ(v.count(), 0u);
    // Of the seven distances, 1 and 3 repeat exactly, while 1 + 1e-12 counts as distinct; that
    // leaves four.
    const double d[] = {3, 1, 2, 1 + 1e-12, 1, 3, 3};
    for (double x : d) {
        Tko_prfcrs2d* c = v.add();
        c->set_distance(x);
        c->set_value(x * 10);
    }
    v.sort();
    v.unique();
    ASSERT_EQ(v.count(), 4u);
    const double want[] = {1, 1 + 1e-12, 2, 3};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(v.item(i)->distance(), want[i]);
        EXPECT_EQ(v.item(i)->value(), want[i] * 10); // the survivor keeps its own fields
    }
}

TEST(PrfCrs2d, SortPutsNanDistancesLast) {
    Tko_prfcrs2d_vec v;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 40; ++i) {
        // The test i % 3 == 0 picks 14 of the 40 indices (0, 3, ..., 39); the other 26 get
        // distinct distances 40 - i.
        v.add()->set_distance(i % 3 == 0 ? nan : 40.0 - i);
    }
    v.sort();
    for (unsigned i = 0; i < 26; ++i) {
        EXPECT_FALSE(std::isnan(v.item(i)->distance()));
        if (i > 0) {
            EXPECT_LT(v.item(i - 1)->distance(), v.item(i)->distance());
        }
    }
    for (unsigned i = 26; i < 40; ++i) {
        EXPECT_TRUE(std::isnan(v.item(i)->distance()));
    }
}

TEST(Profile2dCross, PointLess) {
    // Points are ordered by x, then by y; equal points are not less.
    EXPECT_TRUE(Tko_profile2d_cross::point_less(Tko_point2d(1, 9), Tko_point2d(2, 0)));
    EXPECT_TRUE(Tko_profile2d_cross::point_less(Tko_point2d(1, 1), Tko_point2d(1, 2)));
    EXPECT_FALSE(Tko_profile2d_cross::point_less(Tko_point2d(1, 2), Tko_point2d(1, 2)));
    EXPECT_FALSE(Tko_profile2d_cross::point_less(Tko_point2d(2, 0), Tko_point2d(1, 9)));
}

TEST(Profile2dCross, CrossingPointDoesNotDependOnDirections) {
    const Tko_point2d a(0.1, 0.3), b(7.3, 2.9), c(1.7, -3.1), d(2.9, 5.3);
    Tko_point2d ref;
    // The reference point comes from one orientation; the loops repeat the intersection for all
    // four pairings of forward and reversed segments.
    ASSERT_TRUE(Tko_profile2d_cross::intersect_oriented(Tko_seg2d(a, b), Tko_seg2d(c, d), ref));
    const Tko_seg2d s[] = {Tko_seg2d(b, a), Tko_seg2d(a, b)};
    const Tko_seg2d t[] = {Tko_seg2d(d, c), Tko_seg2d(c, d)};
    for (const Tko_seg2d& ss : s) {
        for (const Tko_seg2d& tt : t) {
            Tko_point2d x;
            ASSERT_TRUE(Tko_profile2d_cross::intersect_oriented(ss, tt, x));
            EXPECT_EQ(x.x, ref.x); // bit for bit
            EXPECT_EQ(x.y, ref.y);
        }
    }
}

TEST(Profile2dCross, ShortSectionGivesNoCrossingsAndAnEmptyCurve) {
    Tko_op2d iso, curve;
    add_part(iso, {{-5, -5}, {5, 5}});
    for (unsigned n = 0; n < 2; ++n) {
        Tko_profile2d_cross e;
        if (n == 1) {
            e.section()->add_point(Tko_point2d(0, 0));
        }
        e.add_crossings(iso, 1);
        EXPECT_EQ(e.crossings()->count(), 0u);
        // build_profile_curve replaces this leftover part with a single empty part.
        add_part(curve, {{1, 1}});
        e.build_profile_curve(curve);
        ASSERT_EQ(curve.count(), 1u);
        EXPECT_EQ(curve.part(0)->count(), 0u);
    }
}

TEST_F(SectionCorner, ProfileCurveOfTwoIsolines) {
    Tko_op2d vertical, horizontal, curve;
    add_part(vertical, {{5, -1}, {5, 1}});
    add_part(horizontal, {{9, 5}, {11, 5}});
    engine.clear_crossings();
    // The vertical line crosses segment 0 at (5, 0), distance 5, carrying value 7.
    engine.add_crossings(vertical, 7);
    engine.build_profile_curve(curve);
    ASSERT_EQ(curve.count(), 1u);
    expect_part(*curve.part(0), {{5, 7}});

    engine.clear_crossings();
    engine.add_crossings(horizontal, 8); // added first: the curve is sorted by distance
    engine.add_crossings(vertical, 7);
    engine.build_profile_curve(curve);
    ASSERT_EQ(curve.count(), 1u);
    expect_part(*curve.part(0), {{5, 7}, {15, 8}});
    // Building the curve sorted the crossing list itself, so item 1 is now the horizontal crossing
    // at (10, 5), distance 15.
    const Tko_prfcrs2d* c = engine.crossings()->item(1);
    EXPECT_EQ(c->segment(), 1);
    EXPECT_EQ(c->point().x, 10.0);
    EXPECT_EQ(c->point().y, 5.0);
}

TEST_F(SectionCorner, CrossingsComeBySectionSegmentThenPartThenPartSegment) {
    Tko_op2d o;
    add_part(o, {{9, 5}, {11, 5}});                  // segment 1, distance 15
    // This part meets segment 0 on its own segment 0 at x 5 and again on its segment 2 at x 2;
    // find_crossings leaves them in that order.
    add_part(o, {{5, -1}, {5, 1}, {2, 1}, {2, -1}}); // segment 0: 5 then 2
    add_part(o, {{3, 3}});                           // one point: nothing
    engine.find_crossings(o);
    EXPECT_EQ(distances(engine), (std::vector<double>{5, 2, 15}));
    // add_crossings appends the same three crossings again.
    engine.add_crossings(o, 1); // keeps what was there
    EXPECT_EQ(engine.crossings()->count(), 6u);
    engine.find_crossings(o); // starts afresh
    EXPECT_EQ(engine.crossings()->count(), 3u);
    engine.clear_crossings();
    EXPECT_EQ(engine.crossings()->count(), 0u);
}

TEST_F(SectionCorner, IsolineThroughAVertexIsFoundOnBothSegmentsThenOnce) {
    Tko_op2d o, curve;
    add_part(o, {{9, 1}, {11, -1}});
    engine.add_crossings(o, 3);
    // The line passes the corner (10, 0), which ends one segment and starts the next, so each
    // segment reports it at distance 10; building the curve keeps one point.
    EXPECT_EQ(distances(engine), (std::vector<double>{10, 10}));
    EXPECT_EQ(engine.crossings()->item(0)->segment(), 0);
    EXPECT_EQ(engine.crossings()->item(1)->segment(), 1);
    engine.build_profile_curve(curve);
    expect_part(*curve.part(0), {{10, 3}});
}

TEST_F(SectionCorner, CollinearFarAndNanIsolinesGiveNothing) {
    Tko_op2d o;
    // A part overlapping segment 0 yields no crossing at all.
    add_part(o, {{2, 0}, {8, 0}});             // along segment 0
    add_part(o, {{20, 20}, {30, 30}});         // box apart
    add_part(o, {{5, -1}, {std::nan(""), 1}}); // unusable coordinate
    add_part(o, {{3, -1}, {3, -0.5}});         // stops short
    engine.find_crossings(o);
    EXPECT_EQ(engine.crossings()->count(), 0u);
}

TEST_F(SectionCorner, ClosedIsolineGivesTwoCrossingsWithItsValue) {
    Tko_op2d ring, curve;
    add_part(ring, {{2, -1}, {4, -1}, {4, 1}, {2, 1}, {2, -1}});
    // The ring's sides at x 2 and x 4 each cross segment 0.
    engine.add_crossings(ring, 12.5);
    engine.build_profile_curve(curve);
    expect_part(*curve.part(0), {{2, 12.5}, {4, 12.5}});
}

TEST(Profile2dCross, ReversedSectionFindsTheSameCrossingPoints) {
    Tko_op2d iso;
    add_part(iso, {{2.2, -5.1}, {3.9, 8.7}, {6.1, -4.3}});
    Tko_profile2d_cross forward, backward;
    set_path(*forward.section(), {{0.1, 0.2}, {7.7, 3.3}, {9.1, -2.9}});
    set_path(*backward.section(), {{9.1, -2.9}, {7.7, 3.3}, {0.1, 0.2}});
    forward.find_crossings(iso);
    backward.find_crossings(iso);
    forward.sort_crossings();
    backward.sort_crossings();
    const unsigned n = forward.crossings()->count();
    ASSERT_EQ(n, 2u);
    ASSERT_EQ(backward.crossings()->count(), n);
    const double length = forward.section()->length();
    for (unsigned i = 0; i < n; ++i) {
        const Tko_prfcrs2d* f = forward.crossings()->item(i);
        // Reversing the order pairs up crossings at the same point; a distance measured from the
        // other end is the length minus the distance.
        const Tko_prfcrs2d* b = backward.crossings()->item(n - 1 - i);
        EXPECT_EQ(f->point().x, b->point().x);
        EXPECT_EQ(f->point().y, b->point().y);
        EXPECT_NEAR(f->distance(), length - b->distance(), 1e-9);
    }
}
