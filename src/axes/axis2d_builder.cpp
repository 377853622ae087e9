/*
 * Builds the axes of one drawing frame. build stores the frame, the value bounds and a copy of the
 * flags, and rejects non-finite input. build_axes then reuses one Tko_one_axis2d_builder for each
 * flagged axis and appends that builder's line and label elements to this builder's own lists.
 * write_lines and write_labels sort those lists and write whatever the last build left in them.
 */
#include "axes/axis2d_builder.h"

#include "axes/axis2d_elems.h"
#include "axes/one_axis2d_builder.h"
#include "core/finite2d.h"

void Tko_axis2d_params::assign(const Tko_axis2d_params& other) {
    f_horizontal_axis = other.f_horizontal_axis;
    f_vertical_axis = other.f_vertical_axis;
    f_middle_axis = other.f_middle_axis;
}

Tko_axis2d_builder::Tko_axis2d_builder()
    : f_x0(0.0), f_x1(1.0), f_y0(0.0), f_y1(1.0), f_vx0(0.0), f_vx1(1.0), f_vy0(0.0), f_vy1(1.0),
      f_geom_elems(new Tko_axis2d_geom_elems()), f_text_elems(new Tko_axis2d_text_elems()),
      f_axis_params(new Tko_axis2d_params()), f_one_axis_builder(new Tko_one_axis2d_builder()) {}

// The members are reset in the reverse of their declaration order, which is the order plain member
// destruction would use.
Tko_axis2d_builder::~Tko_axis2d_builder() {
    f_one_axis_builder.reset();
    f_axis_params.reset();
    f_text_elems.reset();
    f_geom_elems.reset();
}

int Tko_axis2d_builder::build(const Tko_axis2d_params& params, double x0, double x1, double y0,
                              double y1, double vx0, double vx1, double vy0, double vy1) {
    f_x0 = x0;
    f_x1 = x1;
    f_y0 = y0;
    f_y1 = y1;
    f_vx0 = vx0;
    f_vx1 = vx1;
    f_vy0 = vy0;
    f_vy1 = vy1;
    f_axis_params->assign(params);
    // A frame or a value range that is no finite number, or whose span
    // overflows, has no axis to draw: every position on it would be a NaN or
    // an infinity. Such a build gives 1 and leaves no elements to write.
    if (!box_is_finite(Tko_box2d(Tko_point2d(x0, y0), Tko_point2d(x1, y1))) ||
        !box_is_finite(Tko_box2d(Tko_point2d(vx0, vy0), Tko_point2d(vx1, vy1)))) {
        f_geom_elems->clear();
        f_text_elems->clear();
        return 1;
    }
    build_axes();
    return 0;
}

int Tko_axis2d_builder::build_axes() {
    f_geom_elems->clear();
    f_text_elems->clear();
    // Stays 0 when no flag is set, so a build with no axes succeeds and leaves empty lists.
    int result = 0;
    if (f_axis_params->vertical_axis()) {
        result = build_vertical_axis();
    }
    // An axis is tried only while every earlier axis gave 0. A failed axis adds nothing, but the
    // elements of the axes built before it stay.
    if (f_axis_params->horizontal_axis() && result == 0) {
        result = build_horizontal_axis();
    }
    if (f_axis_params->middle_axis() && result == 0) {
        result = build_middle_axis();
    }
    return result;
}

int Tko_axis2d_builder::build_vertical_axis() {
    return build_one_axis(axis2d_vertical, 0.0);
}

int Tko_axis2d_builder::build_horizontal_axis() {
    return build_one_axis(axis2d_horizontal, 0.0);
}

int Tko_axis2d_builder::build_middle_axis() {
    // The middle axis is horizontal at offset 0.5, halfway up the frame, while the bottom axis
    // uses 0.0.
    return build_one_axis(axis2d_horizontal, 0.5);
}

int Tko_axis2d_builder::build_one_axis(unsigned char orientation, double offset) {
    const int result = f_one_axis_builder->build(orientation, offset, f_x0, f_x1, f_y0, f_y1, f_vx0,
                                                 f_vx1, f_vy0, f_vy1);
    if (result != 0) {
        return result;
    }
    // Elements are copied one by one, so they stay apart from the one-axis builder's lists, which
    // that builder reuses for every axis.
    f_geom_elems->append_elems(*f_one_axis_builder->geom_elems());
    f_text_elems->append_elems(*f_one_axis_builder->text_elems());
    return 0;
}

int Tko_axis2d_builder::write_lines(const char* path) {
    f_geom_elems->sort_by_type();
    return f_geom_elems->write_shp(path);
}

int Tko_axis2d_builder::write_labels(const char* path) {
    f_text_elems->sort_by_type();
    return f_text_elems->write_shp(path);
}
