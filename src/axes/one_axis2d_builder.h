// Builds one axis of a drawing frame: a horizontal axis at a chosen height
// or a vertical one at a chosen place across it, with its ticks, axis line,
// tick marks and labels. Sizes are fractions of the frame's smaller side.
#ifndef KO_AXES_ONE_AXIS2D_BUILDER_H
#define KO_AXES_ONE_AXIS2D_BUILDER_H

#include <memory>
#include <string>

class Tko_axis2d_geom_elems;
class Tko_axis2d_text_elems;
class Tko_ticks;

// Orientations of an axis.
const unsigned char axis2d_horizontal = 0;
const unsigned char axis2d_vertical = 1;

class Tko_one_axis2d_builder {
public:
    Tko_one_axis2d_builder();
    ~Tko_one_axis2d_builder();
    Tko_one_axis2d_builder(const Tko_one_axis2d_builder&) = delete;
    Tko_one_axis2d_builder& operator=(const Tko_one_axis2d_builder&) = delete;

    // Stores the settings and makes the elements of the axis, replacing those
    // of the last build. The offset places the axis across the frame as a
    // fraction (0 at the bottom or left edge); vx0 and vx1 are the values at
    // x0 and x1, vy0 and vy1 those at y0 and y1. Any orientation other than
    // horizontal or vertical builds nothing. Gives 0.
    int build(unsigned char orientation, double offset, double x0, double x1, double y0, double y1,
              double vx0, double vx1, double vy0, double vy1);

    // Elements and ticks of the last build; owned by the builder.
    Tko_axis2d_geom_elems* geom_elems() const { return f_geom_elems.get(); }
    Tko_axis2d_text_elems* text_elems() const { return f_text_elems.get(); }
    Tko_ticks* ticks() const { return f_ticks.get(); }

    // The value formatted with "%g"; valid until the next call.
    const char* label_text(double value);

    unsigned char orientation() const { return f_orientation; }
    double axis_x() const { return f_axis_x; }
    double axis_y() const { return f_axis_y; }
    double main_tick_length() const { return f_main_tick_length; }
    double add_tick_length() const { return f_add_tick_length; }
    double label_height() const { return f_label_height; }

private:
    void make_elems();
    void make_ticks();
    void make_axis_line();
    void make_tick_marks();
    void make_mark_pass(unsigned char main, unsigned char type, double length);
    void make_labels();

    unsigned char f_orientation;
    double f_offset;
    double f_x0;
    double f_x1;
    double f_y0;
    double f_y1;
    double f_vx0;
    double f_vx1;
    double f_vy0;
    double f_vy1;
    double f_axis_x;
    double f_axis_y;
    double f_main_tick_length;
    double f_add_tick_length; // also the gap between the axis line and a label
    double f_label_height;
    std::string f_label;
    std::unique_ptr<Tko_axis2d_geom_elems> f_geom_elems;
    std::unique_ptr<Tko_axis2d_text_elems> f_text_elems;
    std::unique_ptr<Tko_ticks> f_ticks;
};

#endif
