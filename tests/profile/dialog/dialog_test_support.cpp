/*
 * Helpers that let a test drive the profile dialog as a user would. A global gtest environment
 * loads the form-resource module and makes it the resource instance before the tests run, then
 * undoes both afterwards. run_dialog installs a modal handler that gives the dialog to the test's
 * callback and any other modal form to an optional second callback, then shows the dialog. Each
 * control action first brings the control's tab to the front, then clicks, checks or picks, and
 * reports success as a bool so tests can ASSERT on it. sample_copy copies the sample tree into a
 * temporary folder and opens its document there.
 */
#include "dialog_test_support.h"

#include <filesystem>

#include "controls/arcgis_layer_field_panel.h"
#include "controls/arcgis_shp_fn_panel.h"
#include "ko_host_standin.h"
#include "ko_win_standin.h"
#include "profile/prfcross_panel.h"
#include "support/ansi_path.h"

namespace dialog_test {
namespace {

// The dialog's form resource is read from the resource module, here a small
// module of its own.
class form_module : public ::testing::Environment {
public:
    void SetUp() override {
        // LoadLibraryA takes a narrow string, so the module's path is converted to its ANSI form
        // first.
        module =
            LoadLibraryA(ko_win::ansi_path(ko_test::ansi_path_to(KO_SELVOR_FORM_MODULE)).c_str());
        ASSERT_NE(module, nullptr);
        // Forms look up their resources through this instance, so it must be set before any dialog
        // is created.
        ko_vcl::set_resource_instance(module);
    }
    void TearDown() override {
        // Reset before the module is freed, so no lookup can reach a module that has been
        // unloaded.
        ko_vcl::set_resource_instance(nullptr);
        FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

// Registered during static initialisation, before the test runner starts; gtest owns the
// environment from here on.
const auto* environment = ::testing::AddGlobalTestEnvironment(new form_module);

} // namespace

void run_dialog(Esriframework_tlb::IApplication* app,
                const std::function<void(Tko_selvor_form& form)>& user,
                const std::function<void(TCustomForm* form)>& other) {
    // The handler is scoped to this call, so it covers the modal forms shown while
    // show_profile_dialog runs. Forms that are not the dialog are left alone when other is empty.
    ko_vcl::scoped_modal_handler handler([&](TCustomForm* form) {
        if (auto* dialog = dynamic_cast<Tko_selvor_form*>(form)) {
            user(*dialog);
            // The close button is clicked only if the callback left the dialog open, so
            // show_profile_dialog can return either way.
            if (!dialog->ko_closed())
                ko_vcl::click(dialog->f_close_button);
        } else if (other)
            other(form);
    });
    show_profile_dialog(app);
}

sample_copy::sample_copy() {
    // Each test works on its own tree under <temp>/sample, so the sample itself never changes.
    std::filesystem::copy(KO_SAMPLE_DIR, f_root.path("/sample"),
                          std::filesystem::copy_options::recursive);
    f_application = ko_host::open_document(path("document.json"));
}

// Only the separators change, e.g. /tmp/x/sample/geols1 becomes \tmp\x\sample\geols1. The folder
// need not exist.
std::string sample_copy::geols1() const {
    std::string folder = path("geols1");
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    return folder;
}

bool show_tab_of(TControl* control) {
    // Stops at the nearest tab sheet above the control. If that page is already active the result
    // is true without a click; otherwise it is whatever choosing the tab returns.
    for (TControl* c = control; c; c = c->GetParent())
        if (auto* sheet = dynamic_cast<TTabSheet*>(c))
            return sheet->GetPageControl()->GetActivePage() == sheet ||
                   ko_vcl::choose_tab(sheet->GetPageControl(), sheet);
    return true;
}

int row_of(Tko_arcmap_prfcross_panel* panel, const std::string& layer_name) {
    TCheckListBox* list = panel->f_layers_list->f_check_list_box;
    // The first row whose text matches exactly wins. A layer the panel filtered out, such as a
    // line layer on a polygon panel, gives -1.
    for (int i = 0; i < list->Items->Count; ++i)
        if (list->Items->Strings[i] == layer_name)
            return i;
    return -1;
}

bool check_row(Tko_arcmap_prfcross_panel* panel, const std::string& layer_name) {
    const int row = row_of(panel, layer_name);
    // The order matters: an unlisted layer returns false without switching tabs. The toggle flips
    // the check, so two calls uncheck the row again.
    return row >= 0 && show_tab_of(panel) &&
           ko_vcl::toggle_check(panel->f_layers_list->f_check_list_box, row);
}

bool select_row(Tko_arcmap_prfcross_panel* panel, const std::string& layer_name) {
    const int row = row_of(panel, layer_name);
    return row >= 0 && show_tab_of(panel) &&
           ko_vcl::select_row(panel->f_layers_list->f_check_list_box, row);
}

bool pick_layer(Tko_arcgis_layer_field_panel* panel, const std::string& item) {
    return show_tab_of(panel) && ko_vcl::pick(panel->f_layers_combo_box->f_combo_box, item);
}

bool pick_field(Tko_arcgis_layer_field_panel* panel, const std::string& item) {
    return show_tab_of(panel) && ko_vcl::pick(panel->f_fields_combo_box->f_combo_box, item);
}

bool pick_file(TButton* browse_button, const std::string& name) {
    // Installed before the click, since the click is what opens the file dialog. It sets the name,
    // confirms, and is removed when this function returns.
    ko_vcl::scoped_file_dialog_handler handler([&](TOpenDialog* dialog, bool) {
        dialog->FileName = name;
        return true;
    });
    return show_tab_of(browse_button) && ko_vcl::click(browse_button);
}

std::vector<std::string> texts(const message_boxes& boxes) {
    std::vector<std::string> result;
    for (const ko_win::message_box_call& call : boxes.calls)
        result.push_back(call.text);
    return result;
}

std::vector<std::string> captions(const message_boxes& boxes) {
    std::vector<std::string> result;
    for (const ko_win::message_box_call& call : boxes.calls)
        result.push_back(call.caption);
    return result;
}

} // namespace dialog_test
