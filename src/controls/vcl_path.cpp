/*
 * Provides a modal folder picker built on the dialog form, and a panel that shows a chosen path
 * read-only with a browse button. select_folder builds, fills and runs the picker, then copies the
 * confirmed folder into a file-level buffer whose C string it returns. The path panel's browse
 * button calls select_folder; on a confirmed folder it stores the folder, shows it and raises
 * f_on_change.
 */
#include <memory>

#include "controls/vcl_path.h"

namespace {
// The folder last confirmed in select_folder.
String selected_folder_buffer;
} // namespace

// --- Tko_vcl_path_form

Tko_vcl_path_form::Tko_vcl_path_form(TComponent* AOwner) : Tko_vcl_dialog_form(AOwner) {}

void Tko_vcl_path_form::create_controls() {
    Tko_vcl_dialog_form::create_controls();
    // The picker has no help, so the inherited help button is hidden; the apply and cancel buttons
    // stay.
    f_help_button->Visible = false;
    f_top_panel = new Tko_vcl_panel(this);
    f_top_panel->Parent = f_client_panel;
    f_top_panel->Align = alTop;
    f_top_panel->Height = vcl_top_panel_height;
    f_label_panel = new Tko_vcl_panel(this);
    f_label_panel->Parent = f_top_panel;
    f_label_panel->Width = vcl_left_panel_width;
    f_label_panel->Align = alLeft;
    f_label_panel->AlignWithMargins = true;
    f_folder_panel = new Tko_vcl_panel(this);
    f_folder_panel->Parent = f_top_panel;
    f_folder_panel->BevelOuter = bvLowered;
    f_folder_panel->Align = alClient;
    f_folder_panel->AlignWithMargins = true;
    f_label = new Tko_vcl_label(this);
    f_label->Parent = f_label_panel;
    f_label->Left = vcl_label_left;
    f_label->Top = vcl_label_top;
    f_folder_label = new Tko_vcl_label(this);
    f_folder_label->Parent = f_folder_panel;
    f_folder_label->Align = alClient;
    f_directory_list_box = new Tko_vcl_directory_list_box(this);
    f_directory_list_box->Parent = f_client_panel;
    f_directory_list_box->Align = alClient;
    f_directory_list_box->AlignWithMargins = true;
    f_drive_combo_box = new Tko_vcl_drive_combo_box(this);
    f_drive_combo_box->Parent = f_client_panel;
    f_drive_combo_box->Align = alBottom;
    f_drive_combo_box->AlignWithMargins = true;
    // Linking the drive box to the list and the list to the folder label keeps them in step: a new
    // drive refreshes the list, and the label shows the list's current folder.
    f_drive_combo_box->DirList = f_directory_list_box;
    f_directory_list_box->DirLabel = f_folder_label;
}

void Tko_vcl_path_form::set_captions() {
    Tko_vcl_dialog_form::set_captions();
    f_label->Caption = vcl_text(vcl_text_folder);
}

void Tko_vcl_path_form::set_label(const String& text) {
    f_label->Caption = text;
}

String Tko_vcl_path_form::directory() const {
    return f_directory_list_box->Directory;
}

void Tko_vcl_path_form::set_directory(const String& folder) {
    // A folder that does not exist is not passed on; the list is given an empty String instead.
    if (DirectoryExists(folder))
        f_directory_list_box->Directory = folder;
    else
        f_directory_list_box->Directory = String();
}

const char* select_folder(const String& title, const String& label, const String& folder) {
    std::unique_ptr<Tko_vcl_path_form> form(new Tko_vcl_path_form(nullptr));
    // The order matters: create_controls makes the controls that set_captions, set_label and
    // set_directory write to.
    form->create_controls();
    form->set_captions();
    form->Caption = title;
    form->set_label(label);
    form->set_directory(folder);
    if (!form->execute())
        return nullptr;
    // The folder is read while the form still exists and kept in the buffer, because the returned
    // pointer must outlive the form.
    selected_folder_buffer = form->directory();
    return selected_folder_buffer.c_str();
}

// --- Tko_vcl_path_panel

Tko_vcl_path_panel::Tko_vcl_path_panel(TComponent* AOwner) : Tko_vcl_caption_panel(AOwner) {}

void Tko_vcl_path_panel::create_controls() {
    Tko_vcl_caption_panel::create_controls();
    f_edit = new Tko_vcl_edit(this);
    f_edit->Parent = f_client_panel;
    f_edit->Align = alClient;
    // The edit is read-only, so the path changes only through set_path or the browse button.
    f_edit->ReadOnly = true;
    f_browse_button = new Tko_vcl_button(this);
    f_browse_button->Parent = f_client_panel;
    f_browse_button->Width = 22;
    f_browse_button->Align = alRight;
    f_browse_button->Caption = "...";
    f_browse_button->OnClick = TNotifyEvent(this, &Tko_vcl_path_panel::on_browse_click);
}

void Tko_vcl_path_panel::set_captions() {}

String Tko_vcl_path_panel::path() const {
    return f_path;
}

void Tko_vcl_path_panel::set_path(const String& text) {
    f_path = text;
    f_edit->Text = f_path;
}

void Tko_vcl_path_panel::do_change() {
    if (f_on_change)
        f_on_change(this);
}

void Tko_vcl_path_panel::on_browse_click() {
    // No title is passed; the panel's caption becomes the picker's label and the current path its
    // start folder.
    const char* folder = select_folder("", caption(), f_path);
    // Null means the picker was not confirmed: the path stays as it was and no change is raised.
    if (!folder)
        return;
    f_path = folder;
    f_edit->Text = f_path;
    do_change();
}
