/*
 * Checks Tko_ticks. tick_step picks the main step for a value range and a wanted count. make_ticks
 * fills the list with main ticks first, then additional ones. Each tick holds a value, a position
 * from the linear map of values onto positions, and a main flag. Tables give the steps and
 * per-range tick counts, and further tests cover downward ranges, remaking, unusable ranges and
 * limits on the additional count.
 */
#include "axes/ticks.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A range and the step tick_step(range, 5) must return for it; 0 means there is no usable step.
struct Step_case {
    double range;
    double step;
};

// Steps come out as 1, 2 or 5 times a power of ten: 1000 gives 200, 7 gives 2, 3 gives 0.5 and
// 1.1e-6 gives 5e-7. The ranges 1e-6, 0 and -5 give 0.
const Step_case step_cases[] = {
    {1000, 200}, {100, 20},    {99, 20},       {12, 2},   {7, 2}, {3, 0.5}, {1, 0.2},
    {0.5, 0.1},  {0.05, 0.01}, {1.1e-6, 5e-7}, {1e-6, 0}, {0, 0}, {-5, 0},
};

// Values of the ticks whose main flag equals main (1 for main, 0 for additional), in list order.
std::vector<double> values(const Tko_ticks& ticks, int main) {
    std::vector<double> out;
    for (int i = 0; i < ticks.count(); ++i) {
        if (ticks.item(i)->main() == main) {
            out.push_back(ticks.item(i)->value());
        }
    }
    return out;
}

struct Ticks_case {
    const char* name;
    double pos_a, pos_b, val_a, val_b;
    std::vector<double> mains;
    // Additional ticks below the first main tick, between each two
    // neighbouring main ticks, and above the last one.
    int subs_below, subs_between, subs_above;
};

// For 2.5..3.7 the main step is 0.2 and the additional step 0.04. So 2.52 and 2.56 fall below 2.6,
// and 3.64 and 3.68 fall above 3.6. With 6 mains that makes 6 + 2 + 5*4 + 2 = 30 ticks.
const Ticks_case ticks_cases[] = {
    {"0..1000", 0, 10, 0, 1000, {0, 200, 400, 600, 800, 1000}, 0, 4, 0},
    {"1000..0", 0, 10, 1000, 0, {0, 200, 400, 600, 800, 1000}, 0, 4, 0},
    {"2.5..3.7", 5, 15, 2.5, 3.7, {2.6, 2.8, 3.0, 3.2, 3.4, 3.6}, 2, 4, 2},
    {"0..0.5", 0, 1, 0, 0.5, {0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0, 4, 0},
    {"-0.3..0.7", 0, 1, -0.3, 0.7, {-0.2, 0, 0.2, 0.4, 0.6}, 2, 4, 2},
};

} // namespace

TEST(Ticks, TickStepTable) {
    for (const Step_case& c : step_cases) {
        EXPECT_DOUBLE_EQ(Tko_ticks::tick_step(c.range, 5), c.step) << "range " << c.range;
    }
}

TEST(Ticks, TickStepWithoutFiniteRangeIsZero) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Tko_ticks::tick_step(inf, 5), 0.0);
    EXPECT_EQ(Tko_ticks::tick_step(std::nan(""), 5), 0.0);
    EXPECT_DOUBLE_EQ(Tko_ticks::tick_step(1e308, 5), 2e307);
}

// Every tick sits where the linear map of the values onto the positions puts
// it; main ticks come first, then additional ones, each in rising order.
TEST(Ticks, WorkedExamples) {
    for (const Ticks_case& c : ticks_cases) {
        SCOPED_TRACE(c.name);
        Tko_ticks ticks;
        ticks.make_ticks(c.pos_a, c.pos_b, c.val_a, c.val_b, 5, 4);
        const std::vector<double> mains = values(ticks, 1);
        ASSERT_EQ(mains.size(), c.mains.size());
        for (size_t i = 0; i < mains.size(); ++i) {
            EXPECT_NEAR(mains[i], c.mains[i], 1e-9) << i;
        }
        const std::vector<double> subs = values(ticks, 0);
        // Additional ticks in each gap between neighbouring main ticks, times the number of gaps.
        const size_t between = (mains.size() - 1) * size_t(c.subs_between);
        EXPECT_EQ(subs.size(), size_t(c.subs_below) + between + size_t(c.subs_above));
        int below = 0, above = 0;
        for (double v : subs) {
            below += v < mains.front();
            above += v > mains.back();
        }
        EXPECT_EQ(below, c.subs_below);
        EXPECT_EQ(above, c.subs_above);

        const double lo = std::min(c.val_a, c.val_b);
        // a is the position of the smaller value, and scale carries a sign. For 1000..0 on 0..10
        // the scale is -0.01, so value 40 lands at 10 - 0.4 = 9.6.
        const double a = c.val_a < c.val_b ? c.pos_a : c.pos_b;
        const double scale = (c.val_a < c.val_b ? c.pos_b - c.pos_a : c.pos_a - c.pos_b) /
                             std::fabs(c.val_b - c.val_a);
        for (int i = 0; i < ticks.count(); ++i) {
            const Tko_tick* t = ticks.item(i);
            EXPECT_DOUBLE_EQ(t->position(), a + (t->value() - lo) * scale) << i;
            if (i > 0 && t->main() == ticks.item(i - 1)->main()) {
                EXPECT_LT(ticks.item(i - 1)->value(), t->value()) << i;
            }
            if (i > 0) {
                // Main flags never rise along the list, so no main tick follows an additional one.
                EXPECT_LE(t->main(), ticks.item(i - 1)->main()) << "main after additional " << i;
            }
        }
    }
}

