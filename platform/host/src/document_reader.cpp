// Opening a document from its description: every value is checked before it
// is used, and the first problem ends the reading with a message that names
// the place in the description.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document.h"
#include "document_io.h"
#include "drawing.h"
#include "esri_com/esridatasourcesfile_tlb.h"
#include "host_classes.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "spatial_reference.h"

using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using json = nlohmann::json;

namespace ko_host {
namespace {

// The "format" value every description must carry: check_format refuses any other, and
// is_document_description tests it to tell a description from other JSON files.
const char* const format_name = "ko-host-document";
// The only version read; check_format's fallback of -1 makes a missing version show as "none" in
// its refusal.
const int format_version = 1;

// Compares the last four characters with case folded, so "roads.SHP" passes; a path shorter than
// four characters always fails. Example: "a.Shp" gives the tail ".Shp", lowered to ".shp", so
// true.
bool ends_with_shp(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".shp";
}

// The keys each place of a description takes, in the order a saved
// description writes them, and the place's name in a refusal. A key the
// reader does not take would be read without a word and dropped by the
// next save over the description, a misspelt one with it.
struct place_keys {
    // The place as a refusal names it after "takes", such as "a map".
    const char* name;
    // take_only searches this list, and quoted_list prints it in this order in a refusal.
    std::vector<std::string> keys;
};

// The keys of the top-level object; "format" and "version" are checked first by check_format, the
// rest by read.
const place_keys description_keys{
    "the description", {"format", "version", "focus_map", "maps", "page_layout", "active_view"}};
const place_keys map_keys{"a map", {"name", "spatial_reference", "extent", "layers"}};
const place_keys reference_keys{"a spatial reference", {"wkt"}};
const place_keys feature_layer_keys{"a feature layer",
                                    {"type", "name", "shapefile", "display_field", "visible",
                                     "renderer", "labels", "display_annotation"}};
const place_keys group_layer_keys{"a group layer",
                                  {"type", "name", "visible", "expanded", "layers"}};
const place_keys simple_renderer_keys{"a simple renderer", {"type", "label", "symbol"}};
const place_keys unique_value_renderer_keys{"a unique value renderer",
                                            {"type", "fields", "use_default_symbol",
                                             "default_symbol", "default_label", "field_delimiter",
                                             "values"}};
const place_keys unique_value_keys{"a unique value", {"value", "label", "heading", "symbol"}};
const place_keys line_symbol_keys{"a line symbol",
                                  {"type", "color", "null_color", "width", "style", "rop2"}};
const place_keys marker_symbol_keys{"a marker symbol",
                                    {"type", "color", "null_color", "size", "outline",
                                     "outline_color", "outline_null_color", "outline_size", "style",
                                     "rop2"}};
const place_keys fill_symbol_keys{"a fill symbol",
                                  {"type", "color", "null_color", "style", "outline", "rop2"}};
// A fill's outline draws with the fill's raster operation: it has none.
const place_keys outline_keys{"an outline", {"type", "color", "null_color", "width", "style"}};
const place_keys label_class_keys{
    "a label class", {"class", "expression", "point_placement_on_top", "generate_unplaced_labels"}};
const place_keys page_layout_keys{"the page layout", {"frames"}};
const place_keys map_frame_keys{"a map frame", {"map", "envelope"}};

// Each key in double quotes, joined by a comma and a space: {"map", "envelope"} gives "map",
// "envelope" with both quoted; an empty list gives an empty text.
std::string quoted_list(const std::vector<std::string>& keys) {
    std::string list;
    for (const std::string& key : keys)
        list += (list.empty() ? "\"" : ", \"") + key + "\"";
    return list;
}

// Builds one document from a parsed description by walking it top down. It holds the source name
// for messages and titles, the folder that relative paths are joined to, and the current group
// nesting. load_document makes a new reader for each description, so the depth count starts at
// zero each time. Each step throws document_error at the first problem.
class reader {
public:
    // source starts every message; base is the folder relative paths are joined to, and when empty
    // resolve leaves them relative as written.
    reader(std::string source, std::string base)
        : source_(std::move(source)), base_(std::move(base)) {}

