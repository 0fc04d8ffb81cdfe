#pragma once

#include "editors/ValueEditors.h"

namespace editors {

// Change handler of the element boxes txtNcielement (0 to 23), in the groups
// of element_groups.tsv:
// - the text elements and code lists (0 to 11, 22, 23): every box of the
//   changed box's group is compared as text with the element value that the
//   device gives now (the row's property looked up afresh); a box that
//   differs and the row's hidden property box turn red, and the property box
//   turns back when no box of the group is red. The code lists 2, 3, 10 and
//   11 then set the display and function lists cmb_display from their fields;
//   a function code without a list position leaves its list alone.
// - the fan timing (12 to 15) and fan stage (16 to 21) values: an empty box
//   becomes "0"; the box is compared as a number with its stored element text
//   (FanTimingElements, FanStageElements) and marked; the group's boxes are
//   joined, each with "." and one (timing) or three (stage) decimals, into
//   txtNci(25) or txtNci(26), whose own handler marks it.
// Then Apply and Cancel are recomputed.
//
// A failure (the property is missing on the device, a code list lacks a
// field, a code past its list, a fan value that is no number) ends the call
// silently without the recomputation; a fan box then gets its stored text
// back. A stored fan text that is itself no number (a device whose value could
// not be split) is no value to go back to: the box is then marked changed.
// A fan value with more decimals than its property holds is rounded to them.
//
// The program's own writes (EditorContext::programWrites: emptying boxes of
// values that could not be read) only recompute Apply and Cancel.
void txtNcielement_Change(ValueEditorContext &context, int Index);

// Sets the change handler on every element box of the form.
void ConnectElementBoxes(ValueEditorContext &context);

} // namespace editors
