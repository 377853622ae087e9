/*
 * Helpers shared by the host's commands. They turn platform values (result codes, BSTRs, map and
 * layer names) into text, refuse paths before a command acts, keep the one change a command has
 * committed, and look through the document's maps. Each path refusal is a path_error, so a caller
 * can rethrow it with its option's name in front. The map helpers walk the feature layers into
 * groups through list_map_layers and match a layer by its shown name or its dataset name. The
 * degrees warning and the focus-map messages find their layers this way.
 */
#include "app_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "controls/arcgis_layer_listing.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "ko_host_standin.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using namespace Esriframework_tlb;

namespace ko_host_app {

// A name not in the table yields the first command instead of failing.
const command& command_named(const char* name) {
    for (const command& c : commands())
        if (std::string(c.name) == name)
            return c;
    return commands().front();
}

std::string hex(HRESULT hr) {
    char text[16];
    // Eight hex digits with leading zeros, so E_FAIL prints as 0x80004005; the 16-byte buffer
    // holds the 10 characters and the terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::string take_utf8(BSTR text) {
    // SysStringLen gives the length, so the whole BSTR is converted even past an embedded NUL; a
    // null BSTR gives "".
    std::string result =
        text ? ko_win::utf16_to_utf8(std::u16string(text, SysStringLen(text))) : "";
    SysFreeString(text);
    return result;
}

void save_unless_interrupted(IApplication* application, const std::string& path) {
    // The interruption is checked before saving, so a stopped run does not rewrite the file. The
    // change is noted only once save_document has returned without throwing.
    if (ko_win::interruption() != 0)
        throw std::runtime_error(ko_win::interruption_reason() +
                                 " before the document was saved to " +
                                 ko_win::printable_text(path));
    ko_host::save_document(application, path);
    note_committed("the document was saved to " + ko_win::printable_text(path));
}

namespace {

// Holds the last change noted; a later note replaces an earlier one.
std::string g_committed;

} // namespace

void note_committed(const std::string& change) {
    g_committed = change;
}

const std::string& committed_change() {
    return g_committed;
}

void refuse_control_characters(const std::string& utf8) {
    unsigned code = 0;
    const size_t at = ko_win::find_control_character(utf8, &code);
    // at is a zero-based byte offset and the message counts from one, so a NUL as the third byte
    // is reported at byte 3.
    if (at != std::string::npos)
        throw path_error("the path \"" + ko_win::printable_text(utf8) +
                         "\" has the control character " + ko_win::control_escape(code) +
                         " at byte " + std::to_string(at + 1));
}

void refuse_control_characters(const std::string& utf8, const std::string& option) {
    try {
        refuse_control_characters(utf8);
    } catch (const path_error& e) {
        // Rethrown as path_error, so callers that catch path_error still see it, now prefixed with
        // the option.
        throw path_error(option + ": " + e.what());
    }
}

std::string system_path(const std::string& utf8) {
    refuse_control_characters(utf8);
    std::error_code error;
    // The error code keeps absolute from throwing. When it fails, native is not used and the
    // message names the path as given.
    const std::string native = std::filesystem::absolute(utf8, error).lexically_normal().string();
    std::string ansi;
    if (error || !ko_win::exact_ansi_path(native, ansi))
        throw path_error("the ANSI code page " + std::to_string(GetACP()) + " cannot hold " +
                         (error ? utf8 : native));
    return ansi;
}

namespace {

// Where a name's last component begins: after the last '\', '/' or ':' (a
// drive's colon), as the class library's file-name functions split names.
size_t last_component(const std::string& name) {
    // For "c:out.shp" the last separator is the colon at 1, so the component starts at 2; a name
    // without any separator is one whole component.
    const size_t separator = name.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

} // namespace

// A name has no file name when its last component, the name trimmed of the
// spaces at its ends as the dialog's file panel trims it, is
//   - empty: the name ends with a separator ("out/", "out\") or a drive
//     ("c:"), and so names a folder;
//   - "." or "..": a folder again;
//   - nothing but an extension, empty before its last '.' (".shp", ".x"):
//     the output would be a hidden ".shp" in the folder.
// "out/..shp" (the file "..shp") and "out/x." (the file "x.shp", the dot
// taken for an empty extension) name files.
void refuse_nameless_file(const std::string& utf8) {
    const size_t first = utf8.find_first_not_of(' ');
    const size_t last = utf8.find_last_not_of(' ');
    // A name of spaces only trims to empty and is refused as a folder.
    const std::string trimmed =
        first == std::string::npos ? std::string() : utf8.substr(first, last - first + 1);
    const std::string name = trimmed.substr(last_component(trimmed));
    const bool folder = name.empty() || name == "." || name == "..";
    // rfind returns 0 only when the component's last dot is its first character; a name with any
    // character before its last dot passes.
    if (folder || name.rfind('.') == 0)
        throw path_error("the path \"" + ko_win::printable_text(utf8) + "\" has no file name" +
                         (folder ? ": it names a folder" : ", only an extension"));
}

void check_save_path(const std::string& utf8) {
    refuse_control_characters(utf8, "--save");
    try {
        // The host's document_error becomes a path_error, so a refused save is handled like any
        // other refused path.
        ko_host::check_save_target(utf8);
    } catch (const ko_host::document_error& e) {
        throw path_error(e.what());
    }
}

namespace {

TComInterface<IMxDocument> document_of(IApplication* application) {
    TComInterface<IDocument> document;
    // A null application leaves document empty, and so the result is empty rather than a failure.
    if (application)
        application->get_Document(&document);
    return TComInterface<IMxDocument>(document.get());
}

// The feature layers of a map, into groups.
std::vector<TComInterface<IFeatureLayer>> feature_layers(IMap* map) {
    std::vector<TComInterface<IFeatureLayer>> layers;
    // Every geometry type is accepted, so the list holds all feature layers, those inside group
    // layers too.
    list_map_layers(map, IID_IFeatureLayer, Tko_arcgis_geometry_types(),
                    [&](ILayer* layer, const String&) {
                        layers.push_back(TComInterface<IFeatureLayer>(feature_layer_of(layer)));
                    });
    return layers;
}

template <class T> std::string name_of(T* object) {
    BSTR name = nullptr;
    if (object)
        object->get_Name(&name);
    // Works for any object with get_Name; a missing object or name gives "", and control
    // characters come out escaped.
    return ko_win::printable_text(take_utf8(name));
}

// The folder of a feature layer's data (UTF-8); empty for a layer without
// data.
std::string data_folder(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> feature_class = feature_class_of(layer);
    TComInterface<IDataset> dataset;
    TComInterface<IWorkspace> workspace;
    // Any step that fails gives "", which callers take as a layer without data.
    if (!feature_class ||
        FAILED(feature_class->QueryInterface(IID_IDataset, reinterpret_cast<void**>(&dataset))) ||
        FAILED(dataset->get_Workspace(&workspace)) || !workspace)
        return "";
    BSTR path = nullptr;
    workspace->get_PathName(&path);
    return take_utf8(path);
}

void refuse_folder(const std::string& folder, const std::string& whose) {
    try {
        system_path(folder);
    } catch (const path_error& e) {
        // The owner's description is appended, so the message says whose folder was refused.
        throw path_error(std::string(e.what()) + ", the folder of " + whose);
    }
}

TComInterface<ISpatialReference> reference_of(IFeatureLayer* layer) {
    TComInterface<ISpatialReference> reference;
    TComInterface<IFeatureClass> feature_class = feature_class_of(layer);
    TComInterface<IGeoDataset> data;
    // The reference stays empty when the class is not a geodataset.
    if (feature_class &&
        SUCCEEDED(feature_class->QueryInterface(IID_IGeoDataset, reinterpret_cast<void**>(&data))))
        data->get_SpatialReference(&reference);
    return reference;
}

// "degrees", or the angles of another unit.
std::string angles(const std::string& unit) {
    // "degree" gives "degrees"; a unit "grad" gives "angles in grad".
    return unit == "degree" ? "degrees" : "angles in " + unit;
}

bool unknown_system(ISpatialReference* reference) {
    TComInterface<IUnknownCoordinateSystem> unknown;
    // A null reference counts as unknown, so a map without any system is judged through its
    // layers.
    return !reference || SUCCEEDED(reference->QueryInterface(IID_IUnknownCoordinateSystem,
                                                             reinterpret_cast<void**>(&unknown)));
}

const char* const degrees_advice =
    ", but the scales take metres: each degree is drawn as a metre would be, and the profile "
    "comes out some 100 000 times too short; give the map a projected coordinate system in "
    "metres (a UTM zone, for instance)";

} // namespace

void refuse_section_folder(IMap* focus_map, const std::string& shown_ansi) {
    for (const TComInterface<IFeatureLayer>& layer : feature_layers(focus_map)) {
        BSTR name = nullptr;
        layer->get_Name(&name);
        // Names are compared in the ANSI code page, as the dialog shows them, not as UTF-8.
        if (ko_win::utf8_to_ansi(take_utf8(name)) != shown_ansi)
            continue;
        const std::string folder = data_folder(layer);
        if (!folder.empty())
            refuse_folder(folder, "the section layer \"" + name_of(layer.get()) +
                                      "\", from which the dialog derives its output folder");
        // Only the first layer listed under that name is checked; a layer without a data folder
        // passes.
        return;
    }
}

std::string degrees_warning(IMap* map, const std::vector<IFeatureClass*>& read) {
    if (!map)
        return "";
    TComInterface<ISpatialReference> reference;
    map->get_SpatialReference(&reference);
    const std::string focus = "the focus map \"" + name_of(map) + "\" ";
    const std::string unit = ko_host::angular_unit(reference);
    // A geographic focus map warns by itself. A map whose system is neither angular nor unknown
    // gives no warning, and its layers are not looked at.
    if (!unit.empty())
        return focus + "has the geographic coordinate system \"" + name_of(reference.get()) +
               "\": its coordinates are " + angles(unit) + degrees_advice;
    if (!unknown_system(reference))
        return "";
    std::string layers;
    std::string layer_unit;
    int count = 0;
    for (const TComInterface<IFeatureLayer>& layer : feature_layers(map)) {
        const TComInterface<IFeatureClass> data = feature_class_of(layer);
        // Only layers whose data the build read count, so a geographic layer the build ignored
        // adds nothing.
        if (!data || std::find(read.begin(), read.end(), data.get()) == read.end())
            continue;
        const std::string its_unit = ko_host::angular_unit(reference_of(layer));
        if (its_unit.empty())
            continue;
        layers += (layers.empty() ? "\"" : ", \"") + name_of(layer.get()) + "\"";
        // With several layers, the unit named is that of the last one found. Two layers "A" and
        // "B" give "the coordinate systems of the layers "A", "B", which the build read, are
        // geographic".
        layer_unit = its_unit;
        ++count;
    }
    if (count == 0)
        return "";
    return focus + "has no coordinate system, and " +
           (count == 1
                ? "the coordinate system of the layer " + layers + ", which the build read, is"
                : "the coordinate systems of the layers " + layers +
                      ", which the build read, are") +
           " geographic: " + (count == 1 ? "its" : "their") + " coordinates are " +
           angles(layer_unit) + degrees_advice;
}

std::string shown_name(ILayer* layer) {
    BSTR name = nullptr;
    if (layer)
        layer->get_Name(&name);
    return take_utf8(name);
}

std::string dataset_name(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> feature_class = feature_class_of(layer);
    TComInterface<IDataset> dataset;
    if (!feature_class ||
        FAILED(feature_class->QueryInterface(IID_IDataset, reinterpret_cast<void**>(&dataset))))
        return "";
    BSTR name = nullptr;
    dataset->get_Name(&name);
    return take_utf8(name);
}

bool holds_layer(IMap* map, const std::string& name) {
    bool held = false;
    list_map_layers(map, IID_IFeatureLayer, Tko_arcgis_geometry_types(),
                    [&](ILayer* layer, const String&) {
                        // Once a layer has matched, the || skips the name lookups for the rest.
                        held = held || shown_name(layer) == name ||
                               dataset_name(feature_layer_of(layer)) == name;
                    });
    return held;
}

namespace {

bool same_object(IUnknown* a, IUnknown* b) {
    TComInterface<IUnknown> x, y;
    // Identity is compared through IUnknown, since two interface pointers of one object may
    // differ; both arguments must be non-null.
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y));
    return x && x.get() == y.get();
}

} // namespace

