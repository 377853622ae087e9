// A piecewise-linear function of the distance along the section line: sorted
// breakpoints (distance, value, defined flag). Between two defined neighbours
// the function is the straight line through them; an undefined breakpoint makes
// a gap.
#ifndef KO_CORE_SEGMENT_FUNC_H
#define KO_CORE_SEGMENT_FUNC_H

#include <memory>

class Tko_op2d;
class Tko_segment_func_impl;

struct Tko_segment_func_val {
    double value;
    bool defined;

    Tko_segment_func_val(double v, bool d) : value(v), defined(d) {}
};

// A part of an object by the x of its first point.
struct Tko_x_idx {
    double x;
    int part;
};

// Every operation forwards to the implementation object. The cursor used by
// first(), find() and next() has no position on a new or cleared function;
// inserting breakpoints leaves it where it is.
class Tko_segment_func {
public:
    Tko_segment_func();
    ~Tko_segment_func();
    Tko_segment_func(const Tko_segment_func&) = delete;
    Tko_segment_func& operator=(const Tko_segment_func&) = delete;

    void clear();
    // Cursor to the first breakpoint; false, outputs untouched, when there is none.
    bool first(double& distance, double& value, bool& defined);
    // Cursor to the breakpoint at exactly this distance; false, cursor at the
    // end, outputs untouched, when there is none.
    bool find(double distance, double& value, bool& defined);
    // Cursor to the following breakpoint; false, outputs untouched, at the end.
    bool next(double& distance, double& value, bool& defined);
    // Overwrites the breakpoint at exactly this distance, or inserts one.
    void set(double distance, double value, bool defined);
    // The function's value at a distance; the value output is left unchanged
    // where the function is undefined between or beyond breakpoints.
    void value_at(double distance, double& value, bool& defined) const;

private:
    std::unique_ptr<Tko_segment_func_impl> f_impl;
};

// The defined runs of breakpoints of the function, each as one polyline part.
void func_to_object(Tko_segment_func& func, Tko_op2d& object);
// The points of the object's parts as defined breakpoints keyed by their x; with
// the gap flag, an undefined breakpoint between neighbouring parts.
void object_to_func(const Tko_op2d& object, Tko_segment_func& func, bool gap);

#endif
