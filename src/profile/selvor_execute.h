// The build driver: one run object turns a filled parameter set into the
// cross-section. It reads the section line and the isolines through the host,
// crosses them in the crossing engine, writes the result shapefiles with
// their projection files, and shows them in a new map of the host document.
//
// Profile coordinates are (distance along the section line from its first
// point, value); the relief transform scales them into paper centimetres.
#ifndef KO_PROFILE_SELVOR_EXECUTE_H
#define KO_PROFILE_SELVOR_EXECUTE_H

#include <memory>
#include <string>

#include <windows.h>
#include <utilcls.h>

#include "core/geom2d.h"
#include "esri_com/esricarto_tlb.h"
#include "esri_com/esrigeodatabase_tlb.h"
#include "esri_com/esrigeometry_tlb.h"

class Tko_arcgis_ptr_mx_doc;
class Tko_arcgis_ptr_map;
class Tko_axis2d_builder;
class Tko_op2d;
class Tko_pp2d;
class Tko_profile2d_cross;
class Tko_selvor_cross_params;
class Tko_selvor_izolin_params;
class Tko_selvor_params;

// Runs one build: 0 when the section was built, nonzero when it failed. No
// exception leaves it; one that ends the build gives 1. A failed build
// leaves error information that says why (leave_build_failure).
int run_profile(Tko_selvor_params* params);

// Leaves error information for the host that says why the build failed: the
// reason (text of the ANSI code page), after the reason a failed host call
// left just before, which stays.
void leave_build_failure(const char* reason) noexcept;

// The projection text of every output: a neutral transverse Mercator frame
// whose unit of 0.01 m makes the coordinates paper centimetres.
extern const char* const selvor_prj_text;

// One build. Every step returns 0 for success; none shows a message.
class Tko_selvor_execute {
public:
    Tko_selvor_execute();
    ~Tko_selvor_execute();
    Tko_selvor_execute(const Tko_selvor_execute&) = delete;
    Tko_selvor_execute& operator=(const Tko_selvor_execute&) = delete;

    int run(Tko_selvor_params* params);
    int run_steps();

    // Document, focus map, spatial reference and the relief scale.
    int prepare();
    // The section line and the isoline profiles.
    int read_section_line();
    int read_relief();
    int read_isolines(Tko_selvor_izolin_params* entry, Tko_op2d* curve);
    int read_grav();
    int read_magn();
    // The three functions and the crossing layers.
    int compute_crossings();
    int build_segment_functions();
    int cross_line_items(bool write);
    int cross_polygon_items(bool write);
    int cross_line_item(Tko_selvor_cross_params* item, bool write);
    int cross_polygon_item(Tko_selvor_cross_params* item, bool write);
    // The new map and the outputs shown in it.
    int build_new_map();
    int add_crossing_layers();
    int write_relief();
    int write_grav_graph();
    int write_magn_graph();
    void widen_flat_box(Tko_box2d& box);
    // Output folders and projection files.
    bool make_folders(const char* path);
    void write_prj(const char* path);

    // What a run made, to read.
    const Tko_pp2d* section_path() const { return f_section_path.get(); }
    const Tko_op2d* relief_curve() const { return f_relief_curve.get(); }
    const Tko_op2d* relief_line() const { return f_relief_line.get(); }
    const Tko_op2d* sea_line() const { return f_sea_line.get(); }
    const Tko_op2d* grav_graph() const { return f_grav_graph.get(); }
    const Tko_op2d* magn_graph() const { return f_magn_graph.get(); }
    Tko_profile2d_cross* profile_cross() const { return f_profile_cross.get(); }
    const Tko_affine2d* relief_transform() const { return f_relief_transform.get(); }
    Tko_box2d relief_frame() const { return f_relief_frame; }

private:
    enum shape_kind { lines_shape, polygon_shape };

    // A step's failure: the reason left for the host, and the result 1.
    static int failed(const std::string& reason) {
        leave_build_failure(reason.c_str());
        return 1;
    }

    bool next_feature(Esrigeodatabase_tlb::IFeatureCursor* cursor,
                      TComInterface<Esrigeodatabase_tlb::IFeature>& feature);
    bool read_shape(Esrigeodatabase_tlb::IFeature* feature, shape_kind kind);
    void read_polyline(Esrigeometry_tlb::IGeometry* shape);
    bool scan_isolines(Esricarto_tlb::IFeatureLayer* layer, const std::string& field_name,
                       Tko_op2d* curve);
    int cross_item(Tko_selvor_cross_params* item, bool write, shape_kind kind);
    void store_feature(Esrigeodatabase_tlb::IFeature* feature, const std::string& path);
    double section_length() const;
    int write_graph(Tko_selvor_izolin_params* entry, Tko_op2d* graph, Tko_affine2d* transform,
                    const char* group_name, int color);
    int write_axes(const std::string& axis_file, const std::string& text_file,
                   const Tko_box2d& frame, double vy0, double vy1);

    // Everything the run makes is owned here, so that it goes on every exit,
    // an exception in the constructor or in the run included.
    std::unique_ptr<Tko_arcgis_ptr_mx_doc> f_mx_doc;
    std::unique_ptr<Tko_arcgis_ptr_map> f_profile_map;
    TComInterface<Esrigeometry_tlb::ISpatialReference> f_spatial_reference;
    std::unique_ptr<Tko_pp2d> f_section_path;
    std::unique_ptr<Tko_op2d> f_relief_curve;
    std::unique_ptr<Tko_op2d> f_relief_line;
    std::unique_ptr<Tko_op2d> f_sea_line;
    std::unique_ptr<Tko_op2d> f_grav_graph;
    std::unique_ptr<Tko_op2d> f_magn_graph;
    std::unique_ptr<Tko_op2d> f_feature_shape;
    std::unique_ptr<Tko_op2d> f_cross_result;
    std::unique_ptr<Tko_profile2d_cross> f_profile_cross;
    std::unique_ptr<Tko_affine2d> f_relief_transform;
    std::unique_ptr<Tko_affine2d> f_grav_transform;
    std::unique_ptr<Tko_affine2d> f_magn_transform;
    std::unique_ptr<Tko_axis2d_builder> f_axis_builder;
    Tko_box2d f_relief_frame;
    Tko_selvor_params* f_run_params;
};

#endif