TComInterface<IMap> focus_map_of(IApplication* application) {
    TComInterface<IMxDocument> document = document_of(application);
    TComInterface<IMap> focus;
    if (document)
        document->get_FocusMap(&focus);
    return focus;
}

layer_outside_focus_map find_outside_focus_map(IApplication* application,
                                               const std::string& layer) {
    TComInterface<IMxDocument> document = document_of(application);
    TComInterface<IMap> focus = focus_map_of(application);
    // Without a focus map there is nothing to compare against, and both texts come back empty.
    if (!focus)
        return {};
    TComInterface<IMaps> maps;
    LONG count = 0;
    // If the map list cannot be read, count stays 0 and no other map is reported.
    if (SUCCEEDED(document->get_Maps(&maps)) && maps)
        maps->get_Count(&count);
    std::string focus_index;
    std::string holders;
    std::string first_index;
    size_t held = 0;
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IMap> map;
        maps->get_Item(i, &map);
        if (!map)
            continue;
        if (same_object(map, focus)) {
            // The focus map is recognised by object, not by name, so another map of the same name
            // is still searched.
            focus_index = " (map " + std::to_string(i) + ")";
        } else if (holds_layer(map, layer)) {
            holders += (holders.empty() ? "the map \"" : ", the map \"") + name_of(map.get()) +
                       "\" (map " + std::to_string(i) + ")";
            // The suggested focus_map and active_view values point to the lowest-indexed holder.
            if (first_index.empty())
                first_index = std::to_string(i);
            ++held;
        }
    }
    layer_outside_focus_map found;
    found.focus_map = "the focus map \"" + name_of(focus.get()) + "\"" + focus_index;
    // holders stays empty when no other map holds the layer or the focus map holds it itself. With
    // the focus at map 1 and only map 0 holding the layer, map 0 is named and 0 is suggested.
    if (holders.empty() || holds_layer(focus, layer))
        return found;
    found.holders = holders + (held == 1 ? " holds" : " hold") +
                    " it (a build makes the map it adds the active view and the focus map: "
                    "\"focus_map\": " +
                    first_index + " and \"active_view\": " + first_index +
                    " in the document make map " + first_index + " the focus map again)";
    return found;
}

} // namespace ko_host_app
