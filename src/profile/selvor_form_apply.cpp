// "Применить": the dialog's controls are read tab by tab into the parameter
// set and checked on the way; the first refused input is reported and
// nothing is built. When every input passes, the build runs inside the click.
#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_messages.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_scale_panel.h"
#include "core/str_util.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_execute.h"
#include "profile/selvor_form.h"
#include "profile/selvor_params.h"

using namespace Esricarto_tlb;

namespace {

const int refused = 10;

const char* const msg_no_section = "Не задана линия профиля.";
const char* const msg_no_relief_layer = "Не задан слой изолиний рельефа.";
const char* const msg_no_relief_field = "Не задано поле значений изолиний рельефа.";
const char* const msg_file_exists =
    "Файл \"%s\" уже существует.\n Удалите его. Или задайте другое имя вместо \"%s\".";
const char* const msg_name_repeated = "Имя файла \"%s\" используется более одного раза при "
                                      "задании параметров.\n Сделайте все имена файлов разными.";
const char* const msg_no_grav_field = "Не задано поле значений изолиний гравитационного поля.";
const char* const msg_no_magn_field = "Не задано поле значений изолиний магнитного поля.";
const char* const msg_params_refused = "Ошибка при задании параметров.";
const char* const msg_built = "Разрез построен!";
const char* const msg_build_failed = "Ошибка при выполнении.";

} // namespace

// An output shapefile with its two axis files: the name itself, then its
// extension changed to "_axis.shp" and to "_text.shp".
struct Tko_selvor_form::output_names {
    explicit output_names(const String& shp)
        : file(shp), axis(ChangeFileExt(shp, "_axis.shp")), text(ChangeFileExt(shp, "_text.shp")) {}
    String file;
    String axis;
    String text;
};

// The name is refused when its shapefile's .shp, .shx or .dbf exists, or when
// an earlier output of this validation has it. Names compare as CompareText
// does: ASCII letters folded, every other byte as it is (Cyrillic letters,
// "\" against "/"). An empty name is not refused here; the build decides.
int Tko_selvor_form::check_output_name(const String& name) {
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
        const String existing = ChangeFileExt(name, extension);
        if (FileExists(existing)) {
            show_error(Format(msg_file_exists, existing, name));
            return refused;
        }
    }
    for (int i = 0; i < f_used_file_names->Count; ++i) {
        const String used = f_used_file_names->Strings[i];
        if (CompareText(used, name) == 0) {
            show_error(Format(msg_name_repeated, used));
            return refused;
        }
    }
    f_used_file_names->Add(name);
    return 0;
}

int Tko_selvor_form::check_cross_output_names(Tko_selvor_crosses_params* list) {
    for (unsigned i = 0; i < list->count(); ++i)
        if (int result = check_output_name(list->item(i)->file_name()))
            return result;
    return 0;
}

// Each step runs only while every step before it has passed; a refused input
// leaves what comes after it as an earlier click left it.
int Tko_selvor_form::validate_params() {
    f_used_file_names->Clear();
    f_params->set_document(mx_document());
    f_params->new_map()->set_name("Профиль");
    int result = check_section_params();
    if (result == 0)
        result = check_relief_params();
    if (result == 0)
        result = check_cross_params(f_pgn_panel, f_params->polygon_crosses(), f_pgn_tab_sheet);
    if (result == 0)
        result = check_cross_params(f_pln_panel, f_params->line_crosses(), f_pln_tab_sheet);
    if (result == 0)
        result = check_graph_params(f_grav_panel, f_grav_file_panel, f_grav_tab_sheet,
                                    msg_no_grav_field, f_params->grav());
    if (result == 0)
        result = check_graph_params(f_magn_panel, f_magn_file_panel, f_magn_tab_sheet,
                                    msg_no_magn_field, f_params->magn());
    return result;
}

int Tko_selvor_form::check_section_params() {
    TComInterface<Esrigeodatabase_tlb::IFeature> feature = f_sect_panel->selected_object();
    if (!feature) {
        f_page_control->ActivePage = f_sect_tab_sheet;
        show_error(msg_no_section);
        return refused;
    }
    f_params->line()->set_feature(feature);
    return 0;
}

int Tko_selvor_form::check_relief_params() {
    TComInterface<IFeatureLayer> layer(f_relief_panel->selected_layer());
    const String field = f_relief_panel->field_name();
    const char* missing = !layer                        ? msg_no_relief_layer
                          : str_is_blank(field.c_str()) ? msg_no_relief_field
                                                        : nullptr;
    if (missing) {
        f_page_control->ActivePage = f_relief_tab_sheet;
        show_error(missing);
        return refused;
    }
    Tko_selvor_relief_params* relief = f_params->relief();
    relief->set_layer(layer);
    relief->set_field_name(field);
    // Scale codes are 1 / denominator; times 100 they turn map metres into
    // paper centimetres.
    relief->set_x_scale(f_relief_scale_panel->x_scale() * 100);
    relief->set_y_scale(f_relief_scale_panel->y_scale() * 100);
    const output_names names(f_relief_file_panel->f_file_name);
    if (int result = check_output_names(names, f_relief_tab_sheet))
        return result;
    relief->set_relief_file(names.file);
    relief->set_axis_file(names.axis);
    relief->set_text_file(names.text);
    return 0;
}

int Tko_selvor_form::check_cross_params(Tko_arcmap_prfcross_panel* panel,
                                        Tko_selvor_crosses_params* list, TTabSheet* sheet) {
    panel->fill_crosses_params(list);
    const int result = check_cross_output_names(list);
    if (result)
        f_page_control->ActivePage = sheet;
    return result;
}

// A graph without a layer is disabled and nothing else of it is read; a
// blank value field is refused without a switch of tabs.
int Tko_selvor_form::check_graph_params(Tko_arcgis_layer_field_panel* panel,
                                        Tko_arcgis_shp_fn_panel* file_panel, TTabSheet* sheet,
                                        const char* blank_field_message,
                                        Tko_selvor_izolin_params* entry) {
    TComInterface<IFeatureLayer> layer(panel->selected_layer());
    if (!layer) {
        entry->set_enabled(false);
        return 0;
    }
    const String field = panel->field_name();
    if (str_is_blank(field.c_str())) {
        show_error(blank_field_message);
        return refused;
    }
    const output_names names(file_panel->f_file_name);
    entry->set_enabled(true);
    entry->set_layer(layer);
    entry->set_field_name(field);
    if (int result = check_output_names(names, sheet))
        return result;
    entry->set_graph_file(names.file);
    entry->set_axis_file(names.axis);
    entry->set_text_file(names.text);
    return 0;
}

// The file, then its axis and label files; a refusal shows the tab after
// the box.
int Tko_selvor_form::check_output_names(const output_names& names, TTabSheet* sheet) {
    int result = check_output_name(names.file);
    if (result == 0)
        result = check_output_name(names.axis);
    if (result == 0)
        result = check_output_name(names.text);
    if (result)
        f_page_control->ActivePage = sheet;
    return result;
}

void Tko_selvor_form::f_apply_buttonClick(TObject*) {
    if (validate_params()) {
        show_error(msg_params_refused);
        return;
    }
    if (run_profile(f_params) == 0) {
        show_message(msg_built);
        Close();
    } else {
        show_error(msg_build_failed);
    }
}
