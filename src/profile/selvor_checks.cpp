// The checks of "Применить" and the build that follows them.
#include "profile/selvor_checks.h"

#include "controls/arcgis_messages.h"
#include "core/str_util.h"
#include "profile/selvor_execute.h"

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

} // namespace

const char* const msg_built = "Разрез построен!";
const char* const msg_build_failed = "Ошибка при выполнении.";

const char* const selvor_default_relief_field = "ABS";
const char* const selvor_default_graph_field = "Z";
const double selvor_default_x_scale_code = 5e-06;
const double selvor_default_y_scale_code = 2e-05;

Tko_arcgis_geometry_types selvor_layer_types(Tko_selvor_page page) {
    Tko_arcgis_geometry_types types;
    if (page == selvor_polygon_page)
        types << Esrigeometry_tlb::esriGeometryPolygon;
    else
        types << Esrigeometry_tlb::esriGeometryPolyline << Esrigeometry_tlb::esriGeometryLine;
    return types;
}

// An output shapefile with its two axis files: the name itself, then its
// extension changed to "_axis.shp" and to "_text.shp".
struct Tko_selvor_checks::output_names {
    explicit output_names(const String& shp)
        : file(shp), axis(ChangeFileExt(shp, "_axis.shp")), text(ChangeFileExt(shp, "_text.shp")) {}
    String file;
    String axis;
    String text;
};

Tko_selvor_checks::Tko_selvor_checks(Tko_selvor_inputs& inputs, Tko_selvor_params& params,
                                     TStringList& used)
    : f_inputs(inputs), f_params(params), f_used(used) {}

// Each step runs only while every step before it has passed; a refused input
// leaves what comes after it as an earlier validation left it.
int Tko_selvor_checks::validate(Esriarcmapui_tlb::IMxDocument* document) {
    f_used.Clear();
    f_params.set_document(document);
    f_params.new_map()->set_name("Профиль");
    int result = check_section();
    if (result == 0)
        result = check_relief();
    if (result == 0)
        result = check_crosses(selvor_polygon_page, f_params.polygon_crosses());
    if (result == 0)
        result = check_crosses(selvor_line_page, f_params.line_crosses());
    if (result == 0)
        result = check_graph(selvor_grav_page, msg_no_grav_field, f_params.grav());
    if (result == 0)
        result = check_graph(selvor_magn_page, msg_no_magn_field, f_params.magn());
    return result;
}

int Tko_selvor_checks::check_section() {
    Tko_feature_ptr feature = f_inputs.section_object();
    if (!feature) {
        f_inputs.show_page(selvor_section_page);
        show_error(msg_no_section);
        return refused;
    }
    f_params.line()->set_feature(feature);
    return 0;
}

int Tko_selvor_checks::check_relief() {
    Tko_feature_layer_ptr layer = f_inputs.relief_layer();
    const String field = layer ? f_inputs.relief_field() : String();
    const char* missing = !layer                        ? msg_no_relief_layer
                          : str_is_blank(field.c_str()) ? msg_no_relief_field
                                                        : nullptr;
    if (missing) {
        f_inputs.show_page(selvor_relief_page);
        show_error(missing);
        return refused;
    }
    Tko_selvor_relief_params* relief = f_params.relief();
    relief->set_layer(layer);
    relief->set_field_name(field);
    // Scale codes are 1 / denominator; times 100 they turn map metres into
    // paper centimetres.
    relief->set_x_scale(f_inputs.x_scale_code() * 100);
    relief->set_y_scale(f_inputs.y_scale_code() * 100);
    const output_names names(f_inputs.relief_file());
    if (int result = check_output_names(names, selvor_relief_page))
        return result;
    relief->set_relief_file(names.file);
    relief->set_axis_file(names.axis);
    relief->set_text_file(names.text);
    return 0;
}

int Tko_selvor_checks::check_crosses(Tko_selvor_page page, Tko_selvor_crosses_params* list) {
    f_inputs.fill_crosses(page, list);
    const int result = check_selvor_cross_output_names(f_used, list);
    if (result)
        f_inputs.show_page(page);
    return result;
}

// A graph without a layer is disabled and nothing else of it is read; a
// blank value field is refused without a switch of pages.
int Tko_selvor_checks::check_graph(Tko_selvor_page page, const char* blank_field_message,
                                   Tko_selvor_izolin_params* entry) {
    Tko_feature_layer_ptr layer = f_inputs.graph_layer(page);
    if (!layer) {
        entry->set_enabled(false);
        return 0;
    }
    const String field = f_inputs.graph_field(page);
    if (str_is_blank(field.c_str())) {
        show_error(blank_field_message);
        return refused;
    }
    const output_names names(f_inputs.graph_file(page));
    entry->set_enabled(true);
    entry->set_layer(layer);
    entry->set_field_name(field);
    if (int result = check_output_names(names, page))
        return result;
    entry->set_graph_file(names.file);
    entry->set_axis_file(names.axis);
    entry->set_text_file(names.text);
    return 0;
}

// The file, then its axis and label files; a refusal shows the page after
// the box.
int Tko_selvor_checks::check_output_names(const output_names& names, Tko_selvor_page page) {
    int result = check_selvor_output_name(f_used, names.file);
    if (result == 0)
        result = check_selvor_output_name(f_used, names.axis);
    if (result == 0)
        result = check_selvor_output_name(f_used, names.text);
    if (result)
        f_inputs.show_page(page);
    return result;
}

// The name is refused when its shapefile's .shp, .shx or .dbf exists, or when
// an earlier output of this validation has it. Names compare as CompareText
// does: ASCII letters folded, every other byte as it is (Cyrillic letters,
// "\" against "/"). An empty name is not refused here; the build decides.
int check_selvor_output_name(TStringList& used, const String& name) {
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
        const String existing = ChangeFileExt(name, extension);
        if (FileExists(existing)) {
            show_error(Format(msg_file_exists, existing, name));
            return refused;
        }
    }
    for (int i = 0; i < used.Count; ++i) {
        const String earlier = used.Strings[i];
        if (CompareText(earlier, name) == 0) {
            show_error(Format(msg_name_repeated, earlier));
            return refused;
        }
    }
    used.Add(name);
    return 0;
}

int check_selvor_cross_output_names(TStringList& used, Tko_selvor_crosses_params* list) {
    for (unsigned i = 0; i < list->count(); ++i)
        if (int result = check_selvor_output_name(used, list->item(i)->file_name()))
            return result;
    return 0;
}

void show_selvor_params_refused() {
    show_error(msg_params_refused);
}

int run_selvor_build(Tko_selvor_params& params) {
    const int result = run_profile(&params);
    if (result == 0)
        show_message(msg_built);
    else
        show_error(msg_build_failed);
    return result;
}
