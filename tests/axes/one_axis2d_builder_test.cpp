/*
 * Checks the single-axis builder. build takes an orientation, a relative offset, the rectangle's x
 * bounds and y bounds, and the value ranges along x and y. It fills the ticks, a list of geometry
 * elements (axis line type 1, additional ticks type 3, main ticks type 2) and a list of text
 * labels. The tests fix where lines and labels land and how tick and label sizes scale with the
 * rectangle's smaller side. They also check that each build replaces the previous result.
 */
#include "axes/one_axis2d_builder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "axes/axis2d_elems.h"
#include "axes/ticks.h"
#include "core/pp2d.h"

namespace {

// Checks that a part is one segment from a to b, within 1e-12. A failed ASSERT here ends only this
// helper, not the calling test.
void expect_line(const Tko_op2d& object, unsigned part, Tko_point2d a, Tko_point2d b) {
    ASSERT_LT(part, object.count());
    const Tko_pp2d* p = object.part(part);
    ASSERT_EQ(p->count(), 2u) << "part " << part;
    EXPECT_NEAR(p->point(0).x, a.x, 1e-12) << "part " << part;
    EXPECT_NEAR(p->point(0).y, a.y, 1e-12) << "part " << part;
    EXPECT_NEAR(p->point(1).x, b.x, 1e-12) << "part " << part;
    EXPECT_NEAR(p->point(1).y, b.y, 1e-12) << "part " << part;
}

// Lists the geometry elements' types in order, for example {1, 3, 2}.
std::vector<int> geom_types(const Tko_axis2d_geom_elems& elems) {
    std::vector<int> out;
    for (int i = 0; i < elems.count(); ++i) {
        out.push_back(elems.item(i)->type());
    }
    return out;
}

} // namespace

// Before any build, the lengths are the bare fractions 0.04, 0.02 and 0.04, and every list is
// empty.
TEST(OneAxis2dBuilder, NewBuilderDefaults) {
    Tko_one_axis2d_builder b;
    EXPECT_EQ(b.orientation(), 0);
    EXPECT_EQ(b.main_tick_length(), 0.04);
    EXPECT_EQ(b.add_tick_length(), 0.02);
    EXPECT_EQ(b.label_height(), 0.04);
    EXPECT_EQ(b.geom_elems()->count(), 0);
    EXPECT_EQ(b.text_elems()->count(), 0);
    EXPECT_EQ(b.ticks()->count(), 0);
}

TEST(OneAxis2dBuilder, HorizontalAxis) {
    Tko_one_axis2d_builder b;
    // The rectangle is 20 by 10. The smaller side, 10, scales the fractions to 0.4, 0.2 and 0.4.
    // The values 0..1000 along x give a main tick every 200, which is every 4 units of x.
    ASSERT_EQ(b.build(axis2d_horizontal, 0, 0, 20, 0, 10, 0, 1000, -40, 40), 0);
    EXPECT_EQ(b.axis_y(), 0.0);
    EXPECT_EQ(b.main_tick_length(), 0.4);
    EXPECT_DOUBLE_EQ(b.add_tick_length(), 0.2);
    EXPECT_EQ(b.label_height(), 0.4);

    const Tko_axis2d_geom_elems& lines = *b.geom_elems();
    ASSERT_EQ(geom_types(lines), (std::vector<int>{1, 3, 2}));
    ASSERT_EQ(lines.item(0)->object()->count(), 1u);
    expect_line(*lines.item(0)->object(), 0, {0, 0}, {20, 0});
    const Tko_op2d& subs = *lines.item(1)->object();
    ASSERT_EQ(subs.count(), 20u);
    // Ticks hang below the axis. The first additional tick has value 40, lies at x 0.8 and is 0.2
    // long.
    expect_line(subs, 0, {0.8, 0}, {0.8, -0.2});
    expect_line(subs, 19, {19.2, 0}, {19.2, -0.2});
    const Tko_op2d& mains = *lines.item(2)->object();
    ASSERT_EQ(mains.count(), 6u);
    const Tko_axis2d_text_elems& labels = *b.text_elems();
    ASSERT_EQ(labels.count(), 6);
    const char* texts[] = {"0", "200", "400", "600", "800", "1000"};
    for (int i = 0; i < 6; ++i) {
        expect_line(mains, unsigned(i), {4.0 * i, 0}, {4.0 * i, -0.4});
        const Tko_axis2d_text_elem* label = labels.item(i);
        EXPECT_EQ(label->type(), 1);
        EXPECT_STREQ(label->text(), texts[i]);
        EXPECT_NEAR(label->anchor().x, 4.0 * i, 1e-12);
        // Labels sit 0.6 below the axis line, at their tick's x.
        EXPECT_NEAR(label->anchor().y, -0.6, 1e-12);
        EXPECT_EQ(label->height(), 0.4);
    }
}

