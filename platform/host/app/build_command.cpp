// ko_host build: opens a document, fills the parameter set of one build of
// the cross-section from the options, runs it, prints the result and, after
// a successful build only, saves the document. A failed build leaves the
// document as it was and names what it knows of the failure: the reports of
// the system's library, the host's last error and the outputs not written.
//
// Layers are named as the focus map shows them (into groups), or by their
// dataset name (the shapefile's name without extension); the first layer of
// the map that matches wins. Output files are .shp paths; the relief's axis
// and label files are derived from the relief file by "_axis.shp" and
// "_text.shp", as are a graph's. As the profile dialog does, the command
// refuses an output whose .shp, .shx or .dbf exists and a name given twice,
// before anything is written. The document is saved over a description
// only (never over a shapefile or another file, nor over a read-only one),
// and output names must convert exactly to the ANSI code page the system
// works in.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>

#include <sysutils.hpp>

#include "app_support.h"
#include "core/message_table.h"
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

namespace ko_host_app {
namespace {

struct cross_option {
    std::string layer;
    std::string file;
};

struct graph_option {
    std::string layer;
    std::string field = "Z";
    std::string file;
};

struct build_options {
    std::string document;
    std::string save;
    std::string section_layer;
    long section_oid = 0;
    std::string relief_layer;
    std::string relief_field = "ABS";
    double x_denominator = 200000;
    double y_denominator = 50000;
    std::string relief_file;
    std::vector<cross_option> line_crosses;
    std::vector<cross_option> polygon_crosses;
    graph_option grav;
    graph_option magn;
};

class bad_input : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

double denominator(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 1)
        throw bad_input(option + " takes a scale denominator of 1 or more, not \"" + text + "\"");
    return value;
}

// Object ids are the host's 32-bit LONG: a larger id is refused, not cut.
long object_id(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > 0x7FFFFFFF)
        throw bad_input("--section-oid takes an object id from 0 to 2147483647, not \"" + text +
                        "\"");
    return static_cast<long>(value);
}

cross_option crossing(const std::string& option, const std::string& text) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        throw bad_input(option + " takes LAYER=FILE.shp, not \"" + text + "\"");
    return cross_option{text.substr(0, equals), text.substr(equals + 1)};
}

// Sets the option's value; false for an option the command does not know.
bool take(build_options& o, const std::string& option, const std::string& value) {
    std::string* text = nullptr;
    if (option == "--document")
        text = &o.document;
    else if (option == "--save")
        text = &o.save;
    else if (option == "--section-layer")
        text = &o.section_layer;
    else if (option == "--relief-layer")
        text = &o.relief_layer;
    else if (option == "--relief-field")
        text = &o.relief_field;
    else if (option == "--relief-file")
        text = &o.relief_file;
    else if (option == "--grav-layer")
        text = &o.grav.layer;
    else if (option == "--grav-field")
        text = &o.grav.field;
    else if (option == "--grav-file")
        text = &o.grav.file;
    else if (option == "--magn-layer")
        text = &o.magn.layer;
    else if (option == "--magn-field")
        text = &o.magn.field;
    else if (option == "--magn-file")
        text = &o.magn.file;
    if (text != nullptr)
        *text = value;
    else if (option == "--section-oid")
        o.section_oid = object_id(value);
    else if (option == "--x-scale")
        o.x_denominator = denominator(option, value);
    else if (option == "--y-scale")
        o.y_denominator = denominator(option, value);
    else if (option == "--line-cross")
        o.line_crosses.push_back(crossing(option, value));
    else if (option == "--polygon-cross")
        o.polygon_crosses.push_back(crossing(option, value));
    else
        return false;
    return true;
}

void require(const std::string& value, const std::string& option) {
    if (value.empty())
        throw bad_input(option + " is needed");
}

void check_graph(const graph_option& g, const std::string& prefix) {
    if (g.layer.empty() && g.file.empty())
        return;
    require(g.layer, "--" + prefix + "-layer");
    require(g.field, "--" + prefix + "-field");
    require(g.file, "--" + prefix + "-file");
}

build_options parse(const arguments& args) {
    build_options o;
    // An empty value or a second one is refused, not taken: an empty --save
    // would mean saving over the document, a second --relief-layer would
    // silently win over the first. Only the crossing options repeat.
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0)
            throw bad_input("unexpected argument " + args[i]);
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw bad_input(args[i] + " needs a value");
        const bool repeats = args[i] == "--line-cross" || args[i] == "--polygon-cross";
        if (!repeats && !given.insert(args[i]).second)
            throw bad_input(args[i] + " is given twice");
        if (!take(o, args[i], args[i + 1]))
            throw bad_input("no option " + args[i]);
    }
    require(o.document, "--document");
    require(o.section_layer, "--section-layer");
    require(o.relief_layer, "--relief-layer");
    require(o.relief_field, "--relief-field");
    require(o.relief_file, "--relief-file");
    check_graph(o.grav, "grav");
    check_graph(o.magn, "magn");
    return o;
}

