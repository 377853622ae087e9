// Ticks and areas of the crossing layers: breakpoints, stretches and traces.
#include "core/profile2d_cross.h"

void Tko_profile2d_cross::add_breakpoint(double x) {
    Tko_segment_func* funcs[] = {&f_upper, &f_lower, &f_curve};
    for (Tko_segment_func* f : funcs) {
        double value = 0.0;
        bool defined = false;
        f->value_at(x, value, defined);
        if (defined) {
            f->set(x, value, true);
        }
    }
}

bool Tko_profile2d_cross::cross_lines(const Tko_op2d& object, int pass, Tko_op2d& out) {
    out.clear();
    find_crossings(object);
    sort_crossings();
    process_line_crossings(out, pass);
    return out.count() > 0;
}

void Tko_profile2d_cross::process_line_crossings(Tko_op2d& out, int pass) {
    out.clear();
    for (unsigned i = 0; i < f_crossings.count(); ++i) {
        const double x = f_crossings.item(i)->distance();
        if (pass == prf_pass_breakpoints) {
            add_breakpoint(x);
            continue;
        }
        double upper = 0.0, lower = 0.0;
        bool upper_defined = false, lower_defined = false;
        f_upper.value_at(x, upper, upper_defined);
        f_lower.value_at(x, lower, lower_defined);
        // Where the upper function meets the lower one the tick would be one
        // point twice, a line of no length: left out, as where either is undefined.
        if (upper_defined && lower_defined && upper > lower) {
            Tko_pp2d* tick = out.add_part();
            tick->resize(2);
            tick->set_point(0, Tko_point2d(x, lower));
            tick->set_point(1, Tko_point2d(x, upper));
        }
    }
}

bool Tko_profile2d_cross::cross_polygons(const Tko_op2d& object, int pass, Tko_op2d& out) {
    out.clear();
    find_polygon_crossings(object);
    make_stretches(object);
    process_polygon_stretches(out, pass);
    return out.count() > 0;
}

// The crossings with the object, plus one at each end of the section line.
void Tko_profile2d_cross::find_polygon_crossings(const Tko_op2d& object) {
    clear_crossings();
    const unsigned n = f_section.count();
    if (n < 2) {
        return;
    }
    collect_crossings(object, 0.0);
    Tko_prfcrs2d* start = f_crossings.add();
    start->set_distance(0.0);
    start->set_segment(0);
    start->set_point(f_section.first_point());
    start->set_value(0.0);
    Tko_prfcrs2d* end = f_crossings.add();
    end->set_distance(f_section.length());
    end->set_segment(static_cast<int>(n) - 2);
    end->set_point(f_section.last_point());
    end->set_value(0.0);
}

void Tko_profile2d_cross::make_stretches(const Tko_op2d& object) {
    sort_crossings();
    const unsigned n = f_crossings.count();
    if (n < 2) {
        f_stretches.clear();
        return;
    }
    f_stretches.resize(n - 1);
    for (unsigned i = 0; i + 1 < n; ++i) {
        Tko_prfseg2d* stretch = f_stretches.item(i);
        stretch->set_first(static_cast<int>(i));
        stretch->set_second(static_cast<int>(i) + 1);
        const Tko_point2d sample = stretch_sample(*stretch);
        stretch->set_inside(object.contains_xy(sample.x, sample.y));
    }
    f_stretches.merge_inside();
}

// A point of the section line between the two crossings of a stretch: their
// midpoint when they lie on one section segment, else a section vertex between them.
Tko_point2d Tko_profile2d_cross::stretch_sample(const Tko_prfseg2d& stretch) const {
    const Tko_prfcrs2d* c1 = f_crossings.item(static_cast<unsigned>(stretch.first()));
    const Tko_prfcrs2d* c2 = f_crossings.item(static_cast<unsigned>(stretch.second()));
    const int s1 = c1->segment();
    const int s2 = c2->segment();
    if (s1 == s2) {
        return midpoint(c1->point(), c2->point());
    }
    return f_section.point(static_cast<unsigned>((s1 + s2) / 2 + 1));
}

bool Tko_profile2d_cross::trace_func(Tko_segment_func& func, double xa, double xb, Tko_pp2d& path) {
    path.clear();
    double x = xa, value = 0.0;
    bool defined = false;
    bool ok = func.find(xa, value, defined);
    while (ok && defined) {
        path.add_point(Tko_point2d(x, value));
        if (x == xb) {
            return true;
        }
        ok = func.next(x, value, defined);
    }
    path.clear();
    return false;
}

