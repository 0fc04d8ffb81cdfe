#pragma once

#include "editors/ValueEditors.h"

namespace editors {

// One step of spin button `spin` (UpD_nci) on the number in its box
// (spin_targets.tsv: txtNci 8 to 60 and 70 to 75, the fan boxes of
// txtNcielement through 100 to 105 and 110 to 112), by the spin button's step
// (0.1, 0.5 or 1) and within its bounds: up gives v + step while that stays
// at most the upper bound, else the upper bound; down gives v - step while
// that stays at least the lower bound, else the lower bound. A step never
// leaves the number outside the bounds: a number already outside them comes
// back to the nearest bound. The result is written with the user's decimal
// sign, at most 15 significant digits, no trailing zeros; the box's change
// handler marks it. A box whose text is no number stays as it is.
void StepSpin(ValueEditorContext &context, int spin, bool up);

// Up and down clicks of a spin button: one step each.
void UpD_nci_UpClick(ValueEditorContext &context, int Index);
void UpD_nci_DownClick(ValueEditorContext &context, int Index);

// A mouse button pressed on a spin button starts the repeat: SpinIndex
// becomes the spin button, SpinUp whether the press is in its upper half
// (y below half its height), and the form's Timer (250 ms) starts.
void UpD_nci_MouseDown(ValueEditorContext &context, int Index, int Button, int Shift, double X, double Y);
// Moving the pointer (with a button held: anywhere) further right than 1.2
// times the spin button's width or further down than 1.2 times its height
// stops the repeat; above or left of it does not, nor does coming back.
void UpD_nci_MouseMove(ValueEditorContext &context, int Index, int Button, int Shift, double X, double Y);
// Releasing the button stops the repeat.
void UpD_nci_MouseUp(ValueEditorContext &context, int Index, int Button, int Shift, double X, double Y);
// A tick of the repeat timer: one step of SpinIndex in the direction SpinUp.
void Timer_Timer(ValueEditorContext &context);

// The handlers end silently on any failure.

// Sets the handlers above on the spin buttons and the form's Timer.
void ConnectSpinButtons(ValueEditorContext &context);

} // namespace editors
