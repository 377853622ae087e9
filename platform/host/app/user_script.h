// A user script: the user's part in the modal dialogs of one click, as a
// list of steps that name tabs, controls and items as a user sees them.
//
//   [ {"folder": "area1", "in": "Папка разреза"},
//     {"tab": "Засечки линий"},
//     {"check": "Разломы", "in": "Список слоёв"},
//     {"select": "Разломы", "in": "Список слоёв"},
//     {"file": "out/faults.shp", "in": "Выходной файл"},
//     {"tab": "Магнитка"},
//     {"pick": "Не выбран", "in": "Слой изолиний"},
//     {"click": "Применить"} ]
//
// tab: chooses the tab of that caption. click: clicks the button of that
// caption. pick: picks the item of that text in a drop-down list. check,
// uncheck: sets the check box of a list's item as asked (toggling it only
// when it differs); select: clicks the item's row. An item is named by its
// text exactly, else with ASCII letter case ignored; a text that names more
// than one item of the list (two objects or layers of one name, an object
// "Не выбран" beside the list's own) is refused, naming the items. file:
// clicks the "..." button of a file name's row and answers the save dialog
// with the file, which must have a file name (refused when the script is
// read: a name ending with a separator, ".", "..", or an extension alone
// such as ".shp"); folder: clicks the "..." button of a folder's row and
// walks the folder picker to the folder, which must exist, then confirms
// it.
//
// "in", in any step but tab (a tab is named by its own caption), names a
// caption on the form shown, and the step acts only on a control of its
// kind that the caption labels: a frame's caption (a group box) labels
// every control the frame holds; any other caption (a label, or the caption
// part of a captioned row) labels the row it stands in, the controls of its
// parent. So "Папка разреза" labels the section folder's edit and "..."
// button and no drop-down list; a step whose caption labels no control of
// its kind is refused, naming the captions on the form shown that label
// one. Where a caption labels several (a frame), the first in the form's
// order is meant; without "in", the first such control of the form.
//
// Texts are UTF-8 and must convert exactly to the ANSI code page the
// dialog shows its texts in: a text that does not is refused, saying how the
// dialog shows it, with '?' for each character the code page lacks (a layer
// "Магнитка ΔT" is listed as "Магнитка ?T", and a step names it so); a path
// is refused as a path. Relative files and folders are taken from the folder
// click is called in. `ko_host click --help` gives the same list in short.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <utilcls.h>
#include <vcl.h>

#include "esri_com/esricarto_tlb.h"
#include "esri_com/esriframework_tlb.h"
#include "ko_vcl_standin.h"
#include "ko_win_standin.h"

namespace ko_host_app {

struct user_step {
    std::string action; // tab, click, pick, check, uncheck, select, file, folder
    std::string value;
    std::string in;
    std::string text; // the step as written, for messages
    // value and in as the dialog's texts, in the ANSI code page: converted
    // exactly when the step is read, where a path with a control character
    // is refused too. A path reaches the system when its step is played,
    // made absolute from the current folder then.
    std::string value_ansi;
    std::string in_ansi;
};

// A script that cannot be read: the message names the file and the step.
class script_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the script in time in proportion to its length.
std::vector<user_step> read_user_script(const std::string& path);
// Without a script the user accepts the defaults and applies them.
std::vector<user_step> default_user_script();

// Plays the user while it lives: runs the steps in the modal forms as they
// come up (a form that a step opens, such as the folder picker, gets the
// steps that follow), answers the save dialogs of file steps, and prints
// every message box with its caption, answering OK (or yes). A step that
// cannot be performed ends the play: the open forms are closed and the
// failure names the step. So does a step left when the dialog has closed:
// finish tells, once the command has returned. A step naming an item that a
// list lacks, where the focus map the dialog works on holds no layer of that
// name and another map of the application's document does, says so.
//
// Each click that ran a build (the system's box of its outcome tells) is
// told as it ends, as ko_host build tells its build (build_report.h): a
// later step never hides it. A build the system reported built with an
// output not whole fails the play; an Apply whose outputs would go under a
// folder the code page cannot hold is refused before it is clicked; an
// interruption ends the play before its next step.
class user_player {
public:
    // The application holds the document the dialog works on.
    user_player(std::vector<user_step> steps, Esriframework_tlb::IApplication* application);
    ~user_player();
    user_player(const user_player&) = delete;
    user_player& operator=(const user_player&) = delete;

    // Fails the play when a step was never played.
    void finish();
    bool failed() const { return !f_failure.empty(); }
    const std::string& failure() const { return f_failure; }
    // The failure is a refusal of the user's input before a build: an Apply
    // whose outputs would go under a folder the code page cannot hold.
    bool refused() const { return f_refused; }
    // The first step that ran a build that failed, as told when it ended
    // ("step 3 {...}"); empty when every build the play ran was built. A
    // later step that builds or closes the dialog does not undo it.
    const std::string& failed_build() const { return f_failed_build; }

private:
    void on_modal(TCustomForm* form);
    bool on_file_dialog(TOpenDialog* dialog, bool save);
    void perform(TCustomForm* form, const user_step& step);
    void click(TCustomForm* form, const user_step& step);
    void tell_build(const user_step& step);
    void check_section_folder(TCustomForm* form) const;
    void answer_folder(TCustomForm* form);
    void browse(TCustomForm* form, const user_step& step, std::string& pending);
    void note_box(const std::string& text);
    // "; step 3 showed: [caption] text ...", the boxes of the last step that
    // showed any; empty when none did.
    std::string last_boxes() const;
    // "; on the tab ..., "..." has no field picked ...; the value fields of
    // its layer ...: ..." for each field list of the form left at "Не
    // выбрано"; empty when none is.
    std::string unpicked_fields(TCustomForm* form) const;
    // "; the dialog works on the focus map ..., which has no layer ...; the
    // map ... holds it (...)" when another map holds the layer; else empty.
    std::string layer_elsewhere(const std::string& name) const;

    std::vector<user_step> f_steps;
    TComInterface<Esriframework_tlb::IApplication> f_application;
    size_t f_next = 0;
    size_t f_closed_at = 0; // the step that closed the dialog; 0: none did
    std::string f_failure;
    bool f_refused = false;
    std::string f_failed_build;
    std::set<std::string> f_warned; // warnings told once a click
    // The box of a build's outcome that the last click showed, if any: the
    // system's word of whether that Apply built or ran a build that failed.
    enum build_box { no_build, built_box, failed_box } f_build_box = no_build;
    // Per drop-down list of the dialog, the last step that picked in it and
    // the item it picked.
    std::map<const TCustomComboBox*, std::pair<size_t, int>> f_last_picks;
    std::vector<std::string> f_boxes; // "[caption] text" of each box of that step
    size_t f_boxes_step = 0;          // the last step that showed a box
    std::string f_pending_file;       // ANSI path the next save dialog gets
    std::string f_pending_folder;     // ANSI path the next folder picker goes to
    ko_vcl::scoped_modal_handler f_modal;
    ko_vcl::scoped_file_dialog_handler f_file_dialog;
    ko_win::message_box_handler f_previous_boxes;
};

} // namespace ko_host_app
