// Panels, check lists, page controls and tab sheets.
#include <algorithm>

#include "checklst.hpp"
#include "comctrls.hpp"
#include "extctrls.hpp"
#include "ko_vcl_form.h"

// --- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // The panel's caption follows its name until it is changed by hand. A new panel starts at 185
    // by 41.
    ShowsNameAsCaption = true;
    SetBounds(0, 0, 185, 41);
}

// Bevels and borders change the client area, so each of these setters realigns the children when
// its value really changes.
void TCustomPanel::SetBevelOuter(TBevelCut v) {
    if (v != bevel_outer_) {
        bevel_outer_ = v;
        Realign();
    }
}
void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v != bevel_inner_) {
        bevel_inner_ = v;
        Realign();
    }
}
void TCustomPanel::SetBevelWidth(int v) {
    if (v != bevel_width_) {
        bevel_width_ = v;
        Realign();
    }
}
void TCustomPanel::SetBorderWidth(int v) {
    if (v != border_width_) {
        border_width_ = v;
        Realign();
    }
}

void TCustomPanel::AdjustClientRect(TRect& rect) const {
    // The inset is the border width plus one bevel width for each bevel that is not bvNone.
    // BorderWidth 2 with BevelWidth 1 and both bevels raised shrinks each side by 4, so 185 by 41
    // becomes 177 by 33.
    int inset = border_width_;
    if (bevel_outer_ != bvNone)
        inset += bevel_width_;
    if (bevel_inner_ != bvNone)
        inset += bevel_width_;
    rect.Left += inset;
    rect.Top += inset;
    rect.Right -= inset;
    rect.Bottom -= inset;
}

bool TCustomPanel::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    // The list position is the enumeration value, from bvNone as 0 to bvSpace as 3.
    auto bevel = [&v] {
        return static_cast<TBevelCut>(v.as_enum({"bvNone", "bvLowered", "bvRaised", "bvSpace"}));
    };
    if (SameText(name, "BevelOuter"))
        SetBevelOuter(bevel());
    else if (SameText(name, "BevelInner"))
        SetBevelInner(bevel());
    else if (SameText(name, "BevelWidth"))
        SetBevelWidth(v.as_int());
    else if (SameText(name, "BorderWidth"))
        SetBorderWidth(v.as_int());
    else if (SameText(name, "Alignment"))
        Alignment =
            static_cast<TAlignment>(v.as_enum({"taLeftJustify", "taRightJustify", "taCenter"}));
    else if (SameText(name, "ParentBackground"))
        ParentBackground = v.as_bool();
    else
        return TCustomControl::ReadProperty(name, v);
    return true;
}

// --- TCheckListBox

bool TCheckListBox::GetChecked(int index) const {
    check_index(index);
    // checked_ runs parallel to the items; item_inserted, item_deleted and items_cleared keep it
    // the same length.
    return checked_[static_cast<size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) {
    check_index(index);
    // Setting a flag from code fires no OnClickCheck; only the user toggles below do.
    checked_[static_cast<size_t>(index)] = checked;
}

void TCheckListBox::ClickCheck() {
    if (OnClickCheck)
        OnClickCheck(this);
}

bool TCheckListBox::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "OnClickCheck")) {
        OnClickCheck = v.as_event<TNotifyEvent>();
        return true;
    }
    return TCustomListBox::ReadProperty(name, v);
}

void TCheckListBox::ko_user_toggle(int index) {
    // A user toggle selects the item first, then flips its flag and fires OnClickCheck.
    ko_user_select(index);
    checked_[static_cast<size_t>(index)] = !checked_[static_cast<size_t>(index)];
    ClickCheck();
}

void TCheckListBox::ko_user_toggle_selected() {
    int i = GetItemIndex();
    // This flips the flag of whatever item ItemIndex currently names.
    checked_[static_cast<size_t>(i)] = !checked_[static_cast<size_t>(i)];
    ClickCheck();
}

void TCheckListBox::item_inserted(int index) {
    // New items start unchecked. The flag list changes before the list box is told of the insert,
    // and the same holds for deletes and clears below.
    checked_.insert(checked_.begin() + index, false);
    TCustomListBox::item_inserted(index);
}

void TCheckListBox::item_deleted(int index) {
    checked_.erase(checked_.begin() + index);
    TCustomListBox::item_deleted(index);
}

void TCheckListBox::items_cleared() {
    checked_.clear();
    TCustomListBox::items_cleared();
}

