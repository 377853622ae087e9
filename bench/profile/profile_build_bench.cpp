// The whole build (run_profile through the host stand-in) on a generated
// document with at least a million relief isoline vertices and four crossing
// layers, beside shapelib alone reading the same input files once. Each run
// happens in a child process of its own, so that its wall time and its own
// peak resident memory (getrusage of the child) are measured; an empty child
// gives the floor of that memory.
//
//   bench_profile_build [--benchmark_...]
#include <shapefil.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_params.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esriframework_tlb;

namespace {

const int crossing_layers = 4;

std::string temp_root() {
    static std::string root;
    if (root.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ko_bench_profile_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        root = mkdtemp(buffer.data());
    }
    return root;
}

// The document of at least `vertices` relief vertices, written once.
std::string sample(long vertices) {
    static std::map<long, std::string> made;
    auto it = made.find(vertices);
    if (it != made.end())
        return it->second;
    const std::string folder = temp_root() + "/sample" + std::to_string(vertices);
    const std::string command = std::string("'") + KO_SAMPLE_GEN + "' '" + folder +
                                "' --relief-vertices " + std::to_string(vertices) +
                                " --crossing-layers " + std::to_string(crossing_layers) +
                                " > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot write the sample document: %s\n", command.c_str());
        std::exit(2);
    }
    return made[vertices] = folder;
}

struct child_run {
    double seconds = 0;
    double peak_mb = 0;
    int status = -1;
};

// Runs work in a child process; its exit code is work's result.
child_run in_child(const std::function<int()>& work) {
    child_run r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work());
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_mb = usage.ru_maxrss / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string dataset_name(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    if (!feature_class)
        return "";
    BSTR name = nullptr;
    TComInterface<IDataset>(feature_class.get())->get_Name(&name);
    std::string text = name ? ko_win::utf16_to_ansi(std::u16string(name, SysStringLen(name))) : "";
    SysFreeString(name);
    return text;
}

// The parameter set of the sample: section 0 of sectl, physl/ABS at
// 1 : 200 000 and 1 : 50 000, every other layer but the fields as a crossing
// layer, gravl and magnl with Z; outputs under out.
void fill(Tko_selvor_params& params, IMxDocument* document, const std::string& out) {
    params.set_document(document);
    params.new_map()->set_name("Профиль");
    TComInterface<IMap> map;
    document->get_FocusMap(&map);
    TComInterface<IEnumLayer> layers;
    map->get_Layers(nullptr, VARIANT_TRUE, &layers);
    TComInterface<ILayer> layer;
    while (layers->Next(&layer) == S_OK && layer) {
        IFeatureLayer* raw = nullptr;
        if (FAILED(layer->QueryInterface(IID_IFeatureLayer, reinterpret_cast<void**>(&raw))))
            continue;
        TComInterface<IFeatureLayer> feature_layer;
        feature_layer.Attach(raw);
        const std::string name = dataset_name(feature_layer);
        if (name == "sectl") {
            TComInterface<IFeatureClass> feature_class;
            feature_layer->get_FeatureClass(&feature_class);
            TComInterface<IFeature> section;
            feature_class->GetFeature(0, &section);
            params.line()->set_feature(section);
        } else if (name == "physl") {
            Tko_selvor_relief_params* relief = params.relief();
            relief->set_layer(feature_layer);
            relief->set_field_name("ABS");
            relief->set_x_scale(100.0 / 200000.0);
            relief->set_y_scale(100.0 / 50000.0);
            relief->set_relief_file(out + "/ramr/ramrl.shp");
            relief->set_axis_file(out + "/ramr/ramrl_axis.shp");
            relief->set_text_file(out + "/ramr/ramrl_text.shp");
        } else if (name == "gravl" || name == "magnl") {
            Tko_selvor_izolin_params* entry = name == "gravl" ? params.grav() : params.magn();
            entry->set_enabled(true);
            entry->set_layer(feature_layer);
            entry->set_field_name("Z");
            entry->set_graph_file(out + "/gfys/" + name + ".shp");
            entry->set_axis_file(out + "/gfys/" + name + "_axis.shp");
            entry->set_text_file(out + "/gfys/" + name + "_text.shp");
        } else if (!name.empty()) {
            TComInterface<IFeatureClass> feature_class;
            feature_layer->get_FeatureClass(&feature_class);
            Esrigeometry_tlb::esriGeometryType type = Esrigeometry_tlb::esriGeometryNull;
            feature_class->get_ShapeType(&type);
            Tko_selvor_crosses_params* list = type == Esrigeometry_tlb::esriGeometryPolygon
                                                  ? params.polygon_crosses()
                                                  : params.line_crosses();
            Tko_selvor_cross_params* item = list->add_new();
            item->set_layer(feature_layer);
            item->set_file_name(out + "/cross/" + name + ".shp");
        }
    }
}

