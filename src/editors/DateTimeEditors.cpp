/*
 * Turns six separate date and time boxes into the one time stamp text. A key press passes the key
 * filter, the release of the key rebuilds the stamp from the boxes as they stand, and leaving a
 * box first repairs its text and then rebuilds. Repair waits for the focus to leave, so a
 * half-typed number is not replaced while the user is still typing.
 */
#include "editors/DateTimeEditors.h"

#include "editors/EditorTables.h"
#include "editors/KeyFilters.h"
#include "editors/MainForm.h"

namespace editors {

namespace {

constexpr int kTimeStampRow = 0;

const QString kDate = QStringLiteral("txtdate");
const QString kTime = QStringLiteral("txttime");

// A number typed in digits only, as the key filter lets it in.
std::optional<double> digitsValue(const QString &text)
{
    // An empty text would pass the loop below and convert to 0, which a part starting at 0 would
    // accept.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // A double also takes digit strings too long for an int, so these still reach the comparison
    // with the bounds.
    return text.toDouble();
}

void repair(ctl::TextBox &box, const DateTimePart &part)
{
    const std::optional<double> value = digitsValue(box.text());
    // Both bounds belong to the allowed range, and a missing bound is not checked. With 1 and 12,
    // "0" and "13" are replaced, while "07" stays as typed.
    const bool outside = !value || (part.Lowest && *value < *part.Lowest) || (part.Highest && *value > *part.Highest);
    if (outside)
        box.setText(part.Replacement);
}

void lostFocus(ValueEditorContext &context, const QString &array, ctl::TextBox &box)
{
    RunSilently(context, [&] {
        if (const DateTimePart *part = EditorTables::builtIn().dateTimePart(array, box.index()))
            repair(box, *part);
        // Runs after the repair so that the stamp takes up the replacement.
        RebuildTimeStamp(context);
    });
}

} // namespace

void RebuildTimeStamp(ValueEditorContext &context)
{
    MainForm &form = context.form();
    // The text is complete before it is written, because the change handler of txtNvi(0) writes to
    // these same boxes. The replacements alone give "2006/1/1 0:0:0".
    const QString stamp = form.txtdate(1).text() + u'/' + form.txtdate(2).text() + u'/' + form.txtdate(3).text() +
                          u' ' + form.txttime(1).text() + u':' + form.txttime(2).text() + u':' +
                          form.txttime(3).text();
    form.txtNvi(kTimeStampRow).setText(stamp);
}

void txtdate_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii)
{
    FilterKey(context, kDate, Index, KeyAscii);
}

void txttime_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii)
{
    FilterKey(context, kTime, Index, KeyAscii);
}

void txtdate_KeyUp(ValueEditorContext &context, int /*Index*/, int /*KeyCode*/, int /*Shift*/)
{
    RunSilently(context, [&] { RebuildTimeStamp(context); });
}

void txttime_KeyUp(ValueEditorContext &context, int /*Index*/, int /*KeyCode*/, int /*Shift*/)
{
    RunSilently(context, [&] { RebuildTimeStamp(context); });
}

void txtdate_LostFocus(ValueEditorContext &context, int Index)
{
    lostFocus(context, kDate, context.form().txtdate(Index));
}

void txttime_LostFocus(ValueEditorContext &context, int Index)
{
    lostFocus(context, kTime, context.form().txttime(Index));
}

void ConnectDateTimeEditors(ValueEditorContext &context)
{
    MainForm &form = context.form();
    // The index is captured by value, since the loop variable is gone when a handler runs; context
    // is captured by reference and must outlive the handlers.
    for (int i = 1; i <= 3; ++i) {
        ctl::TextBox &date = form.txtdate(i);
        date.onKeyPress = [&context, i](int &keyAscii) { txtdate_KeyPress(context, i, keyAscii); };
        date.onKeyUp = [&context, i](int &keyCode, int shift) { txtdate_KeyUp(context, i, keyCode, shift); };
        date.onLostFocus = [&context, i] { txtdate_LostFocus(context, i); };
        ctl::TextBox &time = form.txttime(i);
        time.onKeyPress = [&context, i](int &keyAscii) { txttime_KeyPress(context, i, keyAscii); };
        time.onKeyUp = [&context, i](int &keyCode, int shift) { txttime_KeyUp(context, i, keyCode, shift); };
        time.onLostFocus = [&context, i] { txttime_LostFocus(context, i); };
    }
}

} // namespace editors
