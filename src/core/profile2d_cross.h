// The crossing engine of one section line. It finds where the section line
// crosses the segments of other objects, with each crossing's distance along the
// line, and works in profile coordinates (distance, value) from there on:
// profile curves from isolines, ticks where line objects cross the section and
// areas where polygon objects cover it, bounded by the upper and lower functions.
#ifndef KO_CORE_PROFILE2D_CROSS_H
#define KO_CORE_PROFILE2D_CROSS_H

#include <vector>

#include "core/geom2d.h"
#include "core/pp2d.h"
#include "core/prfcrs2d.h"
#include "core/prfseg2d.h"
#include "core/segment_func.h"

// Pass flags of cross_lines() and cross_polygons().
const int prf_pass_breakpoints = 0;
const int prf_pass_geometry = 1;

class Tko_profile2d_cross {
public:
    Tko_profile2d_cross();
    ~Tko_profile2d_cross();
    Tko_profile2d_cross(const Tko_profile2d_cross&) = delete;
    Tko_profile2d_cross& operator=(const Tko_profile2d_cross&) = delete;

    // The section line, for the caller to fill once.
    Tko_pp2d* section() { return &f_section; }
    Tko_segment_func* upper_func() { return &f_upper; }
    Tko_segment_func* curve_func() { return &f_curve; }
    Tko_segment_func* lower_func() { return &f_lower; }
    // The map from profile coordinates into the units the ticks and areas are
    // written in (the paper's centimetres of a build); the identity until set.
    // The geometry pass judges there whether a tick has a length and where an
    // area meets the base, so that the multiply of the writing cannot make a
    // tick of one point or a ring that touches itself; its outputs stay in
    // profile coordinates.
    void set_paper_map(const Tko_affine2d& map) { f_paper = map; }
    // The crossings and stretches of the last pass, to read.
    const Tko_prfcrs2d_vec* crossings() const { return &f_crossings; }
    const Tko_prfseg2d_vec* stretches() const { return &f_stretches; }

    // a before b: smaller x, then smaller y; exact comparisons.
    static bool point_less(const Tko_point2d& a, const Tko_point2d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
    // Both segments turned to run from their smaller end, then intersected, so
    // the crossing point does not depend on the direction of either segment.
    static bool intersect_oriented(Tko_seg2d s, Tko_seg2d t, Tko_point2d& out) {
        return crossing_oriented(s, t, out) == crossing_found;
    }
    // The same test, telling also a pair it found no crossing of only by a
    // rounding.
    static segment_crossing crossing_oriented(Tko_seg2d s, Tko_seg2d t, Tko_point2d& out) {
        const Tko_point2d& s1 = point_less(s.p2, s.p1) ? s.p2 : s.p1;
        const Tko_point2d& s2 = point_less(s.p2, s.p1) ? s.p1 : s.p2;
        const Tko_point2d& t1 = point_less(t.p2, t.p1) ? t.p2 : t.p1;
        const Tko_point2d& t2 = point_less(t.p2, t.p1) ? t.p1 : t.p2;
        return segment_crossing_xy(s1.x, s1.y, s2.x, s2.y, t1.x, t1.y, t2.x, t2.y, out.x, out.y);
    }
    // The crossing of a section segment s (in the section's own direction)
    // with the segment a-b by the sides their ends lie on: each end of a-b
    // judged against the line of s, each end of s against the line of a-b
    // turned to run from its smaller end. An end shared by two segments is
    // thus judged alike for both, and a crossing there is found on one of
    // them at least. The point on s; false when they do not cross.
    static bool crossing_by_sides(const Tko_seg2d& s, Tko_point2d a, Tko_point2d b,
                                  Tko_point2d& out);

    // Appends one crossing per intersection of a section segment with a segment
    // of the object, each carrying the value; in the order section segment,
    // part, part segment. Nothing is cleared, sorted or deduplicated.
    void collect_crossings(const Tko_op2d& object, double value);
    void find_crossings(const Tko_op2d& object);
    void add_crossings(const Tko_op2d& object, double value);
    void clear_crossings();
    void sort_crossings();
    // One part of (distance, value) per crossing, sorted and deduplicated.
    void build_profile_curve(Tko_op2d& curve);

    // A breakpoint at x in each of the upper, lower and curve functions that is
    // defined there; no function changes its shape.
    void add_breakpoint(double x);
    // Breakpoint pass (flag 0) or ticks from the lower up to the upper function
    // (flag 1), none where the upper one does not stand above the lower one on
    // paper;
    // true when the output has at least one part.
    bool cross_lines(const Tko_op2d& object, int pass, Tko_op2d& out);
    void process_line_crossings(Tko_op2d& out, int pass);
    // Breakpoint pass (flag 0) or closed areas between the upper and the lower
    // function over every inside stretch (flag 1), each stretch's area split
    // into rings where the upper function meets the lower one on paper, and no
    // ring of no height or width there; true when the output has at least one
    // part.
    bool cross_polygons(const Tko_op2d& object, int pass, Tko_op2d& out);
    void find_polygon_crossings(const Tko_op2d& object);
    void make_stretches(const Tko_op2d& object);
    // The breakpoints of the function from exactly xa to exactly xb, all defined;
    // false and an empty path otherwise.
    bool trace_func(Tko_segment_func& func, double xa, double xb, Tko_pp2d& path);
    void process_polygon_stretches(Tko_op2d& out, int pass);

private:
    void cross_section_segment(const Tko_op2d& object, unsigned i, const Tko_box2d& segment_box,
                               double run, double value);
    void add_crossing(const Tko_seg2d& s, const Tko_point2d& x, unsigned i, double run,
                      double value);
    void add_crossing_by_sides(const Tko_seg2d& s, const Tko_point2d& a, const Tko_point2d& b,
                               unsigned i, double run, double value);
    Tko_point2d stretch_sample(const Tko_prfseg2d& stretch, const Tko_op2d& object) const;
    Tko_point2d sample_off_edges(const Tko_prfcrs2d& c1, const Tko_prfcrs2d& c2,
                                 const Tko_op2d& object) const;
    void add_area(double xa, double xb, Tko_op2d& out);
    void add_area_ring(unsigned from, unsigned to, unsigned& lower_next, Tko_op2d& out);
    bool meets_lower(const Tko_point2d& upper) const;
    Tko_point2d on_lower(double x) const;
    Tko_point2d on_paper(Tko_point2d p) const {
        f_paper.transform_point(p);
        return p;
    }
    bool same_on_paper(const Tko_point2d& a, const Tko_point2d& b) const {
        return Tko_point2d::equals(on_paper(a), on_paper(b));
    }
    void add_ring_point(const Tko_point2d& p);
    void close_ring_on_paper(Tko_op2d& out);

    Tko_pp2d f_section;
    Tko_pp2d f_upper_trace;
    Tko_pp2d f_lower_trace;
    Tko_segment_func f_upper;
    Tko_segment_func f_curve;
    Tko_segment_func f_lower;
    Tko_prfcrs2d_vec f_crossings;
    Tko_prfseg2d_vec f_stretches;
    Tko_affine2d f_paper;
    // The ring being made, and each of its points on paper.
    std::vector<Tko_point2d> f_ring;
    std::vector<Tko_point2d> f_ring_paper;
};

#endif
