// ko_host build: opens a document, chooses the inputs of one build of the
// cross-section from the options, runs the profile dialog's own checks and
// build on them, prints the result and, after a successful build only,
// lists the outputs written and saves the document to --save when it is
// given: the document the user gave is rewritten only when --save names it.
// A failed build names what it knows of the failure: the reports of the
// system's library, the host's last error, the outputs not written, among
// them those it made and could not complete, which are removed, and those
// it kept. Message boxes and what was built are told as the dialog's Apply
// tells them (build_report.h).
//
// The command is the dialog's other door: a layer is taken only where the
// dialog lists it (line layers for the section, the relief and the graphs
// and for line crossings, polygon layers for polygon crossings), named as
// the focus map shows it (into groups) or by its dataset name (the
// shapefile's name without extension); a field only when the dialog's field
// picker offers it; a scale denominator that is one of the dialog's scales
// as that scale's code. The checks and their messages are the dialog's
// (selvor_checks.h): an output whose .shp, .shx or .dbf exists, or a name
// given twice, is refused before anything is written. Paths reach the
// system absolute and in its ANSI code page. The document is saved over a
// description only (never over a shapefile, an output or another file, nor
// over a read-only one).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>

#include <sysutils.hpp>

#include "app_support.h"
#include "build_report.h"
#include "controls/arcgis_fields_combo_box.h"
#include "controls/arcgis_layer_listing.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_scale_panel.h"
#include "core/message_table.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "profile/selvor_checks.h"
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

// A field or scale the options leave out is the dialog's default.
struct graph_option {
    std::string layer;
    std::string field = selvor_default_graph_field;
    std::string file;
};

struct build_options {
    std::string document;
    std::string save;
    std::string section_layer;
    long section_oid = 0;
    std::string relief_layer;
    std::string relief_field = selvor_default_relief_field;
    double x_code = selvor_default_x_scale_code;
    double y_code = selvor_default_y_scale_code;
    std::string relief_file;
    std::vector<cross_option> line_crosses;
    std::vector<cross_option> polygon_crosses;
    graph_option grav;
    graph_option magn;
    std::set<std::string> given; // the options given, each once
};

