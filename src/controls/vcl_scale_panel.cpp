/*
 * Fills a panel with two code combo rows, one horizontal and one vertical, from one table of
 * fourteen map scales. Each row's selected code is passed through as the scale. create_controls
 * must run before set_captions and the setters, since they all reach the rows through the fields
 * it sets.
 */
#include "controls/vcl_scale_panel.h"

// The codes are the double values of the decimal numbers written here;
// "1 : 3 000 000" keeps ten significant digits, not 1 / 3 000 000.
const Tko_vcl_scale_row xy_scale_table[14] = {
    {"1 : 1", 1.0},
    {"1 : 2", 0.5},
    {"1 : 4", 0.25},
    {"1 : 10", 0.1},
    {"1 : 100", 0.01},
    {"1 : 1000", 0.001},
    {"1 : 10 000", 0.0001},
    {"1 : 25 000", 4e-05},
    {"1 : 50 000", 2e-05},
    {"1 : 100 000", 1e-05},
    {"1 : 200 000", 5e-06},
    {"1 : 1 000 000", 1e-06},
    {"1 : 3 000 000", 3.3333333333e-07},
    {"1 : 5 000 000", 2e-07},
};

Tko_vcl_xy_scale_panel::Tko_vcl_xy_scale_panel(TComponent* AOwner) : Tko_vcl_panel(AOwner) {
    BevelOuter = bvNone;
    Height = 70;
}

void Tko_vcl_xy_scale_panel::create_controls() {
    f_group_box = new Tko_vcl_group_box(this);
    f_group_box->Parent = this;
    f_group_box->Align = alClient;
    f_x_scale_panel = new Tko_vcl_code_combo_box_panel(this);
    f_x_scale_panel->Parent = f_group_box;
    f_x_scale_panel->Align = alTop;
    f_x_scale_panel->create_controls();
    f_y_scale_panel = new Tko_vcl_code_combo_box_panel(this);
    f_y_scale_panel->Parent = f_group_box;
    // A row aligned to the top goes above the rows that lie lower than its
    // own top; placed under the horizontal row first, it lands below it.
    f_y_scale_panel->Top = f_x_scale_panel->Top + f_x_scale_panel->Height;
    f_y_scale_panel->Align = alTop;
    f_y_scale_panel->create_controls();
    // Filling comes last, once both rows exist.
    fill_scales();
}

void Tko_vcl_xy_scale_panel::set_captions() {
    f_group_box->Caption = vcl_text(vcl_text_scale);
    f_x_scale_panel->set_caption(vcl_text(vcl_text_horizontal));
    f_y_scale_panel->set_caption(vcl_text(vcl_text_vertical));
}

void Tko_vcl_xy_scale_panel::fill_scales() {
    // Clearing first keeps a second call from adding the scales twice.
    f_x_scale_panel->clear();
    f_y_scale_panel->clear();
    for (const Tko_vcl_scale_row& row : xy_scale_table) {
        f_x_scale_panel->add(row.label, row.code);
        f_y_scale_panel->add(row.label, row.code);
    }
    // The literal 1e-05 is the same double as the code of the "1 : 100 000" row, so it matches
    // that row exactly.
    f_x_scale_panel->select_code(1e-05);
    f_y_scale_panel->select_code(1e-05);
}

void Tko_vcl_xy_scale_panel::set_caption_width(int width) {
    f_x_scale_panel->set_caption_width(width);
    f_y_scale_panel->set_caption_width(width);
}

// Returns whatever the row reports as its selected code; no conversion is done here.
double Tko_vcl_xy_scale_panel::x_scale() const {
    return f_x_scale_panel->selected_code();
}

double Tko_vcl_xy_scale_panel::y_scale() const {
    return f_y_scale_panel->selected_code();
}

void Tko_vcl_xy_scale_panel::set_x_scale(double code) {
    f_x_scale_panel->select_code(code);
}

void Tko_vcl_xy_scale_panel::set_y_scale(double code) {
    f_y_scale_panel->select_code(code);
}
