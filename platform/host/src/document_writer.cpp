// Saving a document as its description, and its outline for people. Both
// read the document through its interfaces only.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "document.h"
#include "document_io.h"
#include "drawing.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "spatial_reference.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esriframework_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace ko_host {
namespace {

// Gives an empty interface when p is null or does not offer I. The QueryInterface result is not
// checked, so callers test the returned pointer instead.
template <class I> TComInterface<I> offered(IUnknown* p) {
    TComInterface<I> result;
    if (p)
        p->QueryInterface(TComInterface<I>::iid(), reinterpret_cast<void**>(&result));
    return result;
}

// Takes ownership of text: it is converted and then freed, so a caller must not use or free the
// BSTR afterwards.
std::string utf8_of(BSTR text) {
    std::string result = bstr_utf8(text);
    SysFreeString(text);
    return result;
}

template <class I> std::string name_of(I* object) {
    BSTR name = nullptr;
    object->get_Name(&name);
    return utf8_of(name);
}

// Starts from VARIANT_TRUE, so a getter that writes nothing leaves the layer counted as visible.
// Any value other than VARIANT_FALSE counts as visible.
bool visible_of(ILayer* layer) {
    VARIANT_BOOL visible = VARIANT_TRUE;
    layer->get_Visible(&visible);
    return visible != VARIANT_FALSE;
}

// Gives [xmin, ymin, xmax, ymax], or JSON null when envelope_coords reports that it cannot supply
// the coordinates.
json envelope_json(IEnvelope* envelope) {
    double xmin, ymin, xmax, ymax;
    if (!envelope_coords(envelope, xmin, ymin, xmax, ymax))
        return nullptr;
    return json::array({xmin, ymin, xmax, ymax});
}

// Throws document_error instead of returning null, so document_json and document_outline never
// work on a missing document.
TComInterface<IMxDocument> document_interface(IApplication* application) {
    if (!application)
        throw document_error("no application");
    TComInterface<IDocument> document;
    application->get_Document(&document);
    auto mx = offered<IMxDocument>(document);
    if (!mx)
        throw document_error("the application has no map document");
    return mx;
}

// When get_Maps gives nothing, count stays 0 and the list is empty. Maps keep the document's
// order, and these positions are the map indices used throughout the description and the outline.
std::vector<TComInterface<IMap>> maps_of(IMxDocument* document) {
    std::vector<TComInterface<IMap>> result;
    TComInterface<IMaps> maps;
    LONG count = 0;
    document->get_Maps(&maps);
    if (maps)
        maps->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IMap> map;
        maps->get_Item(i, &map);
        result.push_back(map);
    }
    return result;
}

// The layers of a map or of a group.
std::vector<TComInterface<ILayer>> members(IUnknown* holder) {
    std::vector<TComInterface<ILayer>> result;
    LONG count = 0;
    // The map interface is tried before the composite one. A holder offering neither yields no
    // layers.
    if (auto map = offered<IMap>(holder)) {
        map->get_LayerCount(&count);
        for (LONG i = 0; i < count; ++i) {
            TComInterface<ILayer> layer;
            map->get_Layer(i, &layer);
            result.push_back(layer);
        }
    } else if (auto group = offered<ICompositeLayer>(holder)) {
        group->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            TComInterface<ILayer> layer;
            group->get_Layer(i, &layer);
            result.push_back(layer);
        }
    }
    return result;
}

// Returns JSON null when describe_symbol gives no kind, which covers a symbol it cannot classify.
// The JSON is ordered, so keys come out in insertion order: type, color, null_color, the kind's
// extras, style, then rop2.
json symbol_json(ISymbol* symbol) {
    symbol_state s = describe_symbol(symbol);
    if (s.kind.empty())
        return nullptr;
    json j;
    j["type"] = s.kind;
    j["color"] = s.color;
    j["null_color"] = s.null_color;
    // Only line symbols get a width key. Markers get size and outline keys, and fills get a nested
    // outline object, so the set of keys depends on the kind.
    if (s.kind == "line")
        j["width"] = s.width;
    if (s.kind == "marker") {
        j["size"] = s.size;
        j["outline"] = s.outline;
        j["outline_color"] = s.outline_color;
        j["outline_null_color"] = s.outline_null_color;
        // The marker's outline width is written under the key outline_size, not outline_width.
        j["outline_size"] = s.outline_width;
    }
    j["style"] = s.style;
    if (s.kind == "fill") {
        // A fill without an outline still gets the outline key, set to JSON null rather than left
        // out.
        json outline = nullptr;
        if (s.outline)
            outline = {{"type", "line"},
                       {"color", s.outline_color},
                       {"null_color", s.outline_null_color},
                       {"width", s.outline_width},
                       {"style", s.outline_style}};
        j["outline"] = outline;
    }
    j["rop2"] = s.rop2;
    return j;
}