class bad_input : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A layer that the focus map does not hold; the message, which follows the
// focus map's name, says what the option takes there.
class missing_layer : public bad_input {
public:
    missing_layer(const std::string& layer, const std::string& what)
        : bad_input(what), f_layer(layer) {}
    const std::string& layer() const { return f_layer; }

private:
    std::string f_layer;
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

// The scale code of a denominator: the dialog's own code when the
// denominator is one of its scales ("1 : 3 000 000" has 3.3333333333e-07,
// not 1 / 3 000 000), else 1 / denominator; the checks turn it into the
// scale as the dialog's are turned.
double scale_code(double denominator) {
    for (const Tko_vcl_scale_row& row : xy_scale_table)
        if (std::round(1 / row.code) == denominator)
            return row.code;
    return 1 / denominator;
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
        o.x_code = scale_code(denominator(option, value));
    else if (option == "--y-scale")
        o.y_code = scale_code(denominator(option, value));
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
    std::set<std::string>& given = o.given;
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

// The feature layers of the focus map that the dialog lists in one place,
// in the dialog's order: line layers for the section, the relief, the
// graphs and the line crossings, polygon layers for the polygon crossings.
std::vector<TComInterface<IFeatureLayer>> listed_layers(IMap* map, Tko_selvor_page page) {
    std::vector<TComInterface<IFeatureLayer>> layers;
    list_map_layers(
        map, IID_IFeatureLayer, selvor_layer_types(page),
        [&](ILayer* layer, const String&) { layers.push_back(feature_layer_of(layer)); });
    return layers;
}

const char* layer_kind(Tko_selvor_page page) {
    return page == selvor_polygon_page ? "polygon layers" : "line layers (polylines or lines)";
}

// Where the layer the dialog would offer under the name stands among the
// layers it lists in that place: the one shown under the name, else the one
// whose dataset has it. A name that two of them share there is refused,
// naming them, as a click step whose text names two items is: the build
// would take one of them silently, maybe not the one meant. A layer of the
// map that the place does not list is refused by name.
size_t listed_index(IMap* map, const std::vector<TComInterface<IFeatureLayer>>& layers,
                    const std::string& name, Tko_selvor_page page, const std::string& option) {
    std::vector<size_t> shown, by_dataset;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (shown_name(layers[i]) == name)
            shown.push_back(i);
        else if (dataset_name(layers[i]) == name)
            by_dataset.push_back(i);
    }
    const std::vector<size_t>& named = shown.empty() ? by_dataset : shown;
    if (named.size() == 1)
        return named[0];
    if (named.size() > 1) {
        std::string sharing;
        for (size_t i : named)
            sharing +=
                (sharing.empty() ? "" : ", ") +
                (shown.empty() ? "the layer " + shown_name(layers[i])
                               : "the layer of the dataset \"" + dataset_name(layers[i]) + "\"");
        throw bad_input(option + " " + name + " names " + std::to_string(named.size()) +
                        " of the " + layer_kind(page) +
                        " the dialog lists there, which the build cannot tell " +
                        "apart: " + sharing +
                        (shown.empty() ? "; name one by the name the map shows it under"
                                       : "; give the layers names of their own in the document"));
    }
    std::string offered;
    for (const auto& l : layers)
        offered += (offered.empty() ? "" : ", ") + shown_name(l);
    if (offered.empty())
        offered = "none";
    const std::string takes =
        option + " takes one of the " + layer_kind(page) + " the dialog lists there: " + offered;
    if (!holds_layer(map, name))
        throw missing_layer(name, "has no feature layer " + name + ": " + takes);
    throw bad_input("the layer " + name + " cannot serve here: " + takes);
}

TComInterface<IFeatureLayer> find_layer(IMap* map, const std::string& name, Tko_selvor_page page,
                                        const std::string& option) {
    const auto layers = listed_layers(map, page);
    return layers[listed_index(map, layers, name, page, option)];
}

// The layer's feature class, as the pickers take it; a layer without data
// is refused by name.
TComInterface<IFeatureClass> data_of(IFeatureLayer* layer, const std::string& name) {
    TComInterface<IFeatureClass> feature_class = feature_class_of(layer);
    if (!feature_class)
        throw bad_input("the layer " + name + " has no data");
    return feature_class;
}

// The object ids of a layer's data, as --section-oid takes them: all of a
// few, else the first of them and how many there are, read without going
// through a large layer.
std::string object_ids(IFeatureClass* feature_class) {
    const LONG shown = 10;
    LONG count = 0;
    feature_class->FeatureCount(nullptr, &count);
    if (count <= 0)
        return "it has no objects";
    TComInterface<IFeatureCursor> cursor;
    feature_class->Search(nullptr, VARIANT_FALSE, &cursor);
    std::string ids;
    TComInterface<IFeature> feature;
    for (LONG i = 0; i < shown && cursor && SUCCEEDED(cursor->NextFeature(&feature)) && feature;
         ++i) {
        LONG oid = -1;
        feature->get_OID(&oid);
        ids += (ids.empty() ? "" : ", ") + std::to_string(oid);
        feature = nullptr;
    }
    if (count > shown)
        return "its " + std::to_string(count) + " object ids begin " + ids + ", ...";
    return "its object ids are " + ids;
}

// A text of an option as the system holds it: converted exactly into the
// ANSI code page, or refused.
std::string ansi_text(const std::string& utf8, const std::string& option) {
    std::string ansi;
    if (!ko_win::exact_ansi_text(utf8, ansi))
        throw bad_input(option + ": the ANSI code page " + std::to_string(GetACP()) +
                        " cannot hold \"" + ko_win::printable_text(utf8) + "\"");
    return ansi;
}

// The fields of a layer's data that the dialog's field picker offers, in
// its order, named as the layer names them: "ABS, NAME", or "none".
std::string value_fields(IFeatureClass* feature_class) {
    TComInterface<IFields> fields;
    LONG count = 0;
    if (FAILED(feature_class->get_Fields(&fields)) || !fields ||
        FAILED(fields->get_FieldCount(&count)))
        count = 0;
    std::string names;
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IField> field;
        BSTR name = nullptr;
        if (FAILED(fields->get_Field(i, &field)) || !is_value_field(field) ||
            FAILED(field->get_Name(&name)))
            continue;
        names += (names.empty() ? "" : ", ") + take_utf8(name);
    }
    return names.empty() ? "none" : names;
}

