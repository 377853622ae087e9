// The axes of one drawing frame: a vertical axis along the left edge, a
// horizontal axis along the bottom edge and one at mid-height, as the flags
// ask; their line and label elements are collected and written as the
// axis-lines and axis-labels shapefiles.
#ifndef KO_AXES_AXIS2D_BUILDER_H
#define KO_AXES_AXIS2D_BUILDER_H

#include <memory>

class Tko_axis2d_geom_elems;
class Tko_axis2d_text_elems;
class Tko_one_axis2d_builder;

// Which axes a build makes.
class Tko_axis2d_params {
public:
    Tko_axis2d_params() : f_horizontal_axis(1), f_vertical_axis(1), f_middle_axis(0) {}

    unsigned char horizontal_axis() const { return f_horizontal_axis; }
    void set_horizontal_axis(unsigned char on) { f_horizontal_axis = on; }
    unsigned char vertical_axis() const { return f_vertical_axis; }
    void set_vertical_axis(unsigned char on) { f_vertical_axis = on; }
    unsigned char middle_axis() const { return f_middle_axis; }
    void set_middle_axis(unsigned char on) { f_middle_axis = on; }
    void assign(const Tko_axis2d_params& other);

private:
    unsigned char f_horizontal_axis; // along the bottom edge
    unsigned char f_vertical_axis;   // along the left edge
    unsigned char f_middle_axis;     // horizontal, at mid-height
};

class Tko_axis2d_builder {
public:
    Tko_axis2d_builder();
    ~Tko_axis2d_builder();
    Tko_axis2d_builder(const Tko_axis2d_builder&) = delete;
    Tko_axis2d_builder& operator=(const Tko_axis2d_builder&) = delete;

    // Stores the frame (x0, x1, y0, y1 in map units) and the values at its
    // edges, copies the flags (the caller keeps its own set) and builds the
    // axes, replacing the elements of the last build. Gives 0; 1, with no
    // elements, when a bound or a span of the frame or of a value range is no
    // finite number.
    int build(const Tko_axis2d_params& params, double x0, double x1, double y0, double y1,
              double vx0, double vx1, double vy0, double vy1);
    // Builds the flagged axes in the order vertical, bottom, middle, stopping
    // at the first nonzero result, and gives the result of the last one built.
    int build_axes();
    int build_vertical_axis();
    int build_horizontal_axis();
    int build_middle_axis();

    // Sort the line or label elements by type and write them as the
    // axis-lines or axis-labels shapefile at `path` (the .shp), with its
    // index and table. Give 0, or nonzero when a file could not be created or
    // written whole.
    int write_lines(const char* path);
    int write_labels(const char* path);

    Tko_axis2d_geom_elems* geom_elems() const { return f_geom_elems.get(); }
    Tko_axis2d_text_elems* text_elems() const { return f_text_elems.get(); }
    const Tko_axis2d_params* axis_params() const { return f_axis_params.get(); }

    double x0() const { return f_x0; }
    double x1() const { return f_x1; }
    double y0() const { return f_y0; }
    double y1() const { return f_y1; }
    double vx0() const { return f_vx0; }
    double vx1() const { return f_vx1; }
    double vy0() const { return f_vy0; }
    double vy1() const { return f_vy1; }

private:
    int build_one_axis(unsigned char orientation, double offset);

    double f_x0;
    double f_x1;
    double f_y0;
    double f_y1;
    double f_vx0;
    double f_vx1;
    double f_vy0;
    double f_vy1;
    std::unique_ptr<Tko_axis2d_geom_elems> f_geom_elems;
    std::unique_ptr<Tko_axis2d_text_elems> f_text_elems;
    std::unique_ptr<Tko_axis2d_params> f_axis_params;
    std::unique_ptr<Tko_one_axis2d_builder> f_one_axis_builder;
};

#endif
