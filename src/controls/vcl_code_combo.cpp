/*
 * Composes a captioned row from two panels, and a combo box whose items are paired by position
 * with numeric codes in f_codes. The panel version first builds the caption and client parts
 * through the base create_controls, then places the combo box in the client part, and forwards
 * clear, add, selected_code and select_code to it. Codes are matched with exact double equality.
 */
#include "controls/vcl_code_combo.h"

// --- Tko_vcl_caption_panel

Tko_vcl_caption_panel::Tko_vcl_caption_panel(TComponent* AOwner) : Tko_vcl_panel(AOwner) {
    AlignWithMargins = true;
}

void Tko_vcl_caption_panel::create_controls() {
    f_caption_panel = new Tko_vcl_panel(this);
    f_caption_panel->Parent = this;
    // 100 is only the starting width; set_caption_width replaces it.
    f_caption_panel->Width = 100;
    f_caption_panel->Align = alLeft;
    f_caption_panel->Alignment = taLeftJustify;
    f_client_panel = new Tko_vcl_panel(this);
    f_client_panel->Parent = this;
    f_client_panel->Align = alClient;
}

String Tko_vcl_caption_panel::caption() const {
    return f_caption_panel->Caption;
}

void Tko_vcl_caption_panel::set_caption(const String& text) {
    f_caption_panel->Caption = text;
}

void Tko_vcl_caption_panel::set_caption_width(int width) {
    // Both alignments are applied around the width change so the caption stays left and the client
    // part takes the remainder: a width of 140 on a 200-pixel row leaves it 60.
    f_caption_panel->Align = alLeft;
    f_caption_panel->Width = width;
    f_client_panel->Align = alClient;
}

// --- Tko_vcl_code_combo_box

Tko_vcl_code_combo_box::Tko_vcl_code_combo_box(TComponent* AOwner)
    : Tko_vcl_combo_box(AOwner), f_default_code(0.0) {
    // With csDropDownList the user can only pick listed items, so ItemIndex names one of the coded
    // items or none.
    Style = csDropDownList;
}

Tko_vcl_code_combo_box::~Tko_vcl_code_combo_box() {}

void Tko_vcl_code_combo_box::clear() {
    Items->Clear();
    f_codes.clear();
}

void Tko_vcl_code_combo_box::add(const String& text, double code) {
    Items->Add(text);
    f_codes.push_back(code);
}

int Tko_vcl_code_combo_box::index_of(double code) const {
    for (size_t i = 0; i < f_codes.size(); ++i)
        if (f_codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

double Tko_vcl_code_combo_box::selected_code() const {
    // ItemIndex is -1 when nothing is selected, for example right after clear. That case falls
    // through to f_default_code, which is 0.0 unless the owner sets it.
    int index = ItemIndex;
    if (index >= 0 && index < static_cast<int>(f_codes.size()))
        return f_codes[static_cast<size_t>(index)];
    return f_default_code;
}

void Tko_vcl_code_combo_box::select_code(double code) {
    int position = index_of(code);
    // Checking against Items->Count as well means the position is applied only when an item
    // actually exists there.
    if (position >= 0 && position < Items->Count)
        ItemIndex = position;
}

// --- Tko_vcl_code_combo_box_panel

Tko_vcl_code_combo_box_panel::Tko_vcl_code_combo_box_panel(TComponent* AOwner)
    : Tko_vcl_caption_panel(AOwner) {}

void Tko_vcl_code_combo_box_panel::create_controls() {
    // The base parts must exist first, because the combo box is parented to f_client_panel.
    Tko_vcl_caption_panel::create_controls();
    f_code_combo_box = new Tko_vcl_code_combo_box(this);
    f_code_combo_box->Parent = f_client_panel;
    f_code_combo_box->Align = alClient;
}

void Tko_vcl_code_combo_box_panel::clear() {
    f_code_combo_box->clear();
}

void Tko_vcl_code_combo_box_panel::add(const String& text, double code) {
    f_code_combo_box->add(text, code);
}

double Tko_vcl_code_combo_box_panel::selected_code() const {
    return f_code_combo_box->selected_code();
}

void Tko_vcl_code_combo_box_panel::select_code(double code) {
    f_code_combo_box->select_code(code);
}
