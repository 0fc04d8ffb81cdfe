/*
 * Connects the groups of value editors to the main window's controls one after another, handing
 * each the same context, which must outlive the handlers that refer to it.
 */
#include "editors/ValueEditors.h"

#include "editors/BitFields.h"
#include "editors/ChoiceCombos.h"
#include "editors/DateTimeEditors.h"
#include "editors/DisplayCombos.h"
#include "editors/ElementBoxes.h"
#include "editors/KeyFilters.h"
#include "editors/SpinButtons.h"

namespace editors {

void ConnectValueEditors(ValueEditorContext &context)
{
    ConnectKeyFilters(context);
    ConnectElementBoxes(context);
    ConnectDisplayCombos(context);
    ConnectChoiceCombos(context);
    ConnectBitFields(context);
    ConnectSpinButtons(context);
    ConnectDateTimeEditors(context);
}

} // namespace editors
