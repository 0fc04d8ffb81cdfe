#pragma once

#include "editors/ValueEditors.h"

namespace editors {

// Click handler of the display and function lists cmb_display (0 to 14,
// display_combos.tsv):
// - lists 0 to 4 (date and time display of UCPTtimeConfig) and 7 to 14
//   (functions of the pushbuttons and digital inputs, UCPTdiConfig) write the
//   code of the chosen position (the position itself, or the function code of
//   function_codes.tsv) as lower-case hex into their field of the code list
//   in the hidden element box (2, 3, 10 or 11). The element box and the list
//   turn red when the box's text differs from the element value the device
//   gives now (read afresh on every click), the property box txtNci(0) or
//   txtNci(6) with them; equal, box and list take the unchanged colour, and
//   the property box too once both element boxes of the property are unchanged.
// - lists 5 and 6 (types of nviMultiIn_1 and nviMultiIn_2) write the
//   descriptor of the chosen SNVT type into txtNci(2) or txtNci(4); box and
//   list are red while the box differs from the row's CpValue.
// Any failure (the property is missing on the device, a code list that lacks
// a field the write keeps, a function list without a selection) ends the
// handler silently; what was written stays. The program's own writes
// (EditorContext::programWrites) run nothing.
void cmb_display_Click(ValueEditorContext &context, int Index);

// Sets the click handler on every list of cmb_display.
void ConnectDisplayCombos(ValueEditorContext &context);

} // namespace editors
