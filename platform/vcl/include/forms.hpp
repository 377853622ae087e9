// Forms, the application object and form resources.
//
// Modal loops are headless: ShowModal hands the form to the modal handler
// that a host or a test installed (ko_vcl_standin.h); the handler acts as
// the user through the stand-in's user actions. A form closes when its
// ModalResult becomes nonzero (Close() on a modal form sets mrCancel), after
// OnCloseQuery and OnClose have had their say; caNone keeps it open. When
// the handler returns with the form still open, or no handler is installed,
// the form is closed as cancelled and a note is printed, so nothing hangs.
#pragma once

#include "controls.hpp"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
typedef TClosure<TObject*, TCloseAction&> TCloseEvent;
typedef TClosure<TObject*, bool&> TCloseQueryEvent;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

class TCustomForm : public TWinControl {
public:
    // A new form without a form resource (320 x 240, hidden). A class built
    // from a form resource reads it in its own constructor with
    // ReadComponentRes, after publishing its fields and handlers.
    explicit TCustomForm(TComponent* AOwner);
    TCustomForm(TComponent* AOwner, int Dummy) : TCustomForm(AOwner) { (void)Dummy; }
    ~TCustomForm() override;

    // Shows the form modally and returns its ModalResult once it has closed.
    // EInvalidOperation when the form is visible or already modal.
    virtual int ShowModal();
    // A modal form: ModalResult becomes mrCancel. Otherwise OnCloseQuery and
    // OnClose decide, and the action hides or releases the form.
    void Close();
    // Frees the form at the next turn of the message loop (ko_vcl::process_messages,
    // or after the current user action), unless it is deleted before.
    void Release();
    virtual bool CloseQuery();
    virtual void DoClose(TCloseAction& action);

    TModalResult GetModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult v) { modal_result_ = v; }
    TBorderStyle GetBorderStyle() const { return border_style_; }
    void SetBorderStyle(TBorderStyle v) { border_style_ = v; }
    TPosition GetPosition() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    int GetHelpContext() const { return help_context_; }
    void SetHelpContext(int v) { help_context_ = v; }
    bool GetModal() const { return modal_; }

    TProperty<&TCustomForm::GetModalResult, &TCustomForm::SetModalResult> ModalResult{this};
    TProperty<&TCustomForm::GetBorderStyle, &TCustomForm::SetBorderStyle> BorderStyle{this};
    TProperty<&TCustomForm::GetPosition, &TCustomForm::SetPosition> Position{this};
    TProperty<&TCustomForm::GetHelpContext, &TCustomForm::SetHelpContext> HelpContext{this};
    TProperty<&TCustomForm::GetModal> Modal{this};

    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;

    // --- Stand-in hooks, reached through virtual calls so that a form made
    // by another copy of the stand-in runs its own code.
    // The window's close box.
    virtual void ko_user_close() { Close(); }
    // A turn of the modal loop after a user action: a modal form whose
    // ModalResult is set closes (or stays open on caNone); pending releases
    // of forms that are not showing modally are carried out.
    virtual void ko_after_user_action();
    // Ends the modal state as cancelled even when OnClose refuses.
    virtual void ko_force_close();
    // A modal form that has closed while its modal handler still runs.
    bool ko_closed() const { return modal_ && closed_; }

protected:
    void VisibleChanged() override;

private:
    void close_modal();
    TModalResult modal_result_ = mrNone;
    TBorderStyle border_style_ = bsSizeable;
    TPosition position_ = poDefaultPosOnly;
    int help_context_ = 0;
    bool modal_ = false;
    bool closed_ = false;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    // Hands the help context to the help handler (ko_vcl_standin.h); false
    // when none is installed (a note is printed).
    bool HelpContext(int context);
    // Carries out pending releases of forms.
    void ProcessMessages();
    // What the message loop does with an exception of an event handler:
    // shows its message in an error box (MessageBoxA).
    void HandleException(TObject* sender);
    void ShowException(const std::exception& e);
    String Title = "ko";
    String HelpFile;
};

extern TApplication* Application;

// The form a control lies on (its topmost parent, when that is a form).
TCustomForm* GetParentForm(TControl* control);

// Reads the form resource of that name (RCDATA, letter case ignored) from
// the resource module (ko_vcl::resource_instance) into the instance: the
// root object's properties go to the instance, children are created with the
// instance as owner. EResNotFound when there is no such resource, EReadError
// when it is malformed. Returns the instance.
TComponent* ReadComponentRes(const String& res_name, TComponent* instance);
TComponent* ReadComponentResEx(HINSTANCE module, const String& res_name, TComponent* instance);
