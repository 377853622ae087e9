// The whole build (run_profile through the host stand-in) on generated
// documents with the demo's six crossing layers, from the default sample up to
// more than six million relief isoline vertices, beside shapelib alone reading
// every vertex and value of the same input files. Each run happens in a child
// process of its own, so that its wall time and its own peak resident memory
// (getrusage of the child) are measured; the build and the read take turns,
// one pair a round, so that a drift of the machine's speed meets both alike.
// Per size: the medians of both, the median ratio of the pairs, the build's
// cost above the read (its fixed cost on the default sample) and that cost per
// relief vertex. An empty child gives the floor of the memory.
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

// The demo's polygon and line layers.
const int crossing_layers = 6;
// Relief vertices asked of the generator; 0 is the default sample.
const std::vector<long> sizes = {0, 100000, 1000000, 6000000};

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
    const std::string finer =
        vertices > 0 ? " --relief-vertices " + std::to_string(vertices) : std::string();
    const std::string command = std::string("'") + KO_SAMPLE_GEN + "' '" + folder + "'" + finer +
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

// The vertices of the sample's relief isolines.
long relief_input_vertices(const std::string& folder) {
    return read_shapefile(folder + "/area1/shape/physl");
}

child_run median(std::vector<child_run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const child_run& a, const child_run& b) { return a.seconds < b.seconds; });
    return runs.empty() ? child_run() : runs[runs.size() / 2];
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The figures of one size, for the summary.
struct size_figures {
    long vertices = 0;
    child_run build, read;
    double ratio = 0;
};
std::map<long, size_figures> g_figures;
child_run g_empty;

// Rounds of one build and one shapelib read of its inputs; the iteration time
// is the build's.
void BM_build_and_read(benchmark::State& state) {
    const std::string folder = sample(state.range(0));
    const long vertices = relief_input_vertices(folder);
    std::vector<child_run> builds, reads;
    std::vector<double> ratios;
    int k = 0;
    for (auto _ : state) {
        const std::string out = temp_root() + "/out" + std::to_string(k++);
        child_run build = in_child([&] { return full_build(folder, out); });
        // A build that wrote no relief line with points did not do the work.
        if (build.status == 0 && relief_vertices(out + "/ramr/ramrl") < 2)
            build.status = 6;
        std::filesystem::remove_all(out);
        const child_run read = in_child([&] { return shapelib_read(folder); });
        if (build.status != 0 || read.status != 0)
            state.SkipWithError(("child exited with " + std::to_string(build.status) + " / " +
                                 std::to_string(read.status))
                                    .c_str());
        state.SetIterationTime(build.seconds);
        builds.push_back(build);
        reads.push_back(read);
        ratios.push_back(read.seconds > 0 ? build.seconds / read.seconds : 0);
    }
    size_figures& f = g_figures[state.range(0)];
    f = {vertices, median(builds), median(reads), median_of(ratios)};
    const double above = f.build.seconds - f.read.seconds;
    state.counters["relief_vertices"] = static_cast<double>(vertices);
    state.counters["read_ms"] = f.read.seconds * 1e3;
    state.counters["ratio"] = f.ratio;
    state.counters["above_read_ms"] = above * 1e3;
    state.counters["above_read_ns_per_vertex"] = vertices > 0 ? above * 1e9 / vertices : 0;
    state.counters["build_peak_MB"] = f.build.peak_mb;
}

void BM_empty_child(benchmark::State& state) {
    std::vector<child_run> runs;
    for (auto _ : state) {
        runs.push_back(in_child([] { return 0; }));
        state.SetIterationTime(runs.back().seconds);
    }
    g_empty = median(runs);
    state.counters["peak_MB"] = g_empty.peak_mb;
}

BENCHMARK(BM_empty_child)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_build_and_read)
    ->ArgsProduct({sizes})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

void print_summary() {
    std::printf("\nsummary (medians of the rounds; ratio: the median of build / read per round;\n"
                "above read: build minus read, the fixed cost on the default sample):\n");
    for (const auto& [size, f] : g_figures) {
        if (f.read.seconds <= 0)
            continue;
        const double above = f.build.seconds - f.read.seconds;
        std::printf("  %-7s %9ld relief vertices: build %7.1f ms, %5.1f MB peak; shapelib read "
                    "%6.1f ms; ratio %5.2f; above read %7.1f ms, %6.2f ns per relief vertex\n",
                    size == 0 ? "default" : std::to_string(size).c_str(), f.vertices,
                    f.build.seconds * 1e3, f.build.peak_mb, f.read.seconds * 1e3, f.ratio,
                    above * 1e3, f.vertices > 0 ? above * 1e9 / f.vertices : 0.0);
    }
    std::printf("  empty child peak %.1f MB\n", g_empty.peak_mb);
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
