// What the build driver's tests share: COM with the host's classes
// registered, recorded message boxes and temporary folders (from the tests'
// common support), tiny shapefiles written with shapelib, host documents
// described in JSON, and outputs read back with shapelib and ogrinfo.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <utilcls.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "ko_win_standin.h"
#include "support/files.h"
#include "support/host_objects.h"
#include "support/message_boxes.h"
#include "support/object_parts.h"

namespace profile_test {

using ko_test::coords;
using ko_test::make;
using ko_test::message_boxes;
using ko_test::object_parts;
using ko_test::read_file;
using ko_test::temp_folder;

// A field of a hand-made shapefile: 'C' text, 'N' number N(19,6), 'W' a wide
// number N(24,15) that keeps every digit of a double, 'I' integer.
struct field {
    std::string name;
    char type;
};

// One feature: its parts, and its values as texts in field order ("<null>"
// writes a null value).
struct feature {
    std::vector<coords> parts;
    std::vector<std::string> values;
};

// The fields and features of small hand-made layers: a NAME text field, an
// ABS number field, a line with one value, and vertical isolines crossing the
// x axis (from y -5 to 5) at the given x with their values.
extern const std::vector<field> name_field;
extern const std::vector<field> value_field;
feature line(const coords& xy, const std::string& value);
std::vector<feature> vertical_isolines(const std::vector<std::pair<double, std::string>>& at);

// Writes base.shp, .shx and .dbf with shapelib; shape_type is SHPT_ARC or
// SHPT_POLYGON.
void write_shapefile(const std::string& base, int shape_type, const std::vector<field>& fields,
                     const std::vector<feature>& features);

// A shapefile read back with shapelib.
struct shape_record {
    std::vector<coords> parts;
};
struct shapefile_content {
    int shape_type = -1;
    std::vector<shape_record> shapes;
    std::vector<std::string> field_names;
    std::vector<std::vector<std::string>> values; // per record, in field order, UTF-8
};
shapefile_content read_shapefile(const std::string& shp_path);

bool file_exists(const std::string& path);
// Runs a command, standard errors included; the exit status goes to status.
std::string run(const std::string& command, int* status = nullptr);
// ogrinfo's summary of a shapefile (feature count, geometry, fields); it
// names the file by its name alone, not by its folder.
std::string ogrinfo(const std::string& shp_path);

// Every coordinate of every shape is finite.
bool all_finite(const shapefile_content& content);

} // namespace profile_test

namespace profile_test {

// A host document of hand-made shapefiles in a temporary folder: layers are
// added one by one into the folder "in", the document is described and
// opened through the host, and outputs go under the folder "out".
class scene {
public:
    scene();
    // Adds a line (SHPT_ARC) or polygon layer named name to the map.
    void add_layer(const std::string& name, int shape_type, const std::vector<field>& fields,
                   const std::vector<feature>& features);
    // Writes the description (one map "Слои", no spatial reference) and
    // opens it; the application and its document stay held.
    void open();
    Esriarcmapui_tlb::IMxDocument* document() const { return f_document; }
    Esriframework_tlb::IApplication* application() const { return f_application; }
    // A layer of the map "Слои" by name, and a feature of its class. (A build
    // makes its new map the active view, and with it the focus map.)
    TComInterface<Esricarto_tlb::IFeatureLayer> layer(const std::string& name) const;
    TComInterface<Esrigeodatabase_tlb::IFeature> find_feature(const std::string& layer_name,
                                                              long oid) const;
    // A path under the output folder (UTF-8, Linux form).
    std::string out(const std::string& tail) const { return f_folder.path("/out/" + tail); }
    std::string in(const std::string& tail) const { return f_folder.path("/in/" + tail); }

private:
    temp_folder f_folder;
    std::vector<std::string> f_layers;
    TComInterface<Esriframework_tlb::IApplication> f_application;
    TComInterface<Esriarcmapui_tlb::IMxDocument> f_document;
    TComInterface<Esricarto_tlb::IMap> f_layers_map;
};

// The layers of a map, into groups, with their names (in the ANSI code page,
// as the system's own texts in these tests).
struct layer_entry {
    std::string name;
    TComInterface<Esricarto_tlb::ILayer> layer;
};
std::vector<layer_entry> map_layers(Esricarto_tlb::IMap* map, bool recursive);
// The direct members of a group layer.
std::vector<layer_entry> group_members(Esricarto_tlb::ILayer* group);
std::string layer_name(Esricarto_tlb::ILayer* layer);
// The object's identity (its IUnknown), for comparing host objects.
IUnknown* identity(IUnknown* object);
// A map of the document by name; empty when there is none.
TComInterface<Esricarto_tlb::IMap> document_map(Esriarcmapui_tlb::IMxDocument* document,
                                                const std::string& name);

} // namespace profile_test

class Tko_selvor_params;
class Tko_selvor_izolin_params;

namespace profile_test {

// The relief and graph file names as the dialog derives them: the axis and
// label files replace ".shp" with "_axis.shp" and "_text.shp".
std::string axis_name(const std::string& shp);
std::string text_name(const std::string& shp);

// Fills a parameter set for a scene: its document, the new map "Профиль",
// the section feature, and the relief on the given scales into relief_file.
void set_basics(Tko_selvor_params& params, const scene& s, const std::string& section_layer,
                long section_oid, const std::string& relief_layer, const std::string& field,
                double x_scale, double y_scale, const std::string& relief_file);
void add_line_cross(Tko_selvor_params& params, const scene& s, const std::string& layer,
                    const std::string& file);
void add_polygon_cross(Tko_selvor_params& params, const scene& s, const std::string& layer,
                       const std::string& file);
// Enables a graph entry (params.grav() or params.magn()).
void set_graph(Tko_selvor_izolin_params* entry, const scene& s, const std::string& layer,
               const std::string& field, const std::string& file);

// The parts of one shape as coordinate lists, compared with a tolerance.
void expect_parts(const std::vector<coords>& expected, const std::vector<coords>& actual,
                  double tolerance = 1e-9);

} // namespace profile_test

namespace profile_test {

// A feature layer of the map, into groups, whose dataset is named so.
TComInterface<Esricarto_tlb::IFeatureLayer> layer_by_dataset(Esricarto_tlb::IMap* map,
                                                             const std::string& dataset);

} // namespace profile_test