// A null symbol from the renderer becomes JSON null through symbol_json.
json simple_renderer_json(ISimpleRenderer* renderer) {
    TComInterface<ISymbol> symbol;
    BSTR label = nullptr;
    renderer->get_Symbol(&symbol);
    renderer->get_Label(&label);
    return {{"type", "simple"}, {"label", utf8_of(label)}, {"symbol", symbol_json(symbol)}};
}

json unique_value_json(IUniqueValueRenderer* renderer) {
    json j;
    j["type"] = "unique_value";
    LONG count = 0;
    // count is reused below for the value count. Field names keep their index order.
    renderer->get_FieldCount(&count);
    j["fields"] = json::array();
    for (LONG i = 0; i < count; ++i) {
        BSTR field = nullptr;
        renderer->get_Field(i, &field);
        j["fields"].push_back(utf8_of(field));
    }
    VARIANT_BOOL use_default = VARIANT_FALSE;
    TComInterface<ISymbol> default_symbol;
    BSTR default_label = nullptr, delimiter = nullptr;
    renderer->get_UseDefaultSymbol(&use_default);
    renderer->get_DefaultSymbol(&default_symbol);
    renderer->get_DefaultLabel(&default_label);
    renderer->get_FieldDelimiter(&delimiter);
    j["use_default_symbol"] = use_default != VARIANT_FALSE;
    j["default_symbol"] = symbol_json(default_symbol);
    j["default_label"] = utf8_of(default_label);
    j["field_delimiter"] = utf8_of(delimiter);
    j["values"] = json::array();
    // Heading, label and symbol are all looked up with the value string itself as the key. value
    // is freed only inside push_back, after those three lookups have used it.
    renderer->get_ValueCount(&count);
    for (LONG i = 0; i < count; ++i) {
        BSTR value = nullptr, heading = nullptr, label = nullptr;
        TComInterface<ISymbol> symbol;
        renderer->get_Value(i, &value);
        renderer->get_Heading(value, &heading);
        renderer->get_Label(value, &label);
        renderer->get_Symbol(value, &symbol);
        j["values"].push_back({{"value", utf8_of(value)},
                               {"label", utf8_of(label)},
                               {"heading", utf8_of(heading)},
                               {"symbol", symbol_json(symbol)}});
    }
    return j;
}

// A renderer is written by value, also when layers share it.
json renderer_json(IFeatureRenderer* renderer) {
    // Simple is tried before unique value. Any other renderer kind is written as JSON null.
    if (auto simple = offered<ISimpleRenderer>(renderer))
        return simple_renderer_json(simple);
    if (auto unique = offered<IUniqueValueRenderer>(renderer))
        return unique_value_json(unique);
    return nullptr;
}

// Reads one boolean property through a member-function pointer. A null placement, or a getter that
// writes nothing, gives false.
bool flag_of(IBasicOverposterLayerProperties* placement,
             HRESULT (STDMETHODCALLTYPE IBasicOverposterLayerProperties::*get)(VARIANT_BOOL*)) {
    VARIANT_BOOL value = VARIANT_FALSE;
    if (placement)
        (placement->*get)(&value);
    return value != VARIANT_FALSE;
}

