// The check list: a list box with a check box on every item.
#pragma once

#include "stdctrls.hpp"

class TCheckListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;

    bool GetChecked(int index) const;         // EListError out of range
    void SetChecked(int index, bool checked); // from code: no event
    TIndexedProperty<&TCheckListBox::GetChecked, &TCheckListBox::SetChecked> Checked{this};

    TNotifyEvent OnClickCheck;
    virtual void ClickCheck();
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
    // A mouse click on the item's check box: the row is selected (OnClick),
    // then its check flips (OnClickCheck).
    virtual void ko_user_toggle(int index);
    // The space key: the selected row's check flips (OnClickCheck only).
    virtual void ko_user_toggle_selected();

protected:
    void item_inserted(int index) override;
    void item_deleted(int index) override;
    void items_cleared() override;

private:
    std::vector<bool> checked_;
};
