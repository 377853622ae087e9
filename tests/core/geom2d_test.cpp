/*
 * Tests the 2D geometry primitives: points, segments and their crossing test, boxes with a valid
 * flag, and affine transforms. Table cases check intersect_segments_xy and intersect_segments
 * against the same expected answers. A random test compares the crossing test bit for bit with a
 * reference that divides by the determinant. Box tests fix how the valid flag drives intersection,
 * union, containment and extension. Affine tests fix the layout x' = m00*x + m01*y + m02, y' =
 * m10*x + m11*y + m12, and check box-to-box fitting and box transforms.
 */
#include "core/geom2d.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

// Checks the valid flag and all four bounds, each within four units in the last place, so the
// bounds left in an invalid box are checked too.
void expect_box(const Tko_box2d& b, bool valid, double xmin, double ymin, double xmax,
                double ymax) {
    EXPECT_EQ(b.valid, valid);
    EXPECT_DOUBLE_EQ(b.xmin, xmin);
    EXPECT_DOUBLE_EQ(b.ymin, ymin);
    EXPECT_DOUBLE_EQ(b.xmax, xmax);
    EXPECT_DOUBLE_EQ(b.ymax, ymax);
}

// Goes through box_of_points so callers get a valid box whatever the order of the corners.
Tko_box2d box(double xmin, double ymin, double xmax, double ymax) {
    return box_of_points(Tko_point2d(xmin, ymin), Tko_point2d(xmax, ymax));
}

} // namespace

TEST(Point2d, DefaultEqualsMidpointDistance) {
    Tko_point2d o;
    EXPECT_EQ(o.x, 0.0);
    EXPECT_EQ(o.y, 0.0);
    EXPECT_TRUE(Tko_point2d::equals(Tko_point2d(1, 2), Tko_point2d(1, 2)));
    // Equality is exact, with no tolerance: a difference of 1e-12 in y makes the points unequal.
    EXPECT_FALSE(Tko_point2d::equals(Tko_point2d(1, 2), Tko_point2d(1, 2 + 1e-12)));
    // Midpoint is ((1+4)/2, (2-6)/2) = (2.5, -2).
    Tko_point2d m = midpoint(Tko_point2d(1, 2), Tko_point2d(4, -6));
    EXPECT_EQ(m.x, 2.5);
    EXPECT_EQ(m.y, -2.0);
    // The offsets are 3 and 4, so the distance is exactly 5.
    EXPECT_EQ(distance(Tko_point2d(1, 1), Tko_point2d(4, 5)), 5.0);
}

TEST(Seg2d, ConstructionAndZeroSegment) {
    Tko_seg2d s = make_segment(1, 2, 3, 4);
    EXPECT_EQ(s.p1.x, 1.0);
    EXPECT_EQ(s.p1.y, 2.0);
    EXPECT_EQ(s.p2.x, 3.0);
    EXPECT_EQ(s.p2.y, 4.0);
    Tko_seg2d z = zero_segment();
    EXPECT_TRUE(Tko_point2d::equals(z.p1, Tko_point2d()));
    EXPECT_TRUE(Tko_point2d::equals(z.p2, Tko_point2d()));
}

// s and t hold x1, y1, x2, y2 of the two segments; x and y are the expected crossing, read only
// when crosses is true.
struct CrossCase {
    const char* name;
    double s[4];
    double t[4];
    bool crosses;
    double x, y;
};

TEST(Seg2d, IntersectionCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The determinant is (x2-x1)*(y4-y3) - (y2-y1)*(x4-x3): 0.0005*0.001 = 5e-7 in the first
    // tolerance case and 0.001*0.001 = 1e-6 in the second, which must cross. Collinear overlap has
    // determinant 0 and counts as no crossing, and a NaN coordinate must give false.
    const CrossCase cases[] = {
        {"x shape", {0, 0, 2, 2}, {0, 2, 2, 0}, true, 1, 1},
        {"shared endpoint", {0, 0, 2, 0}, {2, 0, 2, 5}, true, 2, 0},
        {"touch at start of second", {0, 0, 4, 0}, {2, 0, 2, 3}, true, 2, 0},
        {"touch at end of first", {0, 0, 2, 0}, {2, -1, 2, 1}, true, 2, 0},
        {"beyond first", {0, 0, 1, 0}, {2, -1, 2, 1}, false, 0, 0},
        {"beyond second", {0, 0, 4, 0}, {2, 1, 2, 3}, false, 0, 0},
        {"parallel", {0, 0, 4, 0}, {0, 1, 4, 1}, false, 0, 0},
        {"collinear overlapping", {0, 0, 4, 0}, {2, 0, 6, 0}, false, 0, 0},
        {"det 5e-7 below tolerance",
         {0, 0, 0.0005, 0},
         {0.0002, -0.0005, 0.0002, 0.0005},
         false,
         0,
         0},
        {"det exactly at tolerance",
         {0, 0, 0.001, 0},
         {0.0005, -0.0005, 0.0005, 0.0005},
         true,
         0.0005,
         0},
        {"nan coordinate", {0, 0, 4, 0}, {2, -1, nan, 1}, false, 0, 0},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs are preset to -99 so the test can see that a false result leaves them
        // untouched.
        double x = -99, y = -99;
        bool r = intersect_segments_xy(c.s[0], c.s[1], c.s[2], c.s[3], c.t[0], c.t[1], c.t[2],
                                       c.t[3], x, y);
        EXPECT_EQ(r, c.crosses);
        if (c.crosses) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, -99.0); // outputs untouched
            EXPECT_EQ(y, -99.0);
        }
        // The segment-based form must give the same answer and point as the coordinate form in
        // every case.
        Tko_point2d p(-99, -99);
        EXPECT_EQ(intersect_segments(make_segment(c.s[0], c.s[1], c.s[2], c.s[3]),
                                     make_segment(c.t[0], c.t[1], c.t[2], c.t[3]), p),
                  c.crosses);
        if (c.crosses) {
            EXPECT_DOUBLE_EQ(p.x, c.x);
            EXPECT_DOUBLE_EQ(p.y, c.y);
        }
    }
}