TEST(Ticks, DownwardRangeKeepsEachValueAtItsPosition) {
    Tko_ticks ticks;
    ticks.make_ticks(0, 10, 1000, 0, 5, 4);
    // The count is 6 main plus 20 additional ticks.
    ASSERT_EQ(ticks.count(), 26);
    EXPECT_EQ(ticks.item(0)->value(), 0.0);
    EXPECT_EQ(ticks.item(0)->position(), 10.0);
    EXPECT_EQ(ticks.item(5)->value(), 1000.0);
    EXPECT_EQ(ticks.item(5)->position(), 0.0);
    EXPECT_EQ(ticks.item(6)->main(), 0);
    EXPECT_DOUBLE_EQ(ticks.item(6)->value(), 40.0);
    EXPECT_DOUBLE_EQ(ticks.item(6)->position(), 9.6);
}

TEST(Ticks, FirstAdditionalTickAndRemake) {
    Tko_ticks ticks;
    ticks.make_ticks(0, 10, 0, 1000, 5, 4);
    EXPECT_DOUBLE_EQ(ticks.item(6)->value(), 40.0);
    EXPECT_DOUBLE_EQ(ticks.item(6)->position(), 0.4);

    // Remaking replaces the earlier ticks. The first tick is now 2.6, at 5 + 0.1/1.2 * 10, about
    // 5.83.
    ticks.make_ticks(5, 15, 2.5, 3.7, 5, 4);
    EXPECT_EQ(ticks.count(), 30);
    EXPECT_NEAR(ticks.item(0)->value(), 2.6, 1e-12);
    EXPECT_NEAR(ticks.item(0)->position(), 5 + 0.1 / 1.2 * 10, 1e-9);
}

// Ranges without a usable step, and lower values too far from zero for the
// 32-bit start index, give no ticks and end at once.
TEST(Ticks, RangesOutsideTheLimitsGiveNoTicks) {
    const double inf = std::numeric_limits<double>::infinity();
    // For example, 2147483648..2147483653 has step 1, which puts lo/step at 2^31. The span of
    // -1e308..1e308 exceeds the largest double. 1e300..1e300+1e285 has a finite step, but lo/step
    // lies far beyond 32 bits.
    const struct {
        double lo, hi;
    } cases[] = {
        {3, 3},
        {0, 1e-6},
        {5, 5 + 1e-7},
        {std::nan(""), 1},
        {0, inf},
        {-inf, 0},
        {-1e308, 1e308},
        {1e12, 1e12 + 10},
        {-1e12 - 10, -1e12},
        {2147483648, 2147483653},
        {-2147483648.0, -2147483643.0},
        {1e300, 1e300 + 1e285},
    };
    Tko_ticks ticks;
    for (const auto& c : cases) {
        // A good range is made first each time, so a count of 0 shows the failed call also cleared
        // the old ticks.
        ticks.make_ticks(0, 10, 0, 1, 5, 4);
        ticks.make_ticks(0, 10, c.lo, c.hi, 5, 4);
        EXPECT_EQ(ticks.count(), 0) << c.lo << " " << c.hi;
    }
}

TEST(Ticks, RangesAtTheLimitsStillGetTicks) {
    Tko_ticks ticks;
    // Step 1: lo / step is the largest and the smallest start index that fit.
    ticks.make_ticks(0, 5, 2147483642.0, 2147483647.0, 5, 4);
    EXPECT_EQ(values(ticks, 1).size(), 6u);
    EXPECT_EQ(values(ticks, 0).size(), 20u);
    // Unlike -2147483648 in the table above, -2147483647 is still accepted as a start.
    ticks.make_ticks(0, 5, -2147483647.0, -2147483642.0, 5, 4);
    EXPECT_EQ(values(ticks, 1).size(), 6u);
    // The widest finite ranges.
    ticks.make_ticks(0, 10, 0, 1e308, 5, 4);
    EXPECT_EQ(values(ticks, 1).size(), 6u);
    EXPECT_EQ(values(ticks, 0).size(), 20u);
    ticks.make_ticks(0, 10, -8e307, 8e307, 5, 4);
    EXPECT_EQ(values(ticks, 1).size(), 3u);
}

TEST(Ticks, AdditionalTickCountOutsideItsLimitsGivesMainTicksOnly) {
    Tko_ticks ticks;
    // Counts below 0 or above 1000 drop the additional ticks but keep the 6 main ones.
    for (int nsub : {-1, -7, 1001, std::numeric_limits<int>::max()}) {
        ticks.make_ticks(0, 10, 0, 1000, 5, nsub);
        EXPECT_EQ(values(ticks, 1).size(), 6u) << nsub;
        EXPECT_EQ(values(ticks, 0).size(), 0u) << nsub;
    }
    ticks.make_ticks(0, 10, 0, 1000, 5, 0);
    EXPECT_EQ(ticks.count(), 6);
    ticks.make_ticks(0, 10, 0, 1000, 5, 1000);
    // 1000 additional ticks in each of the 5 gaps between the 6 mains.
    EXPECT_EQ(values(ticks, 0).size(), 5u * 1000u);
}