// --- TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    ShowsNameAsCaption = true;
    // A new sheet stays hidden until its page control activates it, and alClient makes it fill the
    // page area.
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet() {
    // Leaving the page list keeps the page control free of a pointer to a destroyed sheet; the
    // base destructors then detach it from its parent.
    if (page_control_)
        page_control_->remove_page(this);
}

void TTabSheet::SetPageControl(TPageControl* page_control) {
    if (page_control == page_control_)
        return;
    // The sheet leaves the old page list, SetParent moves it to the new page control as a window
    // child, and insert_page appends it to the page order.
    if (page_control_)
        page_control_->remove_page(this);
    SetParent(page_control);
    if (page_control)
        page_control->insert_page(this);
}

int TTabSheet::GetPageIndex() const {
    if (!page_control_)
        return -1;
    auto& pages = page_control_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
    if (!page_control_)
        return;
    auto& pages = page_control_->pages_;
    // The index is clamped to the existing pages: with 3 pages, 7 becomes 2 and -1 becomes 0. The
    // sheet is then taken out and put back at that place.
    index = std::max(0, std::min(index, static_cast<int>(pages.size()) - 1));
    pages.erase(pages.begin() + GetPageIndex());
    pages.insert(pages.begin() + index, this);
}

void TTabSheet::SetParentComponent(TComponent* parent) {
    auto* pc = dynamic_cast<TPageControl*>(parent);
    if (!pc)
        throw EReadError("A tab sheet needs a page control as parent");
    SetPageControl(pc);
}

bool TTabSheet::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "TabVisible")) {
        TabVisible = v.as_bool();
        return true;
    }
    if (SameText(name, "PageIndex")) {
        SetPageIndex(v.as_int());
        return true;
    }
    return TWinControl::ReadProperty(name, v);
}

// --- TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    MarkDestroying();
    // MarkDestroying stops layout work. Clearing each page's link means that when the base
    // destructor later deletes the sheets, their destructors skip remove_page on this
    // half-destroyed control.
    for (TTabSheet* p : pages_)
        p->page_control_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

TTabSheet* TPageControl::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return pages_[static_cast<size_t>(index)];
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page of another page control is ignored. nullptr hides the current page and shows none.
    if (page && page->page_control_ != this)
        return;
    if (page == active_)
        return;
    TTabSheet* old = active_;
    active_ = page;
    // The new page is shown before the old one is hidden. No OnChange fires here; only
    // ko_user_choose fires it.
    if (page)
        page->SetVisible(true);
    if (old)
        old->SetVisible(false);
}

int TPageControl::GetActivePageIndex() const {
    return active_ ? active_->GetPageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
    // An index outside the pages deactivates every page.
    SetActivePage(index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)]
                                                       : nullptr);
}

void TPageControl::Change() {
    if (OnChange)
        OnChange(this);
}

void TPageControl::AdjustClientRect(TRect& rect) const {
    // The tabs take 24 at the top, with 4 on the other sides, so 289 by 193 leaves 281 by 165 for
    // the sheets.
    rect.Left += 4;
    rect.Top += 24;
    rect.Right -= 4;
    rect.Bottom -= 4;
}

bool TPageControl::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "ActivePage")) {
        // The named sheet may be read later in the form, so it is looked up by name on the root in
        // a fixup that runs after reading. A name that is not a tab sheet fails then.
        String page = v.as_identifier();
        TComponent* root = v.root;
        // Without a fixup list or a root, the lookup cannot be deferred, and reading fails at
        // once.
        if (!v.fixups || !root)
            v.fail();
        v.fixups->push_back([this, page, root, v] {
            auto* sheet = dynamic_cast<TTabSheet*>(root->FindComponent(page));
            if (!sheet)
                v.fail();
            SetActivePage(sheet);
        });
    } else if (SameText(name, "OnChange"))
        OnChange = v.as_event<TNotifyEvent>();
    else if (SameText(name, "OnChanging"))
        OnChanging = v.as_event<TTabChangingEvent>();
    else
        return TWinControl::ReadProperty(name, v);
    return true;
}

void TPageControl::ko_user_choose(TTabSheet* page) {
    if (!page || page == active_ || page->page_control_ != this)
        return;
    bool allow = true;
    // OnChanging can veto by setting allow to false. Then the page stays as it is and OnChange
    // does not fire.
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    SetActivePage(page);
    Change();
}

void TPageControl::insert_page(TTabSheet* page) {
    pages_.push_back(page);
    // A new page goes at the end of the page order.
    page->page_control_ = this;
}

void TPageControl::remove_page(TTabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    page->page_control_ = nullptr;
    // Removing the active page leaves no active page, and no other page is shown in its place.
    if (active_ == page)
        active_ = nullptr;
}
