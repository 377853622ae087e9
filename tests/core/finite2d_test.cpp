#include "core/finite2d.h"

#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "core/pp2d.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(Finite2d, ObjectsWithANanOrAnInfinityAnywhere) {
    Tko_op2d object;
    EXPECT_TRUE(object_is_finite(object)) << "no part";
    object.add_part();
    Tko_pp2d* second = object.add_part();
    second->add_point(Tko_point2d(-1e308, 1e308));
    second->add_point(Tko_point2d(std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::denorm_min()));
    EXPECT_TRUE(object_is_finite(object));
    second->resize(1);
    for (const Tko_point2d& bad :
         {Tko_point2d(nan, 0), Tko_point2d(0, -inf), Tko_point2d(inf, 0), Tko_point2d(0, -nan)}) {
        second->add_point(bad);
        EXPECT_FALSE(object_is_finite(object));
        EXPECT_FALSE(path_is_finite(*second));
        EXPECT_FALSE(point_is_finite(bad));
        second->resize(1);
    }
}

// The box and the finiteness come from one pass over the points: the box
// must be the one Tko_box2d::extend grows point by point, bit for bit (NaN,
// infinities and signed zeros included), for open and closed paths, and a
// change of any point, the first included, must be seen.
TEST(Finite2d, OnePassGivesTheBoxOfExtendAndTheFiniteness) {
    std::mt19937_64 random(7);
    const double values[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1e308, 3.5, inf, -inf, nan};
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int i = 0; i < 20000; ++i) {
        Tko_pp2d path;
        Tko_box2d want;
        bool finite = true;
        const int n = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < n; ++k) {
            // Mostly finite values, so that most paths are finite.
            const size_t pick = random() % (random() % 4 == 0 ? 10 : 7);
            const Tko_point2d p(values[pick], values[random() % 7]);
            path.add_point(p);
            want.extend(p.x, p.y);
            finite = finite && point_is_finite(p);
        }
        // A closed path takes the other loop (the one that adds up the
        // orientation); its closing point is one the box already holds.
        if (random() % 2 == 0)
            path.close_ring();
        const Tko_box2d got = path.box();
        ASSERT_EQ(got.valid, want.valid);
        ASSERT_TRUE(same(got.xmin, want.xmin) && same(got.ymin, want.ymin) &&
                    same(got.xmax, want.xmax) && same(got.ymax, want.ymax))
            << "path " << i;
        ASSERT_EQ(path_is_finite(path), finite) << "path " << i;
    }
    Tko_pp2d path;
    path.add_point(Tko_point2d(nan, 0));
    path.add_point(Tko_point2d(1, 1));
    EXPECT_FALSE(path_is_finite(path)) << "a NaN first point";
    path.set_point(0, Tko_point2d(0, 0));
    EXPECT_TRUE(path_is_finite(path)) << "the first point mended";
    path.set_point(1, Tko_point2d(1, inf));
    EXPECT_FALSE(path_is_finite(path)) << "a later point spoiled";
    path.clear();
    EXPECT_TRUE(path_is_finite(path)) << "an empty path";
}

// A box is finite when its bounds and its width and height are.
TEST(Finite2d, BoxesWhoseBoundsOrSpansAreNoFiniteNumbers) {
    struct box_case {
        double xmin, ymin, xmax, ymax;
        bool finite;
    };
    const box_case cases[] = {
        {0, 0, 0, 0, true},    {-1e308, 0, 0, 1e308, true},  {nan, 0, 1, 1, false},
        {0, 0, 1, inf, false}, {-1e308, 0, 1e308, 1, false}, {0, -1.7e308, 1, 1.7e308, false},
    };
    for (const box_case& c : cases) {
        Tko_box2d box(Tko_point2d(c.xmin, c.ymin), Tko_point2d(c.xmax, c.ymax));
        EXPECT_EQ(c.finite, box_is_finite(box))
            << c.xmin << " " << c.ymin << " " << c.xmax << " " << c.ymax;
    }
}

} // namespace
