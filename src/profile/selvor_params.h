// The parameter set of one build of the cross-section: the host document,
// the new map's name, the section object, the relief settings, the line and
// polygon crossing layers with their output files, and the gravity and
// magnetic graph settings. The dialog fills it; the build driver only reads it.
//
// Interface getters return a new counted reference (a holder by value);
// interface setters add a reference to the new object before they release
// the old one, so storing the object already held keeps it alive.
#ifndef KO_PROFILE_SELVOR_PARAMS_H
#define KO_PROFILE_SELVOR_PARAMS_H

#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esricarto_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"

typedef TComInterface<Esriarcmapui_tlb::IMxDocument> Tko_mx_document_ptr;
typedef TComInterface<Esricarto_tlb::IFeatureLayer> Tko_feature_layer_ptr;
typedef TComInterface<Esrigeodatabase_tlb::IFeature> Tko_feature_ptr;

// The map that receives the results.
class Tko_arcmap_new_map_params {
public:
    Tko_arcmap_new_map_params();
    virtual ~Tko_arcmap_new_map_params();
    Tko_arcmap_new_map_params(const Tko_arcmap_new_map_params&) = delete;
    Tko_arcmap_new_map_params& operator=(const Tko_arcmap_new_map_params&) = delete;

    std::string name() const { return f_name; }
    void set_name(const std::string& name) { f_name = name; }

private:
    std::string f_name;
};

// The section line: one feature of a polyline or line layer.
class Tko_selvor_line_params {
public:
    Tko_selvor_line_params();
    virtual ~Tko_selvor_line_params();
    Tko_selvor_line_params(const Tko_selvor_line_params&) = delete;
    Tko_selvor_line_params& operator=(const Tko_selvor_line_params&) = delete;

    Tko_feature_ptr feature() const { return f_feature; }
    void set_feature(Esrigeodatabase_tlb::IFeature* feature);

private:
    Tko_feature_ptr f_feature;
};

// The relief: isoline layer, value field, the two scales from map units and
// values into paper centimetres, and the three output shapefiles.
class Tko_selvor_relief_params {
public:
    Tko_selvor_relief_params();
    virtual ~Tko_selvor_relief_params();
    Tko_selvor_relief_params(const Tko_selvor_relief_params&) = delete;
    Tko_selvor_relief_params& operator=(const Tko_selvor_relief_params&) = delete;

    Tko_feature_layer_ptr layer() const { return f_layer; }
    void set_layer(Esricarto_tlb::IFeatureLayer* layer);
    std::string field_name() const { return f_field_name; }
    void set_field_name(const std::string& name) { f_field_name = name; }
    double x_scale() const { return f_x_scale; }
    void set_x_scale(double scale) { f_x_scale = scale; }
    double y_scale() const { return f_y_scale; }
    void set_y_scale(double scale) { f_y_scale = scale; }
    std::string relief_file() const { return f_relief_file; }
    void set_relief_file(const std::string& path) { f_relief_file = path; }
    std::string axis_file() const { return f_axis_file; }
    void set_axis_file(const std::string& path) { f_axis_file = path; }
    std::string text_file() const { return f_text_file; }
    void set_text_file(const std::string& path) { f_text_file = path; }

private:
    Tko_feature_layer_ptr f_layer;
    std::string f_field_name;
    double f_x_scale;
    double f_y_scale;
    std::string f_relief_file;
    std::string f_axis_file;
    std::string f_text_file;
};

// One crossing layer and the path of its output shapefile.
class Tko_selvor_cross_params {
public:
    Tko_selvor_cross_params();
    virtual ~Tko_selvor_cross_params();
    Tko_selvor_cross_params(const Tko_selvor_cross_params&) = delete;
    Tko_selvor_cross_params& operator=(const Tko_selvor_cross_params&) = delete;

    Tko_feature_layer_ptr layer() const { return f_layer; }
    void set_layer(Esricarto_tlb::IFeatureLayer* layer);
    std::string file_name() const { return f_file_name; }
    void set_file_name(const std::string& path) { f_file_name = path; }
    // The same host layer and a copy of the file name.
    void assign(const Tko_selvor_cross_params& other);

private:
    Tko_feature_layer_ptr f_layer;
    std::string f_file_name;
};