// The field as the dialog's field picker offers it: a field of the layer
// that can serve as a value field (editable, not the geometry). A field the
// layer lacks is refused with the value fields it has, and, where the option
// was left out, with which default was taken.
std::string value_field(IFeatureLayer* layer, const std::string& layer_name,
                        const std::string& field, const std::string& option, bool given) {
    const std::string ansi = ansi_text(field, option);
    LONG index = -1;
    const std::u16string wide = ko_win::utf8_to_utf16(field);
    BSTR name = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    TComInterface<IFeatureClass> feature_class = data_of(layer, layer_name);
    feature_class->FindField(name, &index);
    SysFreeString(name);
    TComInterface<IFields> fields;
    TComInterface<IField> found;
    if (index >= 0 && SUCCEEDED(feature_class->get_Fields(&fields)) && fields)
        fields->get_Field(index, &found);
    if (!is_value_field(found))
        throw bad_input("the layer " + layer_name + " has no value field " + field +
                        (given ? "" : ", the field " + option + " takes when it is not given") +
                        "; its value fields: " + value_fields(feature_class));
    return ansi;
}

// A path of an option as the system sees it (app_support.h).
std::string system_path_of(const std::string& utf8, const std::string& option) {
    try {
        return system_path(utf8);
    } catch (const path_error& e) {
        throw bad_input(option + ": " + e.what());
    }
}

// An output's name as the dialog's shapefile-name panel holds what its save
// dialog gives: ".shp" in place of the extension the user typed. A name
// without a file name, which no save dialog gives, is refused here, before
// anything is written.
std::string output_path(const std::string& utf8, const std::string& option) {
    const std::string path = system_path_of(utf8, option);
    try {
        refuse_nameless_file(utf8);
    } catch (const path_error& e) {
        throw bad_input(option + ": " + e.what());
    }
    return shapefile_output_name(path);
}

struct chosen_graph {
    TComInterface<IFeatureLayer> layer;
    std::string field;
    std::string file;
};

// The inputs of the dialog's checks, as the options choose them: every
// layer, field, object and path is resolved before the checks run, as a
// dialog's pickers hold only what they list.
class option_inputs : public Tko_selvor_inputs {
public:
    option_inputs(const build_options& o, IMap* map) {
        TComInterface<IFeatureLayer> section =
            find_layer(map, o.section_layer, selvor_section_page, "--section-layer");
        TComInterface<IFeatureClass> sections = data_of(section, o.section_layer);
        sections->GetFeature(o.section_oid, &f_section);
        if (!f_section)
            throw bad_input("the layer " + o.section_layer + " has no object " +
                            std::to_string(o.section_oid) + ": " + object_ids(sections));
        f_relief = find_layer(map, o.relief_layer, selvor_relief_page, "--relief-layer");
        f_relief_field = value_field(f_relief, o.relief_layer, o.relief_field, "--relief-field",
                                     o.given.count("--relief-field") > 0);
        f_x_code = o.x_code;
        f_y_code = o.y_code;
        f_relief_file = output_path(o.relief_file, "--relief-file");
        f_polygon = crossings(map, o.polygon_crosses, selvor_polygon_page, "--polygon-cross");
        f_line = crossings(map, o.line_crosses, selvor_line_page, "--line-cross");
        f_grav = graph(map, o.grav, selvor_grav_page, "--grav", o.given);
        f_magn = graph(map, o.magn, selvor_magn_page, "--magn", o.given);
    }

