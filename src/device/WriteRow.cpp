/*
 * Writes one row of the property table to a device, in the way a rule from a shipped data file
 * lays down. WriteRow looks up the rule and either runs one write-and-read-back step under the
 * context's error handler or hands a type row to writeType, which needs three such steps. Both end
 * in finish, which turns the step's outcome into a log line, the stored value and the result code.
 * The device's names are read inside the first step and kept in the context for the log lines.
 * MarkRowUnchanged uses the same rules but is left to the caller, after a successful write.
 */
#include "device/WriteRow.h"

#include "catalogue/DeviceTables.h"
#include "device/DeviceData.h"
#include "device/ApplyValues.h"
#include "editors/ChangeMark.h"
#include "editors/MainForm.h"
#include "platform/Error.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Interface.h"
#include "platform/ui/EchLog.h"
#include "texts/TextTables.h"

#include <QHash>

namespace device {

namespace {

constexpr long kBadRowTable = 1004;
constexpr int kMsgBound = 50;
const QString kRowFile = QStringLiteral("property_rows.tsv");
const QString kRowSource = QStringLiteral("PropertyRows");

// Does not return, so code after a failed check can rely on the value being good.
[[noreturn]] void bad(int line, const QString &what)
{
    catalogue::BadTsvRow(DeviceDataPath(kRowFile), line, what, kBadRowTable, kRowSource);
}

// "a-b" or "a" as a first index and a count; "-" gives nothing.
std::pair<int, int> rangeOf(const QString &text, int line)
{
    // "3-7" gives {3, 5} and "4" gives {4, 1}. A minus sign also splits the text, so a negative
    // index is rejected through its empty first end.
    const QStringList ends = text.split(u'-');
    bool okFirst = false;
    bool okLast = false;
    const int first = ends.value(0).toInt(&okFirst);
    const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : first;
    // Rejecting "7-3" keeps the count at 1 or more; ruleOf relies on that when it takes a count
    // above 0 to mean that a range was given.
    if (!okFirst || (ends.size() == 2 && !okLast) || ends.size() > 2 || last < first)
        bad(line, QStringLiteral("index or range first-last expected, not \"%1\"").arg(text));
    return {first, last - first + 1};
}

// Returns -1 for "-"; ruleOf tests for values from 0 up to see whether a number was given.
int numberOrNone(const QString &text, int line)
{
    if (text == QStringLiteral("-"))
        return -1;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        bad(line, QStringLiteral("number or \"-\" expected, not \"%1\"").arg(text));
    return n;
}

// Turns one line of the file into a rule: field 1 is the way of writing, 2 the element boxes, 3
// the input row, 4 the type list and 5 the companions; field 0 is the key used by ruleTable. The
// fields are indexed without a check, so the row must have six.
PropertyRowRule ruleOf(const catalogue::TsvRow &row)
{
    static const QHash<QString, PropertyRowRule::Write> writes = {
        {QStringLiteral("whole"), PropertyRowRule::Write::Whole},
        {QStringLiteral("elements"), PropertyRowRule::Write::Elements},
        {QStringLiteral("type"), PropertyRowRule::Write::Type},
        {QStringLiteral("none"), PropertyRowRule::Write::None},
    };
    PropertyRowRule rule;
    const QStringList &f = row.Fields;
    if (!writes.contains(f[1]))
        bad(row.Line, QStringLiteral("unknown way of writing \"%1\"").arg(f[1]));
    rule.write = writes.value(f[1]);
    // "-" has to be caught here, because rangeOf would see two empty ends and reject it.
    if (f[2] != QStringLiteral("-"))
        std::tie(rule.FirstElementBox, rule.ElementCount) = rangeOf(f[2], row.Line);
    // Checks both directions: an elements row without a range is an error, and so is a range on
    // another kind of row.
    if ((rule.write == PropertyRowRule::Write::Elements) != (rule.ElementCount > 0))
        bad(row.Line, QStringLiteral("element boxes belong to the rows written by elements"));
    rule.InputRow = numberOrNone(f[3], row.Line);
    rule.TypeList = numberOrNone(f[4], row.Line);
    // A type row needs both numbers; a row of another kind is rejected when it gives both.
    if ((rule.write == PropertyRowRule::Write::Type) != (rule.InputRow >= 0 && rule.TypeList >= 0))
        bad(row.Line, QStringLiteral("an input row and a type list belong to the type rows"));
    if (f[5] != QStringLiteral("-")) {
        // "Unit 0-1; cmb_display 3" becomes the pairs Unit 0, Unit 1 and cmb_display 3. A trailing
        // semicolon leaves an empty part, which fails the two-word check.
        for (const QString &part : f[5].split(u';')) {
            const QStringList words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
            if (words.size() != 2)
                bad(row.Line, QStringLiteral("companion \"name range\" expected, not \"%1\"").arg(part));
            const auto [first, count] = rangeOf(words[1], row.Line);
            for (int i = first; i < first + count; ++i)
                rule.Companions.append({words[0], i});
        }
    }
    return rule;
}

const QHash<QString, PropertyRowRule> &ruleTable()
{
    // Read on the first look-up and kept for the rest of the run, so later changes to the file
    // have no effect. If reading throws, the table stays uninitialised and the next look-up tries
    // again.
    static const QHash<QString, PropertyRowRule> table = [] {
        QHash<QString, PropertyRowRule> t;
        for (const catalogue::TsvRow &row : ReadDeviceData(kRowFile, 6, kBadRowTable, kRowSource))
            t.insert(row.Fields[0], ruleOf(row));
        return t;
    }();
    return table;
}

// The text to be written: a box assigned to the record takes precedence over the row's own txtNci
// box. The row must be a valid index of NciTable.
QString boxText(const RowWriteContext &c, int row)
{
    const ctl::TextBox *box = c.tables.NciTable[size_t(row)].CpTextBox;
    return box ? box->text() : c.form.txtNci(row).text();
}

// The names of the device being written, read once.
const ProtocolDevice &namesOf(RowWriteContext &c)
{
    // Called inside a handler step, so a failed read is handled like a failed write. Device stays
    // empty in that case, and a repeat reads again.
    if (!c.Device)
        c.Device = ProtocolDeviceOf(*c.Target);
    return *c.Device;
}

ProtocolDevice knownNames(const RowWriteContext &c)
{
    // Does not touch the device, so it can serve log lines outside a handler step. When the names
    // could not be read it yields an empty ProtocolDevice.
    return c.Device.value_or(ProtocolDevice{});
}

std::shared_ptr<lns::ConfigProperty> findProperty(RowWriteContext &c, const QString &path)
{
    // A missing look-up function counts as a missing property. Call this inside a handler step, so
    // that the handler receives the error.
    std::shared_ptr<lns::ConfigProperty> property = c.GetCpByTypeIndex ? c.GetCpByTypeIndex(path) : nullptr;
    if (!property)
        throw platform::Error(kErrPropertyNotFound,
                              ApplyNoticeText(c.texts, ApplyNotice::PropertyNotFound) + QLatin1Char(' ') + path,
                              QStringLiteral("cmdApply"));
    return property;
}

// Logs a row that was not written; the row keeps its value and its mark.
RowWriteResult notWritten(RowWriteContext &c, const catalogue::DataPointRecord &record, ApplyNotice why)
{
    c.log.LogError(PropertyNotice(knownNames(c), record.CpName, ApplyNoticeText(c.texts, why)));
    return RowWriteResult::NotWritten;
}

// The end of a row write: the line with the value read back and CpValue, or
// the notice of a row that was not written.
RowWriteResult finish(RowWriteContext &c, catalogue::DataPointRecord &record, ui::StepResult result,
                      const QString &readBack)
{
    // An abort leaves without a log line and without touching CpValue. The read-back text is
    // stored only for a completed step, since a step that failed may have left it empty.
    if (result == ui::StepResult::Aborted)
        return RowWriteResult::Aborted;
    if (result == ui::StepResult::Ignored)
        return notWritten(c, record, ApplyNotice::PropertyNotWritten);
    c.log.LogCommand(PropertyLine(knownNames(c), record.CpName, readBack));
    record.CpValue = readBack;
    return RowWriteResult::Written;
}

// Changes the type of an input variable in three handler steps: find the variable and test its
// connections, write the property and the type index, then set the type name, commit and read
// back. They are separate so that a repeat redoes only the step that failed.
RowWriteResult writeType(RowWriteContext &c, int row, const PropertyRowRule &rule)
{
    catalogue::DataPointRecord &record = c.tables.NciTable[size_t(row)];
    const int item = c.tables.NviTable[size_t(rule.InputRow)].NviIndex;
    // Declared outside the steps because the later ones use the variable that the first one finds.
    std::shared_ptr<lns::NetworkVariable> variable;
    bool bound = false;
    ui::StepResult r = c.handler.run([&] {
        namesOf(c);
        variable = c.Target->Interface()->NetworkVariables()->Item(item);
        bound = variable->Connections()->Count() != 0;
    });
    if (r != ui::StepResult::Done)
        return r == ui::StepResult::Aborted ? RowWriteResult::Aborted
                                            : notWritten(c, record, ApplyNotice::PropertyNotWritten);
    // Tested before anything is written, so a refused row leaves the device as it was.
    if (bound) {
        c.log.LogCommand(PropertyNotice(knownNames(c), record.CpName, texts::TextAt(c.texts.MsgText, kMsgBound)));
        return RowWriteResult::Refused;
    }
    const QString typeName = c.form.cmb_display(rule.TypeList).text();
    const std::optional<int> snvtIndex = check_SNVT(typeName);
    if (!snvtIndex)
        return notWritten(c, record, ApplyNotice::NoSuchType);

    // The property and the index form one unit: if setting the index fails, a repeat writes the
    // property again as well.
    r = c.handler.run([&] {
        findProperty(c, record.CpPath)->setValue(boxText(c, row));
        variable->setSnvtIndex(*snvtIndex);
    });
    if (r != ui::StepResult::Done)
        return r == ui::StepResult::Aborted ? RowWriteResult::Aborted
                                            : notWritten(c, record, ApplyNotice::PropertyNotWritten);
    // Stands between the steps, so a repeat of the commit does not show the wait window again.
    if (c.WaitForTypeChange)
        c.WaitForTypeChange();
    QString readBack;
    // If this step is ignored the row counts as not written, although the property and the type
    // index have already been set by the step before.
    r = c.handler.run([&] {
        variable->setTypeName(typeName);
        variable->CommitType();
        readBack = findProperty(c, record.CpPath)->Value();
    });
    return finish(c, record, r, readBack);
}

} // namespace

PropertyRowRule PropertyRowRuleOf(int row, const QString &cpName)
{
    const QHash<QString, PropertyRowRule> &table = ruleTable();
    const auto own = table.constFind(QString::number(row));
    const auto byName = table.constFind(cpName);
    if (own == table.constEnd())
        return byName == table.constEnd() ? PropertyRowRule() : *byName;
    // An own rule that is not Whole wins outright. An own rule that is Whole gives way to the
    // name's rule for the way of writing, and the companions of both are joined below.
    if (own->write != PropertyRowRule::Write::Whole || byName == table.constEnd())
        return *own;
    // A row written whole by its own rule that holds a property with a rule.
    PropertyRowRule rule = *byName;
    rule.Companions = own->Companions + byName->Companions;
    return rule;
}

void MarkRowUnchanged(editors::MainForm &form, const catalogue::DeviceTables &tables, int row)
{
    const catalogue::DataPointRecord &record = tables.NciTable[size_t(row)];
    // Only the colour mark changes, not the text. Boxes and companions that the form does not have
    // are skipped, so one rule table can serve forms with different controls.
    if (ctl::TextBox *box = record.CpTextBox)
        editors::SetChangeMark(*box, false);
    else if (form.txtNci.contains(row))
        editors::SetChangeMark(form.txtNci(row), false);
    for (const auto &[name, index] : PropertyRowRuleOf(row, record.CpName).Companions)
        if (ctl::Control *control = form.control(name, index))
            editors::SetChangeMark(*control, false);
}

RowWriteResult WriteRow(RowWriteContext &context, int row)
{
    catalogue::DataPointRecord &record = context.tables.NciTable[size_t(row)];
    const PropertyRowRule rule = PropertyRowRuleOf(row, record.CpName);
    if (rule.write == PropertyRowRule::Write::Type)
        return writeType(context, row, rule);

    QString readBack;
    // Write and read-back share one step, so a failed read makes a repeat write the row again,
    // from element 0 for an elements row.
    const ui::StepResult result = context.handler.run([&] {
        namesOf(context);
        const std::shared_ptr<lns::ConfigProperty> property = findProperty(context, record.CpPath);
        if (rule.write == PropertyRowRule::Write::Elements) {
            // Elements count from 0 while the boxes start at FirstElementBox: with 12 and a count
            // of 3, elements 0, 1 and 2 come from boxes 12, 13 and 14.
            for (int k = 0; k < rule.ElementCount; ++k)
                property->setElementValue(k, context.form.txtNcielement(rule.FirstElementBox + k).text());
        } else if (rule.write == PropertyRowRule::Write::Whole) {
            property->setValue(boxText(context, row));
        }
        // A row whose rule is None takes neither branch above and arrives here with nothing
        // written; its value is still read and logged.
        readBack = property->Value();
    });
    return finish(context, record, result, readBack);
}

} // namespace device
