// The run object, its construction and destruction, the run sequence with
// its stop rules, and the set-up step.
#include "profile/selvor_execute.h"

#include "arcgis/arcgis_ptr_map.h"
#include "arcgis/arcgis_ptr_mx_doc.h"
#include "axes/axis2d_builder.h"
#include "core/pp2d.h"
#include "core/profile2d_cross.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "profile/selvor_params.h"

using Esriarcmapui_tlb::IMxDocument;
using Esricarto_tlb::IMap;

int run_profile(Tko_selvor_params* params) {
    Tko_selvor_execute* execute = nullptr;
    try {
        execute = new Tko_selvor_execute();
        const int result = execute->run(params);
        delete execute;
        return result;
    } catch (...) {
        delete execute;
        return 1;
    }
}

Tko_selvor_execute::Tko_selvor_execute()
    : f_mx_doc(nullptr), f_profile_map(nullptr), f_spatial_reference(), f_section_path(nullptr),
      f_relief_curve(nullptr), f_relief_line(nullptr), f_sea_line(nullptr), f_grav_graph(nullptr),
      f_magn_graph(nullptr), f_feature_shape(nullptr), f_cross_result(nullptr),
      f_profile_cross(nullptr), f_relief_transform(nullptr), f_grav_transform(nullptr),
      f_magn_transform(nullptr), f_axis_builder(nullptr), f_relief_frame(), f_run_params(nullptr) {
    try {
        f_section_path = new Tko_pp2d();
        f_relief_curve = new Tko_op2d();
        f_relief_line = new Tko_op2d();
        f_sea_line = new Tko_op2d();
        f_grav_graph = new Tko_op2d();
        f_magn_graph = new Tko_op2d();
        f_mx_doc = new Tko_arcgis_ptr_mx_doc();
        f_profile_map = new Tko_arcgis_ptr_map();
        f_profile_cross = new Tko_profile2d_cross();
        f_feature_shape = new Tko_op2d();
        f_cross_result = new Tko_op2d();
        f_relief_transform = new Tko_affine2d();
        f_grav_transform = new Tko_affine2d();
        f_magn_transform = new Tko_affine2d();
        f_axis_builder = new Tko_axis2d_builder();
    } catch (...) {
        destroy();
        throw;
    }
}

Tko_selvor_execute::~Tko_selvor_execute() {
    destroy();
}

// Deletes what the constructor made, in the reverse order, then lets the
// spatial reference go. The parameter set is the caller's.
void Tko_selvor_execute::destroy() {
    delete f_axis_builder;
    delete f_magn_transform;
    delete f_grav_transform;
    delete f_relief_transform;
    delete f_cross_result;
    delete f_feature_shape;
    delete f_profile_cross;
    delete f_profile_map;
    delete f_mx_doc;
    delete f_magn_graph;
    delete f_grav_graph;
    delete f_sea_line;
    delete f_relief_line;
    delete f_relief_curve;
    delete f_section_path;
    f_axis_builder = nullptr;
    f_magn_transform = f_grav_transform = f_relief_transform = nullptr;
    f_cross_result = f_feature_shape = nullptr;
    f_profile_cross = nullptr;
    f_profile_map = nullptr;
    f_mx_doc = nullptr;
    f_magn_graph = f_grav_graph = f_sea_line = f_relief_line = f_relief_curve = nullptr;
    f_section_path = nullptr;
    f_spatial_reference = nullptr;
}

int Tko_selvor_execute::run(Tko_selvor_params* params) {
    f_run_params = params;
    return run_steps();
}

int Tko_selvor_execute::run_steps() {
    int result = prepare();
    if (result == 0)
        result = read_section_line();
    if (result == 0)
        result = read_relief();
    if (result == 0)
        result = compute_crossings();
    if (result == 0)
        result = read_grav();
    if (result == 0)
        result = read_magn();
    if (result == 0)
        result = build_new_map();
    return result;
}

// A build needs a parameter set, a document and its focus map: without one
// of them there is nowhere to read from or to add the new map to, and the
// build fails with 1 before anything is read or written.
int Tko_selvor_execute::prepare() {
    if (f_run_params == nullptr)
        return 1;
    TComInterface<IMxDocument> document = f_run_params->document();
    if (!document)
        return 1;
    f_mx_doc->set_interface(document);
    TComInterface<IMap> focus_map;
    document->get_FocusMap(&focus_map);
    if (!focus_map)
        return 1;
    f_spatial_reference = nullptr;
    focus_map->get_SpatialReference(&f_spatial_reference);
    const Tko_selvor_relief_params* relief = f_run_params->relief();
    f_relief_transform->set_scale(relief->x_scale(), relief->y_scale());
    return 0;
}

double Tko_selvor_execute::section_length() const {
    return f_section_path->length();
}
