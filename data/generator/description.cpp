/*
 * Builds the JSON description from a list of layers. Each layer becomes a feature entry appended
 * to the layer list of its group. Group entries are created on first use along the slash-separated
 * group path. Groups and layers keep the order in which they first appear, because ordered_json
 * keeps key order and arrays are only appended to. The map's spatial reference is the .prj beside
 * the last "sectl" layer, or null when there is none.
 */
#include "description.h"

#include <nlohmann/json.hpp>

namespace ko_sample {

namespace {

typedef nlohmann::ordered_json Json;

Json feature_entry(const Layer& layer) {
    Json entry;
    entry["type"] = "feature";
    entry["name"] = layer.title;
    entry["shapefile"] = layer.shapefile();
    if (layer.dataset == "sectl")
        entry["display_field"] = "NAME";
    entry["visible"] = true;
    return entry;
}

Json group_entry(const std::string& name) {
    Json entry;
    entry["type"] = "group";
    entry["name"] = name;
    entry["visible"] = true;
    entry["expanded"] = true;
    entry["layers"] = Json::array();
    return entry;
}

// The list of layers inside the group at the path ("a/b"), created where it is
// missing after whatever the list holds already.
Json& group_list(Json& top, const std::string& path) {
    // Walks the path one name at a time. For "a/b", the first pass finds slash 1, takes "a" and
    // sets start to 2. The second pass gets npos, takes the rest "b" and ends the loop. An empty
    // path skips the loop and returns top, so the layer lands at the top level.
    Json* list = &top;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? slash : slash - start);
        start = slash == std::string::npos ? path.size() : slash + 1;
        Json* found = nullptr;
        // If two groups in one list share a name, the last one wins; nothing is inserted while
        // scanning.
        for (Json& entry : *list)
            if (entry["type"] == "group" && entry["name"] == name)
                found = &entry;
        if (found == nullptr) {
            list->push_back(group_entry(name));
            found = &list->back();
        }
        list = &(*found)["layers"];
    }
    return *list;
}

} // namespace

std::string document_description(const std::vector<Layer>& layers) {
    Json top = Json::array();
    std::string reference;
    for (const Layer& layer : layers) {
        group_list(top, layer.group).push_back(feature_entry(layer));
        if (layer.dataset == "sectl")
            reference = layer.folder + "/" + layer.dataset + ".prj";
    }
    Json map;
    map["name"] = "Слои";
    // The key is written even when there is no "sectl" layer, as JSON null.
    map["spatial_reference"] = reference.empty() ? Json() : Json(reference);
    map["layers"] = top;
    Json document;
    document["format"] = "ko-host-document";
    document["version"] = 1;
    document["focus_map"] = 0;
    document["maps"] = Json::array({map});
    // dump(2) gives two-space indents and, by default, leaves non-ASCII text as UTF-8.
    return document.dump(2) + "\n";
}

} // namespace ko_sample
