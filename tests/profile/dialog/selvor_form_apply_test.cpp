// "Применить": the refused inputs with their boxes and tab switches, the
// parameter set after a validation, and the build run inside the click.
#include <filesystem>
#include <fstream>

#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_layer_object_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "controls/vcl_path.h"
#include "controls/vcl_scale_panel.h"
#include "dialog_test_support.h"
#include "ko_host_standin.h"
#include "profile/prfcross_panel.h"
#include "profile/selvor_params.h"
#include "support/command.h"

using namespace dialog_test;
using namespace Esricarto_tlb;
using namespace Esrigeodatabase_tlb;

namespace {

// The box texts as the dialog must show them; the tests compare whole vectors of strings, so they
// must match exactly.
const std::string no_section = "Не задана линия профиля.";
const std::string no_relief_layer = "Не задан слой изолиний рельефа.";
const std::string no_relief_field = "Не задано поле значений изолиний рельефа.";
const std::string no_grav_field = "Не задано поле значений изолиний гравитационного поля.";
const std::string no_magn_field = "Не задано поле значений изолиний магнитного поля.";
const std::string refused = "Ошибка при задании параметров.";

// file is the file that already exists and name is the .shp name it belongs to. For example, a
// leftover relief .dbf gives exists(g + "\\ramr\\ramrl.dbf", g + "\\ramr\\ramrl.shp").
std::string exists(const std::string& file, const std::string& name) {
    return "Файл \"" + file + "\" уже существует.\n Удалите его. Или задайте другое имя вместо \"" +
           name + "\".";
}

// The refusal cases show that name is the spelling of the first use. A crossing given as
// RAMR\RAMRL_AXIS.shp is reported with the relief's lower-case axis name.
std::string repeated(const std::string& name) {
    return "Имя файла \"" + name +
           "\" используется более одного раза при задании параметров.\n Сделайте все имена "
           "файлов разными.";
}

// An empty file at a path under the sample copy ("\" separators allowed).
void touch(const sample_copy& sample, std::string tail) {
    // This lets the tail join sample.path's Linux form, e.g. "geols1\ramr\ramrl.dbf" becomes
    // "geols1/ramr/ramrl.dbf".
    for (char& c : tail)
        if (c == '\\')
            c = '/';
    const std::filesystem::path path = sample.path(tail);
    // A fresh copy has no geols1, so the parent folders are made first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path.string()) << "";
}

// The row checked and given that name through the file picker.
void check_as(Tko_arcmap_prfcross_panel* panel, const std::string& layer, const std::string& file) {
    // An ASSERT in a void helper returns only from the helper; the calling lambda goes on to its
    // next line.
    ASSERT_TRUE(check_row(panel, layer)) << layer;
    ASSERT_TRUE(pick_file(panel->f_file_panel->f_browse_button, file)) << file;
}

// Objects are compared by identity because two interface pointers to one object differ as raw
// pointers. The result is used only for comparison.
IUnknown* host_document(Esriframework_tlb::IApplication* app) {
    TComInterface<Esriframework_tlb::IDocument> document;
    app->get_Document(&document);
    return identity(document);
}

} // namespace

