/*
 * Tests the two-dimensional axis builder and its element lists. build takes the axis flags, a
 * frame (x0..x1, y0..y1) and value ranges (vx0..vx1, vy0..vy1) and replaces the elements of any
 * earlier build. It returns 0 when it succeeds and 1 for input that is not finite. Line elements
 * carry a type and a multi-part object, and label elements a type, text, anchor and height. Both
 * kinds of list can be appended, resized and sorted stably by type rank.
 */
#include "axes/axis2d_builder.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "axes/axis2d_elems.h"
#include "core/pp2d.h"

namespace {

// Collects the element types in list order, so that a whole build can be compared in one
// expectation.
std::vector<int> geom_types(const Tko_axis2d_geom_elems& elems) {
    std::vector<int> out;
    for (int i = 0; i < elems.count(); ++i) {
        out.push_back(elems.item(i)->type());
    }
    return out;
}

std::vector<std::string> label_texts(const Tko_axis2d_text_elems& elems) {
    std::vector<std::string> out;
    for (int i = 0; i < elems.count(); ++i) {
        out.push_back(elems.item(i)->text());
    }
    return out;
}

// Each flag is an unsigned char where 0 turns that axis off. The tests pass only 0 and 1.
Tko_axis2d_params flags(unsigned char horizontal, unsigned char vertical, unsigned char middle) {
    Tko_axis2d_params p;
    p.set_horizontal_axis(horizontal);
    p.set_vertical_axis(vertical);
    p.set_middle_axis(middle);
    return p;
}

} // namespace

// By default the horizontal and vertical axes are on and the middle axis is off. assign copies all
// three flags.
TEST(Axis2dParams, DefaultsAndAssign) {
    Tko_axis2d_params p;
    EXPECT_EQ(p.horizontal_axis(), 1);
    EXPECT_EQ(p.vertical_axis(), 1);
    EXPECT_EQ(p.middle_axis(), 0);
    p.assign(flags(0, 0, 1));
    EXPECT_EQ(p.horizontal_axis(), 0);
    EXPECT_EQ(p.vertical_axis(), 0);
    EXPECT_EQ(p.middle_axis(), 1);
}

// A fresh builder spans 0..1 in both frame and value ranges and holds no elements.
TEST(Axis2dBuilder, NewBuilderSpansZeroToOne) {
    Tko_axis2d_builder b;
    const double got[] = {b.x0(), b.x1(), b.y0(), b.y1(), b.vx0(), b.vx1(), b.vy0(), b.vy1()};
    const double want[] = {0, 1, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(got[i], want[i]) << i;
    }
    EXPECT_EQ(b.geom_elems()->count(), 0);
    EXPECT_EQ(b.axis_params()->horizontal_axis(), 1);
}

TEST(Axis2dBuilder, DefaultFlagsGiveLeftAndBottomAxes) {
    Tko_axis2d_builder b;
    // Frame 0..20 by 0..10, x values 0..1000 and y values -40..40. Each axis gives its line (type
    // 1), its additional marks (3) and its main marks (2), the vertical axis first. Its line ends
    // at (0, 10) and the bottom line ends at (20, 0). Labels go y first, -40 to 40 by 20, then x,
    // 0 to 1000 by 200: 5 + 6 = 11.
    ASSERT_EQ(b.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, -40, 40), 0);
    EXPECT_EQ(geom_types(*b.geom_elems()), (std::vector<int>{1, 3, 2, 1, 3, 2}));
    const Tko_pp2d* vertical = b.geom_elems()->item(0)->object()->part(0);
    EXPECT_EQ(vertical->point(1).x, 0.0);
    EXPECT_EQ(vertical->point(1).y, 10.0);
    const Tko_pp2d* bottom = b.geom_elems()->item(3)->object()->part(0);
    EXPECT_EQ(bottom->point(1).x, 20.0);
    EXPECT_EQ(bottom->point(1).y, 0.0);
    EXPECT_EQ(label_texts(*b.text_elems()),
              (std::vector<std::string>{"-40", "-20", "0", "20", "40", "0", "200", "400", "600",
                                        "800", "1000"}));
}

