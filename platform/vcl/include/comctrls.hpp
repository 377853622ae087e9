// Page controls and their tab sheets.
#pragma once

#include "stdctrls.hpp"

class TPageControl;
typedef TClosure<TObject*, bool&> TTabChangingEvent;

// A page of a page control. It fills the page control's display area and is
// visible only while it is the active page.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return page_control_; }
    void SetPageControl(TPageControl* page_control);
    int GetPageIndex() const;
    void SetPageIndex(int index);
    bool TabVisible = true;
    TProperty<&TTabSheet::GetPageControl, &TTabSheet::SetPageControl> PageControl{this};
    TProperty<&TTabSheet::GetPageIndex, &TTabSheet::SetPageIndex> PageIndex{this};

    void SetParentComponent(TComponent* parent) override;
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
    bool AlignsWhenHidden() const override { return true; }

private:
    friend class TPageControl;
    TPageControl* page_control_ = nullptr;
};

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner); // 289 x 193
    ~TPageControl() override;

    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* GetPage(int index) const; // EListError out of range
    TTabSheet* GetActivePage() const { return active_; }
    // From code: no event. A sheet of another page control is refused.
    void SetActivePage(TTabSheet* page);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int index);

    TProperty<&TPageControl::GetPageCount> PageCount{this};
    TIndexedProperty<&TPageControl::GetPage> Pages{this};
    TProperty<&TPageControl::GetActivePage, &TPageControl::SetActivePage> ActivePage{this};
    TProperty<&TPageControl::GetActivePageIndex, &TPageControl::SetActivePageIndex> ActivePageIndex{
        this};

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    virtual void Change();
    // The tabs take the top 24 pixels; a border of 4 pixels runs around.
    void AdjustClientRect(TRect& rect) const override;
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;
    // The user clicks a sheet's tab: OnChanging may refuse, then OnChange.
    virtual void ko_user_choose(TTabSheet* page);

private:
    friend class TTabSheet;
    void insert_page(TTabSheet* page);
    void remove_page(TTabSheet* page);
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
};