    // The order matters: the format is checked before any host object is made; the maps are added
    // before focus_map, the frames and active_view, which name maps by index; the focus map is set
    // before read_active_view, whose default is the focus map.
    TComInterface<Esriframework_tlb::IApplication> read(const json& top) {
        require_object(top, "the description");
        take_only(top, "the description", description_keys);
        check_format(top);
        auto document = new document_obj();
        // From here the document is held as IMxDocument through holder, which is also what the
        // application is built around at the end.
        TComInterface<IMxDocument> holder = hold<IMxDocument>(document);
        // The title is the stem of the source: "/data/city.json" gives "city".
        document->set_title(ko_win::utf8_to_utf16(title()));
        const json& maps = need(top, "maps", "the description");
        // A missing, null or empty "maps", or one that is not a list, is refused, so a document
        // always has a map to focus.
        if (!maps.is_array() || maps.empty())
            error("maps", "a list of at least one map is needed");
        for (size_t i = 0; i < maps.size(); ++i)
            document->add_map(read_map(maps[i], "maps[" + std::to_string(i) + "]"));
        // A missing or null "focus_map" means the first map; with three maps, "focus_map": 3 is
        // refused as "no map 3".
        long focus = whole_number(top, "focus_map", "the description", 0);
        if (focus < 0 || static_cast<size_t>(focus) >= maps.size())
            error("focus_map", "no map " + std::to_string(focus));
        document->set_focus_map(document->maps()[static_cast<size_t>(focus)]);
        // A missing or null "page_layout" leaves the page without frames.
        if (const json* layout = member(top, "page_layout", "the description"))
            read_page_layout(*layout, *document);
        read_active_view(top, *document);
        return new_application(holder);
    }

private:
    // Every message reads "source: where: what", such as "city.json: maps[0].layers[2]: ...".
    // Being [[noreturn]] lets callers such as read_renderer and read_file end without a return.
    [[noreturn]] void error(const std::string& where, const std::string& what) const {
        throw document_error(source_ + ": " + where + ": " + what);
    }

    std::string title() const { return std::filesystem::path(source_).stem().string(); }

    // Callers run this before any find on the value, so a list or number given where an object
    // belongs is named as such.
    void require_object(const json& value, const std::string& where) const {
        if (!value.is_object())
            error(where, "an object is needed");
    }

    // Refuses the first key of the object that the place does not take,
    // naming the keys it takes.
    void take_only(const json& object, const std::string& where, const place_keys& place) const {
        // nlohmann::json keeps an object's keys sorted, so the key refused is the first in that
        // order, not the first written.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (std::find(place.keys.begin(), place.keys.end(), it.key()) == place.keys.end())
                error(where, "the key \"" + ko_win::printable_text(it.key()) + "\" is not taken; " +
                                 place.name + " takes " + quoted_list(place.keys));
    }

    // The member, or null when it is missing or null.
    const json* member(const json& object, const char* key, const std::string&) const {
        // An explicit null counts as missing, so "name": null takes the same fallback as no
        // "name".
        auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return nullptr;
        return &*it;
    }

    // A key given as null is refused as missing too.
    const json& need(const json& object, const char* key, const std::string& where) const {
        const json* value = member(object, key, where);
        if (!value)
            error(where, std::string("\"") + key + "\" is missing");
        return *value;
    }

    std::string text(const json& object, const char* key, const std::string& where,
                     const std::string& fallback) const {
        const json* value = member(object, key, where);
        if (!value)
            return fallback;
        // Missing or null gives the fallback; a value of another kind is refused, never converted.
        if (!value->is_string())
            error(where, std::string("\"") + key + "\" must be a text");
        return value->get<std::string>();
    }

    bool flag(const json& object, const char* key, const std::string& where, bool fallback) const {
        const json* value = member(object, key, where);
        if (!value)
            return fallback;
        // Only true and false are taken: 0, 1 or "true" are refused.
        if (!value->is_boolean())
            error(where, std::string("\"") + key + "\" must be true or false");
        return value->get<bool>();
    }

    long whole_number(const json& object, const char* key, const std::string& where,
                      long fallback) const {
        const json* value = member(object, key, where);
        if (!value)
            return fallback;
        // is_number_integer holds for signed and unsigned integers but not for 2.0, which is
        // refused.
        if (!value->is_number_integer())
            error(where, std::string("\"") + key + "\" must be a whole number");
        return value->get<long>();
    }

    // A code (a style, a raster operation): a whole number that an int holds,
    // so that a huge one is refused rather than cut to a valid-looking code.
    int small_number(const json& object, const char* key, const std::string& where,
                     int fallback) const {
        // Read as a long first, then range-checked: 4294967296 is refused here rather than passed
        // on as an int.
        long value = whole_number(object, key, where, fallback);
        if (value < INT_MIN || value > INT_MAX)
            error(where, std::string("\"") + key + "\" is out of range");
        return static_cast<int>(value);
    }

