#include "core/pp2d.h"

#include <cstdint>
#include <cstring>

Tko_pp2d::Tko_pp2d() : f_dirty(false), f_finite(true), f_orientation(0) {}

Tko_pp2d::~Tko_pp2d() {}

void Tko_pp2d::clear() {
    std::vector<Tko_point2d>().swap(f_points);
    f_dirty = true;
}

void Tko_pp2d::assign(const Tko_pp2d& other) {
    const unsigned n = other.count();
    resize(n);
    for (unsigned i = 0; i < n; ++i) {
        set_point(i, other.point(i));
    }
}

void Tko_pp2d::resize(unsigned n) {
    if (n == count()) {
        return;
    }
    f_points.resize(n, Tko_point2d());
    f_dirty = true;
}

Tko_box2d Tko_pp2d::box() const {
    if (f_dirty) {
        recompute();
    }
    return f_box;
}

Tko_point2d Tko_pp2d::first_point() const {
    return f_points.empty() ? Tko_point2d() : f_points.front();
}

Tko_point2d Tko_pp2d::last_point() const {
    return f_points.empty() ? Tko_point2d() : f_points.back();
}

void Tko_pp2d::append(const Tko_pp2d& other, bool reverse) {
    const unsigned n = other.count();
    const unsigned m = count();
    resize(m + n);
    for (unsigned i = 0; i < n; ++i) {
        set_point(m + i, other.point(reverse ? n - 1 - i : i));
    }
}

bool Tko_pp2d::is_closed() const {
    return f_points.size() >= 3 && Tko_point2d::equals(f_points.front(), f_points.back());
}

bool Tko_pp2d::close_ring() {
    if (f_points.size() < 2) {
        return false;
    }
    if (!is_closed()) {
        add_point(f_points.front());
    }
    return true;
}

double Tko_pp2d::length() const {
    double sum = 0.0;
    for (size_t i = 1; i < f_points.size(); ++i) {
        sum += distance(f_points[i - 1], f_points[i]);
    }
    return sum;
}

namespace {

// What one pass over a path's points gathers: the bounds exactly as
// Tko_box2d::extend grows them from the first point, and whether a
// coordinate is a NaN or an infinity (its exponent bits all ones). Each bound
// is a select, "take the point only when it is smaller (larger)", which
// treats NaN and signed zeros as extend does and compiles to the processor's
// minimum and maximum instructions: the loop has no branch.
struct path_scan {
    double xmin, ymin, xmax, ymax;
    uint64_t non_finite = 0;

    explicit path_scan(const Tko_point2d& first)
        : xmin(first.x), ymin(first.y), xmax(first.x), ymax(first.y) {
        take(first);
    }

    void take(const Tko_point2d& p) {
        xmin = p.x < xmin ? p.x : xmin;
        ymin = p.y < ymin ? p.y : ymin;
        xmax = p.x > xmax ? p.x : xmax;
        ymax = p.y > ymax ? p.y : ymax;
        const uint64_t exponent = 0x7ff0000000000000ULL;
        uint64_t x, y;
        std::memcpy(&x, &p.x, sizeof x);
        std::memcpy(&y, &p.y, sizeof y);
        non_finite |= ((x & exponent) == exponent) | ((y & exponent) == exponent);
    }
};

} // namespace

void Tko_pp2d::recompute() const {
    f_orientation = 0;
    f_box = Tko_box2d();
    f_finite = true;
    f_dirty = false;
    const size_t n = f_points.size();
    if (n == 0) {
        return;
    }
    // The bounds grow in locals, which stay in registers: the points could
    // not be told apart from the member box. The orientation counts only for
    // a closed path, so only a closed path adds up its terms, in path order,
    // in the same pass. Every shape read is checked for finite numbers, so
    // that test rides along too.
    path_scan scan(f_points[0]);
    if (is_closed()) {
        double sum = 0.0;
        for (size_t i = 1; i < n; ++i) {
            const Tko_point2d& p = f_points[i];
            const Tko_point2d& q = f_points[i - 1];
            scan.take(p);
            sum += (p.x - q.x) * (p.y + q.y);
        }
        f_orientation = sum > 0.0 ? 1 : (sum < 0.0 ? 2 : 0);
    } else {
        for (size_t i = 1; i < n; ++i) {
            scan.take(f_points[i]);
        }
    }
    f_box.valid = true;
    f_box.xmin = scan.xmin;
    f_box.ymin = scan.ymin;
    f_box.xmax = scan.xmax;
    f_box.ymax = scan.ymax;
    f_finite = scan.non_finite == 0;
}

