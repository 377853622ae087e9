// Opening a document from its description: every value is checked before it
// is used, and the first problem ends the reading with a message that names
// the place in the description.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "document.h"
#include "document_io.h"
#include "esri_com/esridatasourcesfile_tlb.h"
#include "host_classes.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "spatial_reference.h"

using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;
using json = nlohmann::json;

namespace ko_host {
namespace {

const char* const format_name = "ko-host-document";
const int format_version = 1;

bool ends_with_shp(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".shp";
}

class reader {
public:
    reader(std::string source, std::string base) : source_(std::move(source)), base_(base) {}

    TComInterface<Esriframework_tlb::IApplication> read(const json& top) {
        require_object(top, "the description");
        check_format(top);
        auto document = new document_obj();
        TComInterface<IMxDocument> holder = hold<IMxDocument>(document);
        document->set_title(ko_win::utf8_to_utf16(title()));
        const json& maps = need(top, "maps", "the description");
        if (!maps.is_array() || maps.empty())
            error("maps", "a list of at least one map is needed");
        for (size_t i = 0; i < maps.size(); ++i)
            document->add_map(read_map(maps[i], "maps[" + std::to_string(i) + "]"));
        long focus = whole_number(top, "focus_map", "the description", 0);
        if (focus < 0 || static_cast<size_t>(focus) >= maps.size())
            error("focus_map", "no map " + std::to_string(focus));
        document->set_focus_map(document->maps()[static_cast<size_t>(focus)]);
        if (const json* layout = member(top, "page_layout", "the description"))
            read_page_layout(*layout, *document);
        read_active_view(top, *document);
        return new_application(holder);
    }

private:
    [[noreturn]] void error(const std::string& where, const std::string& what) const {
        throw document_error(source_ + ": " + where + ": " + what);
    }

    std::string title() const { return std::filesystem::path(source_).stem().string(); }

    void require_object(const json& value, const std::string& where) const {
        if (!value.is_object())
            error(where, "an object is needed");
    }

    // The member, or null when it is missing or null.
    const json* member(const json& object, const char* key, const std::string&) const {
        auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return nullptr;
        return &*it;
    }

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
        if (!value->is_string())
            error(where, std::string("\"") + key + "\" must be a text");
        return value->get<std::string>();
    }

    bool flag(const json& object, const char* key, const std::string& where, bool fallback) const {
        const json* value = member(object, key, where);
        if (!value)
            return fallback;
        if (!value->is_boolean())
            error(where, std::string("\"") + key + "\" must be true or false");
        return value->get<bool>();
    }

    long whole_number(const json& object, const char* key, const std::string& where,
                      long fallback) const {
        const json* value = member(object, key, where);
        if (!value)
            return fallback;
        if (!value->is_number_integer())
            error(where, std::string("\"") + key + "\" must be a whole number");
        return value->get<long>();
    }

    // Four numbers: xmin, ymin, xmax, ymax.
    TComInterface<IEnvelope> box(const json& value, const std::string& where) const {
        if (!value.is_array() || value.size() != 4)
            error(where, "an envelope is a list of four numbers xmin, ymin, xmax, ymax");
        for (const json& n : value)
            if (!n.is_number())
                error(where, "an envelope is a list of four numbers xmin, ymin, xmax, ymax");
        return make_envelope(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                             value[3].get<double>());
    }

    void check_format(const json& top) const {
        if (text(top, "format", "the description", "") != format_name)
            error("format",
                  std::string("the description's format must be \"") + format_name + "\"");
        long version = whole_number(top, "version", "the description", -1);
        if (version != format_version)
            error("version", "version " + std::to_string(format_version) + " is read, not " +
                                 (version < 0 ? std::string("none") : std::to_string(version)));
    }

    // Relative to the description's folder; '\' separates like '/'.
    std::string resolve(std::string path) const {
        for (char& c : path)
            if (c == '\\')
                c = '/';
        std::filesystem::path p(path);
        if (p.is_absolute() || base_.empty())
            return p.lexically_normal().string();
        return (std::filesystem::path(base_) / p).lexically_normal().string();
    }

