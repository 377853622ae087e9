// The folder picker (a modal dialog in which the user walks the folders and
// confirms one) and the path panel (a read-only folder path with a "..."
// button that opens the picker).
#ifndef KO_CONTROLS_VCL_PATH_H
#define KO_CONTROLS_VCL_PATH_H

#include "controls/vcl_code_combo.h"
#include "controls/vcl_forms.h"

class Tko_vcl_path_form : public Tko_vcl_dialog_form {
public:
    explicit Tko_vcl_path_form(TComponent* AOwner);

    Tko_vcl_panel* f_top_panel = nullptr;
    Tko_vcl_panel* f_label_panel = nullptr;
    Tko_vcl_panel* f_folder_panel = nullptr;
    Tko_vcl_label* f_label = nullptr;
    Tko_vcl_label* f_folder_label = nullptr;
    Tko_vcl_directory_list_box* f_directory_list_box = nullptr;
    Tko_vcl_drive_combo_box* f_drive_combo_box = nullptr;

    void create_controls() override;
    void set_captions() override;
    void set_label(const String& text);
    // The directory list's current folder.
    String directory() const;
    // Moves the list to the folder when it exists; otherwise it stays.
    void set_directory(const String& folder);
};

// Shows the folder picker with the title, the label (in place of "Папка")
// and the start folder. Confirmed: the folder, in a module-wide buffer that
// stays valid until the next confirmed call; otherwise null. The picker is
// deleted in every case.
const char* select_folder(const String& title, const String& label, const String& folder);

class Tko_vcl_path_panel : public Tko_vcl_caption_panel {
public:
    explicit Tko_vcl_path_panel(TComponent* AOwner);

    String f_path;
    Tko_vcl_edit* f_edit = nullptr;
    Tko_vcl_button* f_browse_button = nullptr;
    // Raised after the user confirmed a folder in the picker.
    TNotifyEvent f_on_change;

    void create_controls() override;
    virtual void set_captions();
    String path() const;
    // Shows the path; raises no event.
    void set_path(const String& text);
    void do_change();
    void on_browse_click();
};

#endif
