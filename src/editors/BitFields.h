#pragma once

#include "editors/ValueEditors.h"

namespace editors {

// Click handlers of the bit-field check boxes: box b sets bit b of its
// property's flag text (FlagStringBit, layout 0: character 2b + 1) in the
// hidden property box to "1" when ticked and "0" otherwise; the box's change
// handler marks it.
// - UCPTdisplConfig(0..15) -> txtNci(7); box 8 (the temperature unit) first
//   selects Unit(0) when ticked, Unit(1) otherwise;
// - UCPTgeneralCP1(0..8) -> txtNci(29);
// - UCPTgeneralCP2(0..2) -> txtNci(52), only where row 52 is that property
//   (not in the VAV model, whose row 52 is another property).
// A property box that holds no flag text of 31 characters (a value that could
// not be read) is left alone.
void UCPTdisplConfig_Click(ValueEditorContext &context, int Index);
void UCPTgeneralCP1_Click(ValueEditorContext &context, int Index);
void UCPTgeneralCP2_Click(ValueEditorContext &context, int Index);

// The unit pair: Unit(0) (degrees Celsius) selected ticks UCPTdisplConfig(8),
// Unit(1) (degrees Fahrenheit) clears it.
void Unit_Click(ValueEditorContext &context, int Index);

// Sets the handlers above on the form's check boxes and option buttons.
void ConnectBitFields(ValueEditorContext &context);

} // namespace editors