void Tko_profile2d_cross::process_polygon_stretches(Tko_op2d& out, int pass) {
    out.clear();
    for (unsigned i = 0; i < f_stretches.count(); ++i) {
        const Tko_prfseg2d* stretch = f_stretches.item(i);
        if (!stretch->inside()) {
            continue;
        }
        const double xa = f_crossings.item(static_cast<unsigned>(stretch->first()))->distance();
        const double xb = f_crossings.item(static_cast<unsigned>(stretch->second()))->distance();
        if (pass == prf_pass_breakpoints) {
            add_breakpoint(xa);
            add_breakpoint(xb);
        } else if (xa != xb) {
            add_area(xa < xb ? xa : xb, xa < xb ? xb : xa, out);
        }
    }
}

// The area between the upper and the lower function from xa to xb: one
// closed ring along the upper function and back along the lower one, split
// into rings, in order of distance, at every vertex of the upper function
// where it meets the lower one (the relief at the base of the areas: a pit at
// the lowest relief value, a contour at 0 between two hills). One ring that
// touched itself there would be no valid polygon. Nothing when either trace
// fails.
void Tko_profile2d_cross::add_area(double xa, double xb, Tko_op2d& out) {
    const bool upper = trace_func(f_upper, xa, xb, f_upper_trace);
    const bool lower = trace_func(f_lower, xa, xb, f_lower_trace);
    if (!upper || !lower) {
        return;
    }
    const unsigned last = f_upper_trace.count() - 1;
    unsigned from = 0;
    unsigned lower_next = 0;
    for (unsigned to = 1; to <= last; ++to) {
        if (to == last || meets_lower(f_upper_trace.point(to))) {
            add_area_ring(from, to, lower_next, out);
            from = to;
        }
    }
}

// The point of the upper trace stands on or below the lower function. In a
// build it never passes below it (the base is the lowest relief value or 0,
// whichever is lower), so this is where the two meet.
bool Tko_profile2d_cross::meets_lower(const Tko_point2d& upper) const {
    return !(upper.y > on_lower(upper.x).y);
}

// One ring of an area: the upper trace from its vertex `from` to its vertex
// `to`, then back along the lower trace. An end of the stretch that does not
// meet the lower function has a vertex of the lower trace of its own; an end
// where the two meet is one vertex of both edges, taken once, at the lower
// function's value. A ring whose edges run together from end to end has no
// height and is not made. The rings come in order of distance: lower_next is
// the first point of the lower trace that no ring before has passed.
void Tko_profile2d_cross::add_area_ring(unsigned from, unsigned to, unsigned& lower_next,
                                        Tko_op2d& out) {
    const Tko_point2d a = f_upper_trace.point(from);
    const Tko_point2d b = f_upper_trace.point(to);
    const bool a_meets = meets_lower(a);
    const bool b_meets = meets_lower(b);
    const unsigned n = f_lower_trace.count();
    while (lower_next < n && (f_lower_trace.point(lower_next).x < a.x ||
                              (a_meets && f_lower_trace.point(lower_next).x == a.x))) {
        ++lower_next;
    }
    const unsigned lower_first = lower_next;
    while (lower_next < n && (f_lower_trace.point(lower_next).x < b.x ||
                              (!b_meets && f_lower_trace.point(lower_next).x == b.x))) {
        ++lower_next;
    }
    if (to - from < 2 && a_meets && b_meets) {
        return;
    }
    Tko_pp2d* ring = out.add_part();
    for (unsigned i = from; i <= to; ++i) {
        const Tko_point2d p = f_upper_trace.point(i);
        ring->add_point((i == from && a_meets) || (i == to && b_meets) ? on_lower(p.x) : p);
    }
    for (unsigned i = lower_next; i > lower_first; --i) {
        ring->add_point(f_lower_trace.point(i - 1));
    }
    ring->close_ring();
}

// The point of the lower function at x, a distance of the traced stretch,
// where the function is defined.
Tko_point2d Tko_profile2d_cross::on_lower(double x) const {
    double lower = 0.0;
    bool defined = false;
    f_lower.value_at(x, lower, defined);
    return Tko_point2d(x, lower);
}