// The middle axis adds three more line elements, at indices 6 to 8, at half the frame height (y =
// 5). It also copies the six x labels (items 5 to 10) as items 11 to 16, each anchored 0.6 below
// that line.
TEST(Axis2dBuilder, MiddleAxisRepeatsTheBottomAxisAtMidHeight) {
    Tko_axis2d_builder b;
    Tko_axis2d_params* p = new Tko_axis2d_params();
    p->set_middle_axis(1);
    b.build(*p, 0, 20, 0, 10, 0, 1000, -40, 40);
    delete p; // the builder keeps its own copy
    EXPECT_EQ(b.axis_params()->middle_axis(), 1);
    ASSERT_EQ(b.geom_elems()->count(), 9);
    const Tko_pp2d* middle = b.geom_elems()->item(6)->object()->part(0);
    EXPECT_EQ(middle->point(0).y, 5.0);
    EXPECT_EQ(middle->point(1).y, 5.0);
    ASSERT_EQ(b.text_elems()->count(), 17);
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(b.text_elems()->item(11 + i)->text(), b.text_elems()->item(5 + i)->text());
        EXPECT_DOUBLE_EQ(b.text_elems()->item(11 + i)->anchor().y, 5 - 0.6);
    }
}

// A build with every flag off empties both lists but still takes the new frame and ranges. A later
// build with only the horizontal flag gives just the bottom axis: three lines and six labels.
TEST(Axis2dBuilder, EachBuildReplacesTheLast) {
    Tko_axis2d_builder b;
    b.build(flags(1, 1, 1), 0, 20, 0, 10, 0, 1000, -40, 40);
    EXPECT_EQ(b.build(flags(0, 0, 0), 1, 2, 3, 4, 5, 6, 7, 8), 0);
    EXPECT_EQ(b.geom_elems()->count(), 0);
    EXPECT_EQ(b.text_elems()->count(), 0);
    EXPECT_EQ(b.x0(), 1.0);
    EXPECT_EQ(b.vy1(), 8.0);

    b.build(flags(1, 0, 0), 0, 20, 0, 10, 0, 1000, -40, 40);
    EXPECT_EQ(geom_types(*b.geom_elems()), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(b.text_elems()->count(), 6);
}

// A drawing whose values are all equal gets its axis lines without ticks.
TEST(Axis2dBuilder, FlatValuesGiveBareAxisLines) {
    Tko_axis2d_builder b;
    // With vy0 equal to vy1 the vertical axis keeps only its line (type 1) and has no labels. The
    // bottom axis still gives 1, 3, 2 and its six labels.
    EXPECT_EQ(b.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, 12, 12), 0);
    EXPECT_EQ(geom_types(*b.geom_elems()), (std::vector<int>{1, 1, 3, 2}));
    EXPECT_EQ(b.text_elems()->count(), 6);
}