json label_classes_json(IAnnotateLayerPropertiesCollection* classes) {
    json list = json::array();
    // Without the indexed interface the classes cannot be read by position, so an empty list comes
    // back whatever the count is.
    auto indexed = offered<IAnnotateLayerPropertiesCollection2>(classes);
    LONG count = 0;
    if (!indexed)
        return list;
    classes->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        TComInterface<IAnnotateLayerProperties> properties;
        indexed->get_Properties(i, &properties);
        BSTR name = nullptr, expression = nullptr;
        // Each index still gets an entry when its properties or label engine are missing. Its
        // class and expression then come from unfilled BSTRs, and both flags are false.
        if (properties)
            properties->get_Class(&name);
        json entry = {{"class", utf8_of(name)}};
        auto engine = offered<ILabelEngineLayerProperties>(properties);
        TComInterface<IBasicOverposterLayerProperties> placement;
        if (engine) {
            engine->get_Expression(&expression);
            engine->get_BasicOverposterLayerProperties(&placement);
        }
        entry["expression"] = utf8_of(expression);
        entry["point_placement_on_top"] =
            flag_of(placement, &IBasicOverposterLayerProperties::get_PointPlacementOnTop);
        entry["generate_unplaced_labels"] =
            flag_of(placement, &IBasicOverposterLayerProperties::get_GenerateUnplacedLabels);
        list.push_back(entry);
    }
    return list;
}

// Turns one map document into the description. write fills maps_ first, and every map reference
// (focus_map, active_view, frame maps) is then written as a position in that list.
class writer {
public:
    explicit writer(std::string base) : base_(std::move(base)) {}

    json write(IMxDocument* document) {
        // This has to run first, because index_or_null searches maps_.
        maps_ = maps_of(document);
        json top;
        top["format"] = "ko-host-document";
        top["version"] = 1;
        TComInterface<IMap> focus;
        document->get_FocusMap(&focus);
        top["focus_map"] = index_or_null(focus);
        top["maps"] = json::array();
        for (const TComInterface<IMap>& map : maps_)
            top["maps"].push_back(map_json(map));
        TComInterface<IPageLayout> layout;
        document->get_PageLayout(&layout);
        top["page_layout"] = {{"frames", frames_json(layout)}};
        TComInterface<IActiveView> active;
        document->get_ActiveView(&active);
        // The page layout counts as the active view only when it is the same object as layout.
        // Otherwise the view is matched against the maps, giving an index or null.
        top["active_view"] =
            active && same_object(active, layout) ? json("page_layout") : index_or_null(active);
        return top;
    }

private:
    // A linear search with same_object that returns the first match. It returns null for a null
    // pointer or an unknown map. Example: with three maps and the focus on the second, focus_map
    // is 1.
    json index_or_null(IUnknown* map) const {
        for (size_t i = 0; map && i < maps_.size(); ++i)
            if (same_object(maps_[i], map))
                return i;
        return nullptr;
    }

    json map_json(IMap* map) {
        json j;
        j["name"] = name_of(map);
        TComInterface<ISpatialReference> reference;
        map->get_SpatialReference(&reference);
        std::string wkt = reference_wkt(reference);
        // An empty WKT is written as null instead of as an object.
        j["spatial_reference"] = wkt.empty() ? json() : json({{"wkt", wkt}});
        TComInterface<IEnvelope> extent;
        // The extent comes through the map's active-view interface. Without it, extent stays empty
        // and envelope_json decides what is written.
        if (auto view = offered<IActiveView>(map))
            view->get_Extent(&extent);
        j["extent"] = envelope_json(extent);
        j["layers"] = layers_json(map);
        return j;
    }

    // Recurses through group_json for nested groups. Groups are tested before feature layers, and
    // layers of any other kind are left out of the description.
    json layers_json(IUnknown* holder) {
        json list = json::array();
        for (const TComInterface<ILayer>& layer : members(holder)) {
            if (auto group = offered<IGroupLayer>(layer))
                list.push_back(group_json(group));
            else if (auto feature = offered<IFeatureLayer>(layer))
                list.push_back(feature_json(feature));
        }
        return list;
    }

    json group_json(IGroupLayer* group) {
        // The group counts as expanded when the getter writes nothing.
        VARIANT_BOOL expanded = VARIANT_TRUE;
        group->get_Expanded(&expanded);
        return {{"type", "group"},
                {"name", name_of(group)},
                {"visible", visible_of(group)},
                {"expanded", expanded != VARIANT_FALSE},
                {"layers", layers_json(group)}};
    }

