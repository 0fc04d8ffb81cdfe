/*
 * Fills and blanks editor boxes and works out from the change marks whether Apply and Cancel are
 * enabled. The text colour of the boxes is the sole record of a change, so the buttons have to be
 * recomputed after marks change.
 */
#include "editors/EditorContext.h"

#include "editors/ChangeMark.h"
#include "editors/MainForm.h"

namespace editors {

namespace {

bool marked(const ctl::TextBox *box)
{
    return box && HasChangeMark(*box);
}

} // namespace

void ShowReadValue(ctl::TextBox &box, const QString &text)
{
    box.setText(text);
    box.setEnabled(true);
}

void BlankUnreadBox(EditorContext &context, ctl::TextBox &box)
{
    // Stays alive to the end of the function, so a change handler started by setText finds
    // programWrites above zero.
    const ProgramWrites writes(context);
    box.setText(QString());
    box.setEnabled(false);
}

bool AnyChangeMarked(const EditorContext &context)
{
    const catalogue::DeviceTables &tables = context.tables;
    bool anyChanged = false;
    // Rows without a text box count as unmarked, and the search ends at the first mark.
    for (int r = 0; r < tables.NciCount && !anyChanged; ++r)
        anyChanged = marked(tables.NciTable[size_t(r)].CpTextBox);
    for (int r = 0; r < tables.NviCount && !anyChanged; ++r)
        anyChanged = marked(tables.NviTable[size_t(r)].NviTextBox);
    return anyChanged;
}

void RecomputeApplyCancel(EditorContext &context)
{
    const bool anyChanged = AnyChangeMarked(context);
    context.form.cmdApply.setEnabled(anyChanged);
    context.form.cmdCancel.setEnabled(anyChanged);
}

} // namespace editors
