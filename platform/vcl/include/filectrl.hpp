// Drive and folder pickers over the real file system. Folders are ANSI
// paths of the Linux file system ("/home/user/data"); the file system has
// one drive, its root "/".
#pragma once

#include "stdctrls.hpp"

class TDriveComboBox;

// The folders of the current path: one row per folder from the root down to
// the current folder, then one row per subfolder (hidden ones, whose names
// begin with '.', left out), sorted with letter case ignored. The current
// folder's row is the selected one. A new list starts in the process's
// current folder; the process's current folder is never changed.
class TDirectoryListBox : public TCustomListBox {
public:
    explicit TDirectoryListBox(TComponent* AOwner);
    String GetDirectory() const { return directory_; }
    // From code: no event (the linked label follows). An empty text, or a
    // path that names no folder, leaves the list where it is.
    void SetDirectory(const String& directory);
    char GetDrive() const { return '/'; }
    void SetDrive(char drive);
    TLabel* GetDirLabel() const { return dir_label_; }
    void SetDirLabel(TLabel* label);
    // The folder of a row.
    String GetItemPath(int index) const;

    TProperty<&TDirectoryListBox::GetDirectory, &TDirectoryListBox::SetDirectory> Directory{this};
    TProperty<&TDirectoryListBox::GetDrive, &TDirectoryListBox::SetDrive> Drive{this};
    TProperty<&TDirectoryListBox::GetDirLabel, &TDirectoryListBox::SetDirLabel> DirLabel{this};

    TNotifyEvent OnChange;
    virtual void Change();
    // A double click on a row opens its folder (OnChange).
    void ko_user_open(int index) override;
    // The user walks to an existing folder (OnChange once); false otherwise.
    virtual bool ko_user_open_folder(const String& folder);

private:
    bool move_to(const String& directory);
    void build_list();
    String directory_;
    int current_row_ = 0;
    TLabel* dir_label_ = nullptr;
};

class TDriveComboBox : public TCustomComboBox {
public:
    explicit TDriveComboBox(TComponent* AOwner);
    char GetDrive() const { return '/'; }
    void SetDrive(char drive);
    TDirectoryListBox* GetDirList() const { return dir_list_; }
    void SetDirList(TDirectoryListBox* list) { dir_list_ = list; }
    TProperty<&TDriveComboBox::GetDrive, &TDriveComboBox::SetDrive> Drive{this};
    TProperty<&TDriveComboBox::GetDirList, &TDriveComboBox::SetDirList> DirList{this};
    // A picked drive moves the linked folder list to it.
    void Change() override;

private:
    TDirectoryListBox* dir_list_ = nullptr;
};