std::string dataset_name(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    TComInterface<IDataset> dataset;
    if (!feature_class ||
        FAILED(feature_class->QueryInterface(IID_IDataset, reinterpret_cast<void**>(&dataset))))
        return "";
    BSTR name = nullptr;
    dataset->get_Name(&name);
    return take_utf8(name);
}

// The first feature layer of the map, into groups, shown under the name;
// else the first whose dataset has the name.
TComInterface<IFeatureLayer> find_layer(IMap* map, const std::string& name) {
    std::vector<TComInterface<IFeatureLayer>> layers;
    TComInterface<IEnumLayer> all;
    map->get_Layers(nullptr, VARIANT_TRUE, &all);
    TComInterface<ILayer> layer;
    while (all && all->Next(&layer) == S_OK && layer) {
        IFeatureLayer* feature_layer = nullptr;
        if (SUCCEEDED(layer->QueryInterface(IID_IFeatureLayer,
                                            reinterpret_cast<void**>(&feature_layer)))) {
            layers.emplace_back();
            layers.back().Attach(feature_layer);
        }
    }
    for (const auto& l : layers) {
        BSTR shown = nullptr;
        l->get_Name(&shown);
        if (take_utf8(shown) == name)
            return l;
    }
    for (const auto& l : layers)
        if (dataset_name(l) == name)
            return l;
    throw bad_input("the focus map has no feature layer " + name);
}

TComInterface<IFeatureClass> feature_class_of(IFeatureLayer* layer, const std::string& name) {
    TComInterface<IFeatureClass> feature_class;
    layer->get_FeatureClass(&feature_class);
    if (!feature_class)
        throw bad_input("the layer " + name + " has no data");
    return feature_class;
}

void require_field(IFeatureLayer* layer, const std::string& layer_name, const std::string& field) {
    LONG index = -1;
    const std::u16string wide = ko_win::utf8_to_utf16(field);
    BSTR name = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    feature_class_of(layer, layer_name)->FindField(name, &index);
    SysFreeString(name);
    if (index < 0)
        throw bad_input("the layer " + layer_name + " has no field " + field);
}

// The output names of one build, as the system sees them (ANSI, absolute),
// tested as the profile dialog tests them.
class output_names {
public:
    std::string add(const std::string& utf8_path) {
        const std::filesystem::path path = std::filesystem::absolute(utf8_path).lexically_normal();
        if (!same_text(path.extension().string(), ".shp"))
            throw bad_input("the output " + utf8_path + " is no .shp file name");
        for (const char* ext : {".shp", ".shx", ".dbf"}) {
            std::filesystem::path part = path;
            part.replace_extension(ext);
            if (std::filesystem::exists(part))
                throw bad_input("the file " + part.string() +
                                " exists already; remove it or choose another name");
        }
        for (const std::string& used : f_used)
            if (same_text(used, path.string()))
                throw bad_input("the output name " + utf8_path + " is given twice");
        std::string ansi;
        if (!ko_win::exact_ansi_path(path.string(), ansi))
            throw bad_input("the output name " + utf8_path +
                            " has characters that the ANSI code page " + std::to_string(GetACP()) +
                            " cannot hold");
        f_used.push_back(path.string());
        return ansi;
    }

    // The path of a file of one of the outputs (any extension: .shp, .dbf,
    // .prj, ...), or empty.
    std::string output_of(const std::string& utf8_path) const {
        std::filesystem::path path = std::filesystem::absolute(utf8_path).lexically_normal();
        path.replace_extension(".shp");
        for (const std::string& used : f_used)
            if (same_text(used, path.string()))
                return used;
        return "";
    }

    // The outputs not on disk, in the order they were named.
    std::vector<std::string> missing() const {
        std::vector<std::string> result;
        for (const std::string& used : f_used)
            if (!std::filesystem::exists(used))
                result.push_back(used);
        return result;
    }

private:
    static bool same_text(const std::string& a, const std::string& b) {
        return CompareText(a, b) == 0;
    }
    std::vector<std::string> f_used;
};

std::string derived(const std::string& shp, const char* tail) {
    return shp.substr(0, shp.size() - 4) + tail;
}

void fill_graph(Tko_selvor_izolin_params* entry, const graph_option& g, IMap* map,
                output_names& names) {
    if (g.layer.empty())
        return;
    TComInterface<IFeatureLayer> layer = find_layer(map, g.layer);
    require_field(layer, g.layer, g.field);
    entry->set_enabled(true);
    entry->set_layer(layer);
    entry->set_field_name(ko_win::utf8_to_ansi(g.field));
    entry->set_graph_file(names.add(g.file));
    entry->set_axis_file(names.add(derived(g.file, "_axis.shp")));
    entry->set_text_file(names.add(derived(g.file, "_text.shp")));
}

