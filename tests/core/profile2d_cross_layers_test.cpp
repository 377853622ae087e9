/*
 * Checks the two-pass profile build of Tko_profile2d_cross against a fixed relief. The breakpoint
 * pass must report false and write nothing; the geometry pass then writes ticks for crossing lines
 * or closed areas for crossing polygons. Output points are (distance along the section, function
 * value). The fixture fills the upper, lower and curve functions before each test. The standalone
 * tests cover merging of stretches, the sample point that decides whether a stretch lies inside a
 * polygon, and what trace_func needs to walk a function between two keys.
 */
#include "core/profile2d_cross.h"

#include "point_lists.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// The first corner is repeated at the end, so the part is closed.
void add_rect(Tko_op2d& o, double x1, double y1, double x2, double y2) {
    add_part(o, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
}

// Takes the function by non-const reference because first and next move its cursor; only the x
// keys are collected, in cursor order.
std::vector<double> keys(Tko_segment_func& f) {
    std::vector<double> r;
    double x = 0, v = 0;
    bool d = false;
    for (bool ok = f.first(x, v, d); ok; ok = f.next(x, v, d)) {
        r.push_back(x);
    }
    return r;
}

// The section (0, 0)-(100, 0) under the relief curve (20, 50), (80, 20): the
// upper function runs (-10, 50), (20, 50), (80, 20), (110, 50), the lower one
// stands at 0 from -10 to 110, the curve function is the relief itself.
class ReliefSection : public ::testing::Test {
protected:
    void SetUp() override {
        set_path(*engine.section(), {{0, 0}, {100, 0}});
        Tko_op2d relief;
        add_part(relief, {{20, 50}, {80, 20}});
        // With gap markers off, the relief becomes the breakpoints 20 -> 50 and 80 -> 20; the two
        // sets that follow widen the upper function to -10..110.
        object_to_func(relief, *engine.upper_func(), false);
        engine.upper_func()->set(-10, 50, true);
        engine.upper_func()->set(110, 50, true);
        engine.lower_func()->set(-10, 0, true);
        engine.lower_func()->set(110, 0, true);
        // There is only one part, so gap markers add nothing and the keys stay 20 and 80.
        object_to_func(relief, *engine.curve_func(), true);
    }

    // Both passes over one object, as the build runs them.
    bool lines(const Tko_op2d& o) {
        // The breakpoint pass only inserts breakpoints, so it reports false and leaves out empty;
        // the geometry pass that follows reads those breakpoints.
        EXPECT_FALSE(engine.cross_lines(o, prf_pass_breakpoints, out));
        EXPECT_EQ(out.count(), 0u);
        return engine.cross_lines(o, prf_pass_geometry, out);
    }
    bool polygons(const Tko_op2d& o) {
        EXPECT_FALSE(engine.cross_polygons(o, prf_pass_breakpoints, out));
        EXPECT_EQ(out.count(), 0u);
        return engine.cross_polygons(o, prf_pass_geometry, out);
    }

    // There is one engine per test, so breakpoints added by one pass are still there for the next.
    Tko_profile2d_cross engine;
    // Both passes write here; a pass that finds nothing leaves it empty even after an earlier
    // result, as TicksNeedNoBreakpointPass shows.
    Tko_op2d out;
};

} // namespace

TEST(PrfSeg2d, MergeInsideJoinsRunsAndDropsTheRest) {
    Tko_prfseg2d_vec v;
    const bool inside[] = {true, true, false, true, true, true, false, true};
    for (int i = 0; i < 8; ++i) {
        Tko_prfseg2d* s = v.add();
        s->set_first(i);
        s->set_second(i + 1);
        s->set_inside(inside[i]);
    }
    Tko_prfseg2d* odd = v.add(); // does not follow the last inside stretch
    odd->set_first(10);
    odd->set_second(11);
    odd->set_inside(true);
    // Adjacent inside stretches join when one's second equals the next one's first: 0-1 and 1-2
    // become 0-2, and 3-4, 4-5, 5-6 become 3-6. The stretches 2-3 and 6-7 are outside and are
    // dropped. 10-11 starts after 8, so it stays apart from 7-8.
    v.merge_inside();
    ASSERT_EQ(v.count(), 4u);
    const int want[][2] = {{0, 2}, {3, 6}, {7, 8}, {10, 11}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(v.item(i)->first(), want[i][0]);
        EXPECT_EQ(v.item(i)->second(), want[i][1]);
        EXPECT_TRUE(v.item(i)->inside());
    }
    Tko_prfseg2d_vec copy;
    copy.add();
    // assign replaces the one blank item that copy already held.
    copy.assign(v);
    EXPECT_EQ(copy.count(), 4u);
    EXPECT_EQ(copy.item(3)->first(), 10);
    v.clear();
    EXPECT_EQ(v.count(), 0u);
}

