#include "axes/one_axis2d_builder.h"

#include <cstring>

#include "axes/axis2d_elems.h"
#include "axes/ticks.h"
#include "core/pp2d.h"
#include "core/str_util.h"

namespace {

// Main intervals asked of the tick step, and additional ticks between two
// neighbouring main ticks.
const int axis_intervals = 5;
const int axis_sub_ticks = 4;

// Sizes as fractions of the smaller side of the frame.
const double main_tick_fraction = 0.04;
const double add_tick_fraction = 0.02;
const double label_height_fraction = 0.04;

void add_line(Tko_op2d& object, const Tko_point2d& a, const Tko_point2d& b) {
    Tko_pp2d* part = object.add_part();
    part->resize(2);
    part->set_point(0, a);
    part->set_point(1, b);
}

} // namespace

Tko_one_axis2d_builder::Tko_one_axis2d_builder()
    : f_orientation(axis2d_horizontal), f_offset(0.0), f_x0(0.0), f_x1(1.0), f_y0(0.0), f_y1(1.0),
      f_vx0(0.0), f_vx1(1.0), f_vy0(0.0), f_vy1(1.0), f_axis_x(0.0), f_axis_y(0.0),
      f_main_tick_length(main_tick_fraction), f_add_tick_length(add_tick_fraction),
      f_label_height(label_height_fraction), f_geom_elems(new Tko_axis2d_geom_elems()),
      f_text_elems(new Tko_axis2d_text_elems()), f_ticks(new Tko_ticks()) {}

Tko_one_axis2d_builder::~Tko_one_axis2d_builder() {
    f_ticks.reset();
    f_text_elems.reset();
    f_geom_elems.reset();
}

int Tko_one_axis2d_builder::build(unsigned char orientation, double offset, double x0, double x1,
                                  double y0, double y1, double vx0, double vx1, double vy0,
                                  double vy1) {
    f_orientation = orientation;
    f_offset = offset;
    f_x0 = x0;
    f_x1 = x1;
    f_y0 = y0;
    f_y1 = y1;
    f_vx0 = vx0;
    f_vx1 = vx1;
    f_vy0 = vy0;
    f_vy1 = vy1;
    make_elems();
    return 0;
}

const char* Tko_one_axis2d_builder::label_text(double value) {
    f_label = str_from_double(value);
    return f_label.c_str();
}

void Tko_one_axis2d_builder::make_elems() {
    f_geom_elems->clear();
    f_text_elems->clear();
    make_ticks();
    if (f_orientation != axis2d_horizontal && f_orientation != axis2d_vertical) {
        return;
    }
    make_axis_line();
    make_tick_marks();
    make_labels();
}

void Tko_one_axis2d_builder::make_ticks() {
    if (f_orientation == axis2d_horizontal) {
        f_ticks->make_ticks(f_x0, f_x1, f_vx0, f_vx1, axis_intervals, axis_sub_ticks);
    } else if (f_orientation == axis2d_vertical) {
        f_ticks->make_ticks(f_y0, f_y1, f_vy0, f_vy1, axis_intervals, axis_sub_ticks);
    } else {
        f_ticks->clear();
    }
}

// An axis across a frame of no extent that way (the vertical axis of a relief
// without points) would be one point twice: no element is made.
void Tko_one_axis2d_builder::make_axis_line() {
    Tko_point2d a, b;
    if (f_orientation == axis2d_horizontal) {
        f_axis_y = f_y0 + (f_y1 - f_y0) * f_offset;
        a = Tko_point2d(f_x0, f_axis_y);
        b = Tko_point2d(f_x1, f_axis_y);
    } else {
        f_axis_x = f_x0 + (f_x1 - f_x0) * f_offset;
        a = Tko_point2d(f_axis_x, f_y0);
        b = Tko_point2d(f_axis_x, f_y1);
    }
    if (Tko_point2d::equals(a, b)) {
        return;
    }
    Tko_axis2d_geom_elem* elem = f_geom_elems->add_elem();
    elem->set_type(axis2d_axis_line);
    add_line(*elem->object(), a, b);
}

void Tko_one_axis2d_builder::make_tick_marks() {
    const double w = f_x1 - f_x0;
    const double h = f_y1 - f_y0;
    const double m = w < h ? w : h;
    f_main_tick_length = main_tick_fraction * m;
    f_add_tick_length = add_tick_fraction * m;
    f_label_height = label_height_fraction * m;
    make_mark_pass(0, axis2d_add_marks, f_add_tick_length);
    make_mark_pass(1, axis2d_main_marks, f_main_tick_length);
}

// One element for all marks of one kind, made with the first of them. A mark
// of no length (a frame of no height or width, or a length below a rounding
// of the axis' place) would be one point twice: it is left out.
void Tko_one_axis2d_builder::make_mark_pass(unsigned char main, unsigned char type, double length) {
    Tko_axis2d_geom_elem* elem = nullptr;
    for (int i = 0; i < f_ticks->count(); ++i) {
        const Tko_tick* tick = f_ticks->item(i);
        if (tick->main() != main) {
            continue;
        }
        const double p = tick->position();
        const bool horizontal = f_orientation == axis2d_horizontal;
        const Tko_point2d a = horizontal ? Tko_point2d(p, f_axis_y) : Tko_point2d(f_axis_x, p);
        const Tko_point2d b =
            horizontal ? Tko_point2d(p, f_axis_y - length) : Tko_point2d(f_axis_x - length, p);
        if (Tko_point2d::equals(a, b)) {
            continue;
        }
        if (elem == nullptr) {
            elem = f_geom_elems->add_elem();
            elem->set_type(type);
        }
        add_line(*elem->object(), a, b);
    }
}

// Labels stand a gap away from the axis line: below a horizontal axis by the
// gap and one label height, left of a vertical one by the gap and half a
// label height per character.
void Tko_one_axis2d_builder::make_labels() {
    for (int i = 0; i < f_ticks->count(); ++i) {
        const Tko_tick* tick = f_ticks->item(i);
        const char* text = label_text(tick->value());
        if (tick->main() != 1) {
            continue;
        }
        const double p = tick->position();
        Tko_point2d anchor;
        if (f_orientation == axis2d_horizontal) {
            anchor = Tko_point2d(p, f_axis_y - f_add_tick_length - f_label_height);
        } else {
            const double c = static_cast<double>(std::strlen(text));
            anchor = Tko_point2d(f_axis_x - f_add_tick_length - f_label_height * 0.5 * c, p);
        }
        Tko_axis2d_text_elem* elem = f_text_elems->add_elem();
        elem->set_type(axis2d_main_label);
        elem->set_text(text);
        elem->set_anchor(anchor);
        elem->set_height(f_label_height);
    }
}