// The crossing test decided by the two divisions alone, as the engine has
// always computed it.
bool crossing_by_division(const double* a, double& x, double& y) {
    const double x1 = a[0], y1 = a[1], x2 = a[2], y2 = a[3];
    const double x3 = a[4], y3 = a[5], x4 = a[6], y4 = a[7];
    // Cross product of the two direction vectors; it is zero for parallel or collinear segments.
    const double det = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    // Written as a negated >= so that a NaN determinant is also rejected, since every comparison
    // with NaN is false.
    if (!(std::fabs(det) >= geom_epsilon))
        return false;
    // t is the position of the crossing along the first segment. For the x shape, det = -8 and t =
    // -4 / -8 = 0.5, which gives the point (1, 1).
    const double t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / det;
    if (!(t >= 0.0 && t <= 1.0))
        return false;
    // s is the position along the second segment; both s and t must lie in [0, 1], ends included.
    const double s = ((y1 - y3) * (x2 - x1) - (x1 - x3) * (y2 - y1)) / det;
    if (!(s >= 0.0 && s <= 1.0))
        return false;
    // The point is taken from the first segment's t, and the bit-for-bit test depends on this
    // exact formula.
    x = x1 + t * (x2 - x1);
    y = y1 + t * (y2 - y1);
    return true;
}

// The test that passes over a segment without dividing must give the same
// answer and point as the divisions, bit for bit. The hard cases are those
// where a quotient rounds to 0 or 1: ends on the other segment, a few units
// in the last place beside it, at map coordinates of millions of metres, and
// determinants near the tolerance.
TEST(Seg2d, CrossingWithoutDivisionAgreesWithTheDivisions) {
    // A fixed seed makes the run repeatable, so a failing case number can be replayed.
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Moves v by -3 to +3 units in the last place with nextafter; a draw of 0 steps leaves v
    // unchanged.
    auto nudge = [&](double v) {
        const int steps = static_cast<int>(random() % 7) - 3;
        for (int k = 0; k < std::abs(steps); ++k)
            v = std::nextafter(v, steps > 0 ? HUGE_VAL : -HUGE_VAL);
        return v;
    };
    long crossings = 0, agreed = 0;
    for (int i = 0; i < 400000; ++i) {
        // Cycles through three origins, two of them large, where doubles are spaced more coarsely.
        const double origin = i % 3 == 0 ? 0.0 : (i % 3 == 1 ? 420000.0 : 6150000.0);
        // The size is 10^k with k from -4 to 4, so the segments span 1e-4 to 1e4.
        const double size = std::pow(10.0, static_cast<int>(random() % 9) - 4);
        double c[8];
        for (double& v : c)
            v = origin + size * unit(random);
        // Put an end of the second segment on the first (or on its line, or
        // on one of its ends), then move it by a few units in the last place.
        const int kind = static_cast<int>(random() % 4);
        // Kind 0 places the end inside the first segment, kinds 1 and 2 on its ends, and kind 3 on
        // its line beyond the end (t = 1.5).
        const double t = kind == 0 ? unit(random) : (kind == 1 ? 0.0 : (kind == 2 ? 1.0 : 1.5));
        // Index 4 or 6 selects the start or the end of the second segment.
        const int end = 4 + 2 * static_cast<int>(random() % 2);
        c[end] = nudge(c[0] + t * (c[2] - c[0]));
        c[end + 1] = nudge(c[1] + t * (c[3] - c[1]));
        double x = -99, y = -99, rx = -99, ry = -99;
        const bool got =
            intersect_segments_xy(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], x, y);
        const bool want = crossing_by_division(c, rx, ry);
        ASSERT_EQ(got, want) << "case " << i;
        // memcmp compares bit patterns, so 0.0 and -0.0 would differ; on a false result both pairs
        // must still hold -99.
        ASSERT_EQ(std::memcmp(&x, &rx, sizeof x), 0) << "case " << i;
        ASSERT_EQ(std::memcmp(&y, &ry, sizeof y), 0) << "case " << i;
        crossings += want;
        ++agreed;
    }
    // Both answers must have come up often enough to mean something.
    EXPECT_GT(crossings, agreed / 10);
    EXPECT_LT(crossings, agreed * 9 / 10);
}

