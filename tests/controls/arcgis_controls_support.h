// What the tests of the host-aware controls share: COM with the host's
// classes registered, recorded message boxes and waits, a shown form to put
// controls on, and a host document of small shapefile layers made through
// the host and opened from a JSON description.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <utilcls.h>
#include <vcl.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "controls/arcgis_layer_listing.h"
#include "esri_com/esriframework_tlb.h"
#include "ko_host_standin.h"
#include "ko_vcl_standin.h"
#include "ko_win_standin.h"
#include "support/files.h"
#include "support/host_objects.h"
#include "support/message_boxes.h"

namespace controls_test {

using ko_test::coords;
using ko_test::layer_name; // UTF-8: the tests name their layers in ASCII
using ko_test::make;
using ko_test::message_boxes;

// One feature of a hand-made layer: its parts (none: no shape), its NAME and
// its VALUE (NaN writes a null value).
struct test_feature {
    std::vector<coords> parts;
    std::string name;
    double value = 0;
};

// A folder of shapefiles made through the host's shapefile workspace and a
// document that shows them. Every class has the fields FID (the object id),
// SHAPE, NAME (text) and VALUE (double); object identifiers count from 0 in the
// order the features are given.
class host_scene {
public:
    host_scene();
    // Writes <name>.shp of the geometry type (point, polyline or polygon);
    // without attributes the class has only FID and SHAPE.
    void add_class(const std::string& name, Esrigeometry_tlb::esriGeometryType type,
                   const std::vector<test_feature>& features, bool attributes = true);
    // Writes <name>.prj with the coordinate system's text.
    void add_projection(const std::string& name, const std::string& wkt);
    // Opens a document whose one map holds these layers (the description's
    // "layers" list; shapefile paths relative to the folder), in the
    // coordinate system of the text (empty: none).
    void open(const nlohmann::json& layers, const std::string& map_wkt = "");

    Esriframework_tlb::IApplication* application() const { return f_application; }
    Esricarto_tlb::IMap* map() const { return f_map; }
    // The first layer of that name, searched into groups.
    TComInterface<Esricarto_tlb::ILayer> layer(const std::string& name) const;
    TComInterface<Esrigeodatabase_tlb::IFeatureClass> feature_class(const std::string& layer) const;
    TComInterface<Esrigeodatabase_tlb::IFeature> feature(const std::string& layer, LONG oid) const;
    // The application's display.
    TComInterface<Esridisplay_tlb::IDisplay> display() const;

private:
    ko_test::temp_folder f_folder;
    TComInterface<Esriframework_tlb::IApplication> f_application;
    TComInterface<Esricarto_tlb::IMap> f_map;
};

// JSON of a feature layer and of a group layer.
nlohmann::json feature_layer(const std::string& name, const std::string& shapefile);
nlohmann::json group_layer(const std::string& name, const nlohmann::json& layers);

// The items of a list control.
std::vector<std::string> items_of(TStrings* items);

// A shown form 400 pixels wide that owns the controls put on it.
class on_form : public ::testing::Test {
protected:
    on_form();
    ~on_form() override;
    template <class P> P* place(P* control) {
        control->Parent = form;
        control->Align = alTop;
        return control;
    }
    TForm* form;
};

// Counts the change events of one control.
struct event_counter {
    int count = 0;
    TObject* sender = nullptr;
    TNotifyEvent handler() {
        return TNotifyEvent([this](TObject* s) {
            ++count;
            sender = s;
        });
    }
};

// A set of geometry types from their codes.
Tko_arcgis_geometry_types geometry_types(std::initializer_list<int> codes);

// A map of polyline, polygon and point layers on a shown form: "sectl" (two
// lines "a" and "b"),
// group "G1" with "areas" (polygons) and group "G2" with "wells" (points)
// and "rivers" (polylines), one feature each, "nodata" (a feature layer without a class), a
// second layer "areas" and "bare" (polylines whose only attribute is the
// field "Id" that a shapefile without attributes gets).
class layer_map : public on_form {
protected:
    layer_map();
    host_scene scene;
    event_counter changes;
};

// Records the waits of Sleep instead of waiting.
class recorded_sleeps {
public:
    recorded_sleeps();
    ~recorded_sleeps();
    recorded_sleeps(const recorded_sleeps&) = delete;
    recorded_sleeps& operator=(const recorded_sleeps&) = delete;
    std::vector<DWORD> waits;
};

} // namespace controls_test
