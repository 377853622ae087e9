// The open and save-file dialogs.
#include <sys/stat.h>

#include "dialogs.hpp"
#include "internal.h"
#include "ko_vcl_hub.h"
#include "ko_win_standin.h"

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

namespace {

bool read_only(const String& name) {
    struct stat st;
    // Read-only means the path exists, is not a folder, and has no write bit for owner, group or
    // others. A missing file counts as not read-only.
    return ::stat(ko_win::native_path(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int box(const String& text, const String& caption, UINT type) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
}

} // namespace

bool TOpenDialog::Execute() {
    // The hub's handler plays the user: it fills in the dialog and returns false for Cancel.
    auto handler = ko_vcl::hub::file_dialog_handler();
    if (!handler) {
        ko_vcl::detail::note("no file dialog handler: the dialog was cancelled");
        return false;
    }
    // Each refused name goes back to the handler. After 20 refusals the dialog reports a cancel,
    // so a handler that keeps giving bad names cannot loop forever.
    for (int round = 0; round < 20; ++round) {
        if (!handler(this, IsSaveDialog()))
            return false;
        if (accepts())
            return true;
    }
    ko_vcl::detail::note("the file dialog refused 20 names: the dialog was cancelled");
    return false;
}

// Checks a confirmed name as the platform's dialog does before it closes.
bool TOpenDialog::accepts() {
    if (FileName.empty())
        return false;
    // The default extension is added only when the name has none: "report" with DefaultExt "txt"
    // becomes "report.txt", and "a.csv" is kept as it is.
    if (!DefaultExt.empty() && ExtractFileExt(FileName).empty())
        FileName += "." + DefaultExt;
    String caption = Title.empty() ? String(IsSaveDialog() ? "Save As" : "Open") : Title;
    UINT warn = MB_OK | MB_ICONWARNING;
    if (options_.Contains(ofFileMustExist) && !FileExists(FileName)) {
        box(FileName + "\nFile not found.\nCheck the file name and try again.", caption, warn);
        return false;
    }
    String folder = ExtractFilePath(FileName);
    // A bare file name has an empty folder and passes the path check.
    if (options_.Contains(ofPathMustExist) && !folder.empty() && !DirectoryExists(folder)) {
        box(FileName + "\nPath does not exist.\nCheck the path and try again.", caption, warn);
        return false;
    }
    if (options_.Contains(ofNoReadOnlyReturn) && read_only(FileName)) {
        box(FileName + "\nThis file is set to read-only.\nTry again with a different file name.",
            caption, warn);
        return false;
    }
    // The overwrite prompt applies only to save dialogs. Any answer other than Yes refuses the
    // name and sends the dialog back to the handler.
    if (IsSaveDialog() && options_.Contains(ofOverwritePrompt) && FileExists(FileName) &&
        box(FileName + " already exists.\nDo you want to replace it?", caption,
            MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    return true;
}