TEST(Box2d, FromPointsAnyOrderAndDegenerate) {
    // A default box is invalid, with all bounds zero.
    expect_box(Tko_box2d(), false, 0, 0, 0, 0);
    // The bounds are sorted from the corners: (5,-1) and (2,3) give x from 2 to 5 and y from -1 to
    // 3.
    expect_box(Tko_box2d(Tko_point2d(5, -1), Tko_point2d(2, 3)), true, 2, -1, 5, 3);
    // A box of one point is still valid, with zero width and height.
    expect_box(box_of_points(Tko_point2d(1, 7), Tko_point2d(1, 7)), true, 1, 7, 1, 7);
    Tko_box2d b = box(0, 0, 1, 1);
    // Assigning a default box resets it to invalid.
    b = Tko_box2d();
    EXPECT_FALSE(b.valid);
}

TEST(Box2d, Intersection) {
    // The overlap is x from 2 to 4 and y from 1 to 3. Boxes that only touch at an edge or corner
    // give a valid box of zero width or area.
    expect_box(box_intersection(box(0, 0, 4, 4), box(2, 1, 6, 3)), true, 2, 1, 4, 3);
    expect_box(box_intersection(box(0, 0, 4, 4), box(4, 1, 6, 3)), true, 4, 1, 4, 3); // edge
    expect_box(box_intersection(box(0, 0, 4, 4), box(4, 4, 6, 6)), true, 4, 4, 4, 4); // corner
    // Apart: the crossed bounds, not valid.
    expect_box(box_intersection(box(0, 0, 1, 1), box(3, 0, 4, 1)), false, 3, 0, 1, 1);
    // An invalid operand on either side makes the result invalid.
    EXPECT_FALSE(box_intersection(box(0, 0, 4, 4), Tko_box2d()).valid);
    EXPECT_FALSE(box_intersection(Tko_box2d(), box(0, 0, 4, 4)).valid);
}

TEST(Box2d, Union) {
    // Union takes the outer bounds: x from 0 to 4 and y from -2 to 1.
    expect_box(box_union(box(0, 0, 1, 1), box(3, -2, 4, 0.5)), true, 0, -2, 4, 1);
    Tko_box2d stale;
    stale.xmin = -100; // bounds of an invalid box play no part
    stale.xmax = 100;
    // An invalid side is ignored in either position, and the result equals the other box.
    expect_box(box_union(stale, box(1, 2, 3, 4)), true, 1, 2, 3, 4);
    expect_box(box_union(box(1, 2, 3, 4), stale), true, 1, 2, 3, 4);
    // Two invalid boxes give a default box, not the stale bounds.
    expect_box(box_union(stale, stale), false, 0, 0, 0, 0);
}

TEST(Box2d, ContainsCountsTheBorder) {
    Tko_box2d b = box(0, 0, 4, 2);
    // Points on the border count as inside, but a point just past it does not.
    EXPECT_TRUE(box_contains(b, 2, 1));
    EXPECT_TRUE(box_contains(b, 0, 0));
    EXPECT_TRUE(box_contains(b, 4, 1));
    EXPECT_FALSE(box_contains(b, 4.0000001, 1));
    EXPECT_FALSE(box_contains(b, 2, -1e-9));
    Tko_box2d empty;
    // An invalid box contains nothing, not even the zero point its bounds describe.
    EXPECT_FALSE(box_contains(empty, 0, 0));
}

TEST(Box2d, Extend) {
    Tko_box2d b;
    b.xmin = -5; // an invalid box takes the point whatever its bounds
    // The first extension of an invalid box collapses it to the point and makes it valid; later
    // points grow it to x from 1 to 7 and y from -1 to 6.
    box_extend(b, 3, 4);
    expect_box(b, true, 3, 4, 3, 4);
    // The member extend and the free box_extend are used interchangeably.
    b.extend(1, 6);
    b.extend(2, 5);
    b.extend(7, -1);
    expect_box(b, true, 1, -1, 7, 6);
}

