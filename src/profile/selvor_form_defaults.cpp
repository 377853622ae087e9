// The profile dialog's start-up from the host application, its defaults (the
// layers chosen by dataset name, the section folder derived from the section
// layer's workspace and the output names under it) and the change handlers
// that keep them up to date; and show_profile_dialog.
#include <memory>

#include "arcgis/arcgis_ptr_feature_layer.h"
#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_path.h"
#include "core/str_util.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_checks.h"
#include "profile/selvor_form.h"

using namespace Esriarcmapui_tlb;
using namespace Esricarto_tlb;
using namespace Esridisplay_tlb;
using namespace Esriframework_tlb;

namespace {

// The conversion of a host object that may not offer the interface: a
// failure gives an empty holder, with no box and no exception.
template <class T> TComInterface<T> offered(IUnknown* object) {
    TComInterface<T> result;
    if (object)
        object->QueryInterface(TComInterface<T>::iid(), reinterpret_cast<void**>(&result));
    return result;
}

} // namespace

// Without an application, or when it does not give an IMxDocument, the
// dialog behaves as with no focus map and a validation leaves the document
// of the parameter set empty.
TComInterface<IMxDocument> Tko_selvor_form::mx_document() const {
    if (!f_application)
        return TComInterface<IMxDocument>();
    TComInterface<IDocument> document;
    f_application->get_Document(&document);
    return offered<IMxDocument>(document);
}

void Tko_selvor_form::init_from_application(IApplication* app) {
    f_application = app;
    TComInterface<IMap> map;
    if (TComInterface<IMxDocument> document = mx_document())
        document->get_FocusMap(&map);
    f_sect_panel->set_map(map);
    f_relief_panel->set_map(map);
    f_pgn_panel->set_map(map);
    f_pln_panel->set_map(map);
    f_grav_panel->set_map(map);
    f_magn_panel->set_map(map);
    if (TComInterface<IMxApplication> mx_app = offered<IMxApplication>(app)) {
        TComInterface<IAppDisplay> app_display;
        mx_app->get_Display(&app_display);
        f_sect_panel->set_screen_display(offered<IDisplay>(app_display));
    }
    if (map)
        choose_default_layers();
}

namespace {

// The first layer the picker lists whose dataset name, trimmed, equals the
// key with ASCII case ignored; empty when there is none.
template <class P>
TComInterface<ILayer> layer_by_dataset(P* picker, Tko_arcgis_ptr_feature_layer* holder,
                                       const char* key) {
    for (int i = 0; i < picker->layer_count(); ++i) {
        TComInterface<ILayer> layer = picker->layer_at(i);
        TComInterface<IFeatureLayer> feature_layer = offered<IFeatureLayer>(layer);
        if (!feature_layer)
            continue;
        holder->set_interface(feature_layer);
        const char* name = holder->dataset_name();
        if (name && CompareText(Trim(name), key) == 0)
            return layer;
    }
    return TComInterface<ILayer>();
}

} // namespace

void Tko_selvor_form::choose_default_layers() {
    if (TComInterface<ILayer> layer =
            layer_by_dataset(f_sect_panel, f_feature_layer.get(), "sectl")) {
        f_sect_panel->set_selected_layer(layer);
        if (f_sect_panel->object_count() > 0) {
            if (TComInterface<Esrigeodatabase_tlb::IFeature> first = f_sect_panel->object_at(0)) {
                f_sect_panel->set_selected_object(first);
                set_default_folder(this);
            }
        }
    }
    if (TComInterface<ILayer> layer =
            layer_by_dataset(f_relief_panel, f_feature_layer.get(), "physl")) {
        f_relief_panel->set_selected_layer(layer);
        f_relief_panel->set_field_name(selvor_default_relief_field);
    }
    if (TComInterface<ILayer> layer =
            layer_by_dataset(f_grav_panel, f_feature_layer.get(), "gravl")) {
        f_grav_panel->set_selected_layer(layer);
        f_grav_panel->set_field_name(selvor_default_graph_field);
        f_grav_file_panel->Visible = true;
    }
    if (TComInterface<ILayer> layer =
            layer_by_dataset(f_magn_panel, f_feature_layer.get(), "magnl")) {
        f_magn_panel->set_selected_layer(layer);
        f_magn_panel->set_field_name(selvor_default_graph_field);
        f_magn_file_panel->Visible = true;
    }
}

String default_section_folder(const String& workspace_path) {
    Tko_str_vec parts;
    str_split(workspace_path.c_str(), "\\/", parts);
    const int n = parts.count();
    if (n <= 2)
        return String();
    String folder;
    for (int i = 0; i < n - 2; ++i)
        folder += String(parts.item(i)) + "\\";
    return folder + "geols1";
}

// A folder once set stays: only a path of fewer than 3 characters is
// replaced by the one derived from the section layer's workspace.
void Tko_selvor_form::set_default_folder(TObject*) {
    if (Trim(f_sect_path_panel->path()).size() >= 3)
        return;
    TComInterface<ILayer> selected = f_sect_panel->selected_layer();
    if (!selected)
        return;
    f_feature_layer->set_interface(TComInterface<IFeatureLayer>(selected));
    const char* workspace = f_feature_layer->workspace_path();
    if (!workspace || !DirectoryExists(workspace))
        return;
    const String folder = default_section_folder(workspace);
    if (folder.size() > 3) {
        f_sect_path_panel->set_path(folder);
        set_default_file_names(this);
    }
}

void Tko_selvor_form::set_default_file_names(TObject*) {
    const String folder = f_sect_path_panel->path();
    f_pgn_panel->f_base_folder = folder + "\\";
    f_pln_panel->f_base_folder = folder + "\\";
    f_relief_file_panel->set_file_name(folder + "\\ramr\\ramrl.shp");
    f_grav_file_panel->set_file_name(folder + "\\gfys\\gravl.shp");
    f_magn_file_panel->set_file_name(folder + "\\gfys\\magnl.shp");
}

void Tko_selvor_form::update_grav_file_panel(TObject*) {
    update_graph_file_panel(f_grav_panel, f_grav_file_panel);
}

void Tko_selvor_form::update_magn_file_panel(TObject*) {
    update_graph_file_panel(f_magn_panel, f_magn_file_panel);
}

// The graph's file picker shows while a feature layer is chosen.
void Tko_selvor_form::update_graph_file_panel(Tko_arcgis_layer_field_panel* panel,
                                              Tko_arcgis_shp_fn_panel* file_panel) {
    TComInterface<ILayer> layer = panel->selected_layer();
    file_panel->Visible = offered<IFeatureLayer>(layer).IsBound();
}

// The form is freed here and only here: deleting it cancels the release that
// its close action asked for.
void show_profile_dialog(IApplication* app) {
    std::unique_ptr<Tko_selvor_form> form(new Tko_selvor_form(nullptr));
    form->init_from_application(app);
    form->ShowModal();
}