bool Tko_pp2d::finite() const {
    if (f_dirty) {
        recompute();
    }
    return f_finite;
}

namespace {

// What one edge a-b adds to the crossing count of a ray from (px, py) towards
// smaller x: 0 or 1, or -1 when the point lies on the edge. Exact comparisons.
int edge_crossing(Tko_point2d a, Tko_point2d b, double px, double py) {
    if ((a.y < py && b.y < py) || (a.y > py && b.y > py)) {
        return 0;
    }
    if (a.y > b.y) {
        const Tko_point2d t = a;
        a = b;
        b = t;
    }
    if (a.y < py && py < b.y) {
        const double xi = (py - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
        return xi < px ? 1 : (xi == px ? -1 : 0);
    }
    if (a.y == py && b.y == py) {
        const bool between = (a.x <= px && px <= b.x) || (b.x <= px && px <= a.x);
        return between ? -1 : 0;
    }
    if (a.y == py) {
        // Only the lower end lies on the line: a vertex left of the point counts
        // once per edge of which it is the lower end.
        return a.x < px ? 1 : (a.x == px ? -1 : 0);
    }
    return 0;
}

} // namespace

bool Tko_pp2d::contains(double x, double y) const {
    if (!is_closed()) {
        return false;
    }
    unsigned crossings = 0;
    for (size_t i = 1; i < f_points.size(); ++i) {
        const int c = edge_crossing(f_points[i - 1], f_points[i], x, y);
        if (c < 0) {
            return true;
        }
        crossings += static_cast<unsigned>(c);
    }
    return (crossings % 2) == 1;
}

Tko_op2d::Tko_op2d() {}

Tko_op2d::~Tko_op2d() {}

void Tko_op2d::clear() {
    f_parts.clear();
}

void Tko_op2d::assign(const Tko_op2d& other) {
    const unsigned n = other.count();
    resize(n);
    for (unsigned i = 0; i < n; ++i) {
        f_parts[i]->assign(*other.part(i));
    }
}

void Tko_op2d::resize(unsigned n) {
    if (n == count()) {
        return;
    }
    if (n < count()) {
        f_parts.resize(n);
        return;
    }
    while (count() < n) {
        f_parts.push_back(std::make_unique<Tko_pp2d>());
    }
}

Tko_pp2d* Tko_op2d::add_part() {
    f_parts.push_back(std::make_unique<Tko_pp2d>());
    return f_parts.back().get();
}

void Tko_op2d::remove_degenerate_lines() {
    size_t kept = 0;
    for (auto& part : f_parts) {
        const unsigned n = part->count();
        unsigned m = 0;
        for (unsigned i = 0; i < n; ++i) {
            const Tko_point2d p = part->point(i);
            if (m == 0 || !Tko_point2d::equals(part->point(m - 1), p)) {
                if (m != i) {
                    part->set_point(m, p);
                }
                ++m;
            }
        }
        if (m < n) {
            part->resize(m);
        }
        if (m >= 2) {
            f_parts[kept++].swap(part);
        }
    }
    f_parts.resize(kept);
}

Tko_box2d Tko_op2d::box() const {
    Tko_box2d b;
    for (const auto& part : f_parts) {
        b = box_union(b, part->box());
    }
    return b;
}

bool Tko_op2d::contains(const Tko_point2d& p) const {
    if (!box_contains(box(), p.x, p.y)) {
        return false;
    }
    unsigned inside = 0;
    for (const auto& part : f_parts) {
        if (part->contains(p.x, p.y)) {
            ++inside;
        }
    }
    return (inside % 2) == 1;
}

bool Tko_op2d::contains_xy(double x, double y) const {
    return contains(Tko_point2d(x, y));
}