TEST(Affine2d, IdentityScaleAndPointTransform) {
    // A default transform is the identity.
    Tko_affine2d a;
    EXPECT_EQ(a.m00, 1.0);
    EXPECT_EQ(a.m11, 1.0);
    EXPECT_EQ(a.m01 + a.m02 + a.m10 + a.m12, 0.0);
    a.m01 = 1;
    a.m10 = 2;
    // set_scale also clears the shear and translation terms, not just the diagonal.
    a.set_scale(0.5, 3);
    EXPECT_EQ(a.m00, 0.5);
    EXPECT_EQ(a.m11, 3.0);
    EXPECT_EQ(a.m01 + a.m02 + a.m10 + a.m12, 0.0);
    // Both new coordinates come from the old point.
    Tko_affine2d shear;
    // x' = 0*1 + 1*2 + 10 = 12 and y' = 1*1 + 0*2 + 20 = 21. Taking y' from an already updated x
    // would give 32, so the old x must be kept.
    shear.m00 = 0, shear.m01 = 1, shear.m02 = 10;
    shear.m10 = 1, shear.m11 = 0, shear.m12 = 20;
    Tko_point2d p(1, 2);
    shear.transform_point(p);
    EXPECT_EQ(p.x, 12.0);
    EXPECT_EQ(p.y, 21.0);
}

TEST(Affine2d, BoxToBox) {
    Tko_affine2d a;
    a.m01 = 7;
    // Source width 10 maps to width 2, so m00 = 0.2 and m02 = 2 - 0.2*0 = 2. Height 5 maps to 10,
    // so m11 = 2 and m12 = 2. The preset m01 must be cleared.
    a.set_box_to_box(box(0, 0, 10, 5), box(2, 2, 4, 12));
    EXPECT_DOUBLE_EQ(a.m00, 0.2);
    EXPECT_DOUBLE_EQ(a.m02, 2);
    EXPECT_DOUBLE_EQ(a.m11, 2);
    EXPECT_DOUBLE_EQ(a.m12, 2);
    EXPECT_EQ(a.m01, 0.0);
    EXPECT_EQ(a.m10, 0.0);
    // The far corner (10, 5) maps to the far corner (4, 12).
    Tko_point2d p(10, 5);
    a.transform_point(p);
    EXPECT_DOUBLE_EQ(p.x, 4);
    EXPECT_DOUBLE_EQ(p.y, 12);
}

TEST(Affine2d, BoxToBoxDegenerateSourceKeepsScaleOne) {
    Tko_affine2d a;
    // A zero-width source keeps the x scale at 1 and shifts xmin 3 onto 10, so m02 = 7. y scales
    // by 10/5 = 2.
    a.set_box_to_box(box(3, 0, 3, 5), box(10, 0, 20, 10)); // zero width
    EXPECT_EQ(a.m00, 1.0);
    EXPECT_EQ(a.m02, 7.0);
    EXPECT_EQ(a.m11, 2.0);
    // A one-point source must give finite terms with both scales 1, with no division by zero.
    a.set_box_to_box(box(1, 1, 1, 1), box(0, 0, 5, 5)); // a single point
    EXPECT_TRUE(std::isfinite(a.m00) && std::isfinite(a.m02));
    EXPECT_TRUE(std::isfinite(a.m11) && std::isfinite(a.m12));
    EXPECT_EQ(a.m00, 1.0);
    EXPECT_EQ(a.m11, 1.0);
}

TEST(Affine2d, TransformBoxOrdersBoundsAndIgnoresValidFlag) {
    Tko_affine2d flip;
    // Scaling x by -1 turns 1..3 into -3..-1, and the bounds are re-sorted; y 1..2 becomes 2..4.
    flip.set_scale(-1, 2);
    Tko_box2d b = box(1, 1, 3, 2);
    flip.transform_box(b);
    expect_box(b, true, -3, 2, -1, 4);

    Tko_affine2d rot; // quarter turn: the box of all four corner images
    // With x' = -y and y' = x, the corners (0,0), (2,0), (0,1), (2,1) map to (0,0), (0,2), (-1,0),
    // (-1,2), so x spans -1 to 0 and y spans 0 to 2.
    rot.m00 = 0, rot.m01 = -1, rot.m10 = 1, rot.m11 = 0;
    b = box(0, 0, 2, 1);
    rot.transform_box(b);
    expect_box(b, true, -1, 0, 0, 2);

    Tko_box2d invalid;
    invalid.xmin = 1, invalid.ymin = 1, invalid.xmax = 2, invalid.ymax = 3;
    Tko_affine2d id;
    // transform_box marks the result valid from its bounds even when the input box was invalid.
    id.transform_box(invalid);
    expect_box(invalid, true, 1, 1, 2, 3);
}
