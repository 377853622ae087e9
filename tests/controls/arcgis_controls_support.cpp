/*
 * Builds the host scene that the controls tests run against. add_class writes a shapefile feature
 * class, optionally with NAME and VALUE fields, into a temporary folder, and add_projection puts a
 * .prj beside it. open wraps a layer tree in a JSON host document, loads it from that folder and
 * keeps the application and its focus map. layer, feature_class, feature and display read through
 * that map and application, so open must run first. The other helpers build a fixed layer scene,
 * JSON layer entries, a shown form, geometry type sets and a recorder of sleep calls.
 */
#include "arcgis_controls_support.h"

#include <cmath>
#include <fstream>

#include "arcgis/arcgis_geometry.h"
#include "core/pp2d.h"
#include "support/host_environment.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esriframework_tlb;
using namespace Esrigeodatabase_tlb;
using namespace Esrigeometry_tlb;

namespace controls_test {
namespace {

// Registers the host environment once for the whole test program; gtest takes ownership of it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);

// Each coords vector is read as x, y pairs into one part; a trailing odd number is skipped.
void fill_object(Tko_op2d& object, const std::vector<coords>& parts) {
    for (const coords& xy : parts) {
        Tko_pp2d* part = object.add_part();
        for (size_t i = 0; i + 1 < xy.size(); i += 2)
            part->add_point(Tko_point2d{xy[i], xy[i + 1]});
    }
}

// The host shape of the parts: a point from the first two numbers, or a
// polyline or polygon of the parts.
TComInterface<IGeometry> host_shape(esriGeometryType type, const std::vector<coords>& parts) {
    // A point uses only the first two numbers of the first part, so parts must not be empty.
    if (type == esriGeometryPoint) {
        auto point = make<IPoint>(CLSID_Point);
        point->PutCoords(parts[0][0], parts[0][1]);
        return TComInterface<IGeometry>(point.get());
    }
    Tko_op2d object;
    fill_object(object, parts);
    if (type == esriGeometryPolyline) {
        auto polyline = make<IPolyline>(CLSID_Polyline);
        object_to_polyline(object, polyline);
        return TComInterface<IGeometry>(polyline.get());
    }
    // Any type other than point or polyline is built as a polygon.
    auto polygon = make<IPolygon>(CLSID_Polygon);
    object_to_polygon(object, polygon);
    return TComInterface<IGeometry>(polygon.get());
}

VARIANT double_variant(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

} // namespace

host_scene::host_scene() {}

void host_scene::add_class(const std::string& name, esriGeometryType type,
                           const std::vector<test_feature>& features, bool attributes) {
    TComInterface<IFeatureClass> result;
    // NAME is a 20-character string and VALUE a double. Without attributes, the fields list has no
    // entries besides what make_fields adds for the geometry type.
    TComInterface<IFields> fields =
        attributes ? ko_test::make_fields(
                         type, {{"NAME", esriFieldTypeString, 20}, {"VALUE", esriFieldTypeDouble}})
                   : ko_test::make_fields(type, {});
    // The class is created in the workspace of the scene's folder, with the shape field named
    // SHAPE.
    ko_test::open_workspace(f_folder.path())
        ->CreateFeatureClass(ko_test::bstr(name), fields, nullptr, nullptr, esriFTSimple,
                             ko_test::bstr("SHAPE"), ko_test::bstr(""), &result);
    ASSERT_TRUE(result.IsBound()) << name;
    LONG name_index = -1, value_index = -1;
    result->FindField(ko_test::bstr("NAME"), &name_index);
    result->FindField(ko_test::bstr("VALUE"), &value_index);
    for (const test_feature& f : features) {
        TComInterface<IFeature> row;
        result->CreateFeature(&row);
        // A feature with no parts gets no shape.
        if (!f.parts.empty()) {
            ASSERT_EQ(S_OK, row->putref_Shape(host_shape(type, f.parts)));
        }
        if (!attributes)
            continue;
        VARIANT text = ko_test::text_variant(f.name);
        row->put_Value(name_index, text);
        VariantClear(&text);
        VARIANT number = double_variant(f.value);
        // A NaN value is written as a null VALUE.
        if (std::isnan(f.value))
            number.vt = VT_NULL;
        row->put_Value(value_index, number);
        ASSERT_EQ(S_OK, row->Store());
    }
    // The class reference is released and the shapefiles are flushed before open loads the folder.
    result = nullptr;
    ko_host::flush_shapefiles();
}

void host_scene::add_projection(const std::string& name, const std::string& wkt) {
    // Written in binary mode with the class's base name, so the WKT bytes reach the file
    // unchanged.
    std::ofstream(f_folder.file(name + ".prj"), std::ios::binary) << wkt;
}

void host_scene::open(const nlohmann::json& layers, const std::string& map_wkt) {
    // One map. Its spatial reference stays null unless map_wkt is given.
    nlohmann::json map = {{"name", u8"Слои"}, {"spatial_reference", nullptr}, {"layers", layers}};
    if (!map_wkt.empty())
        map["spatial_reference"] = {{"wkt", map_wkt}};
    nlohmann::json document = {
        {"format", "ko-host-document"}, {"version", 1}, {"maps", nlohmann::json::array({map})}};
    // The document is loaded with the scene's folder, where add_class put the shapefiles that the
    // layers name.
    f_application = ko_host::load_document(document.dump(), f_folder.path());
    TComInterface<IDocument> host_document;
    f_application->get_Document(&host_document);
    TComInterface<IMxDocument>(host_document.get())->get_FocusMap(&f_map);
}

TComInterface<ILayer> host_scene::layer(const std::string& name) const {
    TComInterface<IEnumLayer> layers;
    // The null id and VARIANT_TRUE ask for layers of every type, descending into groups.
    f_map->get_Layers(nullptr, VARIANT_TRUE, &layers);
    TComInterface<ILayer> layer;
    // The first layer with a matching name in that order is returned. When none matches, the test
    // gets a failure and an unbound pointer comes back.
    while (layers->Next(&layer) == S_OK && layer)
        if (layer_name(layer) == name)
            return layer;
    ADD_FAILURE() << "no layer " << name;
    return TComInterface<ILayer>();
}

TComInterface<IFeatureClass> host_scene::feature_class(const std::string& layer_name) const {
    TComInterface<IFeatureClass> result;
    // Queries the named layer as a feature layer and returns its class.
    TComInterface<IFeatureLayer>(layer(layer_name).get())->get_FeatureClass(&result);
    return result;
}

TComInterface<IFeature> host_scene::feature(const std::string& layer_name, LONG oid) const {
    TComInterface<IFeature> result;
    // oid is the feature's object id in that class.
    feature_class(layer_name)->GetFeature(oid, &result);
    return result;
}

TComInterface<IDisplay> host_scene::display() const {
    TComInterface<IAppDisplay> app_display;
    // The application is queried for its display, which is handed back as IDisplay.
    TComInterface<IMxApplication>(f_application.get())->get_Display(&app_display);
    return TComInterface<IDisplay>(app_display.get());
}

nlohmann::json feature_layer(const std::string& name, const std::string& shapefile) {
    return {{"type", "feature"}, {"name", name}, {"shapefile", shapefile}};
}

nlohmann::json group_layer(const std::string& name, const nlohmann::json& layers) {
    return {{"type", "group"}, {"name", name}, {"layers", layers}};
}

std::vector<std::string> items_of(TStrings* items) {
    std::vector<std::string> result;
    for (int i = 0; i < items->GetCount(); ++i)
        result.push_back(items->Get(i));
    return result;
}

// The form belongs to this object and is deleted with it. It is shown at 0, 0 with a size of 400
// by 300.
on_form::on_form() : form(new TForm(nullptr)) {
    form->SetBounds(0, 0, 400, 300);
    form->Show();
}

on_form::~on_form() {
    delete form;
}

// Each int code is cast to a geometry type and added to the set.
Tko_arcgis_geometry_types geometry_types(std::initializer_list<int> codes) {
    Tko_arcgis_geometry_types set;
    for (int c : codes)
        set << static_cast<esriGeometryType>(c);
    return set;
}

// sectl has two lines at y 0 and y 3 with values 1 and 5. areas has one triangle, wells one point
// and rivers one line. bare has a line but no attribute fields.
layer_map::layer_map() {
    scene.add_class("sectl", esriGeometryPolyline,
                    {{{{0, 0, 10, 0}}, "a", 1}, {{{0, 3, 10, 3}}, "b", 5}});
    scene.add_class("areas", esriGeometryPolygon, {{{{0, 0, 1, 0, 1, 1, 0, 0}}, "p", 2}});
    scene.add_class("wells", esriGeometryPoint, {{{{5, 5}}, "w", 3}});
    scene.add_class("rivers", esriGeometryPolyline, {{{{0, 1, 10, 1}}, "r", 4}});
    scene.add_class("bare", esriGeometryPolyline, {{{{0, 2, 10, 2}}, "", 0}}, false);
    // The nodata layer's shapefile is set to JSON null rather than an empty string.
    nlohmann::json nodata = feature_layer("nodata", "");
    nodata["shapefile"] = nullptr;
    // The tree is sectl, group G1 (areas and group G2 holding wells and rivers), nodata, a second
    // areas layer, and bare.
    scene.open({feature_layer("sectl", "sectl.shp"),
                group_layer("G1", {feature_layer("areas", "areas.shp"),
                                   group_layer("G2", {feature_layer("wells", "wells.shp"),
                                                      feature_layer("rivers", "rivers.shp")})}),
                nodata, feature_layer("areas", "areas.shp"), feature_layer("bare", "bare.shp")});
}

recorded_sleeps::recorded_sleeps() {
    // While this object lives, each requested sleep's milliseconds are appended to waits. The
    // destructor removes the handler.
    ko_win::set_sleep_handler([this](DWORD ms) { waits.push_back(ms); });
}

recorded_sleeps::~recorded_sleeps() {
    ko_win::set_sleep_handler(nullptr);
}

} // namespace controls_test
