// Ticks and areas of the crossing layers: breakpoints, stretches and traces.
#include "core/profile2d_cross.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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
        // point twice, a line of no length: left out, as where either is
        // undefined. Two values a rounding apart can be one on paper.
        if (upper_defined && lower_defined && upper > lower &&
            !same_on_paper(Tko_point2d(x, lower), Tko_point2d(x, upper))) {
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
        const Tko_point2d sample = stretch_sample(*stretch, object);
        stretch->set_inside(object.contains_xy(sample.x, sample.y));
    }
    f_stretches.merge_inside();
}

namespace {

// The point lies on the segment a-b, or within a few roundings of its
// coordinates from it: a section's bend snapped to a unit's edge lies there,
// on one side or the other as the rounding fell, and the point-in-ring test
// cannot tell what the section does beyond it.
bool near_segment(const Tko_point2d& a, const Tko_point2d& b, const Tko_point2d& p) {
    const double m = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y),
                               std::fabs(p.x), std::fabs(p.y)});
    const double tol = 16 * std::numeric_limits<double>::epsilon() * m;
    if (p.x < std::min(a.x, b.x) - tol || p.x > std::max(a.x, b.x) + tol ||
        p.y < std::min(a.y, b.y) - tol || p.y > std::max(a.y, b.y) + tol) {
        return false;
    }
    return std::fabs(side_of_line(a, b, p)) <= tol * distance(a, b);
}

