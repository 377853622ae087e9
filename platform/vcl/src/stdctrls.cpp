// Labels, buttons, edits, combo boxes, list boxes and group boxes.
#include "forms.hpp"
#include "ko_vcl_form.h"
#include "stdctrls.hpp"

// --- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // The default size is 65 by 17, until description properties change it.
    ShowsNameAsCaption = true;
    SetBounds(0, 0, 65, 17);
}

// Each ReadProperty handles its own names without case, returns true for them and hands the others
// to its base class. Alignment names map by position: taLeftJustify 0, taRightJustify 1, taCenter
// 2.
bool TCustomLabel::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "Alignment"))
        Alignment =
            static_cast<TAlignment>(v.as_enum({"taLeftJustify", "taRightJustify", "taCenter"}));
    else if (SameText(name, "AutoSize"))
        AutoSize = v.as_bool();
    else
        return TGraphicControl::ReadProperty(name, v);
    return true;
}

// --- TButton

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    ShowsNameAsCaption = true;
    SetBounds(0, 0, 75, 25);
}

void TButton::Click() {
    // The parent form's ModalResult is set before the inherited Click runs. With no parent form,
    // nothing is set.
    if (TCustomForm* form = GetParentForm(this))
        form->ModalResult = modal_result_;
    TButtonControl::Click();
}

bool TButton::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    // Takes either an integer or a name whose position is the value. mrOk gives 1, mrCancel 2 and
    // mrNo 7, while ModalResult = 6 gives 6.
    if (SameText(name, "ModalResult"))
        modal_result_ = v.kind == ko_vcl::form_value::integer
                            ? v.as_int()
                            : v.as_enum({"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry",
                                         "mrIgnore", "mrYes", "mrNo"});
    else if (SameText(name, "Default"))
        Default = v.as_bool();
    else if (SameText(name, "Cancel"))
        Cancel = v.as_bool();
    else
        return TButtonControl::ReadProperty(name, v);
    return true;
}

// --- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    ShowsNameAsCaption = true;
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
}

void TCustomEdit::Change() {
    // Does nothing while OnChange is unset.
    if (OnChange)
        OnChange(this);
}

bool TCustomEdit::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "ReadOnly"))
        read_only_ = v.as_bool();
    else if (SameText(name, "MaxLength"))
        MaxLength = v.as_int();
    else if (SameText(name, "OnChange"))
        OnChange = v.as_event<TNotifyEvent>();
    else
        return TWinControl::ReadProperty(name, v);
    return true;
}

void TCustomEdit::ko_user_type(const String& text) {
    // A positive MaxLength cuts the text, e.g. MaxLength 3 turns "abcdef" into "abc". Zero or less
    // sets no limit. Change runs even when the text did not change.
    SetText(MaxLength > 0 ? text.substr(0, static_cast<size_t>(MaxLength)) : text);
    Change();
}

// --- TListControlItems

String TListControlItems::Get(int index) const {
    // The index is checked against the count before the vector is indexed.
    Check(index, GetCount());
    return items_[static_cast<size_t>(index)];
}

void TListControlItems::Put(int index, const String& s) {
    Check(index, GetCount());
    items_[static_cast<size_t>(index)] = s;
}

void TListControlItems::Insert(int index, const String& s) {
    // index may equal the count, which appends the item.
    if (index < 0 || index > GetCount())
        Error(index);
    items_.insert(items_.begin() + index, s);
    // The owner is told after the change so it can move its selected index to follow the items.
    owner_->item_inserted(index);
}

void TListControlItems::Delete(int index) {
    Check(index, GetCount());
    items_.erase(items_.begin() + index);
    owner_->item_deleted(index);
}

void TListControlItems::Clear() {
    items_.clear();
    owner_->items_cleared();
}

// --- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(new TListControlItems(this)) {
    SetBounds(0, 0, 145, 21);
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetItemIndex(int index) {
    // Anything outside 0 to count - 1, including -1, means no selection.
    item_index_ = index >= 0 && index < items_->GetCount() ? index : -1;
}

String TCustomComboBox::GetText() const {
    // A drop-down list shows only the selected item, or empty text without one. Other styles show
    // the selected item, or else the typed text.
    if (style_ == csDropDownList)
        return item_index_ >= 0 ? items_->Get(item_index_) : String();
    return item_index_ >= 0 ? items_->Get(item_index_) : TWinControl::GetText();
}

void TCustomComboBox::SetText(const String& text) {
    if (style_ == csDropDownList) {
        // In list style, text selects the matching item. When nothing matches, SetItemIndex turns
        // the result into no selection.
        SetItemIndex(items_->IndexOf(text));
        return;
    }
    // In the editable styles, typed text drops the selection.
    item_index_ = -1;
    TWinControl::SetText(text);
}

