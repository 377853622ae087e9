// Forms, modal loops and the application object.
#include <algorithm>
#include <exception>
#include <iostream>

#include "forms.hpp"
#include "internal.h"
#include "ko_vcl_form.h"
#include "ko_vcl_hub.h"
#include "ko_win_standin.h"

namespace ko_vcl::detail {

namespace {
std::vector<TCustomForm*>& pending() {
    // A function-local static that holds forms queued by Release and waiting for process_releases
    // to delete them.
    static std::vector<TCustomForm*> forms;
    return forms;
}
bool showing_modally(TCustomForm* f) {
    auto& s = ko_vcl::hub::modal_stack();
    return std::find(s.begin(), s.end(), f) != s.end();
}
} // namespace

// The line in one insertion and through std::cerr, as a message box's.
void note(const String& text) {
    std::cerr << "ko_vcl: " + ko_win::ansi_to_utf8(text) + "\n" << std::flush;
}

void add_release(TCustomForm* form) {
    auto& p = pending();
    // Duplicates are ignored so a form is deleted only once.
    if (std::find(p.begin(), p.end(), form) == p.end())
        p.push_back(form);
}

void drop_release(TCustomForm* form) {
    auto& p = pending();
    p.erase(std::remove(p.begin(), p.end(), form), p.end());
}

// Deletes each queued form that is not on the modal stack. The search restarts after every delete
// because the destructor calls drop_release, which edits this same vector and invalidates
// iterators. Forms still shown modally stay queued for a later call.
void process_releases() {
    auto& p = pending();
    for (;;) {
        auto it =
            std::find_if(p.begin(), p.end(), [](TCustomForm* f) { return !showing_modally(f); });
        if (it == p.end())
            return;
        TCustomForm* f = *it;
        p.erase(it);
        delete f;
    }
}

} // namespace ko_vcl::detail

using ko_vcl::detail::note;

namespace {
String form_title(const TCustomForm* f) {
    String caption = f->GetText();
    return "\"" + (caption.empty() ? f->GetName() : caption) + "\"";
}
} // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    ShowsNameAsCaption = true;
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    // Leaving both lists means no dangling pointer to this form remains in them.
    ko_vcl::detail::drop_release(this);
    auto& s = ko_vcl::hub::modal_stack();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

int TCustomForm::ShowModal() {
    if (GetVisible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    auto& stack = ko_vcl::hub::modal_stack();
    modal_ = true;
    closed_ = false;
    modal_result_ = mrNone;
    // The guard below removes the form from the stack, clears modal_ and hides it on every exit,
    // including exceptions from the handler.
    stack.push_back(this);
    struct leave {
        TCustomForm* f;
        ~leave() {
            auto& s = ko_vcl::hub::modal_stack();
            s.erase(std::remove(s.begin(), s.end(), f), s.end());
            f->modal_ = false;
            f->SetVisible(false);
        }
    } guard{this};
    SetVisible(true);
    auto handler = ko_vcl::hub::modal_handler();
    if (!handler) {
        note("no modal handler: form " + form_title(this) + " closed as cancelled");
        ko_force_close();
        return modal_result_;
    }
    // The handler runs the user's interaction. Afterwards close_modal honours any result set
    // during it, and a form still open is forced shut with mrCancel.
    handler(this);
    close_modal();
    if (!closed_) {
        note("the modal handler left form " + form_title(this) + " open: closed as cancelled");
        ko_force_close();
    }
    return modal_result_;
}

void TCustomForm::close_modal() {
    // Nothing happens until a result is set. A CloseQuery veto, or OnClose leaving caNone, resets
    // the result to mrNone so the form stays open. caFree only queues the form; it is deleted
    // later, outside this call.
    if (closed_ || modal_result_ == mrNone)
        return;
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        modal_result_ = mrNone;
        return;
    }
    closed_ = true;
    if (action == caFree)
        Release();
}

void TCustomForm::ko_force_close() {
    // The result defaults to mrCancel. If the close handlers refuse, the form is still marked
    // closed with mrCancel.
    if (closed_)
        return;
    if (modal_result_ == mrNone)
        modal_result_ = mrCancel;
    close_modal();
    if (!closed_) {
        modal_result_ = mrCancel;
        closed_ = true;
    }
}

void TCustomForm::ko_after_user_action() {
    // After a user action, a modal form with a result tries to close, then every queued release is
    // carried out.
    if (modal_)
        close_modal();
    ko_vcl::detail::process_releases();
}

void TCustomForm::Close() {
    // For a modal form, Close only sets mrCancel. The actual close happens in close_modal.
    if (modal_) {
        if (!closed_)
            modal_result_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    // caNone leaves the form as it is.
    if (action == caHide || action == caMinimize)
        SetVisible(false);
    else if (action == caFree)
        Release();
}

void TCustomForm::Release() {
    // Deletion is deferred to process_releases, so the form stays usable while its own handlers
    // are still running.
    ko_vcl::detail::add_release(this);
}

bool TCustomForm::CloseQuery() {
    bool can_close = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can_close);
    return can_close;
}

void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::VisibleChanged() {
    if (GetVisible()) {
        if (OnShow)
            OnShow(this);
    } else if (OnHide) {
        OnHide(this);
    }
}

bool TCustomForm::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "BorderStyle"))
        border_style_ = static_cast<TBorderStyle>(v.as_enum(
            {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}));
    else if (SameText(name, "Position"))
        position_ = static_cast<TPosition>(v.as_enum(
            {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
             "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}));
    else if (SameText(name, "HelpContext"))
        help_context_ = v.as_int();
    else if (SameText(name, "OnClose"))
        OnClose = v.as_event<TCloseEvent>();
    else if (SameText(name, "OnCloseQuery"))
        OnCloseQuery = v.as_event<TCloseQueryEvent>();
    else if (SameText(name, "OnShow"))
        OnShow = v.as_event<TNotifyEvent>();
    else if (SameText(name, "OnHide"))
        OnHide = v.as_event<TNotifyEvent>();
    else
        return TWinControl::ReadProperty(name, v);
    return true;
}

// Walks to the topmost parent, which is returned only when it is a form; null input gives null.
TCustomForm* GetParentForm(TControl* control) {
    if (!control)
        return nullptr;
    TControl* top = control;
    while (top->GetParent())
        top = top->GetParent();
    return dynamic_cast<TCustomForm*>(top);
}

// --- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

bool TApplication::HelpContext(int context) {
    auto handler = ko_vcl::hub::help_handler();
    if (!handler) {
        note("no help handler: help context " + IntToStr(context) + " not shown");
        return false;
    }
    return handler(context);
}

void TApplication::ProcessMessages() {
    ko_vcl::detail::process_releases();
}

void TApplication::HandleException(TObject*) {
    // The current exception is rethrown to sort it by type, so this must be called while a caught
    // exception is active; with none, the throw calls std::terminate.
    try {
        throw;
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unknown exception"));
    }
}

void TApplication::ShowException(const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e))
        return;
    String message = e.what();
    // EAbort is shown silently. A '.' is appended when the last byte is above '.', so "Failed"
    // becomes "Failed." while "Done." and "Stop!" stay as they are.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    MessageBoxA(nullptr, message.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

namespace {
TApplication application_object(nullptr);
}
TApplication* Application = &application_object;