// An ordered list of owned crossing items. item() does not test its index.
class Tko_selvor_crosses_params {
public:
    Tko_selvor_crosses_params();
    virtual ~Tko_selvor_crosses_params();
    Tko_selvor_crosses_params(const Tko_selvor_crosses_params&) = delete;
    Tko_selvor_crosses_params& operator=(const Tko_selvor_crosses_params&) = delete;

    unsigned count() const { return static_cast<unsigned>(f_items.size()); }
    Tko_selvor_cross_params* item(unsigned i) const { return f_items[i].get(); }
    Tko_selvor_cross_params* add_new();
    void clear();

private:
    std::vector<std::unique_ptr<Tko_selvor_cross_params>> f_items;
};

// A field graph drawn from isolines. Readers test enabled() first: a
// disabled entry may still name what an earlier validation gave it.
class Tko_selvor_izolin_params {
public:
    Tko_selvor_izolin_params();
    virtual ~Tko_selvor_izolin_params();
    Tko_selvor_izolin_params(const Tko_selvor_izolin_params&) = delete;
    Tko_selvor_izolin_params& operator=(const Tko_selvor_izolin_params&) = delete;

    bool enabled() const { return f_enabled; }
    void set_enabled(bool enabled) { f_enabled = enabled; }
    Tko_feature_layer_ptr layer() const { return f_layer; }
    void set_layer(Esricarto_tlb::IFeatureLayer* layer);
    std::string field_name() const { return f_field_name; }
    void set_field_name(const std::string& name) { f_field_name = name; }
    std::string graph_file() const { return f_graph_file; }
    void set_graph_file(const std::string& path) { f_graph_file = path; }
    std::string axis_file() const { return f_axis_file; }
    void set_axis_file(const std::string& path) { f_axis_file = path; }
    std::string text_file() const { return f_text_file; }
    void set_text_file(const std::string& path) { f_text_file = path; }

private:
    bool f_enabled;
    Tko_feature_layer_ptr f_layer;
    std::string f_field_name;
    std::string f_graph_file;
    std::string f_axis_file;
    std::string f_text_file;
};

// The set itself. Its seven parts exist while it lives; callers change them
// in place through the pointers the getters give.
class Tko_selvor_params {
public:
    Tko_selvor_params();
    virtual ~Tko_selvor_params();
    Tko_selvor_params(const Tko_selvor_params&) = delete;
    Tko_selvor_params& operator=(const Tko_selvor_params&) = delete;

    Tko_mx_document_ptr document() const { return f_document; }
    void set_document(Esriarcmapui_tlb::IMxDocument* document);

    Tko_arcmap_new_map_params* new_map() const { return f_new_map.get(); }
    Tko_selvor_line_params* line() const { return f_line.get(); }
    Tko_selvor_relief_params* relief() const { return f_relief.get(); }
    Tko_selvor_crosses_params* line_crosses() const { return f_line_crosses.get(); }
    Tko_selvor_crosses_params* polygon_crosses() const { return f_polygon_crosses.get(); }
    Tko_selvor_izolin_params* grav() const { return f_grav.get(); }
    Tko_selvor_izolin_params* magn() const { return f_magn.get(); }

private:
    // Members go in the reverse order of these lines: the seven parts from
    // f_magn back to f_new_map, then the document. A part made before one
    // that fails to be made goes with the failed constructor.
    Tko_mx_document_ptr f_document;
    std::unique_ptr<Tko_arcmap_new_map_params> f_new_map;
    std::unique_ptr<Tko_selvor_line_params> f_line;
    std::unique_ptr<Tko_selvor_relief_params> f_relief;
    std::unique_ptr<Tko_selvor_crosses_params> f_line_crosses;
    std::unique_ptr<Tko_selvor_crosses_params> f_polygon_crosses;
    std::unique_ptr<Tko_selvor_izolin_params> f_grav;
    std::unique_ptr<Tko_selvor_izolin_params> f_magn;
};

#endif
