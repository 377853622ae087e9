// Writing 10^6 points and 10^5 polylines of 20 vertices with the library's
// shapefile writer and with shapelib's writer, in the same process, into a
// temporary folder. The geometry is changed in place between records on
// both sides, so that only the writing is compared.
#include "axes/file_shp.h"
#include "core/pp2d.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const int point_count = 1000000;
const int polyline_count = 100000;
const int vertex_count = 20;

// Joins the name to the system's temporary directory; the result is the base of a shapefile set,
// with no extension.
std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Deletes the three files of one set after a benchmark; a file that is not there is passed over
// without an error.
void remove_set(const std::string& base) {
    for (const char* ext : {".shp", ".shx", ".dbf"})
        std::filesystem::remove(base + ext);
}

// A linear value that differs from record to record; for record 2, vertex 3 it gives 0.002 + 4.5 =
// 4.502.
double coordinate(int record, int vertex) {
    return record * 0.001 + vertex * 1.5;
}

void BM_ko_points(benchmark::State& state) {
    std::string base = temp_path("bench_ko_points");
    for (auto _ : state) {
        // A fresh writer each iteration, so every iteration creates, fills and closes a whole set
        // of files; a nonzero close marks the run as failed.
        Tko_file_shp writer;
        writer.create((base + ".shp").c_str(), shp_type_point);
        for (int i = 0; i < point_count; ++i)
            writer.write_point(Tko_point2d(coordinate(i, 0), coordinate(i, 1)));
        if (writer.close() != 0)
            state.SkipWithError("write failed");
    }
    // Items are records, so the rate is points per second.
    state.SetItemsProcessed(state.iterations() * point_count);
    remove_set(base);
}

void BM_shapelib_points(benchmark::State& state) {
    std::string base = temp_path("bench_shapelib_points");
    double x = 0, y = 0;
    // One object for the whole run; its single vertex is overwritten in place before each write.
    SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
    for (auto _ : state) {
        SHPHandle h = SHPCreate(base.c_str(), SHPT_POINT);
        for (int i = 0; i < point_count; ++i) {
            point->padfX[0] = coordinate(i, 0);
            point->padfY[0] = coordinate(i, 1);
            // The object keeps its own bounds and the writer takes them from it, so they are
            // recomputed after every change of coordinates.
            SHPComputeExtents(point);
            // A record number of -1 appends a new record.
            SHPWriteObject(h, -1, point);
        }
        SHPClose(h);
    }
    SHPDestroyObject(point);
    state.SetItemsProcessed(state.iterations() * point_count);
    remove_set(base);
}

void BM_ko_polylines(benchmark::State& state) {
    std::string base = temp_path("bench_ko_lines");
    Tko_op2d line;
    Tko_pp2d* part = line.add_part();
    // The part is sized once; set_point then overwrites its vertices, so no allocation happens
    // inside the timed loop.
    part->resize(vertex_count);
    for (auto _ : state) {
        Tko_file_shp writer;
        writer.create((base + ".shp").c_str(), shp_type_polyline);
        for (int i = 0; i < polyline_count; ++i) {
            for (int v = 0; v < vertex_count; ++v)
                part->set_point(unsigned(v), Tko_point2d(coordinate(i, v), coordinate(v, i)));
            writer.write_polyline(line);
        }
        if (writer.close() != 0)
            state.SkipWithError("write failed");
    }
    // Counts polylines, not their vertices.
    state.SetItemsProcessed(state.iterations() * polyline_count);
    remove_set(base);
}

void BM_shapelib_polylines(benchmark::State& state) {
    std::string base = temp_path("bench_shapelib_lines");
    // The zeroed arrays only give the object its vertex count; the loop overwrites every vertex
    // before the first write.
    double xs[vertex_count] = {}, ys[vertex_count] = {};
    SHPObject* line = SHPCreateSimpleObject(SHPT_ARC, vertex_count, xs, ys, nullptr);
    for (auto _ : state) {
        SHPHandle h = SHPCreate(base.c_str(), SHPT_ARC);
        for (int i = 0; i < polyline_count; ++i) {
            for (int v = 0; v < vertex_count; ++v) {
                line->padfX[v] = coordinate(i, v);
                line->padfY[v] = coordinate(v, i);
            }
            // Recomputed after the 20 vertices change, as the record's bounds come from the
            // object.
            SHPComputeExtents(line);
            SHPWriteObject(h, -1, line);
        }
        SHPClose(h);
    }
    SHPDestroyObject(line);
    state.SetItemsProcessed(state.iterations() * polyline_count);
    remove_set(base);
}

BENCHMARK(BM_ko_points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_shapelib_points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ko_polylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_shapelib_polylines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
