/*
 * Tests Tko_pp2d, a point path with a cached bounding box and a dirty flag, and Tko_op2d, an
 * object that owns a list of paths. Every edit to a path marks it dirty, and box() rebuilds the
 * cache and clears the flag. The orientation tests call box() before each orientation() check
 * after refilling. contains applies an even-odd ring test and leaves the cache untouched, and an
 * object counts its parts even-odd. transform_object marks each part dirty.
 */
#include "core/pp2d.h"

#include <initializer_list>

#include <gtest/gtest.h>

namespace {

// Clears first, so the path is always dirty afterwards.
void fill(Tko_pp2d& p, std::initializer_list<Tko_point2d> pts) {
    p.clear();
    for (const Tko_point2d& q : pts) {
        p.add_point(q);
    }
}

// Compares coordinates exactly, not within a tolerance.
void expect_points(const Tko_pp2d& p, std::initializer_list<Tko_point2d> pts) {
    ASSERT_EQ(p.count(), pts.size());
    unsigned i = 0;
    for (const Tko_point2d& q : pts) {
        EXPECT_EQ(p.point(i).x, q.x) << "point " << i;
        EXPECT_EQ(p.point(i).y, q.y) << "point " << i;
        ++i;
    }
}

} // namespace

TEST(Pp2d, NewPathAndCacheLifecycle) {
    Tko_pp2d p;
    EXPECT_EQ(p.count(), 0u);
    // A new path is not dirty, and its empty cache gives an invalid box and orientation 0.
    EXPECT_FALSE(p.dirty());
    EXPECT_FALSE(p.box().valid);
    EXPECT_EQ(p.orientation(), 0);

    p.add_point(Tko_point2d(1, 2));
    p.add_point(Tko_point2d(-3, 5));
    EXPECT_TRUE(p.dirty());
    // Rebuilding gives x from -3 to 1 and y from 2 to 5, and clears the flag.
    Tko_box2d b = p.box();
    EXPECT_FALSE(p.dirty());
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.xmin, -3.0);
    EXPECT_EQ(b.ymin, 2.0);
    EXPECT_EQ(b.xmax, 1.0);
    EXPECT_EQ(b.ymax, 5.0);

    // Editing a point marks the path dirty, and the next box() picks up the new x.
    p.set_point(0, Tko_point2d(10, 0));
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.box().xmax, 10.0);

    p.clear();
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.count(), 0u);
    EXPECT_FALSE(p.box().valid);
}

TEST(Pp2d, ResizeKeepsStateOnSameCount) {
    Tko_pp2d p;
    fill(p, {{1, 1}, {2, 2}});
    // Resizing to the same count leaves the flag as it was. Growing appends points at the origin
    // and shrinking drops the tail; both mark the path dirty.
    p.resize(2);
    EXPECT_TRUE(p.dirty()); // stale stays stale
    p.box();
    p.resize(2);
    EXPECT_FALSE(p.dirty()); // fresh stays fresh
    p.resize(4);
    EXPECT_TRUE(p.dirty());
    expect_points(p, {{1, 1}, {2, 2}, {0, 0}, {0, 0}});
    p.box();
    p.resize(1);
    EXPECT_TRUE(p.dirty());
    expect_points(p, {{1, 1}});
}

TEST(Pp2d, FirstLastLengthOfShortPaths) {
    Tko_pp2d p;
    // An empty path gives origin points and length 0, and a single point also has length 0.
    EXPECT_EQ(p.first_point().x, 0.0);
    EXPECT_EQ(p.last_point().y, 0.0);
    EXPECT_EQ(p.length(), 0.0);
    p.add_point(Tko_point2d(3, 3));
    EXPECT_EQ(p.length(), 0.0);
    p.add_point(Tko_point2d(6, 7));
    p.add_point(Tko_point2d(6, 17));
    // Segment lengths add up: (3,3) to (6,7) is 5 and (6,7) to (6,17) is 10, giving 15.
    EXPECT_EQ(p.length(), 15.0);
    EXPECT_EQ(p.first_point().x, 3.0);
    EXPECT_EQ(p.last_point().y, 17.0);
}

TEST(Pp2d, AssignAndAppend) {
    Tko_pp2d abc;
    fill(abc, {{1, 0}, {2, 0}, {3, 0}});
    Tko_pp2d p;
    fill(p, {{9, 9}});
    // true appends the other path reversed, and false appends it in order.
    p.append(abc, true);
    expect_points(p, {{9, 9}, {3, 0}, {2, 0}, {1, 0}});
    p.append(abc, false);
    expect_points(p, {{9, 9}, {3, 0}, {2, 0}, {1, 0}, {1, 0}, {2, 0}, {3, 0}});

    Tko_pp2d self;
    fill(self, {{1, 1}, {2, 2}});
    // A path can be appended to itself reversed; only its original two points are used.
    self.append(self, true);
    expect_points(self, {{1, 1}, {2, 2}, {2, 2}, {1, 1}});

    Tko_pp2d copy;
    fill(copy, {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}});
    copy.box();
    // assign replaces the points and marks the path dirty although its cache was fresh, so box()
    // reflects the new points.
    copy.assign(abc);
    expect_points(copy, {{1, 0}, {2, 0}, {3, 0}});
    EXPECT_TRUE(copy.dirty());
    EXPECT_EQ(copy.box().xmax, 3.0);
}