void TCustomComboBox::Clear() {
    items_->Clear();
    TWinControl::SetText(String());
}

void TCustomComboBox::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::Select() {
    // When OnSelect is set, a pick does not run OnChange.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

// Properties arrive in text order, so ItemIndex must come after Items. An ItemIndex read while the
// list is empty becomes -1, and Items also clears the selection.
bool TCustomComboBox::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "Style"))
        style_ =
            static_cast<TComboBoxStyle>(v.as_enum({"csDropDown", "csSimple", "csDropDownList",
                                                   "csOwnerDrawFixed", "csOwnerDrawVariable"}));
    else if (SameText(name, "Items")) {
        // Items replaces the whole list instead of adding to it.
        items_->Clear();
        for (const String& s : v.as_list())
            items_->Add(s);
    } else if (SameText(name, "ItemIndex"))
        SetItemIndex(v.as_int());
    else if (SameText(name, "OnChange"))
        OnChange = v.as_event<TNotifyEvent>();
    else if (SameText(name, "OnSelect"))
        OnSelect = v.as_event<TNotifyEvent>();
    else if (SameText(name, "DropDownCount"))
        DropDownCount = v.as_int();
    else if (SameText(name, "Sorted"))
        Sorted = v.as_bool();
    else
        return TWinControl::ReadProperty(name, v);
    return true;
}

void TCustomComboBox::ko_user_pick(int index) {
    // Order of a user pick: select the item, then Click, then Select.
    SetItemIndex(index);
    Click();
    Select();
}

void TCustomComboBox::ko_user_type(const String& text) {
    item_index_ = -1;
    // Calls the base SetText directly, so the text is stored in every style without the item
    // lookup.
    TWinControl::SetText(text);
    Change();
}

void TCustomComboBox::item_inserted(int index) {
    // Keeps the same string selected. With item 2 selected, an insert at 1 or 2 moves the
    // selection to 3, and -1 never shifts.
    if (item_index_ >= index)
        ++item_index_;
}

void TCustomComboBox::item_deleted(int index) {
    // Deleting the selected item leaves no selection. Deleting an earlier item moves the selection
    // down by one.
    if (item_index_ == index)
        item_index_ = -1;
    else if (item_index_ > index)
        --item_index_;
}

void TCustomComboBox::items_cleared() {
    item_index_ = -1;
}

// --- TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(new TListControlItems(this)) {
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItemIndex(int index) {
    item_index_ = index >= 0 && index < items_->GetCount() ? index : -1;
}

void TCustomListBox::check_index(int index) const {
    if (index < 0 || index >= items_->GetCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// Only one row can be selected: a row is selected exactly when it is ItemIndex.
bool TCustomListBox::GetSelected(int index) const {
    check_index(index);
    return index == item_index_;
}

void TCustomListBox::SetSelected(int index, bool selected) {
    check_index(index);
    // Selecting moves the single selection. Deselecting clears it only for the row that holds it.
    if (selected)
        item_index_ = index;
    else if (item_index_ == index)
        item_index_ = -1;
}

void TCustomListBox::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

bool TCustomListBox::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "Items")) {
        items_->Clear();
        // Replaces the whole list and clears the selection, so ItemIndex must follow Items in the
        // description.
        for (const String& s : v.as_list())
            items_->Add(s);
    } else if (SameText(name, "ItemIndex"))
        SetItemIndex(v.as_int());
    else if (SameText(name, "Sorted"))
        Sorted = v.as_bool();
    else if (SameText(name, "OnDblClick"))
        OnDblClick = v.as_event<TNotifyEvent>();
    else
        return TWinControl::ReadProperty(name, v);
    return true;
}

void TCustomListBox::ko_user_select(int index) {
    SetItemIndex(index);
    Click();
}

void TCustomListBox::ko_user_open(int index) {
    // The row is selected first, so the OnDblClick handler already sees it as ItemIndex.
    ko_user_select(index);
    DblClick();
}

void TCustomListBox::item_inserted(int index) {
    // Same index shifting as the combo box: the selection follows its string when items are
    // inserted or deleted.
    if (item_index_ >= index)
        ++item_index_;
}

void TCustomListBox::item_deleted(int index) {
    if (item_index_ == index)
        item_index_ = -1;
    else if (item_index_ > index)
        --item_index_;
}

void TCustomListBox::items_cleared() {
    item_index_ = -1;
}

// --- TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ShowsNameAsCaption = true;
    SetBounds(0, 0, 185, 105);
}

// Below the caption line (13 pixels of an 8-point font) and inside the frame.
void TCustomGroupBox::AdjustClientRect(TRect& rect) const {
    // For a 185 by 105 box this gives the client rectangle 2, 15, 183, 103.
    rect.Top += 13;
    rect.Left += 2;
    rect.Top += 2;
    rect.Right -= 2;
    rect.Bottom -= 2;
}