TEST_F(ReliefSection, FunctionsAsTheBuildSetsThem) {
    EXPECT_EQ(keys(*engine.upper_func()), (std::vector<double>{-10, 20, 80, 110}));
    EXPECT_EQ(keys(*engine.lower_func()), (std::vector<double>{-10, 110}));
    EXPECT_EQ(keys(*engine.curve_func()), (std::vector<double>{20, 80}));
}

TEST_F(ReliefSection, AddBreakpointKeepsTheShapeOfEveryFunction) {
    // Every function gains the key 50. On the upper one it lies on the line from (20, 50) to (80,
    // 20), so its value is 50 - 30 * 30 / 60 = 35.
    engine.add_breakpoint(50);
    // Upper and lower gain 90, but the curve function ends at 80 and gains nothing. The upper
    // value is 20 + 30 * 10 / 30 = 30.
    engine.add_breakpoint(90); // outside the curve function
    // Upper and curve already hold this key and keep one copy; lower had only -10 and 110, so it
    // gains it.
    engine.add_breakpoint(20); // existing breakpoint
    EXPECT_EQ(keys(*engine.upper_func()), (std::vector<double>{-10, 20, 50, 80, 90, 110}));
    EXPECT_EQ(keys(*engine.lower_func()), (std::vector<double>{-10, 20, 50, 90, 110}));
    EXPECT_EQ(keys(*engine.curve_func()), (std::vector<double>{20, 50, 80}));
    double v = 0;
    bool d = false;
    ASSERT_TRUE(engine.upper_func()->find(50, v, d));
    EXPECT_DOUBLE_EQ(v, 35);
    ASSERT_TRUE(engine.upper_func()->find(90, v, d));
    EXPECT_DOUBLE_EQ(v, 30);
}

TEST_F(ReliefSection, LineCrossingGivesATickFromLowerToUpper) {
    Tko_op2d line;
    add_part(line, {{50, -5}, {50, 5}});
    // The line meets the section at (50, 0), distance 50, so the tick runs from lower value 0 to
    // upper value 35.
    ASSERT_TRUE(lines(line));
    ASSERT_EQ(out.count(), 1u);
    expect_part(*out.part(0), {{50, 0}, {50, 35}});
    // The curve function gained a vertex at the tick.
    EXPECT_EQ(keys(*engine.curve_func()), (std::vector<double>{20, 50, 80}));
    Tko_affine2d paper;
    // Distance and height are scaled apart: 50 * 0.0005 = 0.025 and 35 * 0.002 = 0.07.
    paper.set_scale(0.0005, 0.002);
    paper.transform_object(out);
    expect_part(*out.part(0), {{0.025, 0}, {0.025, 0.07}});
}

TEST_F(ReliefSection, LineCrossingTwiceGivesTwoTicksLowerEndFirst) {
    Tko_op2d line;
    // The polyline meets the section at x 60 first and at x 10 second, yet the ticks come out by
    // distance. The upper values are 50 at 10 (flat from -10 to 20) and 50 - 30 * 40 / 60 = 30 at
    // 60.
    add_part(line, {{60, 5}, {60, -5}, {10, -5}, {10, 5}});
    ASSERT_TRUE(lines(line));
    ASSERT_EQ(out.count(), 2u);
    expect_part(*out.part(0), {{10, 0}, {10, 50}});
    expect_part(*out.part(1), {{60, 0}, {60, 30}});
}

TEST_F(ReliefSection, NoTickWhereTheUpperFunctionIsUndefined) {
    // The upper function is now defined only from 0 to 40, so the crossing at 70 gets no tick and
    // the one at 30 reaches the flat 10.
    engine.upper_func()->clear();
    engine.upper_func()->set(0, 10, true);
    engine.upper_func()->set(40, 10, true);
    Tko_op2d line;
    add_part(line, {{30, -5}, {30, 5}});
    add_part(line, {{70, -5}, {70, 5}});
    ASSERT_TRUE(lines(line));
    ASSERT_EQ(out.count(), 1u);
    expect_part(*out.part(0), {{30, 0}, {30, 10}});
}

TEST_F(ReliefSection, TicksNeedNoBreakpointPass) {
    Tko_op2d line;
    add_part(line, {{50, -5}, {50, 5}});
    // Ticks read their values by interpolation, so the geometry pass works on its own.
    ASSERT_TRUE(engine.cross_lines(line, prf_pass_geometry, out));
    expect_part(*out.part(0), {{50, 0}, {50, 35}});
    Tko_op2d far;
    add_part(far, {{50, 5}, {60, 5}});
    // This part runs parallel to the section at y 5 and never meets it.
    EXPECT_FALSE(engine.cross_lines(far, prf_pass_geometry, out));
    EXPECT_EQ(out.count(), 0u);
}

