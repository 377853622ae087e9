// Crossings of the section line with other objects, and their list.
#ifndef KO_CORE_PRFCRS2D_H
#define KO_CORE_PRFCRS2D_H

#include <memory>
#include <vector>

#include "core/geom2d.h"

// One crossing: distance along the section line from its first point, index of
// the section segment that holds it (segment i runs from point i to i + 1), the
// crossing point in map coordinates, and the value it carries.
class Tko_prfcrs2d {
public:
    Tko_prfcrs2d() : f_distance(0.0), f_segment(0), f_value(0.0) {}
    ~Tko_prfcrs2d() {}

    void assign(const Tko_prfcrs2d& other) {
        f_distance = other.f_distance;
        f_segment = other.f_segment;
        f_point = other.f_point;
        f_value = other.f_value;
    }

    double distance() const { return f_distance; }
    int segment() const { return f_segment; }
    Tko_point2d point() const { return f_point; }
    double value() const { return f_value; }
    void set_distance(double d) { f_distance = d; }
    void set_segment(int s) { f_segment = s; }
    void set_point(const Tko_point2d& p) { f_point = p; }
    void set_value(double v) { f_value = v; }

private:
    double f_distance;
    int f_segment;
    Tko_point2d f_point;
    double f_value;
};

// Order of crossings by distance: the first strictly smaller than the second. A
// NaN distance counts as larger than every number, so that sorting stays
// well-defined on such input; for numbers this is the plain less-than.
bool distance_less(const Tko_prfcrs2d& a, const Tko_prfcrs2d& b);

// The list owns its crossings. No operation tests an index.
class Tko_prfcrs2d_vec {
public:
    Tko_prfcrs2d_vec() {}
    ~Tko_prfcrs2d_vec() {}
    Tko_prfcrs2d_vec(const Tko_prfcrs2d_vec&) = delete;
    Tko_prfcrs2d_vec& operator=(const Tko_prfcrs2d_vec&) = delete;

    void clear();
    unsigned count() const { return static_cast<unsigned>(f_items.size()); }
    void resize(unsigned n);
    Tko_prfcrs2d* item(unsigned i) { return f_items[i].get(); }
    const Tko_prfcrs2d* item(unsigned i) const { return f_items[i].get(); }
    Tko_prfcrs2d* add();
    // Ascending distance; not stable, so crossings at exactly the same distance
    // may come in any order.
    void sort();
    // On a sorted list: keeps the first of every run of exactly equal distances.
    void unique();

private:
    std::vector<std::unique_ptr<Tko_prfcrs2d>> f_items;
};

#endif
