// The profile dialog's frame, its run-time controls and their captions.
#include "profile/selvor_form.h"

#include <memory>

#include "arcgis/arcgis_ptr_feature_layer.h"
#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_path.h"
#include "controls/vcl_scale_panel.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_checks.h"
#include "profile/selvor_params.h"

using namespace Esricarto_tlb;

namespace {

// Puts a new control on its tab; margins are turned on where asked, and
// otherwise left as the control's own constructor set them.
template <class C> C* place(C* control, TWinControl* parent, TAlign align, bool margins) {
    // Returns the same pointer, so creating, placing and storing a control fit in one statement,
    // as create_controls does for each panel.
    control->Parent = parent;
    control->Align = align;
    if (margins)
        control->AlignWithMargins = true;
    return control;
}

// A picker of feature layers of the given geometry types.
template <class C> void filter_layers(C* panel, const Tko_arcgis_geometry_types& types) {
    // The layer filter takes the feature-layer interface id and the geometry filter takes the
    // page's types, so each picker is narrowed by both.
    panel->set_layer_filter(IID_IFeatureLayer);
    panel->set_geometry_types(types);
}

} // namespace

Tko_selvor_form::Tko_selvor_form(TComponent* Owner) : TForm(Owner) {
    // These names match those in the form resource, which ReadComponentRes below binds to these
    // members and handlers, so they have to be published before that call.
    PublishField("f_btm_panel", f_btm_panel);
    PublishField("f_close_button", f_close_button);
    PublishField("f_apply_button", f_apply_button);
    PublishField("f_page_control", f_page_control);
    PublishField("f_sect_tab_sheet", f_sect_tab_sheet);
    PublishField("f_relief_tab_sheet", f_relief_tab_sheet);
    PublishField("f_grav_tab_sheet", f_grav_tab_sheet);
    PublishField("f_magn_tab_sheet", f_magn_tab_sheet);
    PublishField("f_pgn_tab_sheet", f_pgn_tab_sheet);
    PublishField("f_pln_tab_sheet", f_pln_tab_sheet);
    PublishMethod("FormClose", TCloseEvent(this, &Tko_selvor_form::FormClose));
    PublishMethod("f_apply_buttonClick", TNotifyEvent(this, &Tko_selvor_form::f_apply_buttonClick));
    PublishMethod("f_close_buttonClick", TNotifyEvent(this, &Tko_selvor_form::f_close_buttonClick));
    // create_controls puts its panels on the tab sheets this call has just bound, so it must come
    // after it; set_captions in turn needs the panels that create_controls makes.
    ReadComponentRes("Tko_selvor_form", this);
    create_controls();
    set_captions();
    // The parameter set, layer holder and name list are made last. set_default_folder, wired in
    // create_controls, uses f_feature_layer, and a layer is only chosen later by
    // init_from_application, after construction.
    f_params = std::make_unique<Tko_selvor_params>();
    f_feature_layer = std::make_unique<Tko_arcgis_ptr_feature_layer>();
    f_used_file_names = std::make_unique<TStringList>();
}

// The name list, the layer holder and the parameter set go, and the
// application is released, before the class library destroys the controls,
// which the form owns.
Tko_selvor_form::~Tko_selvor_form() {
    f_used_file_names.reset();
    f_feature_layer.reset();
    f_params.reset();
    f_application.Reset();
}

