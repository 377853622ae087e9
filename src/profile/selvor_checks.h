// The checks of "Применить", apart from the controls that give the inputs.
//
// The inputs of one build are read one at a time, in a fixed order, into
// the parameter set, and the first refused input is reported in its error
// box; when all pass, the build runs and reports its outcome. The profile
// dialog reads the inputs from its controls; the host's batch build reads
// them from its options. Both go through these checks, so the two refuse
// exactly the same inputs, with the same messages in the same order, and
// hand the build the same parameters.
#ifndef KO_PROFILE_SELVOR_CHECKS_H
#define KO_PROFILE_SELVOR_CHECKS_H

#include <vcl.h>

#include <windows.h>
#include <utilcls.h>

#include "controls/arcgis_layer_listing.h"
#include "esri_com/esriarcmapui_tlb.h"
#include "profile/selvor_params.h"

// The tabs of the dialog, one for each group of inputs.
enum Tko_selvor_page {
    selvor_section_page,
    selvor_relief_page,
    selvor_polygon_page,
    selvor_line_page,
    selvor_grav_page,
    selvor_magn_page,
};

// The value fields and scale codes the dialog starts with; the batch build
// takes them for the options it is not given, so that both doors start
// from the same choice.
extern const char* const selvor_default_relief_field; // "ABS"
extern const char* const selvor_default_graph_field;  // "Z", gravity and magnetic
extern const double selvor_default_x_scale_code;      // 5e-06, "1 : 200 000" across
extern const double selvor_default_y_scale_code;      // 2e-05, "1 : 50 000" up

// The geometry types of the layers that a place of the dialog lists (always
// with the layer filter IID_IFeatureLayer): polylines and lines for the
// section, the relief, the graphs and the line crossings; polygons for the
// polygon crossings.
Tko_arcgis_geometry_types selvor_layer_types(Tko_selvor_page page);

// What "Применить" reads, input by input. A graph's inputs are asked for
// with selvor_grav_page or selvor_magn_page, a crossing list's with
// selvor_polygon_page or selvor_line_page.
class Tko_selvor_inputs {
public:
    virtual ~Tko_selvor_inputs() = default;

    virtual Tko_feature_ptr section_object() = 0;
    virtual Tko_feature_layer_ptr relief_layer() = 0;
    virtual String relief_field() = 0;
    // The scale codes, 1 / denominator.
    virtual double x_scale_code() = 0;
    virtual double y_scale_code() = 0;
    virtual String relief_file() = 0;
    // Refills the list with the chosen crossing layers and their files.
    virtual void fill_crosses(Tko_selvor_page page, Tko_selvor_crosses_params* list) = 0;
    virtual Tko_feature_layer_ptr graph_layer(Tko_selvor_page page) = 0;
    virtual String graph_field(Tko_selvor_page page) = 0;
    virtual String graph_file(Tko_selvor_page page) = 0;
    // Brings the page of a refused input into view; inputs without pages
    // have nothing to show.
    virtual void show_page(Tko_selvor_page) {}
};

// The checks of one validation over the output names accepted so far.
// Every check returns 0 when its input passes and 10 when it is refused,
// its error box shown.
class Tko_selvor_checks {
public:
    Tko_selvor_checks(Tko_selvor_inputs& inputs, Tko_selvor_params& params, TStringList& used);

    // Empties the used names, takes the document and the new map's name
    // into the set, then reads and tests the section line, the relief, the
    // polygon and the line crossings, the gravity and the magnetic graph.
    int validate(Esriarcmapui_tlb::IMxDocument* document);

private:
    int check_section();
    int check_relief();
    int check_crosses(Tko_selvor_page page, Tko_selvor_crosses_params* list);
    int check_graph(Tko_selvor_page page, const char* blank_field_message,
                    Tko_selvor_izolin_params* entry);
    struct output_names;
    int check_output_names(const output_names& names, Tko_selvor_page page);

    Tko_selvor_inputs& f_inputs;
    Tko_selvor_params& f_params;
    TStringList& f_used;
};

// Tests one output name against the disk and the names accepted so far in
// the list, and adds it to the list when it passes; 0 or 10.
int check_selvor_output_name(TStringList& used, const String& name);
// Tests the file name of every item of a crossing list; 0 or 10.
int check_selvor_cross_output_names(TStringList& used, Tko_selvor_crosses_params* list);

// The general box after a refused input.
void show_selvor_params_refused();
// Runs the build on the checked set and reports its outcome in a box;
// returns the build's result, 0 when it was built.
int run_selvor_build(Tko_selvor_params& params);
// The texts of those boxes: the only word a user gets of whether an Apply
// built, or ran a build that failed (a refused input shows another box).
extern const char* const msg_built;
extern const char* const msg_build_failed;

#endif
