#pragma once

#include "editors/EditorContext.h"

namespace editors {

// Change handler of the input boxes txtNvi: for box 0 splits the time stamp
// into txtdate(0..3) and txttime(0..3); marks the box (for 2 and 10 to 14 also
// the list cmb_nvi of the same index; for box 0 the date and time boxes) red
// when it differs from the row's NviValue; then recomputes Apply and Cancel.
// A text that fails (a time stamp without its parts) puts NviValue back and
// writes "<error> txtNvi_Change(fMain) " to the log list.
void txtNvi_Change(EditorContext &context, int Index);

// Key filter of the input boxes: digits, blank, "-", Backspace and the
// decimal character pass; Enter in a marked box moves the focus to cmdApply,
// in an unmarked one acts as Tab; any other key is dropped.
void txtNvi_KeyPress(EditorContext &context, int Index, int &KeyAscii);

// Leaving an input box puts its text in upper case.
void txtNvi_LostFocus(EditorContext &context, int Index);

// Output box 2 (nvoUnitStatus) keeps the mode text before its first ",".
void txtNvo_Change(EditorContext &context, int Index);

// Sets the handlers above on every input and output box of the form.
void ConnectNvEditors(EditorContext &context);

} // namespace editors
