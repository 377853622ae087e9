#include "core/finite2d.h"

#include <limits>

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
