// The scale panel: two rows of 14 map scales, one across and one up. The
// owner reads each choice as a code, the scale's factor 1 / denominator.
#ifndef KO_CONTROLS_VCL_SCALE_PANEL_H
#define KO_CONTROLS_VCL_SCALE_PANEL_H

#include "controls/vcl_code_combo.h"

struct Tko_vcl_scale_row {
    const char* label;
    double code;
};
extern const Tko_vcl_scale_row xy_scale_table[14];

class Tko_vcl_xy_scale_panel : public Tko_vcl_panel {
public:
    explicit Tko_vcl_xy_scale_panel(TComponent* AOwner);

    Tko_vcl_group_box* f_group_box = nullptr;
    Tko_vcl_code_combo_box_panel* f_x_scale_panel = nullptr;
    Tko_vcl_code_combo_box_panel* f_y_scale_panel = nullptr;

    // The group box, the horizontal row and below it the vertical row, then
    // fill_scales.
    virtual void create_controls();
    virtual void set_captions();
    // Both rows get the 14 scales; "1 : 100 000" is selected in each.
    void fill_scales();
    void set_caption_width(int width);
    double x_scale() const;
    double y_scale() const;
    // A code not in the table leaves the row as it was.
    void set_x_scale(double code);
    void set_y_scale(double code);
};

#endif
