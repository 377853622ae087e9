/*
 * Builds VCL forms in code rather than from a form resource. The base form turns every close into
 * caFree. The dialog form adds a client panel above a bottom bar of three buttons. A caller runs
 * create_controls before set_captions, because the captions are written to controls that
 * create_controls makes. execute then shows the dialog modally and returns the f_applied flag that
 * apply and cancel set.
 */
#include "controls/vcl_forms.h"

// --- Tko_vcl_form

Tko_vcl_form::Tko_vcl_form(TComponent* AOwner) : TCustomForm(AOwner, 0) {
    // Routes the form's close event to the virtual form_close, so a subclass can choose its own
    // close action.
    OnClose = TCloseEvent(this, &Tko_vcl_form::on_close);
}

Tko_vcl_form::~Tko_vcl_form() {}

void Tko_vcl_form::create_controls() {}

void Tko_vcl_form::set_captions() {}

void Tko_vcl_form::form_close(TCloseAction& action) {
    // caFree makes the VCL free the form once it has closed.
    action = caFree;
}

void Tko_vcl_form::on_close(TObject*, TCloseAction& Action) {
    form_close(Action);
}

// --- Tko_vcl_dialog_form

Tko_vcl_dialog_form::Tko_vcl_dialog_form(TComponent* AOwner)
    : Tko_vcl_form(AOwner), f_applied(false) {
    BorderStyle = bsSizeToolWin;
    Position = poScreenCenter;
}

void Tko_vcl_dialog_form::create_controls() {
    Tko_vcl_form::create_controls();
    f_client_panel = new Tko_vcl_panel(this);
    f_client_panel->Parent = this;
    f_client_panel->Align = alClient;
    f_client_panel->AlignWithMargins = true;
    f_button_panel = new Tko_vcl_panel(this);
    f_button_panel->Parent = this;
    f_button_panel->Align = alBottom;
    f_button_panel->AlignWithMargins = true;
    f_button_panel->Height = vcl_button_panel_height;
    // The three buttons are built alike through pointers to their fields; each click handler is
    // bound after the loop, once every field holds its button.
    Tko_vcl_button** buttons[] = {&f_apply_button, &f_cancel_button, &f_help_button};
    for (Tko_vcl_button** button : buttons) {
        *button = new Tko_vcl_button(this);
        (*button)->Parent = f_button_panel;
        (*button)->Align = alRight;
        (*button)->AlignWithMargins = true;
    }
    f_apply_button->OnClick = TNotifyEvent(this, &Tko_vcl_dialog_form::on_apply_click);
    f_cancel_button->OnClick = TNotifyEvent(this, &Tko_vcl_dialog_form::on_cancel_click);
    f_help_button->OnClick = TNotifyEvent(this, &Tko_vcl_dialog_form::help);
}

void Tko_vcl_dialog_form::set_captions() {
    Tko_vcl_form::set_captions();
    f_apply_button->Caption = vcl_text(vcl_text_apply);
    f_cancel_button->Caption = vcl_text(vcl_text_cancel);
    f_help_button->Caption = vcl_text(vcl_text_help);
}

void Tko_vcl_dialog_form::on_apply_click() {
    if (apply())
        Close();
}

void Tko_vcl_dialog_form::on_cancel_click() {
    if (cancel())
        Close();
}

bool Tko_vcl_dialog_form::apply() {
    f_applied = true;
    return true;
}

bool Tko_vcl_dialog_form::cancel() {
    f_applied = false;
    return true;
}

void Tko_vcl_dialog_form::help() {
    Application->HelpContext(HelpContext);
}

// The flag is reset first, so a close by Cancel or by the window's own close box, where apply
// never runs, returns false.
bool Tko_vcl_dialog_form::execute() {
    f_applied = false;
    ShowModal();
    return f_applied;
}