// A frame or a value range with a NaN, an infinity or a span beyond the
// largest number has no axis: the build gives 1 and leaves nothing to write,
// not even the elements of the build before it.
TEST(Axis2dBuilder, FramesAndRangesThatAreNoFiniteNumbersGiveNoAxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct bounds {
        double x0, x1, y0, y1, vx0, vx1, vy0, vy1;
    };
    // Each case breaks one bound: a NaN or an infinity in the frame or a range, or a span from
    // -1e308 to 1e308, whose difference of 2e308 exceeds the largest double.
    const bounds cases[] = {
        {nan, 20, 0, 10, 0, 1000, -40, 40},    {0, 20, 0, inf, 0, 1000, -40, 40},
        {0, 20, 0, 10, 0, nan, -40, 40},       {0, 20, 0, 10, 0, 1000, -inf, 40},
        {-1e308, 1e308, 0, 10, 0, 1000, 0, 1}, {0, 20, 0, 10, 0, 1000, -1e308, 1e308},
    };
    for (const bounds& c : cases) {
        Tko_axis2d_builder b;
        // A good build comes first, so the checks show that a failed build also clears the
        // elements left from before.
        ASSERT_EQ(b.build(Tko_axis2d_params(), 0, 20, 0, 10, 0, 1000, -40, 40), 0);
        EXPECT_EQ(b.build(Tko_axis2d_params(), c.x0, c.x1, c.y0, c.y1, c.vx0, c.vx1, c.vy0, c.vy1),
                  1)
            << c.x0 << " " << c.x1 << " " << c.vy0 << " " << c.vy1;
        EXPECT_EQ(b.geom_elems()->count(), 0);
        EXPECT_EQ(b.text_elems()->count(), 0);
    }
}

TEST(Axis2dElems, ResizeAppendAndStableSort) {
    Tko_axis2d_geom_elems lines;
    // Types 0 and 9 rank as other. Each element's point x records the position it was added at, so
    // the sort's stability can be checked.
    const int types[] = {1, 3, 2, 0, 1, 3, 2, 9};
    for (int i = 0; i < 8; ++i) {
        Tko_axis2d_geom_elem* e = lines.add_elem();
        e->set_type(static_cast<unsigned char>(types[i]));
        e->object()->add_part()->add_point(Tko_point2d(i, 0));
    }
    Tko_axis2d_geom_elems copy;
    copy.append_elems(lines);
    // Appending the list to itself copies its eight elements once, giving 16.
    copy.append_elems(copy);
    ASSERT_EQ(copy.count(), 16);
    lines.clear(); // copies are deep
    // Item 9 is the copy of the second element (x = 1), and it stays after its source is cleared.
    EXPECT_EQ(copy.item(9)->object()->part(0)->point(0).x, 1.0);

    copy.resize(8);
    copy.sort_by_type();
    // Ranks: other 0, additional marks 1, main marks 2, axis line 3; equal
    // ranks keep the order of adding (told by the point's x).
    const int sorted_types[] = {0, 9, 3, 3, 2, 2, 1, 1};
    const double sorted_x[] = {3, 7, 1, 5, 2, 6, 0, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(copy.item(i)->type(), sorted_types[i]) << i;
        EXPECT_EQ(copy.item(i)->object()->part(0)->point(0).x, sorted_x[i]) << i;
    }
    // Growing the list adds default elements: type 0 and an object with no parts.
    copy.resize(10);
    EXPECT_EQ(copy.item(9)->type(), 0);
    EXPECT_EQ(copy.item(9)->object()->count(), 0u);

    Tko_axis2d_text_elems labels;
    // For labels type 5 ranks as other and type 2 ranks before type 1. The sort therefore gives
    // types 5, 2, 2, 1, 1, with the texts 2, 1, 4, 0, 3.
    const int label_types[] = {1, 2, 5, 1, 2};
    for (int i = 0; i < 5; ++i) {
        Tko_axis2d_text_elem* e = labels.add_elem();
        e->set_type(static_cast<unsigned char>(label_types[i]));
        e->set_text(std::to_string(i).c_str());
    }
    labels.sort_by_type();
    EXPECT_EQ(label_texts(labels), (std::vector<std::string>{"2", "1", "4", "0", "3"}));
    Tko_axis2d_text_elems more;
    more.resize(1);
    // A default label has height 1.
    EXPECT_EQ(more.item(0)->height(), 1.0);
    // Appending keeps the existing item at index 0 and adds copies after it, so the sorted labels
    // start at index 1.
    more.append_elems(labels);
    ASSERT_EQ(more.count(), 6);
    EXPECT_STREQ(more.item(1)->text(), "2");
    EXPECT_EQ(more.item(1)->type(), 5);
}
