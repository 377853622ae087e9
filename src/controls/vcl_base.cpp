/*
 * Defines the text table and its range-checked accessor, the base panel's defaults, and the
 * constructors and destructors of the plain subclasses. These subclasses add nothing to their
 * class library bases.
 */
#include "controls/vcl_base.h"

const char* const vcl_text_table[8] = {
    "Неверное числовое значение \"%s\"",
    "Масштаб",
    "Горизонтальный",
    "Вертикальный",
    "Отменить",
    "Применить",
    "Помощь",
    "Папка",
};

const char* vcl_text(int index) {
    // Index 0 has no named constant but is still returned. For example, vcl_text(vcl_text_folder)
    // gives entry 7, while vcl_text(8) or vcl_text(-1) gives the empty text.
    if (index < 0 || index > 7)
        return "";
    return vcl_text_table[index];
}

Tko_vcl_panel::Tko_vcl_panel(TComponent* AOwner) : TCustomPanel(AOwner) {
    BevelOuter = bvNone;
    Caption = "";
    // These are starting sizes only; owners align or resize the panel afterwards.
    Height = 21;
    Width = 200;
}
Tko_vcl_panel::~Tko_vcl_panel() {}

Tko_vcl_label::Tko_vcl_label(TComponent* AOwner) : TLabel(AOwner) {}
Tko_vcl_label::~Tko_vcl_label() {}

Tko_vcl_button::Tko_vcl_button(TComponent* AOwner) : TButton(AOwner) {}
Tko_vcl_button::~Tko_vcl_button() {}

Tko_vcl_edit::Tko_vcl_edit(TComponent* AOwner) : TCustomEdit(AOwner) {}
Tko_vcl_edit::~Tko_vcl_edit() {}

Tko_vcl_combo_box::Tko_vcl_combo_box(TComponent* AOwner) : TCustomComboBox(AOwner) {}
Tko_vcl_combo_box::~Tko_vcl_combo_box() {}

Tko_vcl_group_box::Tko_vcl_group_box(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
Tko_vcl_group_box::~Tko_vcl_group_box() {}

Tko_vcl_drive_combo_box::Tko_vcl_drive_combo_box(TComponent* AOwner) : TDriveComboBox(AOwner) {}
Tko_vcl_drive_combo_box::~Tko_vcl_drive_combo_box() {}

Tko_vcl_directory_list_box::Tko_vcl_directory_list_box(TComponent* AOwner)
    : TDirectoryListBox(AOwner) {}
Tko_vcl_directory_list_box::~Tko_vcl_directory_list_box() {}
