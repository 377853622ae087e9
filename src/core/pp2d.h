// Point paths (one polyline part or one ring) and multi-part objects (a
// polyline of several parts, or a polygon whose rings count by even-odd).
#ifndef KO_CORE_PP2D_H
#define KO_CORE_PP2D_H

#include <memory>
#include <vector>

#include "core/geom2d.h"

// An ordered list of points with a bounding box that is rebuilt only when asked
// for after a change. No operation tests an index: callers keep it below count().
class Tko_pp2d {
public:
    Tko_pp2d();
    ~Tko_pp2d();
    Tko_pp2d(const Tko_pp2d&) = delete;
    Tko_pp2d& operator=(const Tko_pp2d&) = delete;

    void clear();
    void assign(const Tko_pp2d& other);
    void resize(unsigned n);
    unsigned count() const { return static_cast<unsigned>(f_points.size()); }
    Tko_box2d box() const;
    Tko_point2d point(unsigned i) const { return f_points[i]; }
    Tko_point2d first_point() const;
    Tko_point2d last_point() const;
    void set_point(unsigned i, const Tko_point2d& p) {
        f_points[i] = p;
        f_dirty = true;
    }
    void add_point(const Tko_point2d& p) {
        f_points.push_back(p);
        f_dirty = true;
    }
    void append(const Tko_pp2d& other, bool reverse);
    bool is_closed() const;
    bool close_ring();
    double length() const;
    bool contains(double x, double y) const;

    // Rebuilds the box, the orientation and the finiteness; box() and
    // finite() call it on a stale path.
    void recompute() const;
    // Every coordinate is finite (an empty path is); rebuilt with the box.
    bool finite() const;
    // True while the box, the orientation and the finiteness are stale.
    bool dirty() const { return f_dirty; }
    // 1 clockwise, 2 counter-clockwise (x right, y up), 0 flat or not closed;
    // as of the last rebuild.
    unsigned char orientation() const { return f_orientation; }

private:
    mutable bool f_dirty;
    mutable bool f_finite;
    mutable unsigned char f_orientation;
    mutable Tko_box2d f_box;
    std::vector<Tko_point2d> f_points;
};

// A multi-part object that owns its parts. A part handed out by part() or
// add_part() stays valid until the object deletes it (clear, resize, destructor).
class Tko_op2d {
public:
    Tko_op2d();
    ~Tko_op2d();
    Tko_op2d(const Tko_op2d&) = delete;
    Tko_op2d& operator=(const Tko_op2d&) = delete;

    void clear();
    void assign(const Tko_op2d& other);
    void resize(unsigned n);
    unsigned count() const { return static_cast<unsigned>(f_parts.size()); }
    Tko_pp2d* part(unsigned i) { return f_parts[i].get(); }
    const Tko_pp2d* part(unsigned i) const { return f_parts[i].get(); }
    Tko_pp2d* add_part();
    // Union of the part boxes, taken afresh on every call.
    Tko_box2d box() const;
    // Read as polylines: drops from every part each point equal to the one
    // before it, then every part left with less than two points, a line of no
    // length that no shapefile part or line geometry may be.
    void remove_degenerate_lines();
    // Even-odd over all closed parts, after a test against the box.
    bool contains(const Tko_point2d& p) const;
    bool contains_xy(double x, double y) const;

private:
    std::vector<std::unique_ptr<Tko_pp2d>> f_parts;
};

#endif