int full_build(const std::string& folder, const std::string& out) {
    CoInitialize(nullptr);
    if (ko_host::register_classes() != S_OK)
        return 3;
    int result = 4;
    try {
        TComInterface<IApplication> application = ko_host::open_document(folder + "/document.json");
        TComInterface<IDocument> document;
        application->get_Document(&document);
        TComInterface<IMxDocument> mx_document(document.get());
        Tko_selvor_params params;
        fill(params, mx_document, out);
        result = run_profile(&params);
    } catch (...) {
        result = 5;
    }
    ko_host::revoke_classes();
    CoUninitialize();
    return result;
}

// Every shape and every attribute of one shapefile, once.
long read_shapefile(const std::string& base) {
    long vertices = 0;
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    DBFHandle dbf = DBFOpen(base.c_str(), "rb");
    if (shp == nullptr || dbf == nullptr)
        return -1;
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    for (int r = 0; r < count; ++r) {
        SHPObject* object = SHPReadObject(shp, r);
        vertices += object ? object->nVertices : 0;
        SHPDestroyObject(object);
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f)
            benchmark::DoNotOptimize(DBFReadStringAttribute(dbf, r, f));
    }
    DBFClose(dbf);
    SHPClose(shp);
    return vertices;
}

// The input files of the build: every shapefile of the sample.
int shapelib_read(const std::string& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".shp")
            continue;
        const std::string path = entry.path().string();
        if (read_shapefile(path.substr(0, path.size() - 4)) < 0)
            return 1;
    }
    return 0;
}

// The vertices of the relief line (the first shape of the relief file).
int relief_vertices(const std::string& base) {
    SHPHandle shp = SHPOpen(base.c_str(), "rb");
    if (shp == nullptr)
        return -1;
    SHPObject* object = SHPReadObject(shp, 0);
    const int vertices = object ? object->nVertices : -1;
    SHPDestroyObject(object);
    SHPClose(shp);
    return vertices;
}

// Medians of the runs, for the summary.
std::map<std::string, std::vector<child_run>> g_runs;

void report(benchmark::State& state, const std::string& key, const child_run& run) {
    if (run.status != 0)
        state.SkipWithError(("child exited with " + std::to_string(run.status)).c_str());
    state.SetIterationTime(run.seconds);
    g_runs[key].push_back(run);
    state.counters["peak_MB"] = run.peak_mb;
}

void BM_full_build(benchmark::State& state) {
    const std::string folder = sample(state.range(0));
    int k = 0;
    for (auto _ : state) {
        const std::string out = temp_root() + "/out" + std::to_string(k++);
        child_run run = in_child([&] { return full_build(folder, out); });
        // A build that wrote no relief line with points did not do the work.
        if (run.status == 0 && relief_vertices(out + "/ramr/ramrl") < 2)
            run.status = 6;
        std::filesystem::remove_all(out);
        report(state, "build/" + std::to_string(state.range(0)), run);
    }
}

void BM_shapelib_read(benchmark::State& state) {
    const std::string folder = sample(state.range(0));
    for (auto _ : state)
        report(state, "shapelib/" + std::to_string(state.range(0)),
               in_child([&] { return shapelib_read(folder); }));
}

void BM_empty_child(benchmark::State& state) {
    for (auto _ : state)
        report(state, "empty", in_child([] { return 0; }));
}

BENCHMARK(BM_empty_child)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_shapelib_read)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_full_build)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

child_run median(std::vector<child_run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const child_run& a, const child_run& b) { return a.seconds < b.seconds; });
    return runs.empty() ? child_run() : runs[runs.size() / 2];
}

void print_summary() {
    std::printf("\nsummary (medians):\n");
    for (long n : {100000L, 1000000L}) {
        const std::string key = std::to_string(n);
        const child_run build = median(g_runs["build/" + key]);
        const child_run read = median(g_runs["shapelib/" + key]);
        if (read.seconds <= 0)
            continue;
        std::printf("  relief vertices >= %-8ld build %.3f s, %.1f MB peak; shapelib read %.3f s, "
                    "%.1f MB peak; time ratio %.1f\n",
                    n, build.seconds, build.peak_mb, read.seconds, read.peak_mb,
                    build.seconds / read.seconds);
    }
    std::printf("  empty child peak %.1f MB\n", median(g_runs["empty"]).peak_mb);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    std::error_code ignored;
    std::filesystem::remove_all(temp_root(), ignored);
    return 0;
}
