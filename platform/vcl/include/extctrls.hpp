// Panels.
#pragma once

#include "stdctrls.hpp"

// A panel: 185 x 41, raised outer bevel, caption centred. Each bevel that is
// not bvNone takes BevelWidth pixels off the area its children share.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    TBevelCut GetBevelOuter() const { return bevel_outer_; }
    void SetBevelOuter(TBevelCut v);
    TBevelCut GetBevelInner() const { return bevel_inner_; }
    void SetBevelInner(TBevelCut v);
    int GetBevelWidth() const { return bevel_width_; }
    void SetBevelWidth(int v);
    int GetBorderWidth() const { return border_width_; }
    void SetBorderWidth(int v);

    TProperty<&TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter> BevelOuter{this};
    TProperty<&TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner> BevelInner{this};
    TProperty<&TCustomPanel::GetBevelWidth, &TCustomPanel::SetBevelWidth> BevelWidth{this};
    TProperty<&TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth> BorderWidth{this};
    TAlignment Alignment = taCenter;
    bool ParentBackground = true;

    // Under the defaults (outer bevel raised, inner bvNone, BevelWidth 1), only the outer bevel
    // counts and takes 1 pixel.
    void AdjustClientRect(TRect& rect) const override;
    // Handles the panel's own property lines and passes the rest on to the base classes.
    bool ReadProperty(const String& name, const ko_vcl::form_value& value) override;

private:
    // These defaults give the raised outer bevel and no inner bevel described above.
    TBevelCut bevel_outer_ = bvRaised;
    TBevelCut bevel_inner_ = bvNone;
    int bevel_width_ = 1;
    int border_width_ = 0;
};
// TPanel adds nothing of its own; all behaviour and defaults come from TCustomPanel.
class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};
