/*
 * Stores a piecewise-linear function as breakpoints in an ordered map keyed by distance, with one
 * cursor iterator for walking them; the public class forwards every call to the implementation it
 * owns through a unique_ptr. value_at returns an exact breakpoint's value or interpolates between
 * the two neighbours around x when both are defined. func_to_object turns each run of defined
 * breakpoints into one polyline part. object_to_func does the reverse, taking parts in order of
 * their first x and optionally putting an undefined breakpoint between neighbouring parts.
 * Inserting into a std::map invalidates no iterator, so the cursor survives set() calls.
 */
#include "core/segment_func.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/pp2d.h"

// The breakpoints in a balanced ordered map keyed by distance; two keys are the
// same only when exactly equal.
class Tko_segment_func_impl {
public:
    typedef std::map<double, Tko_segment_func_val> Tko_map;

    // The cursor starts at end(), so next() fails until first() or find() has placed it.
    Tko_segment_func_impl() : f_cursor(f_breakpoints.end()) {}

    void clear() {
        f_breakpoints.clear();
        f_cursor = f_breakpoints.end();
    }

    bool first(double& distance, double& value, bool& defined) {
        f_cursor = f_breakpoints.begin();
        return read(distance, value, defined);
    }

    bool find(double distance, double& value, bool& defined) {
        // A missing distance leaves the cursor at end(), so a following next() fails too.
        f_cursor = f_breakpoints.find(distance);
        // The key read back is discarded: the caller already knows the distance it asked for.
        double key = 0.0;
        return read(key, value, defined);
    }

    // Stays at the end once there; a cursor without position (new or cleared
    // function) is at the end too, so next() then simply fails.
    bool next(double& distance, double& value, bool& defined) {
        if (f_cursor == f_breakpoints.end()) {
            return false;
        }
        // The end check above is needed because incrementing end() is undefined behaviour.
        ++f_cursor;
        return read(distance, value, defined);
    }

    // A NaN distance has no place in the order of the keys (the map would take
    // it for an existing key and overwrite that one), so it is not stored.
    void set(double distance, double value, bool defined) {
        if (std::isnan(distance)) {
            return;
        }
        if (!set_existing(distance, value, defined)) {
            insert(distance, value, defined);
        }
    }

    bool set_existing(double distance, double value, bool defined) {
        Tko_map::iterator it = f_breakpoints.find(distance);
        if (it == f_breakpoints.end()) {
            return false;
        }
        it->second = Tko_segment_func_val(value, defined);
        return true;
    }

    void insert(double distance, double value, bool defined) {
        f_breakpoints.emplace(distance, Tko_segment_func_val(value, defined));
    }

    void value_at(double x, double& value, bool& defined) const {
        defined = false;
        // Example: breakpoints (0, 10) and (4, 30), both defined, and x = 1: u is the one at 4, p
        // the one at 0, so the value is (1 - 0) * (30 - 10) / (4 - 0) + 10 = 15.
        Tko_map::const_iterator u = f_breakpoints.lower_bound(x);
        if (u != f_breakpoints.end() && u->first == x) {
            value = u->second.value;
            defined = u->second.defined;
            return;
        }
        // u is now the first breakpoint above x.
        if (u == f_breakpoints.end() || u == f_breakpoints.begin()) {
            return;
        }
        Tko_map::const_iterator p = std::prev(u);
        // An undefined neighbour on either side makes x part of a gap.
        if (!p->second.defined || !u->second.defined) {
            return;
        }
        value = ((x - p->first) * (u->second.value - p->second.value)) / (u->first - p->first) +
                p->second.value;
        defined = true;
    }

private:
    bool read(double& distance, double& value, bool& defined) const {
        if (f_cursor == f_breakpoints.end()) {
            return false;
        }
        distance = f_cursor->first;
        value = f_cursor->second.value;
        defined = f_cursor->second.defined;
        return true;
    }

    Tko_map f_breakpoints;
    Tko_map::iterator f_cursor;
};

Tko_segment_func::Tko_segment_func() : f_impl(new Tko_segment_func_impl()) {}

Tko_segment_func::~Tko_segment_func() {}

void Tko_segment_func::clear() {
    f_impl->clear();
}

bool Tko_segment_func::first(double& distance, double& value, bool& defined) {
    return f_impl->first(distance, value, defined);
}

bool Tko_segment_func::find(double distance, double& value, bool& defined) {
    return f_impl->find(distance, value, defined);
}

bool Tko_segment_func::next(double& distance, double& value, bool& defined) {
    return f_impl->next(distance, value, defined);
}

void Tko_segment_func::set(double distance, double value, bool defined) {
    f_impl->set(distance, value, defined);
}

void Tko_segment_func::value_at(double distance, double& value, bool& defined) const {
    f_impl->value_at(distance, value, defined);
}

void func_to_object(Tko_segment_func& func, Tko_op2d& object) {
    object.clear();
    Tko_pp2d* part = nullptr;
    double x = 0.0, value = 0.0;
    bool defined = false;
    // Each undefined breakpoint resets part, so the next defined one starts a new part.
    for (bool ok = func.first(x, value, defined); ok; ok = func.next(x, value, defined)) {
        if (!defined) {
            part = nullptr;
            continue;
        }
        if (part == nullptr) {
            part = object.add_part();
        }
        part->add_point(Tko_point2d(x, value));
    }
}

namespace {

// Ascending x; NaN goes last so that the sort always has a strict weak order.
bool x_idx_less(const Tko_x_idx& a, const Tko_x_idx& b) {
    // Every comparison with NaN is false, so the isnan clause is what places NaN after every
    // number.
    return a.x < b.x || (!std::isnan(a.x) && std::isnan(b.x));
}

} // namespace

void object_to_func(const Tko_op2d& object, Tko_segment_func& func, bool gap) {
    func.clear();
    std::vector<Tko_x_idx> order;
    for (unsigned i = 0; i < object.count(); ++i) {
        const Tko_pp2d* part = object.part(i);
        // Empty parts are skipped because they have no first point to order by.
        if (part->count() > 0) {
            order.push_back(Tko_x_idx{part->first_point().x, static_cast<int>(i)});
        }
    }
    std::sort(order.begin(), order.end(), x_idx_less);
    const Tko_pp2d* previous = nullptr;
    for (const Tko_x_idx& entry : order) {
        const Tko_pp2d* part = object.part(static_cast<unsigned>(entry.part));
        if (gap && previous != nullptr) {
            const Tko_point2d last = previous->last_point();
            const Tko_point2d start = part->first_point();
            // Example: the previous part ends at x = 2 and this one starts at x = 6, giving an
            // undefined breakpoint at 4; equal x values give none.
            if (start.x != last.x) {
                func.set((start.x + last.x) * 0.5, (start.y + last.y) * 0.5, false);
            }
        }
        for (unsigned j = 0; j < part->count(); ++j) {
            const Tko_point2d p = part->point(j);
            // set() overwrites an existing key, so a later part's point at an x already used
            // replaces the earlier value.
            func.set(p.x, p.y, true);
        }
        previous = part;
    }
}