    Tko_feature_ptr section_object() override { return f_section; }
    Tko_feature_layer_ptr relief_layer() override { return f_relief; }
    String relief_field() override { return f_relief_field; }
    double x_scale_code() override { return f_x_code; }
    double y_scale_code() override { return f_y_code; }
    String relief_file() override { return f_relief_file; }
    void fill_crosses(Tko_selvor_page page, Tko_selvor_crosses_params* list) override {
        list->clear();
        for (const auto& [layer, file] : page == selvor_polygon_page ? f_polygon : f_line) {
            Tko_selvor_cross_params* item = list->add_new();
            item->set_layer(layer);
            item->set_file_name(file);
        }
    }
    Tko_feature_layer_ptr graph_layer(Tko_selvor_page page) override { return of(page).layer; }
    String graph_field(Tko_selvor_page page) override { return of(page).field; }
    String graph_file(Tko_selvor_page page) override { return of(page).file; }

private:
    using crossing_list = std::vector<std::pair<TComInterface<IFeatureLayer>, std::string>>;

    // The crossings in the order the dialog's check list has them, which is
    // the order of their outputs and of their layers in the new map; the
    // check list holds a layer once.
    static crossing_list crossings(IMap* map, const std::vector<cross_option>& options,
                                   Tko_selvor_page page, const std::string& option) {
        const auto listed = listed_layers(map, page);
        std::vector<std::string> files(listed.size());
        for (const cross_option& c : options) {
            const size_t at = listed_index(map, listed, c.layer, page, option);
            data_of(listed[at], c.layer);
            if (!files[at].empty())
                throw bad_input(option + " names the layer " + c.layer + " twice");
            files[at] = output_path(c.file, option);
        }
        crossing_list chosen;
        for (size_t i = 0; i < listed.size(); ++i)
            if (!files[i].empty())
                chosen.emplace_back(listed[i], files[i]);
        return chosen;
    }

    static chosen_graph graph(IMap* map, const graph_option& g, Tko_selvor_page page,
                              const std::string& prefix, const std::set<std::string>& given) {
        chosen_graph chosen;
        if (g.layer.empty())
            return chosen;
        chosen.layer = find_layer(map, g.layer, page, prefix + "-layer");
        chosen.field = value_field(chosen.layer, g.layer, g.field, prefix + "-field",
                                   given.count(prefix + "-field") > 0);
        chosen.file = output_path(g.file, prefix + "-file");
        return chosen;
    }

    const chosen_graph& of(Tko_selvor_page page) const {
        return page == selvor_grav_page ? f_grav : f_magn;
    }

    Tko_feature_ptr f_section;
    TComInterface<IFeatureLayer> f_relief;
    std::string f_relief_field;
    double f_x_code = 0;
    double f_y_code = 0;
    std::string f_relief_file;
    crossing_list f_polygon;
    crossing_list f_line;
    chosen_graph f_grav;
    chosen_graph f_magn;
};

// The refusal of a layer the focus map lacks, naming the focus map and the
// maps that hold the layer, with the way back to the map the build had.
bad_input missing_from_focus_map(const missing_layer& e, IApplication* application) {
    const layer_outside_focus_map outside = find_outside_focus_map(application, e.layer());
    return bad_input(outside.focus_map + " " + e.what() +
                     (outside.holders.empty() ? "" : "; " + outside.holders));
}

// The inputs as the options choose them.
std::unique_ptr<option_inputs> chosen_inputs(const build_options& options,
                                             IApplication* application, IMap* map) {
    try {
        return std::make_unique<option_inputs>(options, map);
    } catch (const missing_layer& e) {
        throw missing_from_focus_map(e, application);
    }
}

TComInterface<IMxDocument> mx_document(IApplication* application) {
    TComInterface<IDocument> document;
    application->get_Document(&document);
    return TComInterface<IMxDocument>(document.get());
}

