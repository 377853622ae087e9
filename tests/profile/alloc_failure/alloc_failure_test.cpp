// Owners that meet an allocation that fails: each chosen allocation fails in
// turn, and nothing the owner made before it stays behind.
#include <shapefil.h>

#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "../profile_test_support.h"
#include "arcgis/arcgis_axes.h"
#include "arcgis/arcgis_ptr_feature_layer.h"
#include "axes/axis2d_builder.h"
#include "axes/file_dbf.h"
#include "controls/arcgis_layers_check_list_box.h"
#include "controls/arcgis_layers_combo_box.h"
#include "controls/arcgis_objects_combo_box.h"
#include "failing_new.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_form.h"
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

// Makes an object again and again, the allocation `from` failing in the
// first round, the one after it in the second, and so on until a round in
// which none failed. Each round that ends in std::bad_alloc leaves exactly the
// blocks alive that were alive before it. Gives the number of such rounds.
template <class Make> int fail_each_allocation(const char* what, Make make, long from = 0) {
    make(); // whatever is made once for the whole program is made now
    int failures = 0;
    for (long count = from;; ++count) {
        const long before = failing_new::live_blocks();
        failing_new::fail_after(count);
        try {
            auto made = make();
            failing_new::reset();
        } catch (const std::bad_alloc&) {
            failing_new::reset();
            ++failures;
            EXPECT_EQ(before, failing_new::live_blocks()) << what << ": allocation " << count;
            continue;
        }
        if (!failing_new::failed())
            return failures;
    }
}

// The allocations that make() asks for.
template <class Make> long allocations_of(Make make) {
    const long before = failing_new::allocations();
    make();
    return failing_new::allocations() - before;
}

// The objects that make several others in their constructor: whichever
// allocation fails, what was made before it goes. A crossing panel that
// cannot be made is not left among its owner's components either, where the
// owner would free it a second time.
TEST(AllocationFailure, ConstructorsLeaveNothingBehind) {
    disarm guard;
    EXPECT_GE(
        fail_each_allocation("parameter set", [] { return std::make_unique<Tko_selvor_params>(); }),
        7)
        << "at least one failure for each of the seven parts";
    EXPECT_GE(
        fail_each_allocation("run object", [] { return std::make_unique<Tko_selvor_execute>(); }),
        15)
        << "at least one failure for each of the fifteen objects";
    TComponent owner(nullptr);
    EXPECT_GE(fail_each_allocation(
                  "crossing panel",
                  [&owner] { return std::make_unique<Tko_arcmap_prfcross_panel>(&owner); }),
              3)
        << "the panel, its layer holder and its working list at least";
    EXPECT_EQ(0, owner.ComponentCount);
}

// The pickers hold their lists of layers or object ids from their
// initializers on: a failure while they build their children frees the list.
TEST(AllocationFailure, PickersLeaveNothingBehind) {
    disarm guard;
    TComponent owner(nullptr);
    EXPECT_GE(fail_each_allocation(
                  "layer picker",
                  [&owner] { return std::make_unique<Tko_arcgis_layers_combo_box>(&owner); }),
              2);
    EXPECT_GE(fail_each_allocation(
                  "layer check list",
                  [&owner] { return std::make_unique<Tko_arcgis_layers_check_list_box>(&owner); }),
              2);
    EXPECT_GE(fail_each_allocation(
                  "object picker",
                  [&owner] { return std::make_unique<Tko_arcgis_objects_combo_box>(&owner); }),
              2);
    EXPECT_EQ(0, owner.ComponentCount);
}

// Lists that own their items: an item made while the list cannot grow goes
// at once rather than stay behind, unowned.
TEST(AllocationFailure, OwningListsLoseNoItemWhenTheyCannotGrow) {
    disarm guard;
    EXPECT_GE(fail_each_allocation("dBASE field definitions",
                                   [] {
                                       auto defs = std::make_unique<Tko_dbf_prpdefs>();
                                       for (int i = 0; i < 5; ++i)
                                           defs->add_prpdef();
                                       return defs;
                                   }),
              8)
        << "five definitions and three growths of the list at least";
    EXPECT_GE(fail_each_allocation("crossing list",
                                   [] {
                                       auto list = std::make_unique<Tko_selvor_crosses_params>();
                                       for (int i = 0; i < 5; ++i)
                                           list->add_new();
                                       return list;
                                   }),
              8);
}

// The dialog makes its parameter set, layer holder and list of used names
// last, after its controls: each allocation of those three fails in turn,
// and the ones made before it go with the controls.
TEST(AllocationFailure, TheDialogsOwnObjectsGoWhenOneCannotBeMade) {
    disarm guard;
    const auto dialog = [] { return std::make_unique<Tko_selvor_form>(nullptr); };
    dialog(); // whatever is made once for the whole program is made now
    const long own = allocations_of([] {
        auto params = std::make_unique<Tko_selvor_params>();
        auto feature_layer = std::make_unique<Tko_arcgis_ptr_feature_layer>();
        auto used_file_names = std::make_unique<TStringList>();
    });
    const long whole = allocations_of(dialog);
    ASSERT_GT(whole, own);
    EXPECT_EQ(own, fail_each_allocation("dialog", dialog, whole - own));
}

// The allocation right after each allocation of the axis parameters' size
// fails in turn, one build each: the one after the parameters of the relief
// fails inside the build of its axes. Each build ends with 1, says that
// memory ran out, and the sanitizer build's leak checker finds nothing left
// behind.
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
        EXPECT_EQ(u8"Недостаточно свободной памяти.", ko_win::take_error_description()) << skip;
        EXPECT_TRUE(failing_new::failed()) << skip;
        EXPECT_EQ(1, result) << skip;
        // The relief shapefile is written, its axes are not.
        in_the_axes = in_the_axes || (file_exists(s.out(folder + "/ramrl.shp")) &&
                                      !file_exists(s.out(folder + "/ramrl_axis.shp")));
    }
    EXPECT_TRUE(in_the_axes) << "no allocation failed in the axes of the relief";
}

} // namespace