TEST(OneAxis2dBuilder, VerticalAxisAnchorsLabelsByTheirLength) {
    Tko_one_axis2d_builder b;
    // The same rectangle with a vertical axis: -40..40 over y 0..10 gives main ticks every 20
    // values, 2.5 units apart, pointing left.
    ASSERT_EQ(b.build(axis2d_vertical, 0, 0, 20, 0, 10, 0, 1000, -40, 40), 0);
    EXPECT_EQ(b.axis_x(), 0.0);
    const Tko_axis2d_geom_elems& lines = *b.geom_elems();
    ASSERT_EQ(geom_types(lines), (std::vector<int>{1, 3, 2}));
    expect_line(*lines.item(0)->object(), 0, {0, 0}, {0, 10});
    expect_line(*lines.item(1)->object(), 0, {0, 0.5}, {-0.2, 0.5});
    const Tko_op2d& mains = *lines.item(2)->object();
    ASSERT_EQ(mains.count(), 5u);
    for (unsigned i = 0; i < 5; ++i) {
        expect_line(mains, i, {0, 2.5 * i}, {-0.4, 2.5 * i});
    }
    const Tko_axis2d_text_elems& labels = *b.text_elems();
    ASSERT_EQ(labels.count(), 5);
    const struct {
        const char* text;
        double x, y;
    } expected[] = {
        {"-40", -0.8, 0}, {"-20", -0.8, 2.5}, {"0", -0.4, 5}, {"20", -0.6, 7.5}, {"40", -0.6, 10}};
    // The anchor moves 0.2 further left for each character of the label: "0" is at -0.4, "20" at
    // -0.6 and "-40" at -0.8.
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(labels.item(i)->text(), expected[i].text);
        EXPECT_NEAR(labels.item(i)->anchor().x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(labels.item(i)->anchor().y, expected[i].y, 1e-12) << i;
    }
}

TEST(OneAxis2dBuilder, OffsetAndSmallerSide) {
    Tko_one_axis2d_builder b;
    // Offset 0.5 puts the line halfway up y 2..6, at 4. The height, 4, is the smaller side, so the
    // main tick is 0.04 times 4.
    b.build(axis2d_horizontal, 0.5, 0, 20, 2, 6, 0, 1000, 0, 1);
    EXPECT_EQ(b.axis_y(), 4.0);
    EXPECT_DOUBLE_EQ(b.main_tick_length(), 0.16); // m = 4, the height
    expect_line(*b.geom_elems()->item(0)->object(), 0, {0, 4}, {20, 4});

    // The axis line is at x = 0 + 0.25 times the width 8.
    b.build(axis2d_vertical, 0.25, 0, 8, 0, 30, 0, 1, 0, 1);
    EXPECT_EQ(b.axis_x(), 2.0);
    EXPECT_EQ(b.axis_y(), 4.0);                   // set only by a horizontal axis line
    EXPECT_DOUBLE_EQ(b.main_tick_length(), 0.32); // m = 8, the width

    b.build(axis2d_horizontal, 0, 0, 5, 0, 5, 0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(b.main_tick_length(), 0.2); // equal sides
    EXPECT_DOUBLE_EQ(b.add_tick_length(), 0.1);
    EXPECT_DOUBLE_EQ(b.label_height(), 0.2);
}

// Values without a tick step give a bare axis line; an unknown orientation
// gives nothing; each build replaces the last one's elements.
TEST(OneAxis2dBuilder, DegenerateBuildsAndReplacement) {
    Tko_one_axis2d_builder b;
    b.build(axis2d_horizontal, 0, 0, 20, 0, 10, 0, 1000, 0, 1);
    ASSERT_EQ(b.geom_elems()->count(), 3);

    for (double v : {7.0, 1e12}) {
        // The range 7..7 is empty, and 1e12..1e12+10 has too large a start index, so neither gets
        // ticks and only the axis line remains.
        EXPECT_EQ(b.build(axis2d_vertical, 0, 0, 20, 0, 10, 0, 1, v, v + (v > 1e6 ? 10 : 0)), 0);
        EXPECT_EQ(b.ticks()->count(), 0);
        ASSERT_EQ(geom_types(*b.geom_elems()), (std::vector<int>{1}));
        expect_line(*b.geom_elems()->item(0)->object(), 0, {0, 0}, {0, 10});
        EXPECT_EQ(b.text_elems()->count(), 0);
    }

    b.build(axis2d_horizontal, 0, 0, 20, 0, 10, 0, 1000, 0, 1);
    // Orientation 2 is neither horizontal nor vertical. build still returns 0 but clears every
    // list.
    EXPECT_EQ(b.build(2, 0, 0, 20, 0, 10, 0, 1000, 0, 1), 0);
    EXPECT_EQ(b.ticks()->count(), 0);
    EXPECT_EQ(b.geom_elems()->count(), 0);
    EXPECT_EQ(b.text_elems()->count(), 0);

    b.build(axis2d_horizontal, 0, 0, 20, 0, 10, 0, 1000, 0, 1);
    // The 2.5..3.7 range from the ticks tests gives 30 ticks, with mains from 2.6 to 3.6.
    b.build(axis2d_horizontal, 0, 0, 20, 0, 10, 2.5, 3.7, 0, 1);
    EXPECT_EQ(b.ticks()->count(), 30);
    EXPECT_EQ(b.geom_elems()->item(2)->object()->count(), 6u);
    ASSERT_EQ(b.text_elems()->count(), 6);
    EXPECT_STREQ(b.text_elems()->item(0)->text(), "2.6");
    EXPECT_STREQ(b.text_elems()->item(5)->text(), "3.6");
}

TEST(OneAxis2dBuilder, LabelTextFormatsWithPercentG) {
    Tko_one_axis2d_builder b;
    EXPECT_STREQ(b.label_text(1000), "1000");
    // %g prints 0.1 + 0.2 as 0.3 because its default six significant digits round away the binary
    // error.
    EXPECT_STREQ(b.label_text(0.1 + 0.2), "0.3");
    EXPECT_STREQ(b.label_text(-0.2), "-0.2");
    EXPECT_STREQ(b.label_text(1e6), "1e+06");
    // The returned pointer is read right after the call, before any other label_text call.
    const char* held = b.label_text(2.5e-5);
    EXPECT_STREQ(held, "2.5e-05");
}