void Tko_selvor_form::create_controls() {
    // The section tab has the layer-and-object picker at the top, with margins, and the folder
    // picker at the bottom, without them.
    f_sect_panel = place(new Tko_arcgis_layer_object_panel(this), f_sect_tab_sheet, alTop, true);
    f_sect_panel->create_controls();
    filter_layers(f_sect_panel, selvor_layer_types(selvor_section_page));
    f_sect_path_panel = place(new Tko_vcl_path_panel(this), f_sect_tab_sheet, alBottom, false);
    f_sect_path_panel->create_controls();

    f_relief_panel = place(new Tko_arcgis_layer_field_panel(this), f_relief_tab_sheet, alTop, true);
    f_relief_panel->create_controls();
    filter_layers(f_relief_panel, selvor_layer_types(selvor_relief_page));
    f_relief_file_panel =
        place(new Tko_arcgis_shp_fn_panel(this), f_relief_tab_sheet, alBottom, false);
    // The scale panel goes below the relief panel: it is put there before it
    // is aligned to the top.
    f_relief_scale_panel = new Tko_vcl_xy_scale_panel(this);
    f_relief_scale_panel->Parent = f_relief_tab_sheet;
    f_relief_scale_panel->Top = f_relief_panel->Top + f_relief_panel->Height;
    f_relief_scale_panel->Align = alTop;
    f_relief_scale_panel->create_controls();
    // The caption width of 170 and the two default scale codes are the scale panel's starting
    // state; Apply reads the codes back through x_scale and y_scale.
    f_relief_scale_panel->set_caption_width(170);
    f_relief_scale_panel->set_x_scale(selvor_default_x_scale_code);
    f_relief_scale_panel->set_y_scale(selvor_default_y_scale_code);

    // The polygon and line crossing panels fill their whole tabs and take their own page's
    // geometry types.
    f_pgn_panel = place(new Tko_arcmap_prfcross_panel(this), f_pgn_tab_sheet, alClient, true);
    f_pgn_panel->create_controls();
    filter_layers(f_pgn_panel, selvor_layer_types(selvor_polygon_page));
    f_pln_panel = place(new Tko_arcmap_prfcross_panel(this), f_pln_tab_sheet, alClient, true);
    f_pln_panel->create_controls();
    filter_layers(f_pln_panel, selvor_layer_types(selvor_line_page));

    f_grav_panel = place(new Tko_arcgis_layer_field_panel(this), f_grav_tab_sheet, alTop, true);
    f_grav_panel->create_controls();
    filter_layers(f_grav_panel, selvor_layer_types(selvor_grav_page));
    f_grav_file_panel = place(new Tko_arcgis_shp_fn_panel(this), f_grav_tab_sheet, alBottom, false);
    // The graph file pickers start hidden. update_graph_file_panel shows one when a feature layer
    // is chosen, and choose_default_layers shows one when it finds the default gravity or magnetic
    // layer.
    f_grav_file_panel->Visible = false;
    f_magn_panel = place(new Tko_arcgis_layer_field_panel(this), f_magn_tab_sheet, alTop, true);
    f_magn_panel->create_controls();
    filter_layers(f_magn_panel, selvor_layer_types(selvor_magn_page));
    f_magn_file_panel = place(new Tko_arcgis_shp_fn_panel(this), f_magn_tab_sheet, alBottom, false);
    f_magn_file_panel->Visible = false;

    // Choosing a section object may set the default folder, which in turn sets the default output
    // names. A change of folder sets the names again, and a new gravity or magnetic layer shows or
    // hides its file picker.
    f_sect_panel->f_on_change = TNotifyEvent(this, &Tko_selvor_form::set_default_folder);
    f_sect_path_panel->f_on_change = TNotifyEvent(this, &Tko_selvor_form::set_default_file_names);
    f_grav_panel->f_on_change = TNotifyEvent(this, &Tko_selvor_form::update_grav_file_panel);
    f_magn_panel->f_on_change = TNotifyEvent(this, &Tko_selvor_form::update_magn_file_panel);
    // The section tab opens first, whatever page the resource left active.
    f_page_control->ActivePage = f_sect_tab_sheet;
}

void Tko_selvor_form::set_captions() {
    // Each panel's own captions are set first, so the titles set below replace them and are not
    // overwritten.
    f_sect_panel->set_captions();
    f_sect_path_panel->set_captions();
    f_relief_panel->set_captions();
    f_relief_scale_panel->set_captions();
    f_pgn_panel->set_captions();
    f_pln_panel->set_captions();
    f_grav_panel->set_captions();
    f_magn_panel->set_captions();

    f_sect_panel->set_caption("Линия разреза");
    f_sect_panel->set_layer_caption("Слой линии разреза");
    f_sect_panel->set_object_caption("Объект линии разреза");
    f_sect_path_panel->set_caption("Папка разреза");
    f_relief_panel->set_caption("Изолинии рельефа");
    f_relief_panel->set_layer_caption("Слой изолиний");
    f_relief_panel->set_field_caption("Поле значений изолиний");
    f_relief_file_panel->set_caption("Файл с линией рельефа");
    f_grav_panel->set_caption("Изолинии гравитационного поля");
    f_grav_panel->set_layer_caption("Слой изолиний");
    f_grav_panel->set_field_caption("Поле значений изолиний");
    f_grav_file_panel->set_caption("Файл с графиком гравики");
    f_magn_panel->set_caption("Изолинии магнитного поля");
    f_magn_panel->set_layer_caption("Слой изолиний");
    f_magn_panel->set_field_caption("Поле значений изолиний");
    f_magn_file_panel->set_caption("Файл с графиком магнитки");
}

void Tko_selvor_form::FormClose(TObject*, TCloseAction& Action) {
    // caFree asks the class library to release the form after closing. show_profile_dialog owns
    // the form and deletes it when ShowModal returns.
    Action = caFree;
}

void Tko_selvor_form::f_close_buttonClick(TObject*) {
    // Close ends the modal loop of ShowModal; nothing is checked or built here.
    Close();
}