TEST_F(ReliefSection, PolygonCoveringAStretchGivesOneClosedArea) {
    Tko_op2d poly;
    add_rect(poly, 30, -5, 60, 5);
    // The area runs along the upper function from 30 (value 45) to 60 (value 30), drops to lower,
    // returns to 30 and closes. The breakpoint pass put keys at both ends.
    ASSERT_TRUE(polygons(poly));
    ASSERT_EQ(out.count(), 1u);
    expect_part(*out.part(0), {{30, 45}, {60, 30}, {60, 0}, {30, 0}, {30, 45}});
    ASSERT_EQ(engine.stretches()->count(), 1u);
    EXPECT_TRUE(engine.stretches()->item(0)->inside());
}

TEST_F(ReliefSection, AreaNeedsTheBreakpointPass) {
    Tko_op2d poly;
    add_rect(poly, 30, -5, 60, 5);
    // Without that pass, 30 and 60 are not keys, so the trace fails and nothing is written.
    EXPECT_FALSE(engine.cross_polygons(poly, prf_pass_geometry, out));
    EXPECT_EQ(out.count(), 0u);
    Tko_op2d on_breakpoints; // ends already on breakpoints of both functions
    // This rectangle covers the whole section, so its ends are the section ends 0 and 100. Once
    // both functions carry keys there, the geometry pass needs no breakpoint pass.
    add_rect(on_breakpoints, -20, -5, 200, 5);
    engine.lower_func()->set(0, 0, true);
    engine.lower_func()->set(100, 0, true);
    engine.upper_func()->set(0, 50, true);
    engine.upper_func()->set(100, 40, true);
    EXPECT_TRUE(engine.cross_polygons(on_breakpoints, prf_pass_geometry, out));
}

TEST_F(ReliefSection, PolygonHoldingTheWholeSectionTracesThroughEveryBreakpoint) {
    Tko_op2d poly;
    add_rect(poly, -20, -5, 200, 5);
    ASSERT_TRUE(polygons(poly));
    ASSERT_EQ(out.count(), 1u);
    // The upper run goes through 0 (value 50, flat from -10), the relief keys 20 and 80, then 100
    // at 20 + 30 * 20 / 30 = 40; it returns along lower at 0.
    expect_part(*out.part(0), {{0, 50}, {20, 50}, {80, 20}, {100, 40}, {100, 0}, {0, 0}, {0, 50}});
}

TEST_F(ReliefSection, PolygonOffTheSectionGivesNothing) {
    Tko_op2d poly;
    add_rect(poly, 30, 10, 60, 20);
    // The rectangle lies wholly above the section line at y 0, so no polygon edge meets it.
    EXPECT_FALSE(polygons(poly));
    EXPECT_EQ(out.count(), 0u);
    EXPECT_EQ(engine.stretches()->count(), 0u); // one stretch, not inside, dropped
    EXPECT_EQ(engine.crossings()->count(), 2u); // only the two ends
}

TEST_F(ReliefSection, PolygonWithAHoleGivesAnAreaOnEachSide) {
    Tko_op2d poly;
    add_rect(poly, 10, -10, 90, 10);
    // The inner ring is a hole: the section enters at 10, leaves at 40, re-enters at 50 and leaves
    // at 90, which gives two inside stretches.
    add_rect(poly, 40, -5, 50, 5);
    ASSERT_TRUE(polygons(poly));
    ASSERT_EQ(out.count(), 2u);
    EXPECT_EQ(out.part(0)->first_point().x, 10.0);
    // The test reads the point at count / 2 - 1 as the end of the upper run, at the hole's left
    // edge 40.
    EXPECT_EQ(out.part(0)->point(out.part(0)->count() / 2 - 1).x, 40.0);
    EXPECT_EQ(out.part(1)->first_point().x, 50.0);
    EXPECT_TRUE(out.part(1)->is_closed());
}

TEST_F(ReliefSection, PartsSharingAnEdgeGiveOneArea) {
    Tko_op2d poly;
    add_rect(poly, 10, -5, 30, 5);
    // The two rectangles share the edge at x 30, yet they yield one area from 10 to 60 with no
    // vertex at 30.
    add_rect(poly, 30, -5, 60, 5);
    ASSERT_TRUE(polygons(poly));
    ASSERT_EQ(out.count(), 1u);
    expect_part(*out.part(0), {{10, 50}, {20, 50}, {60, 30}, {60, 0}, {10, 0}, {10, 50}});
}

