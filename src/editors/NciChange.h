#pragma once

#include "editors/EditorContext.h"

namespace editors {

// Change handler of the property boxes txtNci (0 to 60, 70 to 75): keeps the
// combos and check boxes of a row in step with its raw text, marks the box red
// (255) when it differs from its reference (the row's CpValue; for the set
// points 70 + k SetpointElements(k)) and rebuilds the set-point text of
// row 35 from boxes 70 to 75; then recomputes Apply and Cancel.
//
// A text the row cannot take (no number where one is needed, a fan-stage
// number without a list entry) puts the reference back into the box. A
// reference that is itself empty or no number cannot be compared with: the box
// is then marked changed, and nothing is put back (which would only fail
// again).
//
// The output and valve check boxes follow row 52 only where it is that
// property (catalogue::GeneralCP2Applies); in the VAV model it is another.
void txtNci_Change(EditorContext &context, int Index);

// The reference of property box `Index`: the row's CpValue for boxes 0 to 60,
// SetpointElements(k) for the set-point box 70 + k.
QString NciReference(const EditorContext &context, int Index);

// Sets txtNci's change handler on every box of the form.
void ConnectNciChange(EditorContext &context);

} // namespace editors
