// "Применить": the dialog's controls are read tab by tab into the parameter
// set and checked on the way (selvor_checks.h); the first refused input is
// reported and nothing is built. When every input passes, the build runs
// inside the click.
#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_scale_panel.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_checks.h"
#include "profile/selvor_form.h"
#include "profile/selvor_params.h"

using namespace Esricarto_tlb;

namespace {

// The inputs as the dialog's controls hold them; a refused input shows the
// tab that holds it.
class form_inputs : public Tko_selvor_inputs {
public:
    // Holds the form by reference; it lives only inside validate_params, while the form exists.
    explicit form_inputs(Tko_selvor_form& form) : f_form(form) {}

    Tko_feature_ptr section_object() override { return f_form.f_sect_panel->selected_object(); }
    Tko_feature_layer_ptr relief_layer() override {
        return Tko_feature_layer_ptr(f_form.f_relief_panel->selected_layer());
    }
    String relief_field() override { return f_form.f_relief_panel->field_name(); }
    double x_scale_code() override { return f_form.f_relief_scale_panel->x_scale(); }
    double y_scale_code() override { return f_form.f_relief_scale_panel->y_scale(); }
    String relief_file() override { return f_form.f_relief_file_panel->f_file_name; }
    // Any page other than the polygon page fills from the line panel.
    void fill_crosses(Tko_selvor_page page, Tko_selvor_crosses_params* list) override {
        (page == selvor_polygon_page ? f_form.f_pgn_panel : f_form.f_pln_panel)
            ->fill_crosses_params(list);
    }
    // graph_panel and graph_file pick the gravity controls only for the gravity page; any other
    // page reads the magnetic ones.
    Tko_feature_layer_ptr graph_layer(Tko_selvor_page page) override {
        return Tko_feature_layer_ptr(graph_panel(page)->selected_layer());
    }
    String graph_field(Tko_selvor_page page) override { return graph_panel(page)->field_name(); }
    String graph_file(Tko_selvor_page page) override {
        return (page == selvor_grav_page ? f_form.f_grav_file_panel : f_form.f_magn_file_panel)
            ->f_file_name;
    }
    void show_page(Tko_selvor_page page) override {
        // page is used directly as an index, so its value must lie between 0 and 5, and the sheets
        // must be listed in the order of the page values.
        TTabSheet* const sheets[] = {f_form.f_sect_tab_sheet, f_form.f_relief_tab_sheet,
                                     f_form.f_pgn_tab_sheet,  f_form.f_pln_tab_sheet,
                                     f_form.f_grav_tab_sheet, f_form.f_magn_tab_sheet};
        f_form.f_page_control->ActivePage = sheets[page];
    }

private:
    Tko_arcgis_layer_field_panel* graph_panel(Tko_selvor_page page) const {
        return page == selvor_grav_page ? f_form.f_grav_panel : f_form.f_magn_panel;
    }

    Tko_selvor_form& f_form;
};

} // namespace

// Both checks share f_used_file_names, so a name accepted once in a validation is refused a second
// time.
int Tko_selvor_form::check_output_name(const String& name) {
    return check_selvor_output_name(*f_used_file_names, name);
}

int Tko_selvor_form::check_cross_output_names(Tko_selvor_crosses_params* list) {
    return check_selvor_cross_output_names(*f_used_file_names, list);
}

int Tko_selvor_form::validate_params() {
    // The checks read the controls through inputs and write into f_params; the document handed
    // over may be empty when the application gives no IMxDocument.
    form_inputs inputs(*this);
    return Tko_selvor_checks(inputs, *f_params, *f_used_file_names).validate(mx_document());
}

void Tko_selvor_form::f_apply_buttonClick(TObject*) {
    // A non-zero result means an input was refused and its box has been shown; the build is not
    // run.
    if (validate_params()) {
        show_selvor_params_refused();
        return;
    }
    // The dialog closes only when the build returns 0; otherwise it stays open with the values as
    // entered.
    if (run_selvor_build(*f_params) == 0)
        Close();
}