TEST(Profile2dCross, ShortSectionGivesNothingInBothPasses) {
    Tko_profile2d_cross engine;
    engine.upper_func()->set(-1, 1, true);
    engine.upper_func()->set(1, 1, true);
    engine.lower_func()->set(-1, 0, true);
    engine.lower_func()->set(1, 0, true);
    // A one-point section has no segment, so for both pass numbers neither call finds crossings or
    // stretches.
    engine.section()->add_point(Tko_point2d(0, 0));
    Tko_op2d poly, out;
    add_rect(poly, -5, -5, 5, 5);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(engine.cross_polygons(poly, pass, out));
        EXPECT_FALSE(engine.cross_lines(poly, pass, out));
        EXPECT_EQ(engine.crossings()->count(), 0u);
        EXPECT_EQ(engine.stretches()->count(), 0u);
    }
}

TEST(Profile2dCross, StretchSampleIsASectionVertexBetweenSegments) {
    // Section (0, 0), (10, 0), (10, 10), (20, 10), (20, 20). The L-shaped
    // polygon holds vertex 2 but not the midpoint of the two crossings on
    // segments 0 and 3, so the sample must be the vertex.
    Tko_profile2d_cross engine;
    set_path(*engine.section(), {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}});
    Tko_op2d poly;
    add_part(poly, {{4, -1}, {11, -1}, {11, 9}, {21, 9}, {21, 15}, {4, 15}, {4, -1}});
    // Stretches are index pairs into the crossing list, so that list is filled first.
    engine.find_polygon_crossings(poly);
    engine.make_stretches(poly);
    // The four crossings are the section's two ends, (4, 0) on segment 0 and (20, 15) on segment
    // 3. Their midpoint (12, 7.5) lies outside the polygon, while vertex (10, 10) lies inside.
    ASSERT_EQ(engine.crossings()->count(), 4u);
    EXPECT_EQ(engine.crossings()->item(1)->segment(), 0);
    EXPECT_EQ(engine.crossings()->item(2)->segment(), 3);
    ASSERT_EQ(engine.stretches()->count(), 1u);
    EXPECT_EQ(engine.stretches()->item(0)->first(), 1);
    EXPECT_EQ(engine.stretches()->item(0)->second(), 2);

    // Section (0, 0), (10, 0), (10, 10): crossings on segments 0 and 1 sample
    // the corner (10, 0).
    Tko_profile2d_cross corner;
    set_path(*corner.section(), {{0, 0}, {10, 0}, {10, 10}});
    Tko_op2d notch; // holds (10, 0) but not the midpoint (8, 2.5) of (6, 0) and (10, 5)
    add_part(notch, {{6, -1}, {12, -1}, {12, 5}, {9, 5}, {9, 1}, {6, 1}, {6, -1}});
    corner.find_polygon_crossings(notch);
    corner.make_stretches(notch);
    ASSERT_EQ(corner.crossings()->count(), 4u);
    // The last crossing is the section end at distance 10 + 10 = 20, on segment 1.
    EXPECT_EQ(corner.crossings()->item(3)->distance(), 20.0);
    EXPECT_EQ(corner.crossings()->item(3)->segment(), 1);
    ASSERT_EQ(corner.stretches()->count(), 1u);
    EXPECT_EQ(corner.stretches()->item(0)->first(), 1);
}

TEST(Profile2dCross, TraceNeedsExactDefinedBreakpointsAtBothEnds) {
    Tko_profile2d_cross engine;
    Tko_segment_func f;
    f.set(0, 1, true);
    f.set(1, 2, true);
    f.set(2, 3, true);
    f.set(3, 0, false);
    f.set(4, 5, true);
    Tko_pp2d path;
    // Keys 0, 1 and 2 are all defined, so the trace writes their three points; going from 1 to 1
    // gives a single point.
    ASSERT_TRUE(engine.trace_func(f, 0, 2, path));
    EXPECT_EQ(path.count(), 3u);
    ASSERT_TRUE(engine.trace_func(f, 1, 1, path));
    EXPECT_EQ(path.count(), 1u);
    struct {
        double xa, xb;
    } fails[] = {{0.5, 2}, {0, 1.5}, {0, 4}, {3, 4}, {2, 1}};
    for (const auto& c : fails) {
        SCOPED_TRACE(c.xa);
        EXPECT_FALSE(engine.trace_func(f, c.xa, c.xb, path));
        // A failed trace leaves the path empty, even after an earlier success.
        EXPECT_EQ(path.count(), 0u);
    }
}
