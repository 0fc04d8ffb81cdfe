#pragma once

#include <optional>

namespace editors {

class MainForm;

// The list position of a pushbutton or digital-input function code in the
// function lists cmb_display(7) to (14): 0 -> 0, 1..4 -> 1..4, 0x10..0x18 ->
// 5..13, 0x20..0x23 -> 14..17, 0x30..0x37 -> 18..25, 0x40..0x45 -> 26..31;
// any other code has none.
std::optional<int> FunctionCodePosition(int code);

// Keeps the lists that show the fields of a hidden code-list element box in
// step with it: box 2 (fields 0 to 2) drives the time-display lists
// cmb_display(0) to (2), box 3 (fields 0 and 1) cmb_display(3) and (4), with
// the code as the position; boxes 10 and 11 (fields 0 to 3) drive the key and
// input function lists cmb_display(7) to (10) and (11) to (14) by
// FunctionCodePosition, a code without a position leaving its list as it is.
// Each field is read from the box's text as it stands when its list is set.
// A list with fewer fields than needed, or a position the list does not
// have, throws (platform::Error) after the lists before it were set.
void FollowCodeLists(MainForm &form, int elementBox);

} // namespace editors
