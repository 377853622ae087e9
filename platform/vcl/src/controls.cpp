// Controls and the alignment layout.
#include <algorithm>

#include "controls.hpp"
#include "ko_vcl_form.h"

// --- TMargins

void TMargins::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TMargins*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // m_ holds left, top, right and bottom in that order, both here and in set.
    SetBounds(other->m_[0], other->m_[1], other->m_[2], other->m_[3]);
}

void TMargins::SetBounds(int left, int top, int right, int bottom) {
    m_[0] = left;
    m_[1] = top;
    m_[2] = right;
    m_[3] = bottom;
    // Margins matter to layout only when the control aligns with margins, so only then is the
    // parent asked to realign.
    if (control_->GetAlignWithMargins())
        control_->RequestAlign();
}

// i indexes m_ in left, top, right, bottom order. An unchanged value returns before any realign.
void TMargins::set(int i, int v) {
    if (m_[i] == v)
        return;
    m_[i] = v;
    if (control_->GetAlignWithMargins())
        control_->RequestAlign();
}

// --- TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), margins_(new TMargins(this)), font_(new TFont) {}

TControl::~TControl() {
    // Leaving the parent's list keeps it free of a pointer to a destroyed control, and
    // RemoveControl then realigns the siblings.
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes are clamped to zero before the comparison, so SetBounds(0, 0, -5, 10) stores
    // width 0, and a repeat of that call changes nothing.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Any change, a pure move included, asks the parent for a realign. Resized runs only when
    // width or height changed.
    RequestAlign();
    if (resized)
        Resized();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    // The walk goes up from the new parent. Finding this control among those ancestors means the
    // tree would form a cycle.
    for (TWinControl* p = parent; p; p = p->GetParent())
        if (p == this)
            throw EInvalidOperation("A control cannot have itself as its parent");
    // The old parent removes the control and realigns first. InsertControl then sets parent_ and
    // aligns it in the new parent.
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

namespace {
// Each alignment pins the sides it stretches to: alTop pins left, top and right, and alClient pins
// all four. alNone and alCustom get the default of left and top.
TAnchors anchors_of(TAlign a) {
    switch (a) {
    case alTop:
        return TAnchors{akLeft, akTop, akRight};
    case alBottom:
        return TAnchors{akLeft, akRight, akBottom};
    case alLeft:
        return TAnchors{akLeft, akTop, akBottom};
    case alRight:
        return TAnchors{akRight, akTop, akBottom};
    case alClient:
        return TAnchors{akLeft, akTop, akRight, akBottom};
    default:
        return TAnchors{akLeft, akTop};
    }
}
bool vertical(TAlign a) {
    return a == alTop || a == alBottom;
}
bool horizontal(TAlign a) {
    return a == alLeft || a == alRight;
}
} // namespace

void TControl::SetAlign(TAlign align) {
    if (align == align_)
        return;
    TAlign old = align_;
    align_ = align;
    // Choosing an alignment replaces any anchors set before.
    anchors_ = anchors_of(align);
    // Turning between a row and a column swaps width and height, as the
    // class library does.
    if ((vertical(old) && horizontal(align)) || (horizontal(old) && vertical(align)))
        SetBounds(left_, top_, height_, width_);
    // A top bar 100 wide and 20 high that is turned to alLeft is 20 wide and 100 high when this
    // layout runs; the layout then stretches its height to fill the column.
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool v) {
    if (v == align_with_margins_)
        return;
    align_with_margins_ = v;
    RequestAlign();
}

// Visibility changes the layout, because a hidden control takes no space unless AlignsWhenHidden
// says otherwise.
void TControl::SetVisible(bool v) {
    if (v == visible_)
        return;
    visible_ = v;
    VisibleChanged();
    RequestAlign();
}

void TControl::SetText(const String& text) {
    if (text == text_)
        return;
    text_ = text;
    TextChanged();
}

void TControl::SetName(const String& name) {
    // This is worked out before the rename, because TComponent::SetName changes GetName. A panel
    // named Panel1 that still shows "Panel1" and is renamed to Top shows "Top"; a caption changed
    // by hand, or a rename while loading, leaves the text alone.
    bool follow = ShowsNameAsCaption && !Loading() && GetName() == text_;
    TComponent::SetName(name);
    if (follow)
        SetText(name);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::RequestAlign() {
    // Without a parent there is no layout to redo.
    if (parent_)
        parent_->AlignControl(this);
}

void TControl::SetParentComponent(TComponent* parent) {
    auto* win = dynamic_cast<TWinControl*>(parent);
    // A form reader passes a generic component as parent, and only a window control can hold
    // children.
    if (!win)
        throw EReadError("A control needs a window control as parent");
    SetParent(win);
}

namespace {
TColor read_color(const ko_vcl::form_value& v) {
    // An integer is taken as it is. An identifier is matched case-insensitively against the named
    // colours, and any other value ends in v.fail().
    if (v.kind == ko_vcl::form_value::integer)
        return v.as_int();
    static const std::pair<const char*, TColor> names[] = {
        {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
        {"clWindow", clWindow},   {"clBlack", clBlack},
        {"clWhite", clWhite},     {"clRed", clRed},
        {"clLime", clLime},       {"clBlue", clBlue},
        {"clYellow", clYellow},   {"clDefault", clDefault},
        {"clNone", clNone}};
    for (const auto& n : names)
        if (SameText(v.as_identifier(), n.first))
            return n.second;
    v.fail();
}

bool read_font(TFont* f, const String& name, const ko_vcl::form_value& v) {
    if (SameText(name, "Name"))
        f->Name = v.as_string();
    else if (SameText(name, "Height"))
        f->Height = v.as_int();
    else if (SameText(name, "Color"))
        f->Color = read_color(v);
    else if (SameText(name, "Charset"))
        f->Charset = static_cast<TFontCharset>(v.as_int());
    else if (SameText(name, "Style")) {
        // as_set sets bit i for the i-th listed name, so bold with underline gives 5. Style is
        // cleared first, so the read set replaces the old one instead of adding to it.
        unsigned bits = v.as_set({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        f->Style = TFontStyles();
        for (int i = 0; i < 4; ++i)
            if (bits & (1u << i))
                f->Style << static_cast<TFontStyle>(i);
    } else
        return false;
    return true;
}

} // namespace

bool TControl::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    // Property names compare case-insensitively. The result is true when a name is handled;
    // unknown names go to TComponent::ReadProperty, which returns false.
    if (SameText(name, "Left"))
        SetLeft(v.as_int());
    else if (SameText(name, "Top"))
        SetTop(v.as_int());
    else if (SameText(name, "Width"))
        SetWidth(v.as_int());
    else if (SameText(name, "Height"))
        SetHeight(v.as_int());
    else if (SameText(name, "ClientWidth"))
        SetClientWidth(v.as_int());
    else if (SameText(name, "ClientHeight"))
        SetClientHeight(v.as_int());
    else if (SameText(name, "Align"))
        SetAlign(static_cast<TAlign>(v.as_enum(
            {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"})));
    else if (SameText(name, "AlignWithMargins"))
        SetAlignWithMargins(v.as_bool());
    else if (SameText(name, "Anchors")) {
        // Bit i maps to the i-th name, which follows the order of TAnchorKind, so akTop with
        // akRight gives 6.
        unsigned bits = v.as_set({"akLeft", "akTop", "akRight", "akBottom"});
        TAnchors a;
        for (int i = 0; i < 4; ++i)
            if (bits & (1u << i))
                a << static_cast<TAnchorKind>(i);
        SetAnchors(a);
    } else if (SameText(name, "Visible"))
        SetVisible(v.as_bool());
    else if (SameText(name, "Enabled"))
        SetEnabled(v.as_bool());
    else if (SameText(name, "Caption") || SameText(name, "Text"))
        SetText(v.as_string());
    else if (SameText(name, "Hint"))
        SetHint(v.as_string());
    else if (SameText(name, "Color"))
        SetColor(read_color(v));
    else if (SameText(name, "Tag"))
        Tag = v.as_int();
    else if (SameText(name, "OnClick"))
        OnClick = v.as_event<TNotifyEvent>();
    else if (name.size() > 8 && SameText(name.substr(0, 8), "Margins.")) {
        // The size check above keeps a bare "Margins." from matching. An unknown side such as
        // "Margins.Middle" reports false.
        String m = name.substr(8);
        if (SameText(m, "Left"))
            margins_->SetLeft(v.as_int());
        else if (SameText(m, "Top"))
            margins_->SetTop(v.as_int());
        else if (SameText(m, "Right"))
            margins_->SetRight(v.as_int());
        else if (SameText(m, "Bottom"))
            margins_->SetBottom(v.as_int());
        else
            return false;
    } else if (name.size() > 5 && SameText(name.substr(0, 5), "Font."))
        return read_font(font_.get(), name.substr(5), v);
    else
        return TComponent::ReadProperty(name, v);
    return true;
}

// --- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // MarkDestroying comes first, so each AlignControl reached while children go away returns at
    // once. Each child has parent_ cleared before delete, so its destructor does not call
    // RemoveControl on this list.
    MarkDestroying();
    while (!controls_.empty()) {
        TControl* last = controls_.back();
        controls_.pop_back();
        last->parent_ = nullptr;
        delete last;
    }
}

TControl* TWinControl::GetControl(int index) const {
    if (index < 0 || index >= GetControlCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    // The new control goes through AlignControl as the requesting control, so it is listed first
    // in its alignment group.
    AlignControl(control);
}

void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end())
        return;
    controls_.erase(it);
    control->parent_ = nullptr;
    // After a removal the whole layout is redone, so siblings close the gap.
    Realign();
}

bool TWinControl::ContainsControl(TControl* control) const {
    // The walk goes up from the control. The result is true when the control or any of its
    // ancestors has this as its parent, that is, anywhere below this.
    for (TControl* p = control; p; p = p->GetParent())
        if (p->GetParent() == this)
            return true;
    return false;
}

TControl* TWinControl::FindChildControl(const String& name) const {
    for (TControl* c : controls_)
        if (SameText(c->GetName(), name))
            return c;
    return nullptr;
}

void TWinControl::AlignControl(TControl* control) {
    if (Destroying())
        return;
    // While alignment is disabled, a request is only recorded; the EnableAlign that brings the
    // level back to zero runs one Realign.
    if (align_level_ > 0) {
        align_needed_ = true;
        return;
    }
    // Disabling first means the SetBounds calls made by position, which come back here through
    // RequestAlign, are only recorded. Clearing align_needed_ afterwards drops them, so one pass
    // does not trigger another.
    DisableAlign();
    TRect rect = GetClientRect();
    // Subclasses inset the area, as panels do for bevels and page controls do for tabs, before
    // children are placed.
    AdjustClientRect(rect);
    AlignControls(control, rect);
    align_needed_ = false;
    EnableAlign();
}

void TWinControl::EnableAlign() {
    // Only the outermost EnableAlign, and only with a pending request, realigns.
    if (--align_level_ == 0 && align_needed_) {
        align_needed_ = false;
        Realign();
    }
}

namespace {

// This decides whether c1 is placed before c2 in its group. Top and left bars sort by their near
// edge, with the smaller first; bottom and right bars sort by their far edge, with the larger
// first, and on a tie c1 goes first.
bool insert_before(const TControl* c1, const TControl* c2, TAlign align) {
    switch (align) {
    case alTop:
        return c1->GetTop() < c2->GetTop();
    case alBottom:
        return c1->GetTop() + c1->GetHeight() >= c2->GetTop() + c2->GetHeight();
    case alLeft:
        return c1->GetLeft() < c2->GetLeft();
    case alRight:
        return c1->GetLeft() + c1->GetWidth() >= c2->GetLeft() + c2->GetWidth();
    default:
        return false;
    }
}

// Each aligned control takes its space from one edge of r and shrinks r. With r 200 wide from
// (0,0), a 30-high alTop control with all margins 5 gets bounds (5, 5, 190, 30), and r.Top becomes
// 40.
void position(TControl* c, TAlign align, TRect& r) {
    int ml = 0, mt = 0, mr = 0, mb = 0;
    if (c->GetAlignWithMargins()) {
        ml = c->GetMargins()->GetLeft();
        mt = c->GetMargins()->GetTop();
        mr = c->GetMargins()->GetRight();
        mb = c->GetMargins()->GetBottom();
    }
    int w = c->GetWidth(), h = c->GetHeight();
    int left = r.Left + ml, top = r.Top + mt;
    int full_w = r.Width() - ml - mr, full_h = r.Height() - mt - mb;
    switch (align) {
    case alTop:
        c->SetBounds(left, top, full_w, h);
        r.Top += h + mt + mb;
        break;
    case alBottom:
        c->SetBounds(left, r.Bottom - h - mb, full_w, h);
        r.Bottom -= h + mt + mb;
        break;
    case alLeft:
        c->SetBounds(left, top, w, full_h);
        r.Left += w + ml + mr;
        break;
    case alRight:
        c->SetBounds(r.Right - w - mr, top, w, full_h);
        r.Right -= w + ml + mr;
        break;
    // alClient takes whatever area is left and does not shrink r, so several client controls
    // overlap.
    case alClient:
        c->SetBounds(left, top, full_w, full_h);
        break;
    // alNone and alCustom controls are left where they are.
    default:
        break;
    }
}

} // namespace

void TWinControl::AlignControls(TControl* control, TRect& rect) {
    // The group order is fixed: top, then bottom, left, right and client. Top and bottom bars span
    // the full width, and side bars fit between them.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        auto takes_place = [align](TControl* c) {
            // A hidden control takes space only when AlignsWhenHidden is true.
            return c->GetAlign() == align && (c->GetVisible() || c->AlignsWhenHidden());
        };
        // The requesting control is listed first, so every sibling is compared against it. For
        // alTop and alLeft, a sibling at the same edge lands after it.
        if (control && takes_place(control))
            list.push_back(control);
        for (TControl* c : controls_) {
            if (c == control || !takes_place(c))
                continue;
            size_t j = 0;
            // This is an insertion sort: each sibling goes in front of the first listed control
            // that insert_before says it precedes. Top bars at 50 and 10 end up in the order 10,
            // 50.
            while (j < list.size() && !insert_before(c, list[j], align))
                ++j;
            list.insert(list.begin() + static_cast<long>(j), c);
        }
        for (TControl* c : list)
            position(c, align, rect);
    }
}

bool TWinControl::ReadProperty(const String& name, const ko_vcl::form_value& v) {
    // TabOrder is only stored and has no effect on layout.
    if (SameText(name, "TabOrder")) {
        TabOrder = v.as_int();
        return true;
    }
    return TControl::ReadProperty(name, v);
}
