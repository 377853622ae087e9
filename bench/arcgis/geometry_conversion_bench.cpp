// The host geometry conversion on a host polyline of long paths: what one
// vertex costs on the way from the host into the system's own paths
// (IPointCollection::Point, the host point read and the path filled), and
// the host's point call alone.
#include <cmath>

#include <benchmark/benchmark.h>

#include "arcgis/arcgis_geometry.h"
#include "arcgis/arcgis_text.h"
#include "core/pp2d.h"
#include "ko_host_standin.h"

using namespace Esrigeometry_tlb;

namespace {

// A host polyline of `paths` paths of `vertices` points each, on a spiral.
TComInterface<IPolyline> make_polyline(int paths, int vertices) {
    Tko_op2d object;
    for (int k = 0; k < paths; ++k) {
        Tko_pp2d* part = object.add_part();
        for (int i = 0; i < vertices; ++i) {
            const double a = 0.001 * i + k;
            part->add_point(Tko_point2d(1000.0 * a * std::cos(a), 1000.0 * a * std::sin(a)));
        }
    }
    TComInterface<IPolyline> polyline = create_host_object<IPolyline>(CLSID_Polyline);
    object_to_polyline(object, polyline);
    return polyline;
}

class host_session {
public:
    host_session() {
        CoInitialize(nullptr);
        ko_host::register_classes();
    }
    ~host_session() {
        ko_host::revoke_classes();
        CoUninitialize();
    }
};

void set_vertex_counters(benchmark::State& state, double vertices) {
    state.counters["per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_geometry_to_object(benchmark::State& state) {
    host_session session;
    // Paths of some thousand vertices, as the isolines of a fine relief, few
    // enough to stay in the cache as a shape just read does.
    const int vertices = 2048, paths = static_cast<int>(state.range(0)) / vertices;
    TComInterface<IPolyline> polyline = make_polyline(paths, vertices);
    TComInterface<IGeometryCollection> parts(polyline.get());
    Tko_op2d object;
    for (auto _ : state) {
        geometry_to_object(parts, object);
        benchmark::DoNotOptimize(object.box());
    }
    set_vertex_counters(state, static_cast<double>(paths) * vertices);
}

void BM_host_point_call(benchmark::State& state) {
    host_session session;
    const int vertices = 2048;
    TComInterface<IPolyline> polyline = make_polyline(1, vertices);
    TComInterface<IGeometry> path;
    TComInterface<IGeometryCollection>(polyline.get())->get_Geometry(0, &path);
    TComInterface<IPointCollection> points(path.get());
    for (auto _ : state) {
        for (LONG i = 0; i < vertices; ++i) {
            TComInterface<IPoint> point;
            points->get_Point(i, &point);
            benchmark::DoNotOptimize(point.get());
        }
    }
    set_vertex_counters(state, vertices);
}

BENCHMARK(BM_geometry_to_object)->Arg(8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_host_point_call)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
