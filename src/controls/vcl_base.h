// Generic dialog controls, the part they share: the text table, the layout
// constants, the base panel and the plain subclasses of the class library's
// controls.
//
// A composite builds its children in create_controls, not in its
// constructor, because the children need a parent window. Its owner:
// constructs it, sets its parent and alignment, calls create_controls, then
// set_captions where the class has it, then sets its values.
//
// A control that reports the user's changes holds a notify closure
// f_on_change (empty at first) and calls it from do_change after the user's
// action has taken effect; no setter calls it.
#ifndef KO_CONTROLS_VCL_BASE_H
#define KO_CONTROLS_VCL_BASE_H

#include <vcl.h>

// Texts of the generic controls, Windows-1251.
extern const char* const vcl_text_table[8];
const int vcl_text_scale = 1;
const int vcl_text_horizontal = 2;
const int vcl_text_vertical = 3;
const int vcl_text_cancel = 4;
const int vcl_text_apply = 5;
const int vcl_text_help = 6;
const int vcl_text_folder = 7;

// The text at that index of vcl_text_table; an index outside 0 to 7 gives
// the empty text.
const char* vcl_text(int index);

// Layout constants, pixels.
const int vcl_label_left = 4;
const int vcl_label_top = 4;
const int vcl_left_panel_width = 140;
const int vcl_top_panel_height = 30;
const int vcl_button_panel_height = 26;

// Base panel: no outer bevel, empty caption, 200 x 21.
class Tko_vcl_panel : public TCustomPanel {
public:
    explicit Tko_vcl_panel(TComponent* AOwner);
    ~Tko_vcl_panel() override;
};

class Tko_vcl_label : public TLabel {
public:
    explicit Tko_vcl_label(TComponent* AOwner);
    ~Tko_vcl_label() override;
};

class Tko_vcl_button : public TButton {
public:
    explicit Tko_vcl_button(TComponent* AOwner);
    ~Tko_vcl_button() override;
};

class Tko_vcl_edit : public TCustomEdit {
public:
    explicit Tko_vcl_edit(TComponent* AOwner);
    ~Tko_vcl_edit() override;
};

class Tko_vcl_combo_box : public TCustomComboBox {
public:
    explicit Tko_vcl_combo_box(TComponent* AOwner);
    ~Tko_vcl_combo_box() override;
};

class Tko_vcl_group_box : public TCustomGroupBox {
public:
    explicit Tko_vcl_group_box(TComponent* AOwner);
    ~Tko_vcl_group_box() override;
};

class Tko_vcl_drive_combo_box : public TDriveComboBox {
public:
    explicit Tko_vcl_drive_combo_box(TComponent* AOwner);
    ~Tko_vcl_drive_combo_box() override;
};

class Tko_vcl_directory_list_box : public TDirectoryListBox {
public:
    explicit Tko_vcl_directory_list_box(TComponent* AOwner);
    ~Tko_vcl_directory_list_box() override;
};

#endif
