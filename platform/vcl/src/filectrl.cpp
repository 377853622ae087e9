// Drive and folder pickers over the real file system.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "filectrl.hpp"
#include "ko_win_standin.h"

namespace {

// The folder's absolute, normalised ANSI path, or empty when there is none.
String real_folder(const String& path) {
    // Empty input gives an empty result. realpath resolves ".", ".." and symlinks against the
    // native form of the path, so any result is absolute. A path that resolves to something other
    // than a folder also gives an empty result.
    if (path.empty())
        return String();
    char buf[PATH_MAX];
    if (!::realpath(ko_win::native_path(path).c_str(), buf))
        return String();
    struct stat st;
    if (::stat(buf, &st) != 0 || !S_ISDIR(st.st_mode))
        return String();
    return ko_win::ansi_path(buf);
}

// Splits an absolute slash path into its components. Scanning starts at 1 to skip the leading '/',
// and empty pieces from doubled slashes are dropped. For example "/usr/local" gives
// {"usr","local"}, and "/" gives no parts.
std::vector<String> split_path(const String& dir) {
    std::vector<String> parts;
    size_t start = 1;
    while (start < dir.size()) {
        size_t end = dir.find('/', start);
        if (end == String::npos)
            end = dir.size();
        if (end > start)
            parts.push_back(dir.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Collects the entries of dir whose stat reports a directory, following links. Names starting with
// '.' are skipped, which also drops "." and "..". The list is sorted with AnsiCompareText. A
// folder that cannot be opened yields an empty list.
std::vector<String> subfolders(const String& dir) {
    std::vector<String> names;
    String native = ko_win::native_path(dir);
    DIR* d = ::opendir(native.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        String name = e->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        struct stat st;
        // At the root the separator is left out, so "usr" becomes "/usr" and not "//usr".
        String full = native + (native == "/" ? "" : "/") + name;
        if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(ko_win::ansi_path(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(),
              [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
    return names;
}

} // namespace

// --- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
    // Falling back to "/" keeps directory_ non-empty, so build_list always has a current row.
    directory_ = real_folder(GetCurrentDir());
    if (directory_.empty())
        directory_ = "/";
    build_list();
}

// Rows are row 0 "/", then one row per component of directory_, then the sorted subfolders.
// current_row_ is the row of directory_ itself. For "/usr/local" the rows start "/", "usr",
// "local", current_row_ is 2, and subfolders begin at row 3.
void TDirectoryListBox::build_list() {
    TStrings* items = GetItems();
    items->Clear();
    items->Add("/");
    std::vector<String> parts = split_path(directory_);
    for (const String& p : parts)
        items->Add(p);
    current_row_ = static_cast<int>(parts.size());
    for (const String& s : subfolders(directory_))
        items->Add(s);
    SetItemIndex(current_row_);
    if (dir_label_)
        dir_label_->Caption = directory_;
}

// On failure directory_ and the rows stay as they were, so a bad path never clears the list.
bool TDirectoryListBox::move_to(const String& directory) {
    String real = real_folder(directory);
    if (real.empty())
        return false;
    directory_ = real;
    build_list();
    return true;
}

// The result is dropped, so an unusable folder is ignored silently and Change is not fired.
void TDirectoryListBox::SetDirectory(const String& directory) {
    move_to(directory);
}

// '/' is the only drive; in every case the list keeps its current folder.
void TDirectoryListBox::SetDrive(char drive) {
    if (drive == '/' && directory_ != "/")
        return; // the one drive: the list stays in its folder
}

void TDirectoryListBox::SetDirLabel(TLabel* label) {
    dir_label_ = label;
    if (label)
        label->Caption = directory_;
}

// Rows up to current_row_ are ancestors: row i joins the first i components, and row 0 is "/".
// Later rows are subfolders appended to directory_. With "/usr/local", row 1 gives "/usr" and a
// row "bin" gives "/usr/local/bin"; at "/", a row "etc" gives "/etc".
String TDirectoryListBox::GetItemPath(int index) const {
    check_index(index);
    std::vector<String> parts = split_path(directory_);
    String path;
    if (index > current_row_)
        return (directory_ == "/" ? String() : directory_) + "/" + GetItems()->Get(index);
    for (int i = 0; i < index; ++i)
        path += "/" + parts[static_cast<size_t>(i)];
    return path.empty() ? String("/") : path;
}

void TDirectoryListBox::Change() {
    if (OnChange)
        OnChange(this);
}

void TDirectoryListBox::ko_user_open(int index) {
    TCustomListBox::ko_user_open(index);
    // Change fires only when the move succeeds.
    if (move_to(GetItemPath(index)))
        Change();
}

bool TDirectoryListBox::ko_user_open_folder(const String& folder) {
    if (!move_to(folder))
        return false;
    Change();
    return true;
}

// --- TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    SetStyle(csDropDownList);
    // The single "/" item is the only drive ever offered.
    GetItems()->Add("/");
    SetItemIndex(0);
}

void TDriveComboBox::SetDrive(char drive) {
    if (drive == '/')
        SetItemIndex(0);
}

void TDriveComboBox::Change() {
    // The linked list box gets the selected drive before the base Change runs.
    if (dir_list_)
        dir_list_->Drive = GetDrive();
    TCustomComboBox::Change();
}
