// Controls of the class library's stand-in for hosts and tests: the
// handlers that play the user's part in modal loops and dialogs, the user
// actions, and the resource module of form resources. Not a platform header:
// nothing of the system includes it.
//
// Handlers are process-wide: a module that links the stand-in (the system's
// library) and the program that loads it share them.
#pragma once

#include <functional>
#include <vector>

#include "vcl.h"

namespace ko_vcl {

// --- Handlers. Each setter returns the previous handler; an empty handler
// restores the default.

// Called by ShowModal with the form, which is visible and modal. The handler
// acts as the user (user actions below); when it returns with the form still
// open, the form is closed as cancelled. Nested modal forms (a picker opened
// from a button of a modal form) reach the handler in turn. Default: none;
// ShowModal prints a note and closes the form as cancelled.
using modal_handler = std::function<void(TCustomForm* form)>;
modal_handler set_modal_handler(modal_handler handler);

// Called by TOpenDialog/TSaveDialog::Execute with the dialog; the handler
// sets dialog->FileName and returns true to confirm, or false to cancel.
// save tells a save dialog from an open dialog. Default: none; Execute prints
// a note and returns false.
using file_dialog_handler = std::function<bool(TOpenDialog* dialog, bool save)>;
file_dialog_handler set_file_dialog_handler(file_dialog_handler handler);

// Called by Application->HelpContext; returns whether help was shown.
// Default: none; a note is printed and the call answers false.
using help_handler = std::function<bool(int context)>;
help_handler set_help_handler(help_handler handler);

// Installs a handler for the lifetime of the object.
template <class H, H (*Set)(H)> class scoped_handler {
public:
    explicit scoped_handler(H handler) : previous_(Set(std::move(handler))) {}
    ~scoped_handler() { Set(std::move(previous_)); }
    scoped_handler(const scoped_handler&) = delete;
    scoped_handler& operator=(const scoped_handler&) = delete;

private:
    H previous_;
};
using scoped_modal_handler = scoped_handler<modal_handler, &set_modal_handler>;
using scoped_file_dialog_handler = scoped_handler<file_dialog_handler, &set_file_dialog_handler>;
using scoped_help_handler = scoped_handler<help_handler, &set_help_handler>;

// --- User actions. Each does what a user's mouse or keyboard does and raises
// exactly the events the class library raises for it; the setters of the
// controls raise none. An action answers false, and does nothing, when a
// user could not do it: the control or one of its parents is hidden or
// disabled, its form is not shown, another form is showing modally, the
// index is out of range, the edit is read-only. An exception that an event
// handler raises is handled as the message loop handles it: its message is
// shown in an error box (MessageBoxA) and the action still answers true.
// After the action the modal loop takes its turn (a modal form whose
// ModalResult was set closes) and pending releases are carried out.

// A mouse click: a button's click (its ModalResult goes to its form), or any
// control's OnClick.
bool click(TControl* control);
// An item picked from the list: ItemIndex, OnClick, then OnSelect or OnChange.
bool pick(TCustomComboBox* combo, int index);
// The same for the item of that text: of exactly that text, else of that
// text with letter case ignored. A text that names no item or several (two
// items of one text) picks none.
bool pick(TCustomComboBox* combo, const String& text);
// Text typed into an edit (replacing its text): OnChange.
bool type_text(TCustomEdit* edit, const String& text);
// A click on a row: it becomes the selected one, then OnClick.
bool select_row(TCustomListBox* list, int index);
// A double click on a row: as a click, then OnDblClick (a folder list opens
// the row's folder).
bool open_row(TCustomListBox* list, int index);
// A click on a row's check box: the row is selected (OnClick), then its check
// flips (OnClickCheck).
bool toggle_check(TCheckListBox* list, int index);
// The space key on the selected row: its check flips (OnClickCheck only).
bool toggle_selected_check(TCheckListBox* list);
// A click on a tab: OnChanging (which may refuse), the page, OnChange.
bool choose_tab(TPageControl* pages, TTabSheet* page);
// The window's close box: Close (a modal form ends as mrCancel, after
// OnCloseQuery and OnClose).
bool close_box(TCustomForm* form);
// The user walks a folder list to an existing folder: OnChange once.
bool open_folder(TDirectoryListBox* list, const String& folder);

// Whether a user could reach the control now.
bool can_reach(TControl* control);
// The form showing modally on top, or null.
TCustomForm* active_modal_form();
// A turn of the message loop: pending releases of forms are carried out.
void process_messages();

// --- Finding controls in a form: the owned components and the child
// controls, depth first, each once.
std::vector<TComponent*> components_of(TComponent* root);
template <class T> T* find(TComponent* root, int n = 0) {
    for (TComponent* c : components_of(root))
        if (auto* t = dynamic_cast<T*>(c))
            if (n-- == 0)
                return t;
    return nullptr;
}
// The first button with that caption.
TButton* find_button(TComponent* root, const String& caption);

// --- Form resources. The module whose resources ReadComponentRes reads:
// the one set here, else the module that the stand-in is linked into (the
// system's library; for a program, the program).
HINSTANCE resource_instance();
void set_resource_instance(HINSTANCE module);
// Reads a form description (ko_vcl_form.h) given as UTF-8 text.
void read_form_text(const String& utf8_text, TComponent* instance);
// Classes that form descriptions may name; the stand-in's own controls are
// known already. A factory makes the component with the given owner.
using component_factory = std::function<TComponent*(TComponent* owner)>;
void register_class(const String& class_name, component_factory factory);

} // namespace ko_vcl
