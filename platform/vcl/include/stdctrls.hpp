// Standard controls: labels, buttons, edits, combo boxes, list boxes and
// group boxes. Setters called from code raise no change events; the
// stand-in's user actions (ko_vcl_standin.h) raise what a user raises.
#pragma once

#include "controls.hpp"

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner); // 65 x 17
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true; // kept; nothing is measured here
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
};
class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

class TButtonControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner); // 75 x 25
    TModalResult GetModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult v) { modal_result_ = v; }
    TProperty<&TButton::GetModalResult, &TButton::SetModalResult> ModalResult{this};
    bool Default = false;
    bool Cancel = false;
    // Hands the button's ModalResult to its form, then raises OnClick.
    void Click() override;
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;

private:
    TModalResult modal_result_ = mrNone;
};

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner); // 121 x 21
    bool GetReadOnly() const { return read_only_; }
    void SetReadOnly(bool v) { read_only_ = v; }
    TProperty<&TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly> ReadOnly{this};
    int MaxLength = 0;
    // Raised when the user has typed; setting Text from code raises nothing.
    TNotifyEvent OnChange;
    virtual void Change();
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
    virtual void ko_user_type(const String& text);

private:
    bool read_only_ = false;
};
class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// Items of a list control: a string list that tells its control of changes.
class TListControlItems : public TStrings {
public:
    struct listener {
        virtual void item_inserted(int index) = 0;
        virtual void item_deleted(int index) = 0;
        virtual void items_cleared() = 0;
    };
    explicit TListControlItems(listener* owner) : owner_(owner) {}
    int GetCount() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    listener* owner_;
    std::vector<String> items_;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl, private TListControlItems::listener {
public:
    explicit TCustomComboBox(TComponent* AOwner); // 145 x 21, csDropDown
    ~TCustomComboBox() override;

    TStrings* GetItems() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int GetItemIndex() const { return item_index_; }
    // From code: no event. An index outside the items clears the selection.
    virtual void SetItemIndex(int index);
    TComboBoxStyle GetStyle() const { return style_; }
    void SetStyle(TComboBoxStyle v) { style_ = v; }
    // csDropDownList: the selected item's text (setting selects the item of
    // that text, letter case ignored); otherwise the edit part's text.
    String GetText() const override;
    void SetText(const String& text) override;

    TProperty<&TCustomComboBox::GetItems, &TCustomComboBox::SetItems> Items{this};
    TProperty<&TCustomComboBox::GetItemIndex, &TCustomComboBox::SetItemIndex> ItemIndex{this};
    TProperty<&TCustomComboBox::GetStyle, &TCustomComboBox::SetStyle> Style{this};
    int DropDownCount = 8;
    bool Sorted = false; // kept; items stay in the order added

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    void Clear();
    virtual void Change();
    // A user's pick: OnSelect when set, otherwise Change.
    virtual void Select();
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
    // The user picks an item: selection, OnClick, then Select (OnChange).
    virtual void ko_user_pick(int index);
    // The user types into the edit part (not csDropDownList): OnChange.
    virtual void ko_user_type(const String& text);

private:
    void item_inserted(int index) override;
    void item_deleted(int index) override;
    void items_cleared() override;
    std::unique_ptr<TListControlItems> items_;
    int item_index_ = -1;
    TComboBoxStyle style_ = csDropDown;
};
class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

// A list with single selection.
class TCustomListBox : public TWinControl, protected TListControlItems::listener {
public:
    explicit TCustomListBox(TComponent* AOwner); // 121 x 97
    ~TCustomListBox() override;

    TStrings* GetItems() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int GetItemIndex() const { return item_index_; }
    virtual void SetItemIndex(int index); // from code: no event
    bool GetSelected(int index) const;    // EListError out of range
    void SetSelected(int index, bool selected);
    int GetCount() const { return items_->GetCount(); }

    TProperty<&TCustomListBox::GetItems, &TCustomListBox::SetItems> Items{this};
    TProperty<&TCustomListBox::GetItemIndex, &TCustomListBox::SetItemIndex> ItemIndex{this};
    TIndexedProperty<&TCustomListBox::GetSelected, &TCustomListBox::SetSelected> Selected{this};
    TProperty<&TCustomListBox::GetCount> Count{this};
    bool Sorted = false; // kept; items stay in the order added

    TNotifyEvent OnDblClick;
    void Clear() { items_->Clear(); }
    virtual void DblClick();
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
    // The user clicks a row: it becomes the selected one, then OnClick.
    virtual void ko_user_select(int index);
    // The user double-clicks a row: as a click, then OnDblClick.
    virtual void ko_user_open(int index);

protected:
    void item_inserted(int index) override;
    void item_deleted(int index) override;
    void items_cleared() override;
    void check_index(int index) const;

private:
    std::unique_ptr<TListControlItems> items_;
    int item_index_ = -1;
};
class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

// A frame with a caption; its children share the area below the caption.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner); // 185 x 105
    void AdjustClientRect(TRect& rect) const override;
};
class TGroupBox : public TCustomGroupBox {
public:
    using TCustomGroupBox::TCustomGroupBox;
};
