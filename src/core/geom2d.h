// Value types of the plane: point, segment, bounding box, segment crossing and
// the affine map. Map, profile (distance along the section line, value) and
// paper coordinates all use these types. They are copied by value and own nothing.
#ifndef KO_CORE_GEOM2D_H
#define KO_CORE_GEOM2D_H

#include <cmath>

class Tko_pp2d;
class Tko_op2d;

// Absolute tolerance of the segment crossing test (not scaled by segment lengths).
const double geom_epsilon = 1e-6;

struct Tko_point2d {
    double x;
    double y;

    Tko_point2d() : x(0.0), y(0.0) {}
    Tko_point2d(double ax, double ay) : x(ax), y(ay) {}

    // Exact comparison of both coordinates.
    static bool equals(const Tko_point2d& a, const Tko_point2d& b) {
        return a.x == b.x && a.y == b.y;
    }
};

Tko_point2d midpoint(const Tko_point2d& a, const Tko_point2d& b);
double distance(const Tko_point2d& a, const Tko_point2d& b);

// Twice the signed area of the triangle p, q, r: positive when r lies left
// of the line from p to q, 0 on it.
inline double side_of_line(const Tko_point2d& p, const Tko_point2d& q, const Tko_point2d& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

struct Tko_seg2d {
    Tko_point2d p1;
    Tko_point2d p2;

    Tko_seg2d() {}
    Tko_seg2d(double x1, double y1, double x2, double y2) : p1(x1, y1), p2(x2, y2) {}
    Tko_seg2d(const Tko_point2d& a, const Tko_point2d& b) : p1(a), p2(b) {}
};

Tko_seg2d make_segment(double x1, double y1, double x2, double y2);
Tko_seg2d zero_segment();

// Crossing of segment P1P2 with segment P3P4. True and the crossing point (taken
// on P1P2) when they cross, ends included; false and the outputs untouched when
// they do not, and always when |det| < geom_epsilon (parallel, collinear or tiny).
// The range tests are written so that a NaN parameter never counts as a crossing.
// False only when num / det, once rounded, lies outside [0, 1]: when num lies
// beyond 0 or det by a margin of 1e-9 of det, far above the rounding of the
// division. A crossing test thus passes over most segments without dividing,
// and decides every other one by the division, as before. NaN gives true.
inline bool quotient_may_be_unit(double num, double det) {
    const double margin = 1e-9;
    const double span = std::fabs(det);
    const double n = det < 0.0 ? -num : num;
    return !(n < -margin * span || n > (1.0 + margin) * span);
}

// What segment_crossing_xy found.
enum segment_crossing { crossing_none, crossing_found, crossing_missed_by_rounding };

// The crossing test of intersect_segments_xy, which also tells a test that
// found no crossing only by a rounding: one whose two quotients lie within
// the margin of [0, 1] (an end of either segment within a rounding of the
// other). Such a pair crosses or not by where its ends lie, which the caller
// judges the same way for every segment that shares an end.
inline segment_crossing segment_crossing_xy(double x1, double y1, double x2, double y2, double x3,
                                            double y3, double x4, double y4, double& x, double& y) {
    const double det = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (!(std::fabs(det) >= geom_epsilon)) {
        return crossing_none;
    }
    const double t_num = (y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3);
    const double s_num = (y1 - y3) * (x2 - x1) - (x1 - x3) * (y2 - y1);
    if (!quotient_may_be_unit(t_num, det) || !quotient_may_be_unit(s_num, det)) {
        return crossing_none;
    }
    const double t = t_num / det;
    if (!(t >= 0.0 && t <= 1.0)) {
        return std::isnan(t) ? crossing_none : crossing_missed_by_rounding;
    }
    const double s = s_num / det;
    if (!(s >= 0.0 && s <= 1.0)) {
        return std::isnan(s) ? crossing_none : crossing_missed_by_rounding;
    }
    x = x1 + t * (x2 - x1);
    y = y1 + t * (y2 - y1);
    return crossing_found;
}

inline bool intersect_segments_xy(double x1, double y1, double x2, double y2, double x3, double y3,
                                  double x4, double y4, double& x, double& y) {
    return segment_crossing_xy(x1, y1, x2, y2, x3, y3, x4, y4, x, y) == crossing_found;
}

bool intersect_segments(Tko_seg2d s, Tko_seg2d t, Tko_point2d& out);

// Bounding box. A box that is not valid contains nothing and takes no part in a
// union, whatever its bounds hold; a valid box has xmin <= xmax and ymin <= ymax.
struct Tko_box2d {
    bool valid;
    double xmin;
    double ymin;
    double xmax;
    double ymax;

    // The empty box; `box = Tko_box2d()` resets a box.
    Tko_box2d() : valid(false), xmin(0.0), ymin(0.0), xmax(0.0), ymax(0.0) {}
    // The valid box spanning two points (of zero size when they coincide).
    Tko_box2d(const Tko_point2d& p1, const Tko_point2d& p2);

    // Grows the box to take the point in; an invalid box becomes the point itself.
    void extend(double x, double y) {
        if (!valid) {
            xmin = xmax = x;
            ymin = ymax = y;
            valid = true;
            return;
        }
        if (x < xmin) {
            xmin = x;
        }
        if (y < ymin) {
            ymin = y;
        }
        if (x > xmax) {
            xmax = x;
        }
        if (y > ymax) {
            ymax = y;
        }
    }
};

Tko_box2d box_of_points(const Tko_point2d& p1, const Tko_point2d& p2);
// Boxes that only touch meet in a valid box of zero width or height; boxes that
// are apart give their crossed bounds with valid false.
Tko_box2d box_intersection(Tko_box2d a, Tko_box2d b);
Tko_box2d box_union(Tko_box2d a, Tko_box2d b);
// The border belongs to the box.
bool box_contains(Tko_box2d box, double x, double y);
void box_extend(Tko_box2d& box, double x, double y);

// Affine map x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12.
class Tko_affine2d {
public:
    double m00;
    double m01;
    double m02;
    double m10;
    double m11;
    double m12;

    Tko_affine2d();
    ~Tko_affine2d();

    void set_scale(double sx, double sy);
    void set_box_to_box(const Tko_box2d& src, const Tko_box2d& dst);

    void transform_point(Tko_point2d& p) const;
    void transform_box(Tko_box2d& box) const;
    void transform_path(Tko_pp2d& path) const;
    void transform_object(Tko_op2d& object) const;
};

#endif