    json feature_json(IFeatureLayer* layer) {
        json j;
        j["type"] = "feature";
        j["name"] = name_of(layer);
        TComInterface<IFeatureClass> feature_class;
        layer->get_FeatureClass(&feature_class);
        j["shapefile"] = shapefile_json(feature_class);
        BSTR field = nullptr;
        layer->get_DisplayField(&field);
        j["display_field"] = utf8_of(field);
        j["visible"] = visible_of(layer);
        // The renderer, labels and display_annotation keys appear only for layers offering
        // IGeoFeatureLayer.
        if (auto geo = offered<IGeoFeatureLayer>(layer)) {
            TComInterface<IFeatureRenderer> renderer;
            TComInterface<IAnnotateLayerPropertiesCollection> classes;
            VARIANT_BOOL display = VARIANT_FALSE;
            geo->get_Renderer(&renderer);
            geo->get_AnnotationProperties(&classes);
            geo->get_DisplayAnnotation(&display);
            j["renderer"] = renderer_json(renderer);
            j["labels"] = label_classes_json(classes);
            j["display_annotation"] = display != VARIANT_FALSE;
        }
        return j;
    }

    // The .shp file of a shapefile class: its workspace folder and its name.
    json shapefile_json(IFeatureClass* feature_class) {
        // Null unless the class is a dataset with a workspace. Example: workspace folder C:/data
        // and dataset roads give C:/data/roads.shp, which relative then shortens.
        auto dataset = offered<IDataset>(feature_class);
        if (!dataset)
            return nullptr;
        TComInterface<IWorkspace> workspace;
        dataset->get_Workspace(&workspace);
        if (!workspace)
            return nullptr;
        BSTR folder = nullptr;
        workspace->get_PathName(&folder);
        return relative(fs::path(utf8_of(folder)) / (name_of(dataset.get()) + ".shp"));
    }

    // Inside the description's folder a path is written relative to it.
    std::string relative(const fs::path& path) const {
        // Errors from absolute go into ec and are not reported. lexically_normal removes . and ..
        // parts so both paths compare in the same form.
        std::error_code ec;
        fs::path absolute = fs::absolute(path, ec).lexically_normal();
        fs::path base = fs::absolute(base_, ec).lexically_normal();
        fs::path inside = absolute.lexically_relative(base);
        // Example with base C:/proj: C:/proj/data/roads.shp gives data/roads.shp, but
        // C:/other/roads.shp gives ../other/roads.shp, which starts with .., so the absolute path
        // is kept. Paths on different roots give an empty result and also stay absolute.
        if (!inside.empty() && *inside.begin() != "..")
            return inside.generic_string();
        return absolute.generic_string();
    }

    json frames_json(IPageLayout* layout) {
        json list = json::array();
        auto graphics = offered<IGraphicsContainer>(layout);
        if (!graphics)
            return list;
        // Reset makes Next start at the first element. element is reused, and each Next call fills
        // it again.
        graphics->Reset();
        TComInterface<IElement> element;
        while (graphics->Next(&element) == S_OK) {
            auto frame = offered<IMapFrame>(element);
            // Only map frames are written; other page elements are skipped.
            if (!frame)
                continue;
            TComInterface<IMap> map;
            TComInterface<IGeometry> geometry;
            frame->get_Map(&map);
            element->get_Geometry(&geometry);
            TComInterface<IEnvelope> box;
            if (geometry)
                geometry->get_Envelope(&box);
            // A frame showing a map that is not in maps_ gets null as its map.
            list.push_back({{"map", index_or_null(map)}, {"envelope", envelope_json(box)}});
        }
        return list;
    }

    std::string base_;
    std::vector<TComInterface<IMap>> maps_;
};

// Writes one line per layer, indented two spaces per depth level, and recurses one level deeper
// into each group. Maps call this with depth 1, so their top layers are indented two spaces.
void outline_layers(IUnknown* holder, int depth, std::ostringstream& out) {
    for (const TComInterface<ILayer>& layer : members(holder)) {
        out << std::string(2 * depth, ' ');
        auto group = offered<IGroupLayer>(layer);
        out << (group ? "group \"" : "layer \"") << name_of(layer.get()) << '"';
        if (!visible_of(layer))
            out << " (hidden)";
        if (group) {
            VARIANT_BOOL expanded = VARIANT_TRUE;
            group->get_Expanded(&expanded);
            // expanded is a VARIANT_BOOL, so only VARIANT_FALSE adds (collapsed).
            out << (expanded ? "" : " (collapsed)") << '\n';
            outline_layers(group, depth + 1, out);
        } else {
            out << '\n';
        }
    }
}

} // namespace