TEST(SelvorFormApply, RefusedInputsWithTheirBoxesAndTabs) {
    sample_copy sample;
    // The dialog's form of <temp>/sample/geols1, with "\" separators.
    const std::string g = sample.geols1();
    const std::string relief = g + "\\ramr\\ramrl.shp";
    const std::string axis = g + "\\ramr\\ramrl_axis.shp";
    struct refusal {
        const char* what;
        std::function<void(Tko_selvor_form&)> act;
        std::vector<std::string> boxes; // empty: the input passes
        const char* page;               // the active page afterwards
    };
    // Each case acts on a freshly opened dialog. The magnetic tab is then made active, so a page
    // of "Магнитка" means the refusal switched no tab.
    const std::vector<refusal> cases = {
        {"no section object",
         [](Tko_selvor_form& f) {
             // Picking entry 0 leaves no section object, as the expected box shows.
             ASSERT_TRUE(ko_vcl::pick(f.f_sect_panel->f_objects_combo_box->f_combo_box, 0));
         },
         {no_section, refused},
         "Линия разреза"},
        {"no relief layer",
         [](Tko_selvor_form& f) { ASSERT_TRUE(pick_layer(f.f_relief_panel, "Не выбран")); },
         {no_relief_layer, refused},
         "Рельеф"},
        {"no relief field",
         [](Tko_selvor_form& f) { ASSERT_TRUE(pick_field(f.f_relief_panel, "Не выбрано")); },
         {no_relief_field, refused},
         "Рельеф"},
        {"the relief's .dbf exists: named first",
         [&](Tko_selvor_form&) { touch(sample, "geols1/ramr/ramrl.dbf"); },
         {exists(g + "\\ramr\\ramrl.dbf", relief), refused},
         "Рельеф"},
        {"the relief's axis .shx exists",
         [&](Tko_selvor_form&) { touch(sample, "geols1/ramr/ramrl_axis.shx"); },
         {exists(g + "\\ramr\\ramrl_axis.shx", axis), refused},
         "Рельеф"},
        {"a crossing named as the relief's axis file, ASCII case aside",
         [&](Tko_selvor_form& f) {
             // This differs from the relief's axis name only in ASCII case, and it is refused as a
             // repeat.
             check_as(f.f_pgn_panel, "Стратиграфия", g + "\\RAMR\\RAMRL_AXIS.shp");
         },
         {repeated(axis), refused},
         "Засечки полигонов"},
        {"a name that exists and repeats one: the file is named",
         [&](Tko_selvor_form& f) {
             // The name both exists and repeats the relief's name; the case pins that the existing
             // file is the one reported.
             touch(sample, "geols1/RAMR/ramrl.dbf");
             check_as(f.f_pln_panel, "Разломы", g + "\\RAMR\\ramrl.shp");
         },
         {exists(g + "\\RAMR\\ramrl.dbf", g + "\\RAMR\\ramrl.shp"), refused},
         "Засечки линий"},
        {"two checked crossings never current: two empty names",
         [](Tko_selvor_form& f) {
             // Both rows are checked from code, so neither becomes current. They reach the check
             // with the same empty name and collide with each other.
             TCheckListBox* list = f.f_pln_panel->f_layers_list->f_check_list_box;
             list->Checked[row_of(f.f_pln_panel, "Разломы")] = true;
             list->Checked[row_of(f.f_pln_panel, "Рудные жилы")] = true;
         },
         {repeated(""), refused},
         "Засечки линий"},
        {"names differing in Cyrillic case or in the separator pass",
         [&](Tko_selvor_form& f) {
             // These names differ from the relief's name and from each other only in Cyrillic case
             // or in a "/" separator, and all of them pass. Only ASCII case is folded, and
             // separators count as written.
             check_as(f.f_pgn_panel, "Стратиграфия", g + "\\Разрез.shp");
             check_as(f.f_pln_panel, "Разломы", g + "\\РАЗРЕЗ.shp");
             check_as(f.f_pln_panel, "Рудные жилы", g + "/ramr/ramrl.shp");
         },
         {},
         "Магнитка"},
        {"a gravity picker at \"Не выбран\": its file is not looked at",
         [&](Tko_selvor_form& f) {
             // A leftover gravity .shp would refuse the input if a gravity layer were chosen; with
             // none chosen, the input passes.
             touch(sample, "geols1/gfys/gravl.shp");
             ASSERT_TRUE(pick_layer(f.f_grav_panel, "Не выбран"));
         },
         {},
         "Магнитка"},
        {"the gravity graph's label file exists: the gravity tab",
         [&](Tko_selvor_form&) { touch(sample, "geols1/gfys/gravl_text.dbf"); },
         {exists(g + "\\gfys\\gravl_text.dbf", g + "\\gfys\\gravl_text.shp"), refused},
         "Гравика"},
        {"a magnetic file named as the gravity file: the magnetic tab",
         [&](Tko_selvor_form& f) {
             // This differs from the gravity file only in the ASCII case of its folder and file
             // name.
             ASSERT_TRUE(pick_file(f.f_magn_file_panel->f_browse_button, g + "\\GFYS\\GRAVL.shp"));
         },
         {repeated(g + "\\gfys\\gravl.shp"), refused},
         "Магнитка"},
        {"a gravity layer without a value field: no tab switch",
         [](Tko_selvor_form& f) { ASSERT_TRUE(pick_field(f.f_grav_panel, "Не выбрано")); },
         {no_grav_field, refused},
         "Магнитка"},
        {"a magnetic layer without a value field",
         [](Tko_selvor_form& f) { ASSERT_TRUE(pick_field(f.f_magn_panel, "Не выбрано")); },
         {no_magn_field, refused},
         "Магнитка"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before run_dialog, so its record covers the whole dialog session and texts()
        // can read it afterwards.
        message_boxes boxes;
        // The page shown while each box is up.
        std::vector<std::string> pages;
        run_dialog(sample.application(), [&](Tko_selvor_form& form) {
            c.act(form);
            // Set after the act, so the act's own tab changes do not count and every case starts
            // from the same page.
            form.f_page_control->ActivePage = form.f_magn_tab_sheet;
            // set_message_box_handler returns the previous handler, kept in record. Each box is
            // then paired with the page shown while it is up and still passed on to be recorded.
            ko_win::message_box_handler record =
                ko_win::set_message_box_handler([&](const ko_win::message_box_call& call) {
                    pages.push_back(String(form.f_page_control->ActivePage->Caption));
                    return record(call);
                });
            // Inputs that pass are checked through validate_params rather than the button. A
            // successful apply would go on to build and close the dialog.
            if (c.boxes.empty()) {
                EXPECT_EQ(form.validate_params(), 0);
            } else {
                ASSERT_TRUE(ko_vcl::click(form.f_apply_button));
                EXPECT_FALSE(form.ko_closed());
            }
            // Restored inside the callback, while record is still alive, so boxes shown after this
            // point skip the page capture.
            ko_win::set_message_box_handler(record);
            EXPECT_EQ(String(form.f_page_control->ActivePage->Caption), c.page);
        });
        EXPECT_EQ(texts(boxes), c.boxes);
        // A missing section, relief layer or relief field shows its tab
        // before its box; a refused name shows its tab after the box.
        if (!c.boxes.empty()) {
            // Only the first box tells whether the tab switch came before or after it.
            const bool tab_first = c.boxes[0] == no_section || c.boxes[0] == no_relief_layer ||
                                   c.boxes[0] == no_relief_field;
            // For example, a missing relief field gives {"Рельеф", "Рельеф"}. A leftover relief
            // .dbf gives {"Магнитка", "Рельеф"}, because its box is up while the magnetic tab
            // still shows.
            EXPECT_EQ(pages, (std::vector<std::string>{tab_first ? c.page : "Магнитка", c.page}));
        }
        for (const std::string& caption : captions(boxes))
            EXPECT_EQ(caption, "Ошибка!");
        // Removes the files touch made, so the next case starts with no existing outputs.
        std::filesystem::remove_all(sample.path("geols1"));
    }
}

TEST(SelvorFormApply, TheParameterSetAfterAValidation) {
    sample_copy sample;
    const std::string g = sample.geols1();
    run_dialog(sample.application(), [&](Tko_selvor_form& form) {
        check_as(form.f_pln_panel, "Разломы", g + "\\faults.shp");
        // The references taken below point into f_params and are read again after later
        // validations, so one parameter set is updated in place.
        ASSERT_EQ(form.validate_params(), 0);
        const Tko_selvor_params& p = *form.f_params;
        EXPECT_EQ(identity(p.document()), host_document(sample.application()));
        EXPECT_EQ(p.new_map()->name(), "Профиль");
        EXPECT_EQ(identity(p.line()->feature()), identity(form.f_sect_panel->selected_object()));
        const Tko_selvor_relief_params& r = *p.relief();
        EXPECT_EQ(identity(r.layer()), identity(form.f_relief_panel->selected_layer()));
        EXPECT_EQ(r.field_name(), "ABS");
        // Written as the same product of literals, so the doubles compare exactly.
        EXPECT_EQ(r.x_scale(), 5e-06 * 100);
        EXPECT_EQ(r.y_scale(), 2e-05 * 100);
        EXPECT_EQ(r.relief_file(), g + "\\ramr\\ramrl.shp");
        EXPECT_EQ(r.axis_file(), g + "\\ramr\\ramrl_axis.shp");
        EXPECT_EQ(r.text_file(), g + "\\ramr\\ramrl_text.shp");
        EXPECT_EQ(p.polygon_crosses()->count(), 0u);
        ASSERT_EQ(p.line_crosses()->count(), 1u);
        EXPECT_EQ(p.line_crosses()->item(0)->file_name(), g + "\\faults.shp");
        const Tko_selvor_izolin_params& grav = *p.grav();
        EXPECT_TRUE(grav.enabled());
        EXPECT_EQ(grav.field_name(), "Z");
        EXPECT_EQ(grav.graph_file(), g + "\\gfys\\gravl.shp");
        EXPECT_EQ(grav.axis_file(), g + "\\gfys\\gravl_axis.shp");
        EXPECT_EQ(grav.text_file(), g + "\\gfys\\gravl_text.shp");
        EXPECT_EQ(p.magn()->graph_file(), g + "\\gfys\\magnl.shp");
        // After the next validation the gravity graph is off and the count drops to 7. The
        // difference of 3 matches its graph, axis and text files.
        EXPECT_EQ(form.f_used_file_names->Count, 10);

        // Another scale; the gravity graph switched off keeps its earlier
        // settings but is disabled.
        ASSERT_TRUE(show_tab_of(form.f_relief_scale_panel));
        ASSERT_TRUE(ko_vcl::pick(form.f_relief_scale_panel->f_x_scale_panel->f_code_combo_box,
                                 "1 : 25 000"));
        ASSERT_TRUE(pick_layer(form.f_grav_panel, "Не выбран"));
        ASSERT_EQ(form.validate_params(), 0);
        EXPECT_EQ(r.x_scale(), 4e-05 * 100);
        // Disabled, yet its layer and file names from the earlier validation are kept.
        EXPECT_FALSE(grav.enabled());
        EXPECT_TRUE(grav.layer());
        EXPECT_EQ(grav.graph_file(), g + "\\gfys\\gravl.shp");
        EXPECT_EQ(form.f_used_file_names->Count, 7);

        // A refusal leaves what comes after the refused input as it was.
        ASSERT_TRUE(pick_file(form.f_relief_file_panel->f_browse_button, g + "\\other.shp"));
        ASSERT_TRUE(show_tab_of(form.f_sect_panel));
        ASSERT_TRUE(ko_vcl::pick(form.f_sect_panel->f_objects_combo_box->f_combo_box, 0));
        message_boxes boxes;
        // 10 is the refused result. The refusal stops before the relief settings are written, so r
        // keeps its earlier file name and the crossings stay as they were.
        EXPECT_EQ(form.validate_params(), 10);
        EXPECT_EQ(r.relief_file(), g + "\\ramr\\ramrl.shp");
        EXPECT_EQ(p.line_crosses()->count(), 1u);
    });
}

TEST(SelvorFormApply, ApplyBuildsWhatTheBuildCommandBuilds) {
    // Two copies let the dialog and the command-line build write into separate trees that can be
    // compared file by file.
    sample_copy dialog_copy;
    sample_copy command_copy;
    message_boxes boxes;
    LONG section = -1;
    bool closed = false;
    run_dialog(dialog_copy.application(), [&](Tko_selvor_form& form) {
        // The section object's OID is kept so the command builds the same object.
        form.f_sect_panel->selected_object()->get_OID(&section);
        for (const char* layer : {"Стратиграфия", "Тектонические зоны", "Интрузии"})
            ASSERT_TRUE(check_row(form.f_pgn_panel, layer));
        for (const char* layer : {"Разломы", "Рудные жилы", "Прочие разрывы"})
            ASSERT_TRUE(check_row(form.f_pln_panel, layer));
        // Validation and the build both run inside the click; on success the dialog closes itself.
        ASSERT_TRUE(ko_vcl::click(form.f_apply_button));
        closed = form.ko_closed();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Разрез построен!"});
    EXPECT_EQ(captions(boxes), std::vector<std::string>{"Сообщение"});
    // Flushed before the output trees are listed and compared.
    ko_host::flush_shapefiles();

    int status = -1;
    // The host's build command runs in the second copy with the same document, section layer and
    // object, plus the sample's shared arguments.
    const std::string output =
        run("cd '" + command_copy.path("") + "' && '" + KO_HOST_EXE +
                "' build --document document.json --section-layer sectl --section-oid " +
                std::to_string(section) + ko_test::sample_build_arguments,
            &status);
    ASSERT_EQ(status, 0) << output;

    const std::vector<std::string> built = ko_test::files_under(dialog_copy.path("geols1"));
    EXPECT_EQ(built, ko_test::files_under(command_copy.path("geols1")));
    // Five files of each host shapefile (with .prj and .cpg), four of each
    // axis file.
    EXPECT_EQ(built.size(), 9u * 5 + 6 * 4);
    for (const std::string& file : built)
        EXPECT_EQ(ko_test::build_content(dialog_copy.path("geols1/" + file)),
                  ko_test::build_content(command_copy.path("geols1/" + file)))
            << file;
    // The relief as an independent reader sees it.
    EXPECT_NE(ogrinfo(dialog_copy.path("geols1/ramr/ramrl.shp")).find("Feature Count: 2"),
              std::string::npos);
}

TEST(SelvorFormApply, AFailedBuildLeavesTheDialogOpenAndItsFilesRefuseTheNames) {
    sample_copy sample;
    const std::string g = sample.geols1();
    message_boxes boxes;
    run_dialog(sample.application(), [&](Tko_selvor_form& form) {
        // The first crossing gets its default name; the second is checked
        // from code, never current, and reaches the build without a name.
        ASSERT_TRUE(check_row(form.f_pgn_panel, "Стратиграфия"));
        // Checked from code, so this crossing never becomes current and reaches the build with an
        // empty name. The build then fails.
        form.f_pgn_panel->f_layers_list->f_check_list_box
            ->Checked[row_of(form.f_pgn_panel, "Интрузии")] = true;
        // Set beforehand so the check below shows that the failure switched no tab.
        form.f_page_control->ActivePage = form.f_pgn_tab_sheet;
        ASSERT_TRUE(ko_vcl::click(form.f_apply_button));
        EXPECT_FALSE(form.ko_closed());
        EXPECT_EQ(texts(boxes), std::vector<std::string>{"Ошибка при выполнении."});
        EXPECT_EQ(form.f_page_control->ActivePage.get(), form.f_pgn_tab_sheet);
        // After a failed build the output names and the section folder are kept as they were,
        // along with the checks.
        EXPECT_EQ(form.f_relief_file_panel->f_file_name, g + "\\ramr\\ramrl.shp");
        EXPECT_EQ(form.f_sect_path_panel->path(), g);
        EXPECT_TRUE(
            form.f_pgn_panel->f_layers_list->is_checked(row_of(form.f_pgn_panel, "Интрузии")));

        // The file of the first crossing stays; the same names again are
        // refused.
        ko_host::flush_shapefiles();
        // The first crossing's shapefile, written before the failure, stays on disk.
        ASSERT_TRUE(file_exists(sample.path("geols1/STRA/STRA_units.shp")));
        boxes.calls.clear();
        // Starting from the section tab lets the refusal's switch to the crossings tab be seen.
        form.f_page_control->ActivePage = form.f_sect_tab_sheet;
        ASSERT_TRUE(ko_vcl::click(form.f_apply_button));
        const std::string stra = g + "\\STRA\\STRA_units.shp";
        // The .shp itself exists and is also the name given, so both arguments are the same path.
        EXPECT_EQ(texts(boxes), (std::vector<std::string>{exists(stra, stra), refused}));
        EXPECT_EQ(form.f_page_control->ActivePage.get(), form.f_pgn_tab_sheet);
        EXPECT_FALSE(form.ko_closed());
    });
}
