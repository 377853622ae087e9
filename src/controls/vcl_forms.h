// Forms built entirely in code: the base form, which frees itself when
// closed, and the dialog form with a client area and a bottom bar of three
// buttons ("Применить", "Отменить", "Помощь"), whose execute tells whether
// the user confirmed.
#ifndef KO_CONTROLS_VCL_FORMS_H
#define KO_CONTROLS_VCL_FORMS_H

#include "controls/vcl_base.h"

class Tko_vcl_form : public TCustomForm {
public:
    // A form without a form resource; its OnClose goes to form_close.
    explicit Tko_vcl_form(TComponent* AOwner);
    ~Tko_vcl_form() override;

    virtual void create_controls();
    virtual void set_captions();
    // Sets the close action to caFree.
    virtual void form_close(TCloseAction& action);

private:
    void on_close(TObject* Sender, TCloseAction& Action);
};

// Use: construct, create_controls, set_captions, set texts and values,
// execute, read the results, delete.
class Tko_vcl_dialog_form : public Tko_vcl_form {
public:
    explicit Tko_vcl_dialog_form(TComponent* AOwner);

    // True once apply ran during the current execute.
    bool f_applied;
    Tko_vcl_panel* f_client_panel = nullptr;
    Tko_vcl_panel* f_button_panel = nullptr;
    Tko_vcl_button* f_apply_button = nullptr;
    Tko_vcl_button* f_cancel_button = nullptr;
    Tko_vcl_button* f_help_button = nullptr;

    void create_controls() override;
    void set_captions() override;
    void on_apply_click();
    void on_cancel_click();
    // Sets f_applied; a subclass checks its inputs and answers false to keep
    // the form open.
    virtual bool apply();
    virtual bool cancel();
    // The application's help for the form's HelpContext.
    virtual void help();
    // Shows the form modally; true when the user confirmed.
    virtual bool execute();
};

#endif
