#include "controls/arcgis_picker_parts.h"

TPanel* new_caption_part(TComponent* owner, TWinControl* parent) {
    TPanel* caption = new TPanel(owner);
    caption->Parent = parent;
    caption->Align = alLeft;
    caption->BevelOuter = bvNone;
    caption->Alignment = taLeftJustify;
    return caption;
}

TComboBox* new_pick_list(TComponent* owner, TWinControl* parent, TNotifyEvent on_change) {
    TComboBox* list = new TComboBox(owner);
    list->Parent = parent;
    list->Align = alClient;
    list->Style = csDropDownList;
    list->OnChange = on_change;
    return list;
}

TGroupBox* new_frame(TCustomPanel* panel) {
    TGroupBox* frame = new TGroupBox(panel);
    frame->Parent = panel;
    frame->Align = alClient;
    return frame;
}

// The layout places a new top row before every row that it lies above, so
// the row is first put below the one above it.
void stack_below(TControl* control, TControl* above) {
    if (above)
        control->Top = above->Top + above->Height;
    control->Align = alTop;
}
