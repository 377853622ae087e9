/*
 * Helpers the document tests share: they reach a host application's document, its maps and its
 * layers through COM interfaces, and turn layer trees, layer enumerations, page frames and
 * envelopes into plain strings and vectors that tests can compare. The accessors chain: focus_map
 * goes through mx_document, and layer_tree walks each top layer with layer_at and recurses into
 * groups. reference_from_wkt builds a one-map description in memory and loads it with the host, so
 * the host itself parses the text. Most calls here ignore the returned HRESULT, so a failed getter
 * is not reported by these helpers.
 */
#include "document_test_support.h"

#include <cmath>

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esriframework_tlb;
using namespace Esrigeometry_tlb;

namespace host_test {

std::string sample_document() {
    // The sample's folder comes from the KO_SAMPLE_DIR macro; the description is document.json
    // directly inside it.
    return std::string(KO_SAMPLE_DIR) + "/document.json";
}

TComInterface<IMxDocument> mx_document(IApplication* app) {
    TComInterface<IDocument> document;
    app->get_Document(&document);
    // Asks the application's generic document for its IMxDocument view, through which the maps are
    // reached.
    return TComInterface<IMxDocument>(document.get());
}

TComInterface<IMap> focus_map(IApplication* app) {
    TComInterface<IMap> map;
    mx_document(app)->get_FocusMap(&map);
    return map;
}

TComInterface<IMap> map_at(IMxDocument* document, int index) {
    TComInterface<IMaps> maps;
    document->get_Maps(&maps);
    TComInterface<IMap> map;
    // The HRESULT is not checked: an index outside the maps collection is not reported here.
    maps->get_Item(index, &map);
    return map;
}

std::string map_name(IMap* map) {
    BSTR name = nullptr;
    map->get_Name(&name);
    // utf8 turns the COM wide string into UTF-8 so tests can compare it with std::string literals.
    return utf8(name);
}

TComInterface<ILayer> layer_at(IMap* map, int index) {
    TComInterface<ILayer> layer;
    map->get_Layer(index, &layer);
    return layer;
}

namespace {

// Gives one layer as its name and, for a group layer, its members in brackets, recursing so that
// nested groups nest: a group b holding c and a group d with e gives "b+[c, d+[e]]".
std::string layer_text(ILayer* layer) {
    std::string result = layer_name(layer);
    ICompositeLayer* group = nullptr;
    // A layer that is not composite gives just its name; QueryInterface adds a reference only on
    // success, so this early return has nothing to release.
    if (FAILED(layer->QueryInterface(IID_ICompositeLayer, reinterpret_cast<void**>(&group))))
        return result;
    LONG count = 0;
    group->get_Count(&count);
    result += "+[";
    for (LONG i = 0; i < count; ++i) {
        TComInterface<ILayer> member;
        group->get_Layer(i, &member);
        // The separator goes before every member but the first, so a group with no members still
        // gives "name+[]".
        result += (i ? ", " : "") + layer_text(member);
    }
    // Releases the reference QueryInterface added.
    group->Release();
    return result + "]";
}

} // namespace

std::string layer_tree(IMap* map) {
    LONG count = 0;
    map->get_LayerCount(&count);
    std::string result;
    for (LONG i = 0; i < count; ++i)
        result += (i ? ", " : "") + layer_text(layer_at(map, i));
    return result;
}

std::string enum_names(IEnumLayer* layers) {
    std::string result;
    TComInterface<ILayer> layer;
    // Reads until Next stops returning S_OK, so it starts where the enumeration stands and never
    // calls Reset; the end and any error both stop the loop.
    while (layers->Next(&layer) == S_OK)
        result += (result.empty() ? "" : ", ") + layer_name(layer);
    return result;
}

TComInterface<ISpatialReference> reference_from_wkt(const std::string& wkt) {
    std::string escaped;
    // Each double quote becomes \" so the text fits inside the JSON string below; every other
    // character is copied as it is.
    for (char c : wkt)
        escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    // The host loads a version-1 description with one map whose spatial reference is the given
    // text, relative to "/"; the reference is then read back from that map.
    auto app = ko_host::load_document(
        R"({"format": "ko-host-document", "version": 1, "maps": [{"spatial_reference": {"wkt": ")" +
            escaped + "\"}}]}",
        "/");
    TComInterface<ISpatialReference> reference;
    focus_map(app)->get_SpatialReference(&reference);
    return reference;
}

// Compares COM identity: two interface pointers name one object exactly when their IUnknown
// pointers from QueryInterface are equal. Two nulls compare equal, and a null against a non-null
// compares unequal.
bool same(IUnknown* a, IUnknown* b) {
    IUnknown* ia = nullptr;
    IUnknown* ib = nullptr;
    if (a)
        a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ia));
    if (b)
        b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ib));
    bool result = ia == ib;
    if (ia)
        ia->Release();
    if (ib)
        ib->Release();
    return result;
}

std::vector<frame_info> frames(IPageLayout* layout) {
    std::vector<frame_info> result;
    TComInterface<IGraphicsContainer> graphics(layout);
    // Reset puts the container's enumeration at its first element, so the frames come in container
    // order whatever was read before.
    graphics->Reset();
    TComInterface<IElement> element;
    while (graphics->Next(&element) == S_OK) {
        frame_info info;
        // Every element is read as a map frame, and its geometry below as an envelope.
        TComInterface<IMapFrame>(element.get())->get_Map(&info.map);
        TComInterface<IGeometry> geometry;
        element->get_Geometry(&geometry);
        info.box = coords(TComInterface<IEnvelope>(geometry.get()));
        result.push_back(info);
    }
    return result;
}

std::vector<double> coords(IEnvelope* envelope) {
    // The corners start as NaN, and only xmin is tested afterwards: if it is still NaN, the
    // envelope counts as empty and the result is an empty vector.
    double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
    envelope->QueryCoords(&xmin, &ymin, &xmax, &ymax);
    if (std::isnan(xmin))
        return {};
    return {xmin, ymin, xmax, ymax};
}

} // namespace host_test
