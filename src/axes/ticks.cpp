#include "axes/ticks.h"

#include <cmath>
#include <cstdint>

namespace {

const double step_multipliers[] = {5, 2, 1, 0.5, 0.2, 0.1, 0.05};

// A value range must exceed this to have a step and a computed position scale.
const double range_tolerance = 1e-6;

// An additional tick closer than this (in main steps) to a main tick is dropped.
const double sub_tolerance = 1e-5;

// Most additional ticks between two main ticks; no drawing needs more, and a
// larger count would only fill memory.
const int max_sub_ticks = 1000;

} // namespace

Tko_ticks::~Tko_ticks() {
    clear();
}

Tko_tick* Tko_ticks::add_tick() {
    f_items.push_back(std::unique_ptr<Tko_tick>(new Tko_tick()));
    return f_items.back().get();
}

void Tko_ticks::clear() {
    f_items.clear();
}

double Tko_ticks::tick_step(double range, int n) {
    // An infinite range would make the power of ten infinite and every
    // interval count undefined: it has no step, as a range of zero has none.
    if (!(range > range_tolerance) || !std::isfinite(range)) {
        return 0.0;
    }
    const double p = std::pow(10.0, std::trunc(std::log10(range)));
    double best = step_multipliers[0];
    double best_distance = -1.0;
    for (double t : step_multipliers) {
        const double k = std::trunc(range / (t * p));
        const double d = std::fabs(k - n);
        // Strictly smaller only: among equal distances the earlier multiplier wins.
        if (best_distance < 0.0 || d < best_distance) {
            best = t;
            best_distance = d;
        }
    }
    return best * p;
}

// Values are running sums of the step, as the drawing has always made them.
// The loops end: the step advances v by at least 2^-22 of |v| (start lies
// within 2^31 steps of zero), and a pass that would not advance v stops.
void Tko_ticks::add_main_ticks(double lo, double hi, double start, double step, double a,
                               double scale) {
    for (double v = start; v <= hi;) {
        if (lo <= v) {
            Tko_tick* tick = add_tick();
            tick->set_main(1);
            tick->set_value(v);
            tick->set_position(a + (v - lo) * scale);
        }
        const double next = v + step;
        if (!(next > v)) {
            break;
        }
        v = next;
    }
}

void Tko_ticks::add_sub_ticks(double lo, double hi, double start, double step, int nsub, double a,
                              double scale) {
    const double sub = step / (static_cast<double>(nsub) + 1.0);
    for (double v = start; v <= hi;) {
        if (lo <= v) {
            const double q = (v - start) / step;
            if (std::fabs(q - std::round(q)) > sub_tolerance) {
                Tko_tick* tick = add_tick();
                tick->set_main(0);
                tick->set_value(v);
                tick->set_position(a + (v - lo) * scale);
            }
        }
        const double next = v + sub;
        if (!(next > v)) {
            break;
        }
        v = next;
    }
}

// Ranges without a step (1e-6 or less, or not finite) get no ticks at all, so
// an axis over them is a bare line. Neither do ranges whose lower value lies
// 2^31 steps or more from zero: its step count does not fit the 32-bit start
// index, and walking from anywhere else towards the range would not end in
// reasonable time. An nsub below 0 or above max_sub_ticks gives no
// additional ticks.
void Tko_ticks::make_ticks(double pos_a, double pos_b, double val_a, double val_b, int n,
                           int nsub) {
    clear();
    const bool rising = val_a < val_b;
    const double lo = rising ? val_a : val_b;
    const double hi = rising ? val_b : val_a;
    const double a = rising ? pos_a : pos_b;
    const double b = rising ? pos_b : pos_a;
    const double scale = hi - lo > range_tolerance ? (b - a) / (hi - lo) : 1.0;
    const double step = tick_step(hi - lo, n);
    if (step == 0.0) {
        return;
    }
    const double whole = std::trunc(lo / step);
    if (!(whole > INT32_MIN && whole <= INT32_MAX)) {
        return;
    }
    const double start = (static_cast<double>(static_cast<int32_t>(whole)) - 1.0) * step;
    add_main_ticks(lo, hi, start, step, a, scale);
    if (nsub >= 0 && nsub <= max_sub_ticks) {
        add_sub_ticks(lo, hi, start, step, nsub, a, scale);
    }
}
