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

const command& command_named(const char* name) {
    for (const command& c : commands())
        if (std::string(c.name) == name)
            return c;
    return commands().front();
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::string take_utf8(BSTR text) {
    std::string result =
        text ? ko_win::utf16_to_utf8(std::u16string(text, SysStringLen(text))) : "";
    SysFreeString(text);
    return result;
}

void explain_failed_build(const std::string& command, const std::string& host_error,
                          const std::vector<std::string>& not_written) {
    const std::string prefix = "ko_host " + command + ": ";
    if (!host_error.empty())
        std::cerr << prefix << "the host reports: " << ko_win::printable_text(host_error) << "\n";
    for (const std::string& output : not_written)
        std::cerr << prefix << "not written: " << output << "\n";
}

namespace {

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string escaped(unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", c);
    return text;
}

} // namespace

std::string printable_path(const std::string& utf8) {
    std::string shown;
    for (const char c : utf8)
        shown += is_control(static_cast<unsigned char>(c)) ? escaped(c) : std::string(1, c);
    return shown;
}

void refuse_control_characters(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (is_control(c))
            throw path_error("the path \"" + printable_path(utf8) +
                             "\" has the control character " + escaped(c) + " at byte " +
                             std::to_string(i + 1));
    }
}

void refuse_control_characters(const std::string& utf8, const std::string& option) {
    try {
        refuse_control_characters(utf8);
    } catch (const path_error& e) {
        throw path_error(option + ": " + e.what());
    }
}

std::string system_path(const std::string& utf8) {
    refuse_control_characters(utf8);
    std::error_code error;
    const std::string native = std::filesystem::absolute(utf8, error).lexically_normal().string();
    std::string ansi;
    if (error || !ko_win::exact_ansi_path(native, ansi))
        throw path_error("the ANSI code page " + std::to_string(GetACP()) + " cannot hold " +
                         (error ? utf8 : native));
    return ansi;
}

void check_save_path(const std::string& utf8) {
    refuse_control_characters(utf8, "--save");
    try {
        ko_host::check_save_target(utf8);
    } catch (const ko_host::document_error& e) {
        throw path_error(e.what());
    }
}

namespace {

TComInterface<IMxDocument> document_of(IApplication* application) {
    TComInterface<IDocument> document;
    if (application)
        application->get_Document(&document);
    return TComInterface<IMxDocument>(document.get());
}

// The document's maps in its order.
std::vector<TComInterface<IMap>> maps_of(IMxDocument* document) {
    std::vector<TComInterface<IMap>> maps;
    TComInterface<IMaps> all;
    LONG count = 0;
    if (document && SUCCEEDED(document->get_Maps(&all)) && all)
        all->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IMap> map;
        all->get_Item(i, &map);
        if (map)
            maps.push_back(map);
    }
    return maps;
}

// The feature layers of a map, into groups.
std::vector<TComInterface<IFeatureLayer>> feature_layers(IMap* map) {
    std::vector<TComInterface<IFeatureLayer>> layers;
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
    return ko_win::printable_text(take_utf8(name));
}

// The folder of a feature layer's data (UTF-8); empty for a layer without
// data.
std::string data_folder(IFeatureLayer* layer) {
    TComInterface<IFeatureClass> feature_class = feature_class_of(layer);
    TComInterface<IDataset> dataset;
    TComInterface<IWorkspace> workspace;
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
        throw path_error(std::string(e.what()) + ", the folder of " + whose);
    }
}

TComInterface<ISpatialReference> reference_of(IFeatureLayer* layer) {
    TComInterface<ISpatialReference> reference;
    TComInterface<IFeatureClass> feature_class = feature_class_of(layer);
    TComInterface<IGeoDataset> data;
    if (feature_class &&
        SUCCEEDED(feature_class->QueryInterface(IID_IGeoDataset, reinterpret_cast<void**>(&data))))
        data->get_SpatialReference(&reference);
    return reference;
}

// "degrees", or the angles of another unit.
std::string angles(const std::string& unit) {
    return unit == "degree" ? "degrees" : "angles in " + unit;
}

bool unknown_system(ISpatialReference* reference) {
    TComInterface<IUnknownCoordinateSystem> unknown;
    return !reference || SUCCEEDED(reference->QueryInterface(IID_IUnknownCoordinateSystem,
                                                             reinterpret_cast<void**>(&unknown)));
}

const char* const degrees_advice =
    ", but the scales take metres: each degree is drawn as a metre would be, and the profile "
    "comes out some 100 000 times too short; give the map a projected coordinate system in "
    "metres (a UTM zone, for instance)";

} // namespace

void check_document_folders(const std::string& document, IApplication* application) {
    refuse_folder(std::filesystem::absolute(document).parent_path().string(),
                  "the document " + printable_path(document));
    std::vector<std::string> checked;
    for (const TComInterface<IMap>& map : maps_of(document_of(application)))
        for (const TComInterface<IFeatureLayer>& layer : feature_layers(map)) {
            const std::string folder = data_folder(layer);
            if (folder.empty() ||
                std::find(checked.begin(), checked.end(), folder) != checked.end())
                continue;
            checked.push_back(folder);
            refuse_folder(folder, "the layer \"" + name_of(layer.get()) + "\" of the map \"" +
                                      name_of(map.get()) + "\"");
        }
}

void warn_of_degrees(const std::string& command, IApplication* application) {
    TComInterface<IMxDocument> document = document_of(application);
    TComInterface<IMap> map;
    if (document)
        document->get_FocusMap(&map);
    if (!map)
        return;
    TComInterface<ISpatialReference> reference;
    map->get_SpatialReference(&reference);
    const std::string prefix =
        "ko_host " + command + ": warning: the focus map \"" + name_of(map.get()) + "\" ";
    const std::string unit = ko_host::angular_unit(reference);
    if (!unit.empty()) {
        std::cerr << prefix << "has the geographic coordinate system \"" + name_of(reference.get())
                  << "\": its coordinates are " << angles(unit) << degrees_advice << "\n";
        return;
    }
    if (!unknown_system(reference))
        return;
    std::string layers;
    std::string layer_unit;
    for (const TComInterface<IFeatureLayer>& layer : feature_layers(map)) {
        const std::string its_unit = ko_host::angular_unit(reference_of(layer));
        if (its_unit.empty())
            continue;
        layers += (layers.empty() ? "\"" : ", \"") + name_of(layer.get()) + "\"";
        layer_unit = its_unit;
    }
    if (!layers.empty())
        std::cerr << prefix << "has no coordinate system, and the coordinate systems of its "
                  << "layers " << layers << " are geographic: their coordinates are "
                  << angles(layer_unit) << degrees_advice << "\n";
}

} // namespace ko_host_app
