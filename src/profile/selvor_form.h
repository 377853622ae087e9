// The profile dialog: six tabs that gather the parameters of one build of
// the cross-section (section line and folder, relief, polygon and line
// crossings, gravity and magnetic fields), and "Применить", which checks
// them, fills the parameter set and runs the build.
//
// The frame (page control, tabs, the two buttons) comes from the form
// resource TKO_SELVOR_FORM of the module; everything on the tabs is built in
// code. show_profile_dialog opens the dialog for the host application.
#ifndef KO_PROFILE_SELVOR_FORM_H
#define KO_PROFILE_SELVOR_FORM_H

#include <memory>

#include <vcl.h>

#include <windows.h>
#include <utilcls.h>

#include "esri_com/esriarcmapui_tlb.h"
#include "esri_com/esriframework_tlb.h"

class Tko_arcgis_layer_object_panel;
class Tko_arcgis_layer_field_panel;
class Tko_arcgis_shp_fn_panel;
class Tko_arcgis_ptr_feature_layer;
class Tko_arcmap_prfcross_panel;
class Tko_selvor_crosses_params;
class Tko_selvor_izolin_params;
class Tko_selvor_params;
class Tko_vcl_path_panel;
class Tko_vcl_xy_scale_panel;

class Tko_selvor_form : public TForm {
public:
    // Loads the frame, builds and captions the controls, then creates the
    // parameter set, the layer holder and the list of used names.
    explicit Tko_selvor_form(TComponent* Owner);
    ~Tko_selvor_form() override;

    // From the form resource.
    TPanel* f_btm_panel = nullptr;
    TButton* f_close_button = nullptr;
    TButton* f_apply_button = nullptr;
    TPageControl* f_page_control = nullptr;
    TTabSheet* f_sect_tab_sheet = nullptr;
    TTabSheet* f_relief_tab_sheet = nullptr;
    TTabSheet* f_grav_tab_sheet = nullptr;
    TTabSheet* f_magn_tab_sheet = nullptr;
    TTabSheet* f_pgn_tab_sheet = nullptr;
    TTabSheet* f_pln_tab_sheet = nullptr;
    void FormClose(TObject* Sender, TCloseAction& Action);
    void f_apply_buttonClick(TObject* Sender);
    void f_close_buttonClick(TObject* Sender);

    TComInterface<Esriframework_tlb::IApplication> f_application;
    Tko_arcgis_layer_object_panel* f_sect_panel = nullptr;
    Tko_vcl_path_panel* f_sect_path_panel = nullptr;
    Tko_arcgis_layer_field_panel* f_relief_panel = nullptr;
    Tko_arcgis_shp_fn_panel* f_relief_file_panel = nullptr;
    Tko_vcl_xy_scale_panel* f_relief_scale_panel = nullptr;
    Tko_arcmap_prfcross_panel* f_pgn_panel = nullptr;
    Tko_arcmap_prfcross_panel* f_pln_panel = nullptr;
    Tko_arcgis_layer_field_panel* f_grav_panel = nullptr;
    Tko_arcgis_shp_fn_panel* f_grav_file_panel = nullptr;
    Tko_arcgis_layer_field_panel* f_magn_panel = nullptr;
    Tko_arcgis_shp_fn_panel* f_magn_file_panel = nullptr;
    std::unique_ptr<Tko_arcgis_ptr_feature_layer> f_feature_layer;
    std::unique_ptr<Tko_selvor_params> f_params;
    // Output names accepted so far in the current validation.
    std::unique_ptr<TStringList> f_used_file_names;

    void create_controls();
    void set_captions();

    // Start-up: fills the pickers from the focus map of the application's
    // document and chooses the default layers, fields, folder and names.
    void init_from_application(Esriframework_tlb::IApplication* app);
    // Change handlers; the sender is not looked at.
    void set_default_folder(TObject* Sender);
    void set_default_file_names(TObject* Sender);
    void update_grav_file_panel(TObject* Sender);
    void update_magn_file_panel(TObject* Sender);

    // Checks and Apply: 0 when the input passes, 10 when it is refused (its
    // error box has been shown).
    int check_output_name(const String& name);
    int check_cross_output_names(Tko_selvor_crosses_params* list);
    int validate_params();

private:
    // The application's document as IMxDocument; empty without an
    // application or when it gives no such document.
    TComInterface<Esriarcmapui_tlb::IMxDocument> mx_document() const;
    void choose_default_layers();
    void update_graph_file_panel(Tko_arcgis_layer_field_panel* panel,
                                 Tko_arcgis_shp_fn_panel* file_panel);
};

// The default section folder of a workspace path: its parts (split at every
// "\" and "/", empty parts kept) but the last two, each followed by "\", then
// "geols1"; empty when the path has no more than two parts.
String default_section_folder(const String& workspace_path);

// Opens the profile dialog for the application, shows it modally and frees
// it, exactly once, also when an exception passes on to the caller.
void show_profile_dialog(Esriframework_tlb::IApplication* app);

#endif