    TComInterface<IMap> read_map(const json& entry, const std::string& where) {
        require_object(entry, where);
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

    TComInterface<ISpatialReference> read_reference(const json& entry, const std::string& where) {
        const json* value = member(entry, "spatial_reference", where);
        if (!value)
            return make_spatial_reference("");
        std::string wkt;
        std::string from;
        if (value->is_string()) {
            from = "the file " + resolve(value->get<std::string>());
            wkt = read_file(resolve(value->get<std::string>()), where + ".spatial_reference");
        } else if (value->is_object() && value->contains("wkt") && (*value)["wkt"].is_string()) {
            from = "the text";
            wkt = (*value)["wkt"].get<std::string>();
        } else {
            error(where + ".spatial_reference",
                  "a .prj file, an object with \"wkt\", or null is needed");
        }
        TComInterface<ISpatialReference> reference = make_spatial_reference(wkt);
        if (reference_wkt(reference).empty())
            error(where + ".spatial_reference",
                  from + " holds no coordinate system in well-known text");
        return reference;
    }

    std::string read_file(const std::string& path, const std::string& where) const {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            error(where, "the file " + path + " does not open");
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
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

    TComInterface<ILayer> read_feature_layer(const json& entry, const std::string& where) {
        TComInterface<IFeatureLayer> layer;
        create_feature_layer(IID_IFeatureLayer, reinterpret_cast<void**>(&layer));
        const json& file = entry.contains("shapefile") ? entry["shapefile"] : json();
        std::string name;
        if (file.is_string()) {
            std::string path = resolve(file.get<std::string>());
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
        layer->put_Visible(flag(entry, "visible", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        return TComInterface<ILayer>(layer.get());
    }

    TComInterface<IFeatureClass> open_class(const std::string& path, const std::string& where) {
        std::error_code ec;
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
        HRESULT hr =
            factory->OpenFromFile(make_bstr_holder(p.parent_path().string()), 0, &workspace);
        if (SUCCEEDED(hr))
            hr = TComInterface<IFeatureWorkspace>(workspace.get())
                     ->OpenFeatureClass(make_bstr_holder(p.filename().string()), &feature_class);
        if (FAILED(hr) || !feature_class)
            error(where, "the shapefile " + path + " does not open: " + last_error_text());
        return feature_class;
    }

    TComInterface<ILayer> read_group_layer(const json& entry, const std::string& where) {
        TComInterface<IGroupLayer> group;
        create_group_layer(IID_IGroupLayer, reinterpret_cast<void**>(&group));
        group->put_Name(make_bstr_holder(text(entry, "name", where, "")));
        group->put_Visible(flag(entry, "visible", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        group->put_Expanded(flag(entry, "expanded", where, true) ? VARIANT_TRUE : VARIANT_FALSE);
        if (const json* layers = member(entry, "layers", where))
            read_layers(*layers, where + ".layers", [&](ILayer* layer) { group->Add(layer); });
        return TComInterface<ILayer>(group.get());
    }

    void read_page_layout(const json& layout, document_obj& document) {
        require_object(layout, "page_layout");
        const json* frames = member(layout, "frames", "page_layout");
        if (!frames)
            return;
        if (!frames->is_array())
            error("page_layout.frames", "a list of map frames is needed");
        for (size_t i = 0; i < frames->size(); ++i) {
            std::string at = "page_layout.frames[" + std::to_string(i) + "]";
            const json& frame = (*frames)[i];
            require_object(frame, at);
            TComInterface<IMapFrame> map_frame;
            create_map_frame(IID_IMapFrame, reinterpret_cast<void**>(&map_frame));
            if (member(frame, "map", at))
                map_frame->putref_Map(map_at(document, whole_number(frame, "map", at, -1), at));
            TComInterface<IElement> element(map_frame.get());
            element->put_Geometry(box(need(frame, "envelope", at), at + ".envelope"));
            document.page_layout().AddElement(element, 0);
        }
    }

    IMap* map_at(const document_obj& document, long index, const std::string& where) const {
        if (index < 0 || static_cast<size_t>(index) >= document.maps().size())
            error(where, "no map " + std::to_string(index));
        return document.maps()[static_cast<size_t>(index)];
    }

    // A map index or "page_layout"; the focus map when none is given.
    void read_active_view(const json& top, document_obj& document) {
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

    std::string source_;
    std::string base_;
};

} // namespace

std::string last_error_text() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return "no reason given";
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    std::string text = bstr_utf8(description);
    SysFreeString(description);
    return text.empty() ? "no reason given" : text;
}

bstr_holder make_bstr_holder(const std::string& utf8) {
    return bstr_holder(make_bstr(utf8));
}

TComInterface<Esriframework_tlb::IApplication> load_document(const std::string& json_text,
                                                             const std::string& base_folder,
                                                             const std::string& source) {
    json top;
    try {
        top = json::parse(json_text);
    } catch (const json::parse_error& e) {
        throw document_error(source + ": not a JSON text: " + e.what());
    }
    return reader(source, base_folder).read(top);
}

TComInterface<Esriframework_tlb::IApplication> open_document(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw document_error(path + ": the description file does not open");
    std::ostringstream content;
    content << in.rdbuf();
    std::string base = std::filesystem::path(path).parent_path().string();
    return load_document(content.str(), base.empty() ? "." : base, path);
}

int contents_updates(IUnknown* application) {
    document_obj* document = document_of(application);
    return document ? document->contents_updates() : 0;
}

} // namespace ko_host
