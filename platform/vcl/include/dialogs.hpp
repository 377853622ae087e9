// Common dialogs: the open and save-file dialogs. Headless: Execute hands
// the dialog to the file-dialog handler (ko_vcl_standin.h), which acts as the
// user (sets FileName and confirms, or cancels).
#pragma once

#include "classes.hpp"

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
typedef Set<TOpenOption, ofReadOnly, ofForceShowHidden> TOpenOptions;

class TCommonDialog : public TComponent {
public:
    using TComponent::TComponent;
    virtual bool Execute() = 0;
    int HelpContext = 0;
};

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* AOwner);
    // The user's round: the file-dialog handler is called until it cancels or
    // confirms a name the options accept. A name without an extension gets
    // DefaultExt (when set). Options checked after a confirmation, each
    // refusal shown in a message box (MessageBoxA) and answered by another
    // round: ofFileMustExist, ofPathMustExist, ofNoReadOnlyReturn (an existing
    // file without write permission), ofOverwritePrompt (an existing file:
    // the box asks with MB_YESNO and only IDYES accepts). After 20 refused
    // rounds the dialog counts as cancelled.
    bool Execute() override;
    virtual bool IsSaveDialog() const { return false; }

    TOpenOptions GetOptions() const { return options_; }
    void SetOptions(TOpenOptions v) { options_ = v; }
    TProperty<&TOpenDialog::GetOptions, &TOpenDialog::SetOptions> Options{this};
    String FileName;
    String Filter;
    int FilterIndex = 1;
    String DefaultExt;
    String InitialDir;
    String Title;

private:
    bool accepts();
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    bool IsSaveDialog() const override { return true; }
};
