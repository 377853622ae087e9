// What the profile dialog's tests share: the module with the dialog's form
// resource (loaded for the whole program), the dialog opened through
// show_profile_dialog with a test playing the user, copies of the generated
// sample document, and the user's actions on the dialog's controls.
#pragma once

#include <functional>
#include <string>

#include <utilcls.h>

#include "esri_com/esriframework_tlb.h"
#include "ko_vcl_standin.h"
#include "profile/selvor_form.h"
#include "profile_test_support.h"

class Tko_arcmap_prfcross_panel;
class Tko_arcgis_layer_field_panel;

namespace dialog_test {

using namespace profile_test;

// Opens the dialog for the application (which may be null) and hands it to
// the user; "Закрыть" closes it when the user leaves it open.
// A form that the dialog opens in turn (the folder picker) goes to other.
void run_dialog(Esriframework_tlb::IApplication* app,
                const std::function<void(Tko_selvor_form& form)>& user,
                const std::function<void(TCustomForm* form)>& other = nullptr);

// A copy of the generated sample document in a temporary folder, opened.
class sample_copy {
public:
    sample_copy();
    Esriframework_tlb::IApplication* application() const { return f_application; }
    // A path under the copy, Linux form.
    std::string path(const std::string& tail) const { return f_root.path("/sample/" + tail); }
    // The folder that the dialog derives from the section layer's
    // workspace, as the dialog writes it ("\" separators, ANSI).
    std::string geols1() const;

private:
    temp_folder f_root;
    TComInterface<Esriframework_tlb::IApplication> f_application;
};

// A user reaches a control on a tab only after clicking the tab: the tab of
// the control is chosen unless it is shown (true for a control on no tab).
bool show_tab_of(TControl* control);

// The user's actions (each on the control's tab): the row of the layer shown under that name in a
// crossing panel's list (-1 when there is none), a check-box click on it,
// and a pick in a layer-field panel's layer or field list.
int row_of(Tko_arcmap_prfcross_panel* panel, const std::string& layer_name);
bool check_row(Tko_arcmap_prfcross_panel* panel, const std::string& layer_name);
bool select_row(Tko_arcmap_prfcross_panel* panel, const std::string& layer_name);
bool pick_layer(Tko_arcgis_layer_field_panel* panel, const std::string& item);
bool pick_field(Tko_arcgis_layer_field_panel* panel, const std::string& item);
// A name typed into a file picker's save dialog and confirmed.
bool pick_file(TButton* browse_button, const std::string& name);

// The texts of the recorded boxes, and their captions, in order.
std::vector<std::string> texts(const message_boxes& boxes);
std::vector<std::string> captions(const message_boxes& boxes);

} // namespace dialog_test