// base_folder anchors the relative shapefile paths. dump(2) indents by two spaces, and a newline
// ends the text.
std::string document_json(IApplication* application, const std::string& base_folder) {
    auto document = document_interface(application);
    return writer(base_folder).write(document).dump(2) + "\n";
}

namespace {

// The file a save replaces: the one a link at the path leads to, so that the
// link stays and the document it names gets the description. A link that
// leads to no file is refused rather than written through: the document it
// once named is not there, and a new file where it leads, or in place of
// the link, would be one the user never asked for.
std::string save_target(const std::string& path) {
    std::string file;
    // When described_file fails, errno is read at once, before later calls can change it.
    if (described_file(path, file))
        return file;
    const int error = errno;
    std::error_code ec;
    // The link's destination is read only for the message, and its error code is ignored.
    const fs::path leads_to = fs::read_symlink(path, ec);
    const std::string why = error == ENOENT ? "which does not exist"
                            : error == ELOOP
                                ? "which leads round a loop of links"
                                : std::string("which cannot be followed: ") + std::strerror(error);
    throw document_error(path + ": a link to " + leads_to.string() + ", " + why +
                         "; nothing is written through it");
}

// The checks run in order: the folder must exist; nothing at file means the save may create it;
// anything there must be a description that is not read-only. symlink_status makes a dangling link
// at file count as present.
void check_target(const std::string& path, const std::string& file) {
    std::error_code ec;
    const std::string folder = folder_of(file);
    if (!fs::is_directory(folder, ec))
        throw document_error(path + ": the description cannot be written: no folder " + folder);
    if (!fs::exists(fs::symlink_status(file, ec)))
        return;
    // When save_target followed a link, the message names both the link and its destination.
    const std::string named = file == path ? path : path + " (a link to " + file + ")";
    if (!is_document_description(file))
        throw document_error(named + ": exists and is not a document description; "
                                     "it is not replaced");
    // Replacing goes through a new file, which the file's own mode would not
    // stop: a read-only description is refused here.
    if (ko_win::read_only_file(file))
        throw document_error(named + ": the description is read-only; it is not replaced");
}

} // namespace

// Runs the same target resolution and checks as save_document, but writes nothing.
void check_save_target(const std::string& path) {
    check_target(path, save_target(path));
}

// The description is written only after the target is resolved and checked. A false result from
// replace_file becomes a document_error, and errno decides whether it is reported as an
// interruption or as a write failure.
void save_document(IApplication* application, const std::string& path) {
    const std::string file = save_target(path);
    check_target(path, file);
    // Paths are written as the reader takes them: from the folder of the
    // file, also when the document is opened again through the link.
    std::string text = document_json(application, folder_of(file));
    // A new file of its own beside the file, renamed over it once written.
    if (!ko_win::replace_file(file, file + ".saving", text))
        throw document_error(
            path + ": " +
            (ko_win::interrupted_error(errno)
                 ? ko_win::interruption_reason() + " before the description was saved"
                 : "the description cannot be written: " + std::string(std::strerror(errno))));
}

// Maps are numbered from 0, in the same order as the maps array in the description. Each map line
// notes whether it is the focus map or the active view, and a page layout line appears only when
// the layout is the active view. Example: a single focused map named Base gives map 0 "Base"
// (focus map), followed by its indented layers.
std::string document_outline(IApplication* application) {
    auto document = document_interface(application);
    std::ostringstream out;
    TComInterface<IMap> focus;
    TComInterface<IActiveView> active;
    document->get_FocusMap(&focus);
    document->get_ActiveView(&active);
    std::vector<TComInterface<IMap>> maps = maps_of(document);
    for (size_t i = 0; i < maps.size(); ++i) {
        out << "map " << i << " \"" << name_of(maps[i].get()) << '"';
        if (same_object(maps[i], focus))
            out << " (focus map)";
        if (same_object(maps[i], active))
            out << " (active view)";
        out << '\n';
        outline_layers(maps[i], 1, out);
    }
    TComInterface<IPageLayout> layout;
    document->get_PageLayout(&layout);
    if (active && same_object(active, layout))
        out << "page layout (active view)\n";
    return out.str();
}

} // namespace ko_host
