// The crossing engine on synthetic data: a section line of 50 vertices across a
// 10 km square, crossed with the isolines of a surface of hills (profile curve),
// and with 1,000 line and 1,000 polygon objects (breakpoint and geometry passes).
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/profile2d_cross.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kSize = 10000.0;

// A small deterministic generator, so every run sees the same data.
class Lcg {
public:
    // The same seed always gives the same sequence of numbers.
    explicit Lcg(uint64_t seed) : f_state(seed) {}
    double uniform(double lo, double hi) {
        // The 64-bit product wraps, which is defined for unsigned integers.
        f_state = f_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 53 bits, as many as a double holds exactly, so the scaled
        // quotient lies in [0, 1) and the result lies in [lo, hi).
        return lo + (hi - lo) * static_cast<double>(f_state >> 11) / 9007199254740992.0;
    }

private:
    uint64_t f_state;
};

struct Isoline {
    // Owns the ring; value is the level handed to add_crossings with it.
    std::unique_ptr<Tko_op2d> object;
    double value;
};

// A star-shaped ring around (cx, cy): r(a) = radius (1 + 0.15 sin(3a + phase)).
void add_ring(Tko_op2d& o, double cx, double cy, double radius, double phase, int vertices) {
    // Each call adds a new part, so the rings of one object never share a part.
    Tko_pp2d* p = o.add_part();
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * kPi * i / vertices;
        // The radius swings by 15 per cent; for a radius of 1000 it stays between 850 and 1150,
        // with three lobes.
        const double r = radius * (1.0 + 0.15 * std::sin(3.0 * a + phase));
        p->add_point(Tko_point2d(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    p->close_ring();
}

void fill_section(Tko_pp2d& s) {
    // Cleared first, so filling the section again never appends to an old line.
    s.clear();
    for (int i = 0; i < 50; ++i) {
        // Fifty evenly spaced x values from 0 to kSize; y waves 1500 about the middle, so at x = 0
        // it is 5000.
        const double x = kSize * i / 49.0;
        s.add_point(Tko_point2d(x, 0.5 * kSize + 1500.0 * std::sin(x / 1500.0)));
    }
}

// Isolines of a surface of hills: every hill gives `levels` nested rings of
// `vertices` points each (the level lines of f = h g(rho / (1 + 0.15 sin(3a + phase)))).
std::vector<Isoline> make_isolines(int hills, int levels, int vertices) {
    // Fixed seed, so every size of the benchmark sees the same hills.
    Lcg rnd(12345);
    std::vector<Isoline> r;
    for (int h = 0; h < hills; ++h) {
        const double cx = rnd.uniform(0, kSize), cy = rnd.uniform(0, kSize);
        const double radius = rnd.uniform(800, 2500), phase = rnd.uniform(0, 2 * kPi);
        // The widest ring gets the lowest value; with 10 levels, k = 10 gives the full radius and
        // value 100, and k = 1 gives a tenth of it and value 190.
        for (int k = levels; k >= 1; --k) {
            Isoline iso{std::make_unique<Tko_op2d>(), 100.0 + 10.0 * (levels - k)};
            add_ring(*iso.object, cx, cy, radius * k / levels, phase, vertices - 1);
            r.push_back(std::move(iso));
        }
    }
    return r;
}

void BM_profile_curve(benchmark::State& state) {
    const int hills = static_cast<int>(state.range(0));
    const int levels = static_cast<int>(state.range(1));
    const int vertices = static_cast<int>(state.range(2));
    const std::vector<Isoline> isolines = make_isolines(hills, levels, vertices);
    // The nominal vertex count; for the first arguments it is 10 * 10 * 100 = 10^4.
    const double total = static_cast<double>(hills) * levels * vertices;
    Tko_profile2d_cross engine;
    fill_section(*engine.section());
    Tko_op2d curve;
    for (auto _ : state) {
        // Crossings are cleared each iteration, otherwise they would pile up from run to run.
        engine.clear_crossings();
        for (const Isoline& iso : isolines) {
            engine.add_crossings(*iso.object, iso.value);
        }
        engine.build_profile_curve(curve);
        benchmark::DoNotOptimize(curve.part(0)->count());
    }
    state.counters["vertices"] = total;
    state.counters["curve_pts"] = curve.part(0)->count();
    // Inverting the rate per iteration reports seconds per isoline vertex.
    state.counters["per_vertex"] = benchmark::Counter(
        total, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_profile_curve)
    ->Args({10, 10, 100}) // 10^4 isoline vertices
    ->Args({20, 25, 200}) // 10^5
    ->Args({40, 50, 500}) // 10^6
    ->Unit(benchmark::kMillisecond);

// The three functions as the build sets them from a relief curve.
void set_functions(Tko_profile2d_cross& engine, const Tko_op2d& relief, double length) {
    // All three functions are emptied first, since this runs once every iteration on the same
    // engine.
    engine.upper_func()->clear();
    engine.lower_func()->clear();
    engine.curve_func()->clear();
    const Tko_box2d b = relief.box();
    // A relief that never rises above zero gets a top of 2.5 per cent of the length; for a length
    // of 12000 that is 300.
    const double top = b.ymax > 0 ? b.ymax : 0.025 * length;
    const double bottom = b.ymin < 0 ? b.ymin : 0.0;
    object_to_func(relief, *engine.upper_func(), false);
    // The ends lie at -10 and 110 per cent of the length, beyond both ends of the section.
    engine.upper_func()->set(-0.1 * length, top, true);
    engine.upper_func()->set(1.1 * length, top, true);
    engine.lower_func()->set(-0.1 * length, bottom, true);
    engine.lower_func()->set(1.1 * length, bottom, true);
    object_to_func(relief, *engine.curve_func(), true);
}

// Wandering polylines of 20 vertices across the square.
std::vector<std::unique_ptr<Tko_op2d>> make_lines(int count) {
    Lcg rnd(777);
    std::vector<std::unique_ptr<Tko_op2d>> r;
    for (int i = 0; i < count; ++i) {
        auto o = std::make_unique<Tko_op2d>();
        Tko_pp2d* p = o->add_part();
        double x = rnd.uniform(0, kSize), y = rnd.uniform(0, kSize);
        const double heading = rnd.uniform(0, 2 * kPi);
        for (int k = 0; k < 20; ++k) {
            p->add_point(Tko_point2d(x, y));
            // Each step of 250 turns at most 0.6 radians from the starting heading, so the 19
            // steps of a line keep to one general direction.
            const double a = heading + rnd.uniform(-0.6, 0.6);
            x += 250.0 * std::cos(a);
            y += 250.0 * std::sin(a);
        }
        r.push_back(std::move(o));
    }
    return r;
}

// Star-shaped polygons of 40 vertices, one in five with a hole.
std::vector<std::unique_ptr<Tko_op2d>> make_polygons(int count) {
    Lcg rnd(4242);
    std::vector<std::unique_ptr<Tko_op2d>> r;
    for (int i = 0; i < count; ++i) {
        auto o = std::make_unique<Tko_op2d>();
        const double cx = rnd.uniform(0, kSize), cy = rnd.uniform(0, kSize);
        const double radius = rnd.uniform(200, 1500), phase = rnd.uniform(0, 2 * kPi);
        add_ring(*o, cx, cy, radius, phase, 40);
        // Objects 0, 5, 10 and so on, 200 of the 1000, get an inner ring at 0.4 of the radius with
        // the same phase.
        if (i % 5 == 0) {
            add_ring(*o, cx, cy, radius * 0.4, phase, 40);
        }
        r.push_back(std::move(o));
    }
    return r;
}

// Sums the points of every part of every object.
unsigned vertex_count(const std::vector<std::unique_ptr<Tko_op2d>>& objects) {
    unsigned n = 0;
    for (const auto& o : objects) {
        for (unsigned i = 0; i < o->count(); ++i) {
            n += o->part(i)->count();
        }
    }
    return n;
}

// Both passes over 1,000 objects, as the build runs them for one layer.
void run_layer(benchmark::State& state, bool polygons) {
    // The same isolines as the middle profile case, 10^5 vertices, with the same seed.
    const std::vector<Isoline> isolines = make_isolines(20, 25, 200);
    const auto objects = polygons ? make_polygons(1000) : make_lines(1000);
    Tko_profile2d_cross engine;
    fill_section(*engine.section());
    Tko_op2d relief, out;
    for (const Isoline& iso : isolines) {
        engine.add_crossings(*iso.object, iso.value);
    }
    // The relief curve is built once, outside the timed loop, and then only read by set_functions.
    engine.build_profile_curve(relief);
    const double length = engine.section()->length();
    unsigned outputs = 0;
    for (auto _ : state) {
        // Inside the timed loop, so the time includes resetting the functions.
        set_functions(engine, relief, length);
        outputs = 0;
        // Every pass from breakpoints to geometry, in their numeric order; each pass visits all
        // objects.
        for (int pass = prf_pass_breakpoints; pass <= prf_pass_geometry; ++pass) {
            for (const auto& o : objects) {
                const bool hit = polygons ? engine.cross_polygons(*o, pass, out)
                                          : engine.cross_lines(*o, pass, out);
                // Counts hits over both passes, so one object can count twice; the counter is
                // reset each iteration and shows the last one.
                outputs += hit ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(outputs);
    }
    const double vertices = vertex_count(objects);
    state.counters["objects"] = static_cast<double>(objects.size());
    state.counters["with_output"] = outputs;
    // Inverted, so the rate reads as seconds per object; the next counter gives seconds per
    // vertex.
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(objects.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_cross_lines(benchmark::State& state) {
    run_layer(state, false);
}
void BM_cross_polygons(benchmark::State& state) {
    run_layer(state, true);
}
BENCHMARK(BM_cross_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cross_polygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
