/*
 * Checks Tko_segment_func, a set of breakpoints keyed by x, each with a value and a defined flag.
 * It is read by linear interpolation between defined neighbours. The tests cover value_at, set
 * with its exact-key replacement, and the cursor shared by first, next and find. They also cover
 * func_to_object and object_to_func, which convert between a function and the parts of a Tko_op2d.
 */
#include "core/segment_func.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/pp2d.h"

namespace {

struct Bp {
    double x;
    double value;
    bool defined;
};

// Walks the cursor from first to the end, copying each breakpoint.
std::vector<Bp> breakpoints(Tko_segment_func& f) {
    std::vector<Bp> r;
    Bp b{0, 0, false};
    for (bool ok = f.first(b.x, b.value, b.defined); ok; ok = f.next(b.x, b.value, b.defined)) {
        r.push_back(b);
    }
    return r;
}

void expect_breakpoints(Tko_segment_func& f, const std::vector<Bp>& want) {
    const std::vector<Bp> got = breakpoints(f);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "breakpoint " << i;
        EXPECT_DOUBLE_EQ(got[i].value, want[i].value) << "breakpoint " << i;
        EXPECT_EQ(got[i].defined, want[i].defined) << "breakpoint " << i;
    }
}

struct ValueCase {
    double x;
    bool defined;
    double value; // expected output; -99 means left unchanged
};

// v starts at -99 and d at true, so a case can check that value_at wrote d false and left v alone.
void expect_values(const Tko_segment_func& f, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.x);
        double v = -99;
        bool d = true;
        f.value_at(c.x, v, d);
        EXPECT_EQ(d, c.defined);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

void add_part(Tko_op2d& o, std::vector<Tko_point2d> pts) {
    Tko_pp2d* p = o.add_part();
    for (const Tko_point2d& q : pts) {
        p->add_point(q);
    }
}

} // namespace

TEST(SegmentFunc, ValueBetweenAndOutsideBreakpoints) {
    Tko_segment_func f;
    expect_values(f, {{0, false, -99}});
    f.set(10, 3, true);
    f.set(0, 1, true);
    // The keys were set out of order. 5 lies halfway between 0 -> 1 and 10 -> 3, which gives 2;
    // outside the keys nothing is defined.
    expect_values(f,
                  {{5, true, 2}, {10, true, 3}, {0, true, 1}, {-1, false, -99}, {11, false, -99}});
}

TEST(SegmentFunc, UndefinedBreakpointMakesAGap) {
    Tko_segment_func f;
    f.set(0, 1, true);
    // An undefined key leaves both spans that touch it undefined, while the defined key 0 still
    // reads 1.
    f.set(5, 9, false);
    f.set(10, 3, true);
    // At the undefined breakpoint its value is written, but it is undefined.
    expect_values(f, {{5, false, 9}, {2, false, -99}, {7, false, -99}, {0, true, 1}});
}

TEST(SegmentFunc, SingleBreakpointIsDefinedOnlyThere) {
    Tko_segment_func f;
    f.set(4, 2, true);
    // The function is defined at 4 only; 0.001 to either side is undefined.
    expect_values(f, {{4, true, 2}, {3.999, false, -99}, {4.001, false, -99}});
}

TEST(SegmentFunc, SetReplacesOnlyAnExactKey) {
    Tko_segment_func f;
    f.set(1, 5, true);
    f.set(1, 6, false);
    expect_breakpoints(f, {{1, 6, false}});
    // Keys match only when exactly equal, so a key 1e-12 away becomes a new breakpoint.
    f.set(1 + 1e-12, 7, true);
    expect_breakpoints(f, {{1, 6, false}, {1 + 1e-12, 7, true}});
    f.clear();
    expect_breakpoints(f, {});
}

TEST(SegmentFunc, NanDistanceIsNotStored) {
    Tko_segment_func f;
    f.set(1, 5, true);
    f.set(2, 6, true);
    f.set(std::numeric_limits<double>::quiet_NaN(), 0, false);
    expect_breakpoints(f, {{1, 5, true}, {2, 6, true}});
}