    // Four numbers: xmin, ymin, xmax, ymax.
    TComInterface<IEnvelope> box(const json& value, const std::string& where) const {
        // The count and each number's kind are checked before get<double>, so the library has
        // nothing left to refuse; integers are taken as doubles.
        if (!value.is_array() || value.size() != 4)
            error(where, "an envelope is a list of four numbers xmin, ymin, xmax, ymax");
        for (const json& n : value)
            if (!n.is_number())
                error(where, "an envelope is a list of four numbers xmin, ymin, xmax, ymax");
        return make_envelope(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                             value[3].get<double>());
    }

    void check_format(const json& top) const {
        // A missing "format" reads as the empty text and is refused like a wrong one.
        if (text(top, "format", "the description", "") != format_name)
            error("format",
                  std::string("the description's format must be \"") + format_name + "\"");
        // Example: "version": 2 gives "version 1 is read, not 2"; a negative version shows as
        // "none", as a missing one does.
        long version = whole_number(top, "version", "the description", -1);
        if (version != format_version)
            error("version", "version " + std::to_string(format_version) + " is read, not " +
                                 (version < 0 ? std::string("none") : std::to_string(version)));
    }

    // A path the description gives at where. JSON carries "\u0000" and the
    // other control characters, C1 (such as the terminal's CSI) as well as C0
    // and DEL; the file system would cut the name at a NUL and so open
    // another file than the one named, and no file name of a user's holds
    // one. So each is refused, named with its place and shown escaped.
    std::string path_text(const json& value, const std::string& where) const {
        // Callers pass only values already known to be strings.
        const std::string path = value.get<std::string>();
        unsigned code = 0;
        // at counts bytes from zero; the message adds one, so a control character in the first
        // byte is reported at byte 1.
        const size_t at = ko_win::find_control_character(path, &code);
        if (at != std::string::npos)
            error(where, "the path \"" + ko_win::printable_text(path) +
                             "\" has the control character " + ko_win::control_escape(code) +
                             " at byte " + std::to_string(at + 1));
        return path;
    }

    // Relative to the description's folder; '\' separates like '/'.
    std::string resolve(std::string path) const {
        // Backslashes are turned to slashes before the path is parsed, so "..\\data\\r.shp" with
        // base "/home/u/doc" becomes "../data/r.shp" and then "/home/u/data/r.shp" after
        // lexically_normal.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        std::filesystem::path p(path);
        if (p.is_absolute() || base_.empty())
            return p.lexically_normal().string();
        return (std::filesystem::path(base_) / p).lexically_normal().string();
    }

    // The map is made first, then its name (empty by default), its spatial reference, its layers
    // in list order, and its extent when one is given.
    TComInterface<IMap> read_map(const json& entry, const std::string& where) {
        require_object(entry, where);
        take_only(entry, where, map_keys);
        TComInterface<IMap> map;
        create_map(IID_IMap, reinterpret_cast<void**>(&map));
        map->put_Name(make_bstr_holder(text(entry, "name", where, "")));
        map->putref_SpatialReference(read_reference(entry, where));
        if (const json* layers = member(entry, "layers", where))
            read_layers(*layers, where + ".layers", [&](ILayer* layer) { map->AddLayer(layer); });
        if (const json* extent = member(entry, "extent", where))
            TComInterface<IActiveView>(map.get())->put_Extent(box(*extent, where + ".extent"));
        return map;
    }

    // A .prj file is read as a layer's is; a text given in the description
    // is taken as it stands.
    TComInterface<ISpatialReference> read_reference(const json& entry, const std::string& where) {
        // Three forms are taken: missing or null gives an empty reference, a string names a .prj
        // file, an object carries the text under "wkt".
        const json* value = member(entry, "spatial_reference", where);
        const std::string at = where + ".spatial_reference";
        TComInterface<ISpatialReference> reference = make_spatial_reference("");
        if (!value)
            return reference;
        if (value->is_string()) {
            const std::string path = resolve(path_text(*value, at));
            // The .prj is read with the bound max_named_file_size; a file that reads but holds no
            // coordinate system prj_spatial_reference understands is refused with its resolved
            // path.
            if (!prj_spatial_reference(read_file(path, at), reference))
                error(at, "the file " + path + " holds no readable coordinate system");
            return reference;
        }
        if (!value->is_object())
            error(at, "a .prj file, an object with \"wkt\", or null is needed");
        take_only(*value, at, reference_keys);
        // need is called only for its refusal: "wkt" missing or null stops here, and text then
        // gives the value.
        need(*value, "wkt", at);
        reference = make_spatial_reference(text(*value, "wkt", at, ""));
        // reference_wkt comes back empty when the text is not understood as a coordinate system.
        if (reference_wkt(reference).empty())
            error(at, "the text holds no readable coordinate system");
        return reference;
    }

