// The parts that the host-aware pickers and panels build alike: the
// caption part of a row, the drop-down list beside it, the frame of a
// composite panel and the stacking of its rows.
#ifndef KO_CONTROLS_ARCGIS_PICKER_PARTS_H
#define KO_CONTROLS_ARCGIS_PICKER_PARTS_H

#include <vcl.h>

// The caption part of a row: a panel at the left of the parent, without
// bevel, its text left-justified, the class library's default width.
TPanel* new_caption_part(TComponent* owner, TWinControl* parent);

// A drop-down list that takes the rest of the parent and only offers its
// items (no typed text); on_change hears the user's picks.
TComboBox* new_pick_list(TComponent* owner, TWinControl* parent, TNotifyEvent on_change);

// The frame of a composite panel, filling it; it carries the caption.
TGroupBox* new_frame(TCustomPanel* panel);

// Aligns the control to the top of its parent, below the control above it
// (null: the first row).
void stack_below(TControl* control, TControl* above);

#endif
