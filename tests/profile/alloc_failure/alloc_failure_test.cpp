// Owners that meet an allocation that fails: each chosen allocation fails in
// turn, and nothing the owner made before it stays behind.
#include <shapefil.h>

#include <new>

#include <gtest/gtest.h>

#include "../profile_test_support.h"
#include "arcgis/arcgis_axes.h"
#include "axes/axis2d_builder.h"
#include "failing_new.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"

using namespace profile_test;

namespace {

// Disarms the allocator when a test ends, however it ends.
struct disarm {
    ~disarm() { failing_new::reset(); }
};

TEST(AllocationFailure, TheDrawingGroupBuilderLeaksNoHolder) {
    disarm guard;
    int failures = 0;
    for (long count = 0;; ++count) {
        const long before = failing_new::live_blocks();
        failing_new::fail_after(count);
        try {
            Tko_arcgis_axes axes;
            failing_new::reset();
            break;
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        failing_new::reset();
        EXPECT_EQ(before, failing_new::live_blocks()) << "allocation " << count << " failed";
    }
    EXPECT_GE(failures, 6) << "at least one failure for each of the six holders";
}

// The allocation right after each allocation of the axis parameters' size
// fails in turn, one build each: the one after the parameters of the relief
// fails inside the build of its axes. Each build ends with 1, and the
// sanitizer build's leak checker finds nothing left behind.
TEST(AllocationFailure, TheAxisParametersOfAnOutputGoWhenItsBuildThrows) {
    disarm guard;
    scene s;
    s.add_layer("sect", SHPT_ARC, name_field, {line({0, 0, 100, 0}, "a")});
    s.add_layer("relief", SHPT_ARC, value_field, vertical_isolines({{20, "50"}, {80, "20"}}));
    s.open();
    const auto build = [&s](const std::string& folder) {
        Tko_selvor_params params;
        set_basics(params, s, "sect", 0, "relief", "ABS", 0.0005, 0.002,
                   s.out(folder + "/ramrl.shp"));
        return run_profile(&params);
    };
    failing_new::fail_after_size(sizeof(Tko_axis2d_params), -1);
    ASSERT_EQ(0, build("whole"));
    const long sites = failing_new::sized_allocations();
    failing_new::reset();
    ASSERT_GT(sites, 0);
    bool in_the_axes = false;
    for (long skip = 0; skip < sites; ++skip) {
        const std::string folder = "fail" + std::to_string(skip);
        failing_new::fail_after_size(sizeof(Tko_axis2d_params), skip);
        const int result = build(folder);
        failing_new::reset();
        EXPECT_TRUE(failing_new::failed()) << skip;
        EXPECT_EQ(1, result) << skip;
        // The relief shapefile is written, its axes are not.
        in_the_axes = in_the_axes || (file_exists(s.out(folder + "/ramrl.shp")) &&
                                      !file_exists(s.out(folder + "/ramrl_axis.shp")));
    }
    EXPECT_TRUE(in_the_axes) << "no allocation failed in the axes of the relief";
}

} // namespace
