#pragma once

#include "editors/ValueEditors.h"

namespace editors {

// Click handler of the choice lists cmb_nci (24 fan stages, 28 HVAC mode, 36
// number of valves): writes the text of the chosen position
// (choice_combos.tsv) into txtNci of the same index, whose change handler
// marks it. No selection, or a position past the texts, writes nothing.
void cmb_nci_Click(ValueEditorContext &context, int Index);

// Click handler of the input lists cmb_nvi (2, 10 to 14): writes the chosen
// item's text into txtNvi of the same index, whose change handler marks box
// and list. No selection writes nothing.
void cmb_nvi_Click(ValueEditorContext &context, int Index);

// Reset buttons cmd_Nvi_Reset (6 to 9): write the "no value" text of their
// input (0x7FFF of its type, reset_values.tsv) with the current decimal sign
// into txtNvi of the same index.
void cmd_Nvi_Reset_Click(ValueEditorContext &context, int Index);

// The handlers end silently on any failure; the program's own writes
// (EditorContext::programWrites) run nothing.

// Sets the three handlers on the form's lists and buttons.
void ConnectChoiceCombos(ValueEditorContext &context);

} // namespace editors