TEST(SegmentFunc, CursorFindNextAndEnd) {
    Tko_segment_func f;
    double x = -1, v = -1;
    bool d = false;
    EXPECT_FALSE(f.next(x, v, d)); // no position yet
    EXPECT_FALSE(f.first(x, v, d));
    f.set(0, 1, true);
    f.set(10, 3, false);
    // A missing key returns false, leaves v unchanged and parks the cursor at the end, so the next
    // call to next fails.
    EXPECT_FALSE(f.find(5, v, d));
    EXPECT_EQ(v, -1.0);            // untouched
    EXPECT_FALSE(f.next(x, v, d)); // find left the cursor at the end
    ASSERT_TRUE(f.find(0, v, d));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(d);
    // Insertion keeps the cursor on key 0, so next reaches the new key 5.
    f.set(5, 2, true); // inserting leaves the cursor on 0
    ASSERT_TRUE(f.next(x, v, d));
    EXPECT_EQ(x, 5.0);
    ASSERT_TRUE(f.next(x, v, d));
    EXPECT_EQ(x, 10.0);
    EXPECT_FALSE(d);
    x = v = -7;
    EXPECT_FALSE(f.next(x, v, d));
    // At the end, next writes nothing, so x keeps -7.
    EXPECT_FALSE(f.next(x, v, d)); // stays at the end
    EXPECT_EQ(x, -7.0);
    f.clear();
    EXPECT_FALSE(f.next(x, v, d));
}

TEST(SegmentFunc, FuncToObjectSplitsAtUndefinedBreakpoints) {
    Tko_segment_func f;
    f.set(0, 1, true);
    f.set(1, 2, true);
    f.set(2, 0, false);
    f.set(3, 5, true);
    Tko_op2d o;
    add_part(o, {{9, 9}});
    // The old part {9, 9} is replaced. Defined keys 0 and 1 form one part; the undefined key 2
    // breaks it and is not written; key 3 starts a one-point part.
    func_to_object(f, o);
    ASSERT_EQ(o.count(), 2u);
    ASSERT_EQ(o.part(0)->count(), 2u);
    EXPECT_EQ(o.part(0)->point(0).y, 1.0);
    EXPECT_EQ(o.part(0)->point(1).x, 1.0);
    ASSERT_EQ(o.part(1)->count(), 1u);
    EXPECT_EQ(o.part(1)->point(0).x, 3.0);
    EXPECT_EQ(o.part(1)->point(0).y, 5.0);

    Tko_segment_func gaps;
    gaps.set(0, 0, false);
    gaps.set(1, 0, false);
    // With no defined key, no part is written.
    func_to_object(gaps, o);
    EXPECT_EQ(o.count(), 0u);
}

TEST(SegmentFunc, ObjectToFuncKeysPointsByX) {
    Tko_op2d o;
    add_part(o, {{4, 1}, {2, 5}, {0, 3}});
    Tko_segment_func f;
    f.set(100, 1, true);
    // Keys come from the points' x values, sorted, and the earlier key 100 is gone.
    object_to_func(o, f, false);
    expect_breakpoints(f, {{0, 3, true}, {2, 5, true}, {4, 1, true}});

    Tko_op2d empty;
    empty.add_part();
    // An object whose only part is empty empties the function.
    object_to_func(empty, f, true);
    expect_breakpoints(f, {});
}

TEST(SegmentFunc, ObjectToFuncGapMarkers) {
    Tko_op2d o; // parts given out of x order: they are taken by first x
    add_part(o, {{4, 4}, {6, 0}});
    add_part(o, {});
    add_part(o, {{0, 0}, {2, 2}});
    Tko_segment_func f;
    // Parts are taken in order of first x and the empty one is skipped. The gap from (2, 2) to (4,
    // 4) gets an undefined marker at x 3 with value 3, so 2.5 reads undefined while 1 and 5
    // interpolate.
    object_to_func(o, f, true);
    expect_breakpoints(f, {{0, 0, true}, {2, 2, true}, {3, 3, false}, {4, 4, true}, {6, 0, true}});
    expect_values(f, {{2.5, false, -99}, {1, true, 1}, {5, true, 2}});

    // Without markers the gap interpolates, and 3 reads 3, defined.
    object_to_func(o, f, false);
    expect_values(f, {{3, true, 3}});
}

TEST(SegmentFunc, ObjectToFuncTouchingPartsSetNoMarker) {
    Tko_op2d o;
    add_part(o, {{0, 0}, {2, 2}});
    add_part(o, {{2, 7}, {4, 0}});
    Tko_segment_func f;
    // The parts touch at x 2, which leaves no gap to mark.
    object_to_func(o, f, true);
    // The next part's first point replaces the last point of the previous one.
    expect_breakpoints(f, {{0, 0, true}, {2, 7, true}, {4, 0, true}});
}