bool on_edge(const Tko_op2d& object, const Tko_point2d& p) {
    for (unsigned k = 0; k < object.count(); ++k) {
        const Tko_pp2d& part = *object.part(k);
        for (unsigned j = 1; j < part.count(); ++j) {
            if (near_segment(part.point(j - 1), part.point(j), p)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// A point of the section line between the two crossings of a stretch: their
// midpoint when they lie on one section segment, else a section vertex between
// them. A point on an edge of the polygon counts as inside, so such a point
// says nothing of the stretch: a bend of the section snapped to a unit's edge
// would make the stretch beyond the unit inside it. Another point strictly
// between the crossings is taken then.
Tko_point2d Tko_profile2d_cross::stretch_sample(const Tko_prfseg2d& stretch,
                                                const Tko_op2d& object) const {
    const Tko_prfcrs2d* c1 = f_crossings.item(static_cast<unsigned>(stretch.first()));
    const Tko_prfcrs2d* c2 = f_crossings.item(static_cast<unsigned>(stretch.second()));
    const int s1 = c1->segment();
    const int s2 = c2->segment();
    if (s1 == s2) {
        return midpoint(c1->point(), c2->point());
    }
    const Tko_point2d vertex = f_section.point(static_cast<unsigned>((s1 + s2) / 2 + 1));
    return on_edge(object, vertex) ? sample_off_edges(*c1, *c2, object) : vertex;
}

// The midpoint of the longest piece of the stretch on one section segment
// whose midpoint lies on no edge; the stretch's crossings are its only
// crossings with the edges, so such a point is inside exactly when the
// stretch is. The section vertex when every midpoint lies on an edge (the
// stretch runs along the polygon's border).
Tko_point2d Tko_profile2d_cross::sample_off_edges(const Tko_prfcrs2d& c1, const Tko_prfcrs2d& c2,
                                                  const Tko_op2d& object) const {
    const unsigned s1 = static_cast<unsigned>(c1.segment());
    const unsigned s2 = static_cast<unsigned>(c2.segment());
    std::vector<std::pair<double, Tko_point2d>> pieces; // length, midpoint
    for (unsigned s = s1; s <= s2; ++s) {
        const Tko_point2d a = s == s1 ? c1.point() : f_section.point(s);
        const Tko_point2d b = s == s2 ? c2.point() : f_section.point(s + 1);
        const double length = distance(a, b);
        if (length > 0.0) {
            pieces.emplace_back(length, midpoint(a, b));
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const std::pair<double, Tko_point2d>& a,
                        const std::pair<double, Tko_point2d>& b) { return a.first > b.first; });
    for (const auto& piece : pieces) {
        if (!on_edge(object, piece.second)) {
            return piece.second;
        }
    }
    return f_section.point((s1 + s2) / 2 + 1);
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
// where it meets the lower one on paper (the relief at the base of the areas:
// a pit at the lowest relief value, a contour at 0 between two hills, or
// values a rounding apart that the paper's scale makes one). One ring that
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

// The point of the upper trace stands on or below the lower function, on
// paper. In a build it never passes below it (the base is the lowest relief
// value or 0, whichever is lower), so this is where the two meet.
bool Tko_profile2d_cross::meets_lower(const Tko_point2d& upper) const {
    const Tko_point2d lower = on_lower(upper.x);
    return !(upper.y > lower.y) || same_on_paper(upper, lower);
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
    f_ring.clear();
    f_ring_paper.clear();
    for (unsigned i = from; i <= to; ++i) {
        const Tko_point2d p = f_upper_trace.point(i);
        add_ring_point((i == from && a_meets) || (i == to && b_meets) ? on_lower(p.x) : p);
    }
    for (unsigned i = lower_next; i > lower_first; --i) {
        add_ring_point(f_lower_trace.point(i - 1));
    }
    close_ring_on_paper(out);
}

namespace {

// b turns back at once along the line from a: a spike of no width.
bool turns_back(const Tko_point2d& a, const Tko_point2d& b, const Tko_point2d& c) {
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double vx = c.x - b.x, vy = c.y - b.y;
    return ux * vy - uy * vx == 0.0 && ux * vx + uy * vy < 0.0;
}

// The ring (not closed) has an area that its direction can be read from as
// written: the area taken from its first point, so that it keeps its
// figures far from the origin, stands above the rounding of the sum that a
// reader makes of the coordinates as they are. A sliver of a rounding's
// width (two crossings a rounding apart) has none: readers take it for a
// hole as often as not.
bool has_area(const std::vector<Tko_point2d>& ring) {
    const size_t n = ring.size();
    const Tko_point2d o = ring[0];
    double twice_area = 0.0;
    double sum = 0.0; // of the terms' sizes in a reader's sum
    for (size_t i = 0; i < n; ++i) {
        const Tko_point2d& p = ring[i];
        const Tko_point2d& q = ring[(i + 1) % n];
        twice_area += (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
        sum += std::fabs(p.x * q.y) + std::fabs(q.x * p.y);
    }
    return std::fabs(twice_area) > 4.0 * n * std::numeric_limits<double>::epsilon() * sum;
}

} // namespace

// Appends a point to the ring being made, judged on paper: a point that
// repeats the one before is left out, and so is every point before it where
// the ring would turn back along its own line. Breakpoints a rounding apart,
// one on paper, make such points: the ring would climb and fall on one
// vertical there, touching itself.
void Tko_profile2d_cross::add_ring_point(const Tko_point2d& p) {
    const Tko_point2d q = on_paper(p);
    while (!f_ring_paper.empty()) {
        const size_t n = f_ring_paper.size();
        if (Tko_point2d::equals(f_ring_paper[n - 1], q)) {
            return;
        }
        if (n < 2 || !turns_back(f_ring_paper[n - 2], f_ring_paper[n - 1], q)) {
            break;
        }
        f_ring.pop_back();
        f_ring_paper.pop_back();
    }
    f_ring.push_back(p);
    f_ring_paper.push_back(q);
}

// Closes the ring being made and adds it to the output, after the same
// judgement across its closing point. A ring left with less than three
// points, or with no area on paper that its direction can be read from, is
// not made.
void Tko_profile2d_cross::close_ring_on_paper(Tko_op2d& out) {
    for (bool changed = true; changed && f_ring_paper.size() >= 2;) {
        const size_t n = f_ring_paper.size();
        changed = false;
        if (Tko_point2d::equals(f_ring_paper[n - 1], f_ring_paper[0]) ||
            (n >= 3 && turns_back(f_ring_paper[n - 2], f_ring_paper[n - 1], f_ring_paper[0]))) {
            f_ring.pop_back();
            f_ring_paper.pop_back();
            changed = true;
        } else if (n >= 3 && turns_back(f_ring_paper[n - 1], f_ring_paper[0], f_ring_paper[1])) {
            f_ring.erase(f_ring.begin());
            f_ring_paper.erase(f_ring_paper.begin());
            changed = true;
        }
    }
    const size_t n = f_ring_paper.size();
    if (n < 3) {
        return;
    }
    if (!has_area(f_ring_paper)) {
        return;
    }
    Tko_pp2d* ring = out.add_part();
    for (const Tko_point2d& p : f_ring) {
        ring->add_point(p);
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