TEST(Pp2d, ClosedRingsAndCloseRing) {
    Tko_pp2d p;
    // With fewer than two points, close_ring fails and leaves the path unchanged.
    EXPECT_FALSE(p.close_ring());
    p.add_point(Tko_point2d(1, 1));
    EXPECT_FALSE(p.close_ring());
    expect_points(p, {{1, 1}});

    p.add_point(Tko_point2d(2, 1));
    EXPECT_FALSE(p.is_closed());
    // Closing appends a copy of the first point. A ring already closed returns true and adds
    // nothing.
    EXPECT_TRUE(p.close_ring());
    expect_points(p, {{1, 1}, {2, 1}, {1, 1}});
    EXPECT_TRUE(p.is_closed());
    EXPECT_TRUE(p.close_ring()); // already closed: unchanged
    EXPECT_EQ(p.count(), 3u);

    Tko_pp2d nearly;
    fill(nearly, {{0, 0}, {4, 0}, {4, 4}, {0, 1e-12}});
    // Closure is exact: a gap of 1e-12 leaves the ring open, and an open ring contains no point.
    EXPECT_FALSE(nearly.is_closed());
    EXPECT_FALSE(nearly.contains(2, 2));
}

TEST(Pp2d, OrientationOfClosedPaths) {
    Tko_pp2d p;
    // Orientation 2 means counter-clockwise and 1 clockwise. Open or zero-area paths give 0.
    fill(p, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    p.box();
    EXPECT_EQ(p.orientation(), 2); // counter-clockwise
    fill(p, {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
    p.box();
    EXPECT_EQ(p.orientation(), 1); // clockwise
    fill(p, {{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    p.box();
    EXPECT_EQ(p.orientation(), 0); // not closed
    fill(p, {{0, 0}, {2, 0}, {4, 0}, {0, 0}});
    p.box();
    EXPECT_EQ(p.orientation(), 0); // flat
}

struct RingCase {
    const char* name;
    std::initializer_list<Tko_point2d> ring;
    double x, y;
    bool inside;
};

TEST(Pp2d, PointInRing) {
    const std::initializer_list<Tko_point2d> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const std::initializer_list<Tko_point2d> triangle = {{0, 0}, {4, 0}, {2, 4}, {0, 0}};
    const std::initializer_list<Tko_point2d> diamond = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    const std::initializer_list<Tko_point2d> cup = {{0, 0}, {2, 2}, {-2, 2}, {0, 0}};
    const std::initializer_list<Tko_point2d> cap = {{0, 0}, {2, -2}, {-2, -2}, {0, 0}};
    // Edges and corners of the square count as inside, but the triangle's apex does not. The
    // diamond, cup and cap cases put the point level with a ring vertex. A vertex the ring passes
    // through must count once, and one the ring only touches must not change the answer.
    const RingCase cases[] = {
        {"square centre", square, 2, 2, true},
        {"square right of it", square, 5, 2, false},
        {"square left of it", square, -1, 2, false},
        {"square right edge", square, 4, 2, true},
        {"square top edge", square, 2, 4, true},
        {"square top right corner", square, 4, 4, true},
        {"square top left corner", square, 0, 4, true},
        {"square bottom left corner", square, 0, 0, true},
        {"square above", square, 2, 4.5, false},
        {"triangle apex", triangle, 2, 4, false},
        {"triangle base", triangle, 2, 0, true},
        {"triangle slanted edge", triangle, 1, 2, true},
        {"triangle inside", triangle, 2, 1, true},
        {"ray crosses a vertex once", diamond, 1, 0, true},
        {"ray crosses a vertex outside", diamond, 3, 0, false},
        {"ray touches a vertex from above", cup, 1, 0, false},
        {"ray touches a vertex from below", cap, 1, 0, false},
        {"too short", {{0, 0}, {0, 0}}, 0, 0, false},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tko_pp2d p;
        fill(p, c.ring);
        EXPECT_EQ(p.contains(c.x, c.y), c.inside);
        // contains neither reads nor rebuilds the cache, so the path stays dirty.
        EXPECT_TRUE(p.dirty()); // the test neither reads nor rebuilds the cache
    }
}

TEST(Op2d, PartsAreOwnedAndDeepCopied) {
    Tko_op2d o;
    EXPECT_EQ(o.count(), 0u);
    // The object owns the new part and returns a pointer to it for filling.
    Tko_pp2d* first = o.add_part();
    first->add_point(Tko_point2d(1, 2));
    for (int i = 0; i < 100; ++i) {
        o.add_part();
    }
    // Parts keep their addresses while the list grows, so pointers taken earlier stay usable.
    EXPECT_EQ(o.part(0), first); // parts do not move when the list grows
    // Shrinking keeps the first parts with their points, and growing adds empty parts.
    o.resize(3);
    EXPECT_EQ(o.count(), 3u);
    EXPECT_EQ(o.part(0)->count(), 1u);
    EXPECT_EQ(o.part(2)->count(), 0u);
    o.resize(5);
    EXPECT_EQ(o.part(4)->count(), 0u);

    Tko_op2d copy;
    copy.add_part()->add_point(Tko_point2d(7, 7));
    // assign replaces copy's own part with deep copies, so editing the copy leaves o unchanged.
    copy.assign(o);
    ASSERT_EQ(copy.count(), 5u);
    EXPECT_EQ(copy.part(0)->point(0).y, 2.0);
    EXPECT_EQ(copy.part(1)->count(), 0u);
    copy.part(0)->set_point(0, Tko_point2d(0, 0));
    EXPECT_EQ(o.part(0)->point(0).y, 2.0);

    o.clear();
    EXPECT_EQ(o.count(), 0u);
}

TEST(Op2d, BoxIsUnionOfParts) {
    Tko_op2d o;
    EXPECT_FALSE(o.box().valid);
    o.add_part();
    o.add_part();
    // Parts without points give an invalid box and contain nothing.
    EXPECT_FALSE(o.box().valid);
    EXPECT_FALSE(o.contains_xy(0, 0));
    o.part(0)->add_point(Tko_point2d(1, 1));
    o.part(1)->add_point(Tko_point2d(-2, 5));
    Tko_box2d b = o.box();
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(b.xmin, -2.0);
    EXPECT_EQ(b.ymax, 5.0);
    // The object box is rebuilt from the parts on each call, so a part edit shows at once.
    o.part(1)->set_point(0, Tko_point2d(9, 9)); // not cached at object level
    EXPECT_EQ(o.box().xmax, 9.0);
}

TEST(Op2d, NestedRingsCountEvenOddInEitherDirection) {
    const double outer[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const double inner[][2] = {{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}};
    // All four combinations of ring directions must give the same even-odd answers.
    for (int reverse_outer = 0; reverse_outer < 2; ++reverse_outer) {
        for (int reverse_inner = 0; reverse_inner < 2; ++reverse_inner) {
            Tko_op2d o;
            Tko_pp2d* a = o.add_part();
            Tko_pp2d* b = o.add_part();
            for (int i = 0; i < 5; ++i) {
                const double* p = outer[reverse_outer ? 4 - i : i];
                const double* q = inner[reverse_inner ? 4 - i : i];
                a->add_point(Tko_point2d(p[0], p[1]));
                b->add_point(Tko_point2d(q[0], q[1]));
            }
            EXPECT_TRUE(o.contains_xy(1, 5));
            EXPECT_FALSE(o.contains(Tko_point2d(5, 5)));
            EXPECT_FALSE(o.contains_xy(3, 5)); // on the hole's edge: in both rings, even
            EXPECT_FALSE(o.contains_xy(5, 5));
            EXPECT_FALSE(o.contains_xy(11, 5));
        }
    }
}

TEST(Op2d, OpenPartsNeverContain) {
    Tko_op2d o;
    Tko_pp2d* p = o.add_part();
    // Four points without a repeated first point make an open path, so even the square's centre is
    // outside.
    fill(*p, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_FALSE(o.contains_xy(2, 2));
}

TEST(Affine2d, TransformObjectMarksEveryPartStale) {
    Tko_op2d o;
    fill(*o.add_part(), {{1, 2}, {3, 4}});
    fill(*o.add_part(), {{5, 6}});
    o.box();
    Tko_affine2d id;
    // Even the identity transform marks each part dirty.
    id.transform_object(o);
    EXPECT_TRUE(o.part(0)->dirty());
    EXPECT_TRUE(o.part(1)->dirty());
    expect_points(*o.part(0), {{1, 2}, {3, 4}});

    Tko_affine2d scale;
    scale.set_scale(0.5, 2);
    scale.transform_object(o);
    // Scaling x by 0.5 and y by 2 maps (1,2) to (0.5,4) and (5,6) to (2.5,12).
    expect_points(*o.part(0), {{0.5, 4}, {1.5, 8}});
    expect_points(*o.part(1), {{2.5, 12}});
    // box() rebuilds the stale parts, so ymax becomes 12.
    EXPECT_EQ(o.box().ymax, 12.0);
}
