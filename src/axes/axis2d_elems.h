// Elements of an axis drawing: line elements (the axis line and the tick
// marks of one kind, as a multi-part object) and label elements (one text at
// an anchor point), with the owning lists that collect them and write them as
// the axis-lines and axis-labels shapefiles.
#ifndef KO_AXES_AXIS2D_ELEMS_H
#define KO_AXES_AXIS2D_ELEMS_H

#include <memory>
#include <string>
#include <vector>

#include "core/geom2d.h"

class Tko_op2d;

// Types of line elements.
const unsigned char axis2d_axis_line = 1;
const unsigned char axis2d_main_marks = 2;
const unsigned char axis2d_add_marks = 3;

// Types of label elements.
const unsigned char axis2d_main_label = 1;
const unsigned char axis2d_add_label = 2;

class Tko_axis2d_geom_elem {
public:
    Tko_axis2d_geom_elem();
    ~Tko_axis2d_geom_elem();
    Tko_axis2d_geom_elem(const Tko_axis2d_geom_elem&) = delete;
    Tko_axis2d_geom_elem& operator=(const Tko_axis2d_geom_elem&) = delete;

    unsigned char type() const { return f_type; }
    void set_type(unsigned char type) { f_type = type; }
    // The owned lines, one two-point part per line.
    Tko_op2d* object() const { return f_object.get(); }
    // Copies the type and makes the object a deep copy of the other's.
    void assign(const Tko_axis2d_geom_elem& other);

private:
    unsigned char f_type;
    std::unique_ptr<Tko_op2d> f_object;
};

class Tko_axis2d_text_elem {
public:
    Tko_axis2d_text_elem() : f_type(0), f_height(1.0) {}

    unsigned char type() const { return f_type; }
    void set_type(unsigned char type) { f_type = type; }
    const char* text() const { return f_text.c_str(); }
    void set_text(const char* text) { f_text = text != nullptr ? text : ""; }
    Tko_point2d anchor() const { return f_anchor; }
    void set_anchor(const Tko_point2d& anchor) { f_anchor = anchor; }
    double height() const { return f_height; }
    void set_height(double height) { f_height = height; }
    void assign(const Tko_axis2d_text_elem& other);

private:
    unsigned char f_type;
    std::string f_text;
    Tko_point2d f_anchor;
    double f_height;
};

// An owning list of line elements in the order of adding.
class Tko_axis2d_geom_elems {
public:
    Tko_axis2d_geom_elems() {}
    ~Tko_axis2d_geom_elems();
    Tko_axis2d_geom_elems(const Tko_axis2d_geom_elems&) = delete;
    Tko_axis2d_geom_elems& operator=(const Tko_axis2d_geom_elems&) = delete;

    Tko_axis2d_geom_elem* add_elem();
    int count() const { return static_cast<int>(f_items.size()); }
    // No bounds check: callers keep the index below count().
    Tko_axis2d_geom_elem* item(int index) const {
        return f_items[static_cast<size_t>(index)].get();
    }
    void clear();
    void resize(int n);
    void append_elems(const Tko_axis2d_geom_elems& other);
    // Additional tick marks first, then main tick marks, then axis lines;
    // elements of any other type before them all.
    void sort_by_type();
    // Writes the axis-lines shapefile (PolyLine), its index and its table.
    // Gives 0, or 1 when a file could not be created or written whole.
    int write_shp(const char* path) const;

private:
    std::vector<std::unique_ptr<Tko_axis2d_geom_elem>> f_items;
};

// An owning list of label elements in the order of adding.
class Tko_axis2d_text_elems {
public:
    Tko_axis2d_text_elems() {}
    ~Tko_axis2d_text_elems();
    Tko_axis2d_text_elems(const Tko_axis2d_text_elems&) = delete;
    Tko_axis2d_text_elems& operator=(const Tko_axis2d_text_elems&) = delete;

    Tko_axis2d_text_elem* add_elem();
    int count() const { return static_cast<int>(f_items.size()); }
    // No bounds check: callers keep the index below count().
    Tko_axis2d_text_elem* item(int index) const {
        return f_items[static_cast<size_t>(index)].get();
    }
    void clear();
    void resize(int n);
    void append_elems(const Tko_axis2d_text_elems& other);
    // Additional-tick labels first, then main-tick labels; labels of any
    // other type before them all.
    void sort_by_type();
    // Writes the axis-labels shapefile (Point), its index and its table.
    // Gives 0, or 1 when a file could not be created or written whole.
    int write_shp(const char* path) const;

private:
    std::vector<std::unique_ptr<Tko_axis2d_text_elem>> f_items;
};

#endif
