// Controls: position, size, parent, alignment with margins, visibility,
// enabled state, texts. Headless: nothing is drawn, but the alignment layout
// places children as the class library does (see TWinControl::AlignControls).
#pragma once

#include "graphics.hpp"

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
typedef Set<TAnchorKind, akLeft, akBottom> TAnchors;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
typedef TBorderStyle TFormBorderStyle;

typedef int TModalResult;
const TModalResult mrNone = 0;
const TModalResult mrOk = 1;
const TModalResult mrCancel = 2;
const TModalResult mrAbort = 3;
const TModalResult mrRetry = 4;
const TModalResult mrIgnore = 5;
const TModalResult mrYes = 6;
const TModalResult mrNo = 7;

class TControl;
class TWinControl;

// Space kept around a control that is aligned with AlignWithMargins; 3
// pixels on each side by default.
class TMargins : public TPersistent {
public:
    explicit TMargins(TControl* control) : control_(control) {}
    void Assign(TPersistent* source) override;
    int GetLeft() const { return m_[0]; }
    int GetTop() const { return m_[1]; }
    int GetRight() const { return m_[2]; }
    int GetBottom() const { return m_[3]; }
    void SetLeft(int v) { set(0, v); }
    void SetTop(int v) { set(1, v); }
    void SetRight(int v) { set(2, v); }
    void SetBottom(int v) { set(3, v); }
    void SetBounds(int left, int top, int right, int bottom);

    TProperty<&TMargins::GetLeft, &TMargins::SetLeft> Left{this};
    TProperty<&TMargins::GetTop, &TMargins::SetTop> Top{this};
    TProperty<&TMargins::GetRight, &TMargins::SetRight> Right{this};
    TProperty<&TMargins::GetBottom, &TMargins::SetBottom> Bottom{this};

private:
    void set(int i, int v);
    TControl* control_;
    int m_[4] = {3, 3, 3, 3};
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Geometry. A change realigns the parent (and, for a window control
    // whose size changed, its own children). Sizes below 0 become 0.
    virtual void SetBounds(int left, int top, int width, int height);
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // The client area: the whole control (no borders are drawn here).
    virtual TRect GetClientRect() const { return Rect(0, 0, width_, height_); }
    int GetClientWidth() const { return GetClientRect().Width(); }
    int GetClientHeight() const { return GetClientRect().Height(); }
    void SetClientWidth(int v) { SetWidth(width_ + v - GetClientWidth()); }
    void SetClientHeight(int v) { SetHeight(height_ + v - GetClientHeight()); }
    TRect GetBoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }

    TWinControl* GetParent() const { return parent_; }
    // EInvalidOperation when the control would become its own parent or ancestor.
    virtual void SetParent(TWinControl* parent);

    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);
    bool GetAlignWithMargins() const { return align_with_margins_; }
    void SetAlignWithMargins(bool v);
    TMargins* GetMargins() const { return margins_.get(); }
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(TAnchors v) { anchors_ = v; }

    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool v) { enabled_ = v; }
    // Caption and Text are the same text.
    virtual String GetText() const { return text_; }
    virtual void SetText(const String& text);
    String GetHint() const { return hint_; }
    void SetHint(const String& v) { hint_ = v; }
    TColor GetColor() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    TFont* GetFont() const { return font_.get(); }

    // A control that shows its name as its caption takes a new name as its
    // caption while the caption still equals the old name (not while loading).
    void SetName(const String& name) override;

    TProperty<&TControl::GetLeft, &TControl::SetLeft> Left{this};
    TProperty<&TControl::GetTop, &TControl::SetTop> Top{this};
    TProperty<&TControl::GetWidth, &TControl::SetWidth> Width{this};
    TProperty<&TControl::GetHeight, &TControl::SetHeight> Height{this};
    TProperty<&TControl::GetClientWidth, &TControl::SetClientWidth> ClientWidth{this};
    TProperty<&TControl::GetClientHeight, &TControl::SetClientHeight> ClientHeight{this};
    TProperty<&TControl::GetBoundsRect> BoundsRect{this};
    TProperty<&TControl::GetClientRect> ClientRect{this};
    TProperty<&TControl::GetParent, &TControl::SetParent> Parent{this};
    TProperty<&TControl::GetAlign, &TControl::SetAlign> Align{this};
    TProperty<&TControl::GetAlignWithMargins, &TControl::SetAlignWithMargins> AlignWithMargins{
        this};
    TProperty<&TControl::GetMargins> Margins{this};
    TProperty<&TControl::GetAnchors, &TControl::SetAnchors> Anchors{this};
    TProperty<&TControl::GetVisible, &TControl::SetVisible> Visible{this};
    TProperty<&TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};
    TProperty<&TControl::GetText, &TControl::SetText> Caption{this};
    TProperty<&TControl::GetText, &TControl::SetText> Text{this};
    TProperty<&TControl::GetHint, &TControl::SetHint> Hint{this};
    TProperty<&TControl::GetColor, &TControl::SetColor> Color{this};
    TProperty<&TControl::GetFont> Font{this};

    TNotifyEvent OnClick;
    // Raises OnClick.
    virtual void Click();
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Asks the parent to align its children again, this control first.
    void RequestAlign();
    // Whether the control takes its place in the alignment while hidden.
    virtual bool AlignsWhenHidden() const { return false; }

    void SetParentComponent(TComponent* parent) override;
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;

    // --- The stand-in's user actions (ko_vcl_standin.h) reach a control
    // through these, so that a control made by another copy of the stand-in
    // (a loaded module) runs its own code.
    virtual void ko_user_click() { Click(); }

protected:
    virtual void TextChanged() {}
    virtual void VisibleChanged() {}
    virtual void Resized() {}
    // Controls that show their name as their caption (panels, buttons, ...).
    bool ShowsNameAsCaption = false;

private:
    friend class TWinControl;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    bool align_with_margins_ = false;
    std::unique_ptr<TMargins> margins_;
    TAnchors anchors_{akLeft, akTop};
    bool visible_ = true;
    bool enabled_ = true;
    String text_;
    String hint_;
    TColor color_ = clBtnFace;
    std::unique_ptr<TFont> font_;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Frees the child controls, the last one first, as the class library does.
    ~TWinControl() override;

    int GetControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* GetControl(int index) const; // EListError out of range
    TProperty<&TWinControl::GetControlCount> ControlCount{this};
    TIndexedProperty<&TWinControl::GetControl> Controls{this};
    int TabOrder = 0;

    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(TControl* control) const; // a descendant
    TControl* FindChildControl(const String& name) const;

    // The alignment layout (see AlignControls).
    void AlignControl(TControl* control);
    void Realign() { AlignControl(nullptr); }
    void DisableAlign() { ++align_level_; }
    void EnableAlign();
    // The part of the client area that aligned children share.
    virtual void AdjustClientRect(TRect& rect) const { (void)rect; }

    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;

protected:
    void Resized() override { Realign(); }
    // Places the aligned children in the rectangle, group by group: top,
    // bottom, left, right, then client. Within a group the control that asked
    // for the alignment comes first and every other one is placed before the
    // first control it lies before (top: smaller Top; bottom: lower or equal
    // bottom edge; left: smaller Left; right: right edge further right or
    // equal), so that controls keep their order on screen and a new control
    // goes where it was put. Hidden controls take no place.
    virtual void AlignControls(TControl* control, TRect& rect);

private:
    std::vector<TControl*> controls_;
    int align_level_ = 0;
    bool align_needed_ = false;
};

class TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};

class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};
