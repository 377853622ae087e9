// The caption panel (a caption on the left, a client part taking the rest),
// the code combo box (a drop-down list whose items carry numeric codes) and
// the code-combo-box panel. None of them has a change event: the owner reads
// selected_code when it needs the value.
#ifndef KO_CONTROLS_VCL_CODE_COMBO_H
#define KO_CONTROLS_VCL_CODE_COMBO_H

#include <vector>

#include "controls/vcl_base.h"

class Tko_vcl_caption_panel : public Tko_vcl_panel {
public:
    explicit Tko_vcl_caption_panel(TComponent* AOwner);

    Tko_vcl_panel* f_caption_panel = nullptr;
    Tko_vcl_panel* f_client_panel = nullptr;

    // The caption part (100 pixels, left) and the client part (the rest).
    virtual void create_controls();
    String caption() const;
    void set_caption(const String& text);
    // The caption part gets the width, the client part the rest.
    void set_caption_width(int width);
};

// Items enter and leave only through add and clear, so the items and
// f_codes keep the same length and order.
class Tko_vcl_code_combo_box : public Tko_vcl_combo_box {
public:
    explicit Tko_vcl_code_combo_box(TComponent* AOwner);
    ~Tko_vcl_code_combo_box() override;

    double f_default_code;
    std::vector<double> f_codes;

    void clear();
    void add(const String& text, double code);
    // The first position whose code equals the argument exactly, or -1.
    int index_of(double code) const;
    // The selected item's code, or f_default_code when none is selected.
    double selected_code() const;
    // Selects the first item of that code; an unknown code changes nothing.
    void select_code(double code);
};

class Tko_vcl_code_combo_box_panel : public Tko_vcl_caption_panel {
public:
    explicit Tko_vcl_code_combo_box_panel(TComponent* AOwner);

    Tko_vcl_code_combo_box* f_code_combo_box = nullptr;

    void create_controls() override;
    void clear();
    void add(const String& text, double code);
    double selected_code() const;
    void select_code(double code);
};

#endif
