#pragma once

#include "editors/ValueEditors.h"

namespace ctl {
class TextBox;
}

namespace editors {

// The key code of the user's decimal sign: 44 for ",", 46 for ".", 0 (no key)
// for any other sign.
int DecimalSignKey(const QString &decimalSign);

// Enter in a property, element, date or time box: moves the focus to the
// device selection button cmdGerAuswahl, so that the box loses the focus and
// is checked. Nothing happens when the button cannot take the focus.
void FocusDeviceSelection(MainForm &form);

// Filters one character typed into box `index` of `array` by the box's key
// class (editor_keys.tsv): true when it passes. Enter is dropped and moves the
// focus to cmdGerAuswahl; every other character is dropped (KeyAscii 0).
bool FilterKey(ValueEditorContext &context, const QString &array, int index, int &KeyAscii);

// Pulls the number in box `box` of `array` ("txtNci" or "txtNcielement")
// back into the bounds of its spin button: below the lower bound it becomes
// the lower bound, above the upper bound the upper bound, each written as a
// whole number; a number within the bounds stays exactly as typed. A box
// without a spin button, or whose text is no number (with the user's decimal
// sign), is left alone.
void PullIntoRange(ValueEditorContext &context, const QString &array, int box);

// Key filter of the property boxes txtNci: lets through only the characters
// of the box's key class (editor_keys.tsv: the offset box 32 also "-", the
// decimal boxes the decimal sign key, the others digits; Backspace always).
// A character that passes into a box whose text holds no decimal sign first
// sets the box's length limit to 6 and marks the box from its current text
// against its reference (red and Apply/Cancel enabled when the numbers
// differ). Enter is dropped and moves the focus to cmdGerAuswahl; every other
// character is dropped. Never fails.
void txtNci_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii);

// Leaving a property box pulls its number into its spin button's range.
void txtNci_LostFocus(ValueEditorContext &context, int Index);

// Key filter of the element boxes txtNcielement: the text elements take
// Backspace, codes 32 to 63, A to Z, 95 to 122, the degree sign and the
// decimal sign key; fan timing boxes 12 and 13 digits, box 14 and the fan
// stage boxes 16 to 21 digits and the decimal sign key. A character that
// passes into a fan box without a decimal sign sets its length limit to 6.
// Enter is dropped and moves the focus to cmdGerAuswahl; every other
// character is dropped.
void txtNcielement_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii);

// Leaving a fan box pulls its number into its spin button's range; the text
// elements have no range.
void txtNcielement_LostFocus(ValueEditorContext &context, int Index);

// Sets the four handlers above on the form's boxes.
void ConnectKeyFilters(ValueEditorContext &context);

} // namespace editors
