/*
 * Implements the out-of-line plane helpers: point midpoint and distance, segment building and
 * crossing, box making, intersection and union, and the affine map. The map also transforms boxes,
 * paths and objects. Paths and objects are changed in place point by point through Tko_pp2d and
 * Tko_op2d; boxes follow the valid-flag rules of Tko_box2d.
 */
#include "core/geom2d.h"

#include "core/pp2d.h"

Tko_point2d midpoint(const Tko_point2d& a, const Tko_point2d& b) {
    return Tko_point2d((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

double distance(const Tko_point2d& a, const Tko_point2d& b) {
    // std::hypot avoids overflow and underflow in the squares of the differences.
    return std::hypot(b.x - a.x, b.y - a.y);
}

Tko_seg2d make_segment(double x1, double y1, double x2, double y2) {
    return Tko_seg2d(x1, y1, x2, y2);
}

Tko_seg2d zero_segment() {
    return Tko_seg2d();
}

// out is written only when a crossing is found.
bool intersect_segments(Tko_seg2d s, Tko_seg2d t, Tko_point2d& out) {
    return intersect_segments_xy(s.p1.x, s.p1.y, s.p2.x, s.p2.y, t.p1.x, t.p1.y, t.p2.x, t.p2.y,
                                 out.x, out.y);
}

Tko_box2d::Tko_box2d(const Tko_point2d& p1, const Tko_point2d& p2) : valid(true) {
    if (p1.x >= p2.x) {
        xmin = p2.x;
        xmax = p1.x;
    } else {
        xmin = p1.x;
        xmax = p2.x;
    }
    if (p1.y >= p2.y) {
        ymin = p2.y;
        ymax = p1.y;
    } else {
        ymin = p1.y;
        ymax = p2.y;
    }
}

Tko_box2d box_of_points(const Tko_point2d& p1, const Tko_point2d& p2) {
    return Tko_box2d(p1, p2);
}

// Example: [0,2]x[0,2] and [1,3]x[1,3] meet in [1,2]x[1,2]; an invalid operand gives the empty
// default box.
Tko_box2d box_intersection(Tko_box2d a, Tko_box2d b) {
    Tko_box2d r;
    if (!a.valid || !b.valid) {
        return r;
    }
    r.xmin = a.xmin > b.xmin ? a.xmin : b.xmin;
    r.ymin = a.ymin > b.ymin ? a.ymin : b.ymin;
    r.xmax = a.xmax < b.xmax ? a.xmax : b.xmax;
    r.ymax = a.ymax < b.ymax ? a.ymax : b.ymax;
    // For boxes that are apart, such as x ranges [0,1] and [2,3], xmin 2 exceeds xmax 1, so the
    // flag turns false.
    r.valid = r.xmin <= r.xmax && r.ymin <= r.ymax;
    return r;
}

Tko_box2d box_union(Tko_box2d a, Tko_box2d b) {
    if (a.valid && b.valid) {
        Tko_box2d r;
        r.valid = true;
        r.xmin = a.xmin < b.xmin ? a.xmin : b.xmin;
        r.ymin = a.ymin < b.ymin ? a.ymin : b.ymin;
        r.xmax = a.xmax > b.xmax ? a.xmax : b.xmax;
        r.ymax = a.ymax > b.ymax ? a.ymax : b.ymax;
        return r;
    }
    // A single valid operand is returned as it is; two invalid ones give the empty box.
    if (a.valid) {
        return a;
    }
    if (b.valid) {
        return b;
    }
    return Tko_box2d();
}

bool box_contains(Tko_box2d box, double x, double y) {
    return box.valid && box.xmin <= x && x <= box.xmax && box.ymin <= y && y <= box.ymax;
}

void box_extend(Tko_box2d& box, double x, double y) {
    box.extend(x, y);
}

Tko_affine2d::Tko_affine2d() : m00(1.0), m01(0.0), m02(0.0), m10(0.0), m11(1.0), m12(0.0) {}

Tko_affine2d::~Tko_affine2d() {}

// Clears the shear and translation terms as well, so any earlier map is replaced, not combined.
void Tko_affine2d::set_scale(double sx, double sy) {
    m00 = sx;
    m01 = 0.0;
    m02 = 0.0;
    m10 = 0.0;
    m11 = sy;
    m12 = 0.0;
}

// The valid flags of both boxes are not looked at. A source box of zero width
// (or height) has no map onto a box of another size; that axis then keeps the
// scale 1 and only moves the source minimum onto the destination minimum, so
// nothing is ever divided by zero. The callers widen such boxes beforehand.
void Tko_affine2d::set_box_to_box(const Tko_box2d& src, const Tko_box2d& dst) {
    const double src_w = src.xmax - src.xmin;
    const double src_h = src.ymax - src.ymin;
    const double sx = src_w != 0.0 ? (dst.xmax - dst.xmin) / src_w : 1.0;
    const double sy = src_h != 0.0 ? (dst.ymax - dst.ymin) / src_h : 1.0;
    m00 = sx;
    m01 = 0.0;
    // Example: src x [0,10] onto dst x [100,200] gives sx 10 and m02 100, so x 5 maps to 150.
    m02 = dst.xmin - src.xmin * sx;
    m10 = 0.0;
    m11 = sy;
    m12 = dst.ymin - src.ymin * sy;
}

void Tko_affine2d::transform_point(Tko_point2d& p) const {
    // Temporaries keep the new x from feeding into the y formula.
    const double x = m00 * p.x + m01 * p.y + m02;
    const double y = m10 * p.x + m11 * p.y + m12;
    p.x = x;
    p.y = y;
}

// The corners come from the stored bounds whatever the valid flag says; the
// result is always valid.
void Tko_affine2d::transform_box(Tko_box2d& box) const {
    Tko_point2d c1(box.xmin, box.ymin);
    Tko_point2d c2(box.xmax, box.ymin);
    Tko_point2d c3(box.xmax, box.ymax);
    Tko_point2d c4(box.xmin, box.ymax);
    transform_point(c1);
    transform_point(c2);
    transform_point(c3);
    transform_point(c4);
    // All four corners are mapped because, with m01 or m10 nonzero, a corner other than the two
    // used here may become an extreme.
    box = Tko_box2d(c1, c2);
    box.extend(c3.x, c3.y);
    box.extend(c4.x, c4.y);
}

void Tko_affine2d::transform_path(Tko_pp2d& path) const {
    const unsigned n = path.count();
    for (unsigned i = 0; i < n; ++i) {
        // The point is copied out, mapped and written back through set_point.
        Tko_point2d p = path.point(i);
        transform_point(p);
        path.set_point(i, p);
    }
}

void Tko_affine2d::transform_object(Tko_op2d& object) const {
    const unsigned n = object.count();
    for (unsigned i = 0; i < n; ++i) {
        transform_path(*object.part(i));
    }
}