// The document is saved where it may be: not over a file of an output,
// and as the host allows (checked again when it saves).
void check_save(const std::string& path, const TStringList& outputs) {
    // A save through a link writes the file the link names: that one must
    // be no output's either.
    std::vector<std::string> saved = {path};
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (!error && std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        saved.push_back(target.string());
    for (const std::string& file : saved) {
        const String shp = ChangeFileExt(system_path_of(file, "--save"), ".shp");
        for (int i = 0; i < outputs.Count; ++i)
            if (CompareText(outputs.Strings[i], shp) == 0)
                throw bad_input("the document cannot be saved as " + path +
                                ": it is a file of the output " +
                                ko_win::ansi_to_utf8(outputs.Strings[i]));
    }
    try {
        check_save_path(path);
    } catch (const path_error& e) {
        throw bad_input(e.what());
    }
}

// Prints each report of the system's library (out of memory, a file that
// does not open, read and write errors) on standard error while it is
// installed, but none once the run is interrupted: what fails then fails
// because the run was stopped, which the reason says.
class report_printer : public Tko_error_sink {
public:
    report_printer() : f_previous(ko_error_sink) { ko_error_sink = this; }
    ~report_printer() override { ko_error_sink = f_previous; }
    report_printer(const report_printer&) = delete;
    report_printer& operator=(const report_printer&) = delete;
    void report(const char* text) override {
        if (ko_win::interruption() != 0)
            return;
        std::cerr << "ko_host build: the system reports: "
                  << with_native_paths(ko_win::ansi_to_utf8(text)) << "\n";
    }

private:
    Tko_error_sink* f_previous;
};

// The dialog's road from the inputs on: its checks, each refusal in the
// box the dialog shows, then the build and the box of its outcome. The
// record of the build starts before the checks, which ask about the files
// of every output the build is to write.
int run(const build_options& options) {
    printed_message_boxes boxes;
    try {
        refuse_control_characters(options.document, "--document");
    } catch (const path_error& e) {
        throw bad_input(e.what());
    }
    TComInterface<IApplication> application = ko_host::open_document(options.document);
    TComInterface<IMxDocument> document = mx_document(application);
    TComInterface<IMap> map;
    if (document)
        document->get_FocusMap(&map);
    if (!map)
        throw bad_input("the document has no focus map");
    TStringList outputs; // the output names the checks accepted, in their order
    int result = 1;
    {
        Tko_selvor_params params;
        const std::unique_ptr<option_inputs> inputs = chosen_inputs(options, application, map);
        start_build_record();
        if (Tko_selvor_checks(*inputs, params, outputs).validate(document)) {
            show_selvor_params_refused();
            throw bad_input("the parameters are refused; nothing is built");
        }
        if (!options.save.empty())
            check_save(options.save, outputs);
        report_printer printer;
        SetErrorInfo(0, nullptr);
        result = run_selvor_build(params);
    }
    // Told once the build's objects are gone and its files closed. A signal
    // after the system built everything still fails the build: the line
    // says both.
    const build_outcome outcome = finish_build_record(result == 0);
    const bool told_built = result == 0 && !outcome.interrupted;
    (told_built ? std::cout : std::cerr)
        << "ko_host build: result " << result
        << (told_built    ? " (built)"
            : result == 0 ? " (built, but " + ko_win::interruption_reason() + ")"
            : ko_win::interrupted_before_failure() ? " (interrupted)"
                                                   : " (failed)")
        << "\n";
    print_warnings("build", {degrees_warning(map, ko_host::read_feature_classes())});
    print_warnings("build", outcome.warnings);
    if (!outcome.built) {
        print_failed_build("build", outcome, ko_win::take_error_description());
        if (!options.save.empty())
            std::cerr << "ko_host build: the document is not saved\n";
        return 1;
    }
    print_written_outputs("build", outcome.written);
    if (!options.save.empty()) {
        save_unless_interrupted(application, options.save);
        std::cout << "ko_host build: document saved to " << options.save << "\n";
    }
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
    int status = 1;
    try {
        status = run(options);
    } catch (const bad_input& e) {
        std::cerr << "ko_host build: " << e.what() << "\n";
        status = 2;
    } catch (const std::exception& e) {
        std::cerr << "ko_host build: " << e.what() << "\n";
    }
    return status;
}

} // namespace ko_host_app