    // A failure of read_regular_file is thrown again with this place in front, so the message
    // reads "source: where: the file ...". error never returns, so no return follows the catch.
    std::string read_file(const std::string& path, const std::string& where) const {
        try {
            return read_regular_file(path, max_named_file_size);
        } catch (const document_error& e) {
            error(where, e.what());
        }
    }

    template <class Add>
    void read_layers(const json& list, const std::string& where, const Add& add) {
        if (!list.is_array())
            error(where, "a list of layers is needed");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = where + "[" + std::to_string(i) + "]";
            require_object(list[i], at);
            std::string type = text(list[i], "type", at, "");
            TComInterface<ILayer> layer;
            if (type == "feature")
                layer = read_feature_layer(list[i], at);
            else if (type == "group")
                layer = read_group_layer(list[i], at);
            else
                error(at, "\"type\" must be \"feature\" or \"group\"");
            add(layer);
        }
    }

    // The layer is named by "name" when given, else by the shapefile's stem: "data/Roads.shp"
    // gives "Roads"; a layer with a null shapefile gets no feature class and an empty name by
    // default.
    TComInterface<ILayer> read_feature_layer(const json& entry, const std::string& where) {
        take_only(entry, where, feature_layer_keys);
        TComInterface<IFeatureLayer> layer;
        create_feature_layer(IID_IFeatureLayer, reinterpret_cast<void**>(&layer));
        // contains is tested first since const operator[] must not be used on a missing key; a
        // missing key yields a null here, which the branch below tells apart from an explicit null
        // by testing contains again.
        const json& file = entry.contains("shapefile") ? entry["shapefile"] : json();
        std::string name;
        if (file.is_string()) {
            std::string path = resolve(path_text(file, where + ".shapefile"));
            name = std::filesystem::path(path).stem().string();
            layer->putref_FeatureClass(open_class(path, where));
        } else if (!file.is_null() || !entry.contains("shapefile")) {
            // A saved layer whose data were missing has the shapefile null.
            error(where, "\"shapefile\" must name a .shp file");
        }
        name = text(entry, "name", where, name);
        layer->put_Name(make_bstr_holder(name));
        if (const json* field = member(entry, "display_field", where)) {
            if (!field->is_string())
                error(where, "\"display_field\" must be a text");
            layer->put_DisplayField(make_bstr_holder(field->get<std::string>()));
        }
        // Visible unless "visible" is false.
        layer->put_Visible(flag(entry, "visible", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        // The drawing is read after the feature class is set, through the layer's
        // IGeoFeatureLayer.
        read_layer_drawing(entry, where, TComInterface<IGeoFeatureLayer>(layer.get()));
        return TComInterface<ILayer>(layer.get());
    }

    TComInterface<IFeatureClass> open_class(const std::string& path, const std::string& where) {
        // ec keeps is_regular_file from throwing: a path that cannot be examined counts as not
        // existing.
        std::error_code ec;
        // The extension and the file's existence are checked before the workspace factory is
        // asked, so these two cases get their own messages.
        if (!ends_with_shp(path))
            error(where, path + " is not a .shp file");
        if (!std::filesystem::is_regular_file(path, ec))
            error(where, "the shapefile " + path + " does not exist");
        std::filesystem::path p(path);
        TComInterface<IWorkspaceFactory> factory;
        create_shapefile_workspace_factory(IID_IWorkspaceFactory,
                                           reinterpret_cast<void**>(&factory));
        TComInterface<IWorkspace> workspace;
        TComInterface<IFeatureClass> feature_class;
        // The workspace opens on the folder and the class on the file name with its extension:
        // "/d/roads.shp" gives "/d" and "roads.shp".
        HRESULT hr = factory->OpenFromFile(make_bstr_holder(folder_of(path)), 0, &workspace);
        if (SUCCEEDED(hr))
            hr = TComInterface<IFeatureWorkspace>(workspace.get())
                     ->OpenFeatureClass(make_bstr_holder(p.filename().string()), &feature_class);
        // A success code that leaves feature_class null is refused as a failure too.
        if (FAILED(hr) || !feature_class)
            error(where, shapefile_failure(path));
        return feature_class;
    }

    // The host's reason names the shapefile itself when it can; it is then
    // given alone, so that the message says the file and the cause once.
    static std::string shapefile_failure(const std::string& path) {
        const std::string reason = last_error_text();
        if (reason.find(path) != std::string::npos)
            return reason;
        return "the shapefile " + path + " does not open: " + reason;
    }

    // Groups are read by recursion: their depth is bounded, so that a
    // description cannot exhaust the stack.
    TComInterface<ILayer> read_group_layer(const json& entry, const std::string& where) {
        // The check comes before the increment: the first group sees 0, the two-hundredth nested
        // one sees 199, and the next is refused, so 200 levels of groups are read.
        if (group_depth_ >= max_group_depth)
            error(where,
                  "groups nested deeper than " + std::to_string(max_group_depth) + " levels");
        ++group_depth_;
        TComInterface<ILayer> layer = read_group_members(entry, where);
        // Only a normal return decrements; a refusal ends the whole reading, and the next
        // description gets a new reader.
        --group_depth_;
        return layer;
    }

    TComInterface<ILayer> read_group_members(const json& entry, const std::string& where) {
        take_only(entry, where, group_layer_keys);
        TComInterface<IGroupLayer> group;
        create_group_layer(IID_IGroupLayer, reinterpret_cast<void**>(&group));
        // Name empty by default; visible and expanded unless given false.
        group->put_Name(make_bstr_holder(text(entry, "name", where, "")));
        group->put_Visible(flag(entry, "visible", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        group->put_Expanded(flag(entry, "expanded", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        if (const json* layers = member(entry, "layers", where))
            read_layers(*layers, where + ".layers", [&](ILayer* layer) { group->Add(layer); });
        return TComInterface<ILayer>(group.get());
    }

    // "frames" is optional; each frame needs an "envelope" and may name a map. Each element goes
    // in with z-order 0, on top of those before, so the page keeps the frames in file order;
    // AddElement also reports each frame's map to the document.
    void read_page_layout(const json& layout, document_obj& document) {
        require_object(layout, "page_layout");
        take_only(layout, "page_layout", page_layout_keys);
        const json* frames = member(layout, "frames", "page_layout");
        if (!frames)
            return;
        if (!frames->is_array())
            error("page_layout.frames", "a list of map frames is needed");
        for (size_t i = 0; i < frames->size(); ++i) {
            std::string at = "page_layout.frames[" + std::to_string(i) + "]";
            const json& frame = (*frames)[i];
            require_object(frame, at);
            take_only(frame, at, map_frame_keys);
            TComInterface<IMapFrame> map_frame;
            create_map_frame(IID_IMapFrame, reinterpret_cast<void**>(&map_frame));
            // A missing or null "map" leaves the frame empty; a map index that is not a whole
            // number or is out of range is refused.
            if (member(frame, "map", at))
                map_frame->putref_Map(map_at(document, whole_number(frame, "map", at, -1), at));
            TComInterface<IElement> element(map_frame.get());
            // The envelope is required: a frame without one is refused as missing "envelope".
            element->put_Geometry(box(need(frame, "envelope", at), at + ".envelope"));
            document.page_layout().AddElement(element, 0);
        }
    }

    // The pointer returned stays owned by the document's list of maps.
    IMap* map_at(const document_obj& document, long index, const std::string& where) const {
        if (index < 0 || static_cast<size_t>(index) >= document.maps().size())
            error(where, "no map " + std::to_string(index));
        return document.maps()[static_cast<size_t>(index)];
    }

    // A map index or "page_layout"; the focus map when none is given.
    void read_active_view(const json& top, document_obj& document) {
        // The default is the focus map, which read has already set. The text "page_layout" picks
        // the page, a whole number picks a map by index, and any other value, another text
        // included, is refused; null counts as missing.
        const json* view = member(top, "active_view", "the description");
        TComInterface<IMap> focus;
        document.get_FocusMap(&focus);
        TComInterface<IActiveView> active(focus.get());
        if (view && view->is_string() && view->get<std::string>() == "page_layout")
            active = TComInterface<IActiveView>(&document.page_layout());
        else if (view && view->is_number_integer())
            active = TComInterface<IActiveView>(map_at(document, view->get<long>(), "active_view"));
        else if (view)
            error("active_view", "a map index or \"page_layout\" is needed");
        document.putref_ActiveView(active);
    }

    double number(const json& object, const char* key, const std::string& where,
                  double fallback) const {
        // Integers are taken too: "width": 2 reads as 2.0.
        const json* value = member(object, key, where);
        if (!value)
            return fallback;
        if (!value->is_number() || !std::isfinite(value->get<double>()))
            error(where, std::string("\"") + key + "\" must be a number");
        return value->get<double>();
    }

    LONG color(const json& object, const char* key, const std::string& where) const {
        // A missing or null colour is 0; 0x0000FF (255) is red under the 0x00BBGGRR order, and
        // 16777216 is refused.
        long value = whole_number(object, key, where, 0);
        if (value < 0 || value > 0xFFFFFF)
            error(where, std::string("\"") + key + "\" must be an RGB value 0x00BBGGRR");
        return static_cast<LONG>(value);
    }

    // The renderer, the label classes and whether labels are shown; what the
    // entry leaves out stays as a new layer has it. A renderer of null
    // leaves the layer without one.
    void read_layer_drawing(const json& entry, const std::string& where, IGeoFeatureLayer* layer) {
        // contains rather than member, so an explicit null reaches read_renderer and clears the
        // renderer, while a missing key keeps the new layer's renderer.
        if (entry.contains("renderer"))
            layer->putref_Renderer(read_renderer(entry["renderer"], where + ".renderer"));
        if (const json* classes = member(entry, "labels", where)) {
            TComInterface<IAnnotateLayerPropertiesCollection> collection;
            // The given list replaces the layer's label classes: read_label_classes clears the
            // collection first, so an empty list leaves none.
            layer->get_AnnotationProperties(&collection);
            read_label_classes(*classes, where + ".labels", collection);
        }
        // Set on every layer: labels are hidden unless "display_annotation" is true.
        layer->put_DisplayAnnotation(
            flag(entry, "display_annotation", where, false) ? VARIANT_TRUE : VARIANT_FALSE);
    }

    // A symbol takes the keys of its kind; a fill's outline those of a line
    // but its raster operation.
    symbol_state read_symbol_state(const json& entry, const std::string& where,
                                   bool outline = false) const {
        // The type is read before take_only, because the keys taken depend on it. An outline is
        // read by recursion with outline true; outline_keys hold no "outline", so an outline
        // inside an outline is refused and the recursion stops at one level.
        require_object(entry, where);
        symbol_state s;
        s.kind = text(entry, "type", where, "");
        if (s.kind != "line" && s.kind != "marker" && s.kind != "fill")
            error(where, "\"type\" must be \"line\", \"marker\" or \"fill\"");
        if (outline && s.kind != "line")
            error(where, "an outline is a line symbol");
        take_only(entry, where,
                  outline              ? outline_keys
                  : s.kind == "line"   ? line_symbol_keys
                  : s.kind == "marker" ? marker_symbol_keys
                                       : fill_symbol_keys);
        // Every field is read whatever the kind; a key the kind does not take was refused above,
        // so the field keeps its fallback, such as size 8 on a line.
        s.color = color(entry, "color", where);
        s.null_color = flag(entry, "null_color", where, false);
        s.width = number(entry, "width", where, 1);
        s.size = number(entry, "size", where, 8);
        s.style = small_number(entry, "style", where, 0);
        s.rop2 = small_number(entry, "rop2", where, 13);
        if (s.kind == "marker") {
            s.outline = flag(entry, "outline", where, false);
            s.outline_color = color(entry, "outline_color", where);
            s.outline_null_color = flag(entry, "outline_null_color", where, false);
            // A marker's outline width is written under "outline_size".
            s.outline_width = number(entry, "outline_size", where, 1);
        } else if (s.kind == "fill") {
            // A fill's outline gives its colour, null colour, width and style; its raster
            // operation is not among outline_keys and the fill's own is used.
            if (const json* outline_entry = member(entry, "outline", where)) {
                symbol_state line = read_symbol_state(*outline_entry, where + ".outline", true);
                s.outline = true;
                s.outline_color = line.color;
                s.outline_null_color = line.null_color;
                s.outline_width = line.width;
                s.outline_style = line.style;
            }
        }
        return s;
    }

    // A missing or null entry gives a null symbol and no call to make_symbol; a failure is named
    // by the host's reason.
    TComInterface<ISymbol> read_symbol(const json* entry, const std::string& where) const {
        TComInterface<ISymbol> symbol;
        if (entry && FAILED(make_symbol(read_symbol_state(*entry, where), &symbol)))
            error(where, last_error_text());
        return symbol;
    }

    // null gives no renderer; any object must carry "type" "simple" or "unique_value", whose keys
    // are checked only once the type is known.
    TComInterface<IFeatureRenderer> read_renderer(const json& entry, const std::string& where) {
        if (entry.is_null())
            return nullptr;
        require_object(entry, where);
        std::string type = text(entry, "type", where, "");
        if (type == "simple") {
            take_only(entry, where, simple_renderer_keys);
            TComInterface<ISimpleRenderer> renderer;
            create_simple_renderer(IID_ISimpleRenderer, reinterpret_cast<void**>(&renderer));
            // A missing or null "symbol" leaves the renderer's symbol null; the label defaults to
            // the empty text.
            renderer->putref_Symbol(read_symbol(member(entry, "symbol", where), where + ".symbol"));
            renderer->put_Label(make_bstr_holder(text(entry, "label", where, "")));
            return TComInterface<IFeatureRenderer>(renderer.get());
        }
        if (type == "unique_value")
            return read_unique_values(entry, where);
        error(where, "\"type\" must be \"simple\" or \"unique_value\"");
    }

    TComInterface<IFeatureRenderer> read_unique_values(const json& entry,
                                                       const std::string& where) {
        take_only(entry, where, unique_value_renderer_keys);
        TComInterface<IUniqueValueRenderer> renderer;
        create_unique_value_renderer(IID_IUniqueValueRenderer, reinterpret_cast<void**>(&renderer));
        // Up to three field names; the count is set before the names, and a missing or null
        // "fields" sets it to 0.
        const json* fields = member(entry, "fields", where);
        if (fields && (!fields->is_array() || fields->size() > 3))
            error(where, "\"fields\" must be a list of up to three field names");
        renderer->put_FieldCount(fields ? static_cast<LONG>(fields->size()) : 0);
        for (size_t i = 0; fields && i < fields->size(); ++i) {
            // Each name's kind is checked as it is set, so a list with a number in it is refused
            // only after the count is put.
            if (!(*fields)[i].is_string())
                error(where, "\"fields\" must be a list of up to three field names");
            renderer->put_Field(static_cast<LONG>(i),
                                make_bstr_holder((*fields)[i].get<std::string>()));
        }
        // The default symbol is used unless "use_default_symbol" is false.
        renderer->put_UseDefaultSymbol(
            flag(entry, "use_default_symbol", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        renderer->putref_DefaultSymbol(
            read_symbol(member(entry, "default_symbol", where), where + ".default_symbol"));
        // Label and delimiter are set only when given, leaving the renderer's own otherwise.
        if (member(entry, "default_label", where))
            renderer->put_DefaultLabel(make_bstr_holder(text(entry, "default_label", where, "")));
        if (member(entry, "field_delimiter", where))
            renderer->put_FieldDelimiter(
                make_bstr_holder(text(entry, "field_delimiter", where, "")));
        if (const json* values = member(entry, "values", where))
            read_values(*values, where + ".values", renderer);
        return TComInterface<IFeatureRenderer>(renderer.get());
    }

    // Each value needs "value" and "symbol"; its heading defaults to the empty text and its label
    // to the value itself.
    void read_values(const json& values, const std::string& where, IUniqueValueRenderer* renderer) {
        if (!values.is_array())
            error(where, "a list of values is needed");
        for (size_t i = 0; i < values.size(); ++i) {
            std::string at = where + "[" + std::to_string(i) + "]";
            require_object(values[i], at);
            take_only(values[i], at, unique_value_keys);
            // The text is read first, with "" as its fallback, and its presence checked after, so
            // "value": null is refused as missing.
            std::string value = text(values[i], "value", at, "");
            if (!member(values[i], "value", at))
                error(at, "\"value\" is missing");
            // One host string serves both AddValue and put_Label, so the label is set on the value
            // just added; the holder frees it at the end of each turn.
            bstr_holder text_value(make_bstr(value));
            if (FAILED(renderer->AddValue(
                    text_value, make_bstr_holder(text(values[i], "heading", at, "")),
                    read_symbol(&need(values[i], "symbol", at), at + ".symbol"))))
                error(at, last_error_text());
            renderer->put_Label(text_value, make_bstr_holder(text(values[i], "label", at, value)));
        }
    }

    void read_label_classes(const json& classes, const std::string& where,
                            IAnnotateLayerPropertiesCollection* collection) {
        if (!classes.is_array())
            error(where, "a list of label classes is needed");
        // Clearing happens after the list's kind is checked, so a refused "labels" does not empty
        // the collection.
        collection->Clear();
        for (size_t i = 0; i < classes.size(); ++i) {
            std::string at = where + "[" + std::to_string(i) + "]";
            const json& entry = classes[i];
            require_object(entry, at);
            take_only(entry, at, label_class_keys);
            TComInterface<IAnnotateLayerProperties> properties = new_label_class();
            // The class is "Default" and the expression empty unless given; placement flags
            // default to false.
            properties->put_Class(make_bstr_holder(text(entry, "class", at, "Default")));
            TComInterface<ILabelEngineLayerProperties> engine(properties.get());
            engine->put_Expression(make_bstr_holder(text(entry, "expression", at, "")));
            TComInterface<IBasicOverposterLayerProperties> placement;
            engine->get_BasicOverposterLayerProperties(&placement);
            placement->put_PointPlacementOnTop(
                flag(entry, "point_placement_on_top", at, false) ? VARIANT_TRUE : VARIANT_FALSE);
            placement->put_GenerateUnplacedLabels(
                flag(entry, "generate_unplaced_labels", at, false) ? VARIANT_TRUE : VARIANT_FALSE);
            // Classes are added in list order.
            collection->Add(properties);
        }
    }

    std::string source_;
    std::string base_;
    // Groups entered and not yet left during this reading.
    int group_depth_ = 0;
};

} // namespace

// The reason a failed host call left, or "no reason given".
std::string last_error_text() {
    // An empty reason from the host becomes "no reason given", so a message never ends with a bare
    // colon.
    const std::string text = ko_win::take_error_description();
    return text.empty() ? "no reason given" : text;
}

// The holder owns the string make_bstr returns and frees it when the temporary ends, after the
// call it was passed to.
bstr_holder make_bstr_holder(const std::string& utf8) {
    return bstr_holder(make_bstr(utf8));
}

TComInterface<Esriframework_tlb::IApplication> load_document(const std::string& json_text,
                                                             const std::string& base_folder,
                                                             const std::string& source) {
    // Parsing happens outside the try: its problems are document_error already, naming the place.
    const json top = parse_description(json_text, source);
    try {
        return reader(source, base_folder).read(top);
    } catch (const json::exception& e) {
        // The reader checks each value's kind before it takes it; what the
        // library still refuses is named with the file.
        throw document_error(source + ": " + e.what());
    }
}

// The file is read before its link is followed, so a missing or unreadable path is named as the
// user gave it. The path, not the link's target, is the source, so messages and the title use the
// given name.
TComInterface<Esriframework_tlb::IApplication> open_document(const std::string& path) {
    const std::string content =
        read_regular_file(path, max_description_size, "the description file");
    // Paths are taken from the folder of the file read: the one a link at
    // the path leads to, where a save through the link writes.
    std::string file;
    // A link leading nowhere falls back to the path as given.
    if (!described_file(path, file))
        file = path;
    std::error_code ec;
    // absolute with an error code gives an empty path on failure; resolve then leaves relative
    // paths as written.
    const std::string base =
        std::filesystem::absolute(folder_of(file), ec).lexically_normal().string();
    return load_document(content, base, path);
}

bool is_document_description(const std::string& path) {
    try {
        // Parsing without exceptions gives a discarded value for a bad text, which is no object
        // and so false; a file that cannot be read is false as well.
        const json top = json::parse(read_regular_file(path, max_description_size), nullptr, false);
        auto format = top.is_object() ? top.find("format") : top.end();
        // A "format" that is not the format name, a number for one, gives false.
        return top.is_object() && format != top.end() && *format == format_name;
    } catch (const document_error&) {
        return false;
    }
}

// An application with no document counts 0 updates.
int contents_updates(IUnknown* application) {
    document_obj* document = document_of(application);
    return document ? document->contents_updates() : 0;
}

} // namespace ko_host
