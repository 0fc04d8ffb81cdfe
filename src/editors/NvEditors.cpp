/*
 * Handles edits in the input boxes txtNvi and trims output box 2. A change is compared with the
 * NviValue of the box's row, sets or clears the change marks and ends by recomputing Apply and
 * Cancel; a key press makes the same comparison before it filters the key. Setting a text from a
 * handler can run the change handler again, so the handlers are built to settle on the second run.
 * ConnectNvEditors ties them to the controls by lambdas that hold the context by reference, so the
 * context must outlive those connections.
 */
#include "editors/NvEditors.h"

#include "editors/ChangeMark.h"
#include "editors/MainForm.h"
#include "host/SplitAt.h"
#include "platform/Error.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/FailurePolicy.h"

#include <exception>

namespace editors {

namespace {

constexpr int kTimeStampRow = 0;

// The exception ends in the catch block of txtNvi_Change, which logs it and puts the reference
// value back.
[[noreturn]] void fail(const QString &what)
{
    throw platform::Error(9, what, QStringLiteral("txtNvi_Change"));
}

// Parts 0 to count - 1 of a text cut at every separator; fewer parts fail.
QStringList partsOf(const QString &text, QChar separator, int count)
{
    // split() keeps empty parts, so "1//3" has three parts and passes with an empty middle one.
    // Parts beyond count stay in the list, and the callers do not use them.
    const QStringList parts = text.split(separator);
    if (parts.size() < count)
        fail(QStringLiteral("\"%1\" has fewer than %2 parts").arg(text, QString::number(count)));
    return parts;
}

bool hasList(int index)
{
    return index == 2 || (index >= 10 && index <= 14);
}

// Splits the time stamp of box 0 into the date and time boxes.
void splitTimeStamp(MainForm &form, const QString &text)
{
    // An empty stamp (a device that is not online shows none) has no parts.
    if (text.isEmpty())
        return;
    const QStringList halves = partsOf(text, u' ', 2);
    form.txtdate(0).setText(halves[0]);
    form.txttime(0).setText(halves[1]);
    // Boxes 0 already show the new halves when a cut fails here. Putting back a non-empty
    // reference that splits properly runs this function again and overwrites them.
    const QStringList date = partsOf(form.txtdate(0).text(), u'/', 3);
    const QStringList time = partsOf(form.txttime(0).text(), u':', 3);
    // Parts count from 0 but boxes from 1, as index 0 holds the whole date or time: "1/2/3" puts
    // "1" into txtdate(1) and "3" into txtdate(3).
    for (int i = 1; i <= 3; ++i) {
        form.txtdate(i).setText(date[i - 1]);
        form.txttime(i).setText(time[i - 1]);
    }
}

void markTimeStamp(MainForm &form, bool changed)
{
    for (int i = 1; i <= 3; ++i) {
        SetChangeMark(form.txtdate(i), changed);
        SetChangeMark(form.txttime(i), changed);
    }
}

} // namespace

void txtNvi_Change(EditorContext &context, int Index)
{
    // With the handlers inactive nothing is compared or marked, but Apply and Cancel are still
    // recomputed at the end.
    if (context.handlersActive()) {
        MainForm &form = context.form;
        ctl::TextBox &box = form.txtNvi(Index);
        // A copy, so the value to compare with stays the same while the setText calls below run
        // other handlers.
        const QString reference = context.tables.NviTable.at(size_t(Index)).NviValue;
        try {
            // The split comes before the marks because it can throw; a bad time stamp then leaves
            // this run before it has marked anything.
            if (Index == kTimeStampRow) {
                splitTimeStamp(form, box.text());
                markTimeStamp(form, box.text() != reference);
            }
            const bool changed = box.text() != reference;
            SetChangeMark(box, changed);
            if (hasList(Index))
                SetChangeMark(form.cmb_nvi(Index), changed);
        } catch (const std::exception &) {
            context.log.LogError(ui::currentFailure().description + QStringLiteral(" txtNvi_Change(fMain) "));
            // Putting the value back runs this handler again; the same text runs nothing.
            if (box.text() != reference) {
                box.setText(reference);
                // The nested run has already compared, marked and recomputed the buttons. If the
                // reference itself fails, that run finds text and reference equal and sets
                // nothing, so the recursion ends after one level.
                return;
            }
        }
    }
    RecomputeApplyCancel(context);
}

void txtNvi_KeyPress(EditorContext &context, int Index, int &KeyAscii)
{
    MainForm &form = context.form;
    try {
        ctl::TextBox &box = form.txtNvi(Index);
        const bool changed = box.text() != context.tables.NviTable.at(size_t(Index)).NviValue;
        SetChangeMark(box, changed);
        // This only switches the buttons on; the change handler works out both states afresh.
        if (changed) {
            form.cmdApply.setEnabled(true);
            form.cmdCancel.setEnabled(true);
        }
        const QString &decimalSign = context.settings.DecimalSign;
        // Only the user's own sign passes: with "," set, a typed "." is dropped by the filter
        // below.
        const bool decimalKey = (decimalSign == QStringLiteral(",") && KeyAscii == ',') ||
                                (decimalSign == QStringLiteral(".") && KeyAscii == '.');
        if (KeyAscii == 13) {
            // Reads the mark set a few lines above, so Enter follows the comparison just made and
            // not an older state.
            if (HasChangeMark(box))
                form.cmdApply.setFocus();
            else
                KeyAscii = 9;
        } else if (!(decimalKey || KeyAscii == 32 || KeyAscii == 45 || (KeyAscii >= 48 && KeyAscii <= 57) ||
                     KeyAscii == 8)) {
            // Zero drops the key. The letter "A" (65) ends here, while blank (32), "-" (45), the
            // digits (48 to 57) and Backspace (8) keep their code.
            KeyAscii = 0;
        }
    } catch (const std::exception &) {
        context.log.LogError(ui::currentFailure().description + QStringLiteral("  txtnvi_Keypress(fMain)"));
    }
}

void txtNvi_LostFocus(EditorContext &context, int Index)
{
    ctl::TextBox &box = context.form.txtNvi(Index);
    // When upper case alters the text, the change handler runs and compares the new spelling with
    // NviValue.
    box.setText(box.text().toUpper());
}

void txtNvo_Change(EditorContext &context, int Index)
{
    if (Index != 2)
        return;
    ctl::TextBox &box = context.form.txtNvo(Index);
    QString rest;
    // Setting the shortened text can run this handler again; by then no comma is left, so the text
    // no longer changes. What SplitAt puts into rest is not used.
    box.setText(SplitAt(box.text(), QStringLiteral(","), rest));
}

void ConnectNvEditors(EditorContext &context)
{
    MainForm &form = context.form;
    form.txtNvi.connect(&ctl::TextBox::onChange, [&context](int index) { txtNvi_Change(context, index); });
    form.txtNvi.connect(&ctl::TextBox::onKeyPress,
                        [&context](int index, int &keyAscii) { txtNvi_KeyPress(context, index, keyAscii); });
    // This handler is called without an index, so each lambda keeps its own copy of the box's
    // index.
    for (ctl::TextBox &box : form.txtNvi)
        box.onLostFocus = [&context, index = box.index()] { txtNvi_LostFocus(context, index); };
    form.txtNvo.connect(&ctl::TextBox::onChange, [&context](int index) { txtNvo_Change(context, index); });
}

} // namespace editors
