#include "core/profile2d_cross.h"

Tko_profile2d_cross::Tko_profile2d_cross() {}

Tko_profile2d_cross::~Tko_profile2d_cross() {}

// The box tests (section segment against the object, then against each part)
// are the only pruning: every other part segment is intersected in turn.
void Tko_profile2d_cross::collect_crossings(const Tko_op2d& object, double value) {
    const unsigned n = f_section.count();
    if (n < 2) {
        return;
    }
    // The object does not change during the pass: its box is the same for
    // every section segment, so it is taken once.
    const Tko_box2d object_box = object.box();
    double run = 0.0;
    for (unsigned i = 0; i + 1 < n; ++i) {
        const Tko_point2d p = f_section.point(i);
        const Tko_point2d q = f_section.point(i + 1);
        const Tko_box2d segment_box = box_of_points(p, q);
        if (box_intersection(segment_box, object_box).valid) {
            cross_section_segment(object, i, segment_box, run, value);
        }
        run += distance(p, q);
    }
}

// Crossings of section segment i, whose start lies at distance run, with every
// part of the object whose box meets the segment's box.
void Tko_profile2d_cross::cross_section_segment(const Tko_op2d& object, unsigned i,
                                                const Tko_box2d& segment_box, double run,
                                                double value) {
    const Tko_seg2d s(f_section.point(i), f_section.point(i + 1));
    const unsigned parts = object.count();
    for (unsigned k = 0; k < parts; ++k) {
        const Tko_pp2d& part = *object.part(k);
        const unsigned m = part.count();
        if (m < 2 || !box_intersection(segment_box, part.box()).valid) {
            continue;
        }
        Tko_point2d a = part.point(0);
        for (unsigned j = 1; j < m; ++j) {
            const Tko_point2d b = part.point(j);
            Tko_point2d x;
            // A vertex of either line within a rounding of the other can
            // fail the test on both segments that meet there: the sides of
            // the ends decide such a pair, so that no crossing is lost.
            const segment_crossing found = crossing_oriented(s, Tko_seg2d(a, b), x);
            if (found == crossing_found) {
                add_crossing(s, x, i, run, value);
            } else if (found == crossing_missed_by_rounding) {
                add_crossing_by_sides(s, a, b, i, run, value);
            }
            a = b;
        }
    }
}

namespace {

bool apart(double u, double v) {
    return (u < 0.0 && v < 0.0) || (u > 0.0 && v > 0.0);
}

} // namespace

bool Tko_profile2d_cross::crossing_by_sides(const Tko_seg2d& s, Tko_point2d a, Tko_point2d b,
                                            Tko_point2d& out) {
    if (apart(side_of_line(s.p1, s.p2, a), side_of_line(s.p1, s.p2, b))) {
        return false;
    }
    if (point_less(b, a)) {
        const Tko_point2d t = a;
        a = b;
        b = t;
    }
    const double sp = side_of_line(a, b, s.p1);
    const double sq = side_of_line(a, b, s.p2);
    if (apart(sp, sq) || sp == sq) {
        return false;
    }
    double t = sp / (sp - sq);
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    out = Tko_point2d(s.p1.x + t * (s.p2.x - s.p1.x), s.p1.y + t * (s.p2.y - s.p1.y));
    return true;
}

void Tko_profile2d_cross::add_crossing(const Tko_seg2d& s, const Tko_point2d& x, unsigned i,
                                       double run, double value) {
    Tko_prfcrs2d* c = f_crossings.add();
    c->set_distance(run + distance(s.p1, x));
    c->set_segment(static_cast<int>(i));
    c->set_point(x);
    c->set_value(value);
}

void Tko_profile2d_cross::add_crossing_by_sides(const Tko_seg2d& s, const Tko_point2d& a,
                                                const Tko_point2d& b, unsigned i, double run,
                                                double value) {
    Tko_point2d x;
    if (crossing_by_sides(s, a, b, x)) {
        add_crossing(s, x, i, run, value);
    }
}

void Tko_profile2d_cross::find_crossings(const Tko_op2d& object) {
    clear_crossings();
    collect_crossings(object, 0.0);
}

void Tko_profile2d_cross::add_crossings(const Tko_op2d& object, double value) {
    collect_crossings(object, value);
}

void Tko_profile2d_cross::clear_crossings() {
    f_crossings.clear();
}

void Tko_profile2d_cross::sort_crossings() {
    f_crossings.sort();
    f_crossings.unique();
}

void Tko_profile2d_cross::build_profile_curve(Tko_op2d& curve) {
    curve.clear();
    Tko_pp2d* part = curve.add_part();
    sort_crossings();
    const unsigned n = f_crossings.count();
    part->resize(n);
    for (unsigned i = 0; i < n; ++i) {
        const Tko_prfcrs2d* c = f_crossings.item(i);
        part->set_point(i, Tko_point2d(c->distance(), c->value()));
    }
}