void fill_crosses(Tko_selvor_crosses_params* list, const std::vector<cross_option>& crosses,
                  IMap* map, output_names& names) {
    for (const cross_option& c : crosses) {
        TComInterface<IFeatureLayer> layer = find_layer(map, c.layer);
        feature_class_of(layer, c.layer);
        Tko_selvor_cross_params* item = list->add_new();
        item->set_layer(layer);
        item->set_file_name(names.add(c.file));
    }
}

// The scales are the codes (1 / denominator) times 100: map metres become
// paper centimetres.
void fill(Tko_selvor_params& params, const build_options& o, IMxDocument* document,
          output_names& names) {
    TComInterface<IMap> map;
    document->get_FocusMap(&map);
    if (!map)
        throw bad_input("the document has no focus map");
    params.set_document(document);
    params.new_map()->set_name(ko_win::utf8_to_ansi(u8"Профиль"));
    TComInterface<IFeatureLayer> section = find_layer(map, o.section_layer);
    TComInterface<IFeature> feature;
    feature_class_of(section, o.section_layer)->GetFeature(o.section_oid, &feature);
    if (!feature)
        throw bad_input("the layer " + o.section_layer + " has no object " +
                        std::to_string(o.section_oid));
    params.line()->set_feature(feature);
    Tko_selvor_relief_params* relief = params.relief();
    TComInterface<IFeatureLayer> relief_layer = find_layer(map, o.relief_layer);
    require_field(relief_layer, o.relief_layer, o.relief_field);
    relief->set_layer(relief_layer);
    relief->set_field_name(ko_win::utf8_to_ansi(o.relief_field));
    relief->set_x_scale(100.0 / o.x_denominator);
    relief->set_y_scale(100.0 / o.y_denominator);
    relief->set_relief_file(names.add(o.relief_file));
    relief->set_axis_file(names.add(derived(o.relief_file, "_axis.shp")));
    relief->set_text_file(names.add(derived(o.relief_file, "_text.shp")));
    fill_crosses(params.polygon_crosses(), o.polygon_crosses, map, names);
    fill_crosses(params.line_crosses(), o.line_crosses, map, names);
    fill_graph(params.grav(), o.grav, map, names);
    fill_graph(params.magn(), o.magn, map, names);
}

TComInterface<IMxDocument> mx_document(IApplication* application) {
    TComInterface<IDocument> document;
    application->get_Document(&document);
    return TComInterface<IMxDocument>(document.get());
}

// The document is saved where it may be: not over a file of an output,
// and as the host allows (checked again when it saves).
void check_save(const std::string& path, const output_names& names) {
    const std::string output = names.output_of(path);
    if (!output.empty())
        throw bad_input("the document cannot be saved as " + path +
                        ": it is a file of the output " + output);
    try {
        ko_host::check_save_target(path);
    } catch (const ko_host::document_error& e) {
        throw bad_input(e.what());
    }
}

// Prints each report of the system's library (out of memory, a file that
// does not open, read and write errors) on standard error while it is
// installed.
class report_printer : public Tko_error_sink {
public:
    report_printer() : f_previous(ko_error_sink) { ko_error_sink = this; }
    ~report_printer() override { ko_error_sink = f_previous; }
    report_printer(const report_printer&) = delete;
    report_printer& operator=(const report_printer&) = delete;
    void report(const char* text) override {
        std::cerr << "ko_host build: the system reports: " << ko_win::ansi_to_utf8(text) << "\n";
    }

private:
    Tko_error_sink* f_previous;
};

// What the command knows of a failed build: the host's last error and the
// outputs that are not on disk.
void explain_failure(const output_names& names) {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        info->GetDescription(&description);
        info->Release();
        const std::string text = take_utf8(description);
        if (!text.empty())
            std::cerr << "ko_host build: the host reports: " << text << "\n";
    }
    for (const std::string& file : names.missing())
        std::cerr << "ko_host build: not written: " << file << "\n";
    std::cerr << "ko_host build: the document is not saved\n";
}

int run(const build_options& options) {
    TComInterface<IApplication> application = ko_host::open_document(options.document);
    const std::string saved = options.save.empty() ? options.document : options.save;
    output_names names;
    int result = 1;
    {
        Tko_selvor_params params;
        fill(params, options, mx_document(application), names);
        check_save(saved, names);
        report_printer printer;
        SetErrorInfo(0, nullptr);
        result = run_profile(&params);
    }
    std::cout << "ko_host build: result " << result << (result == 0 ? " (built)" : " (failed)")
              << "\n";
    if (result != 0) {
        explain_failure(names);
        return 1;
    }
    ko_host::save_document(application, saved);
    std::cout << "ko_host build: document saved to " << saved << "\n";
    return 0;
}

} // namespace

int run_build(const arguments& args) {
    build_options options;
    try {
        options = parse(args);
    } catch (const bad_input& e) {
        return usage_error(command_named("build"), e.what());
    }
    try {
        return run(options);
    } catch (const bad_input& e) {
        std::cerr << "ko_host build: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "ko_host build: " << e.what() << "\n";
        return 1;
    }
}

} // namespace ko_host_app
