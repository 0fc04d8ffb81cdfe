#include "editors/NciChange.h"

#include "catalogue/ReadModeValues.h"
#include "catalogue/WindowSetup.h"
#include "editors/ChangeMark.h"
#include "editors/MainForm.h"
#include "editors/NumberText.h"
#include "editors/SnvtTypeDescriptors.h"
#include "host/SplitAt.h"
#include "platform/Error.h"

#include <exception>

namespace editors {

namespace {

constexpr int kFirstSetpointBox = 70;
constexpr int kSetpointBoxes = 6;
constexpr int kSetpointRow = 35;
constexpr int kNumericLength = 6;

// How a box's text is compared with its reference.
enum class BoxKind { Text, Numeric, Setpoint };

BoxKind kindOf(int index)
{
    if (index >= kFirstSetpointBox)
        return BoxKind::Setpoint;
    switch (index) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    case 24: case 25: case 26: case 28: case 29: case 35: case 36: case 51: case 52:
        return BoxKind::Text;
    default:
        return BoxKind::Numeric;
    }
}

[[noreturn]] void fail(const QString &what)
{
    throw platform::Error(13, what, QStringLiteral("txtNci_Change"));
}

double numberOf(const QString &text, const QString &decimalSign)
{
    const std::optional<double> number = ReadNumber(text, decimalSign);
    if (!number)
        fail(QStringLiteral("\"%1\" is no number").arg(text));
    return *number;
}

// The control that is marked together with the box of a row, or nullptr.
ctl::Control *secondMarked(MainForm &form, int index)
{
    switch (index) {
    case 2:
        return &form.cmb_display(5);
    case 4:
        return &form.cmb_display(6);
    case 24: case 28: case 36:
        return &form.cmb_nci(index);
    default:
        return nullptr;
    }
}

void setChecks(ctl::ControlArray<ctl::CheckBox> &boxes, int count, const QString &flags)
{
    for (int bit = 0; bit < count; ++bit)
        boxes(bit).setValue(catalogue::FlagCheckValue(flags, bit));
}

// Keeps the visible editor of a row in step with its raw text.
void followRawText(EditorContext &context, int index, const QString &text)
{
    MainForm &form = context.form;
    switch (index) {
    case 2: case 4: {
        const int position = SnvtTypePosition(text);
        if (position >= 0)
            form.cmb_display(index == 2 ? 5 : 6).setText(SnvtTypeDescriptors().at(position).SnvtName);
        break;
    }
    case 7:
        setChecks(form.UCPTdisplConfig, 16, text);
        break;
    case 24: {
        const long long position = text.isEmpty() ? -1 : RoundHalfEven(numberOf(text, context.settings.DecimalSign)) - 1;
        ctl::ComboBox &stages = form.cmb_nci(24);
        if (position < -1 || position >= stages.listCount())
            fail(QStringLiteral("No fan stage %1").arg(text));
        stages.setListIndex(int(position));
        break;
    }
    case 28: {
        QString rest;
        if (const std::optional<int> position = catalogue::HvacModePosition(SplitAt(text, QStringLiteral(" "), rest)))
            form.cmb_nci(28).setListIndex(*position);
        break;
    }
    case 29:
        setChecks(form.UCPTgeneralCP1, 9, text);
        break;
    case 36:
        if (const std::optional<int> position = catalogue::NumberOfValvesPosition(text))
            form.cmb_nci(36).setListIndex(*position);
        break;
    case 52:
        if (catalogue::GeneralCP2Applies(context.tables))
            setChecks(form.UCPTgeneralCP2, 3, text);
        break;
    default:
        break;
    }
}

// Reads a box that must hold a number; an empty box becomes "0" first.
double numericText(EditorContext &context, ctl::TextBox &box)
{
    if (box.text().isEmpty())
        box.setText(QStringLiteral("0"));
    box.setMaxLength(kNumericLength);
    return numberOf(box.text(), context.settings.DecimalSign);
}

// Compared as numbers; a reference that is no number counts as changed.
bool differsAsNumber(double value, const QString &reference, const QString &decimalSign)
{
    const std::optional<double> referenceNumber = ReadNumber(reference, decimalSign);
    return !referenceNumber || *referenceNumber != value;
}

// One set-point value as the raw text of row 35 holds it: "." as decimal
// point and at least two decimals. Read from the box's text as it stands, so
// that boxes not yet filled (the read mode fills them one after the other)
// give a part and no failure.
QString setpointElement(const QString &text, const QString &decimalSign)
{
    if (decimalSign.isEmpty() || !text.contains(decimalSign))
        return text + QStringLiteral(".00");
    QString rest;
    const QString integer = SplitAt(text, decimalSign, rest);
    return integer + u'.' + rest.leftJustified(2, u'0');
}

// Rebuilds the raw set-point text of row 35 from boxes 70 to 75.
void joinSetpoints(EditorContext &context)
{
    QStringList elements;
    for (int k = 0; k < kSetpointBoxes; ++k)
        elements.append(setpointElement(context.form.txtNci(kFirstSetpointBox + k).text(), context.settings.DecimalSign));
    context.form.txtNci(kSetpointRow).setText(elements.join(u','));
}

void handle(EditorContext &context, int index)
{
    ctl::TextBox &box = context.form.txtNci(index);
    const QString reference = NciReference(context, index);
    switch (kindOf(index)) {
    case BoxKind::Text: {
        followRawText(context, index, box.text());
        // The followers may have written the box again; the mark goes by what it holds now.
        const bool changed = box.text() != reference;
        SetChangeMark(box, changed);
        if (ctl::Control *second = secondMarked(context.form, index))
            SetChangeMark(*second, changed);
        break;
    }
    case BoxKind::Numeric: {
        const double value = numericText(context, box);
        SetChangeMark(box, differsAsNumber(value, reference, context.settings.DecimalSign));
        break;
    }
    case BoxKind::Setpoint: {
        const double value = numericText(context, box);
        SetChangeMark(box, differsAsNumber(value, reference, context.settings.DecimalSign));
        joinSetpoints(context);
        break;
    }
    }
}

} // namespace

QString NciReference(const EditorContext &context, int Index)
{
    if (Index >= kFirstSetpointBox)
        return context.settings.SetpointElements.at(size_t(Index - kFirstSetpointBox));
    return context.tables.NciTable.at(size_t(Index)).CpValue;
}

void txtNci_Change(EditorContext &context, int Index)
{
    if (!context.handlersActive()) {
        RecomputeApplyCancel(context);
        return;
    }
    ctl::TextBox &box = context.form.txtNci(Index);
    try {
        handle(context, Index);
    } catch (const std::exception &) {
        const QString reference = NciReference(context, Index);
        if (box.text() != reference) {
            // Putting the reference back runs this handler once more for it.
            box.setText(reference);
            return;
        }
        // The reference itself cannot be taken: it is no value to go back to.
        SetChangeMark(box, true);
    }
    RecomputeApplyCancel(context);
}

void ConnectNciChange(EditorContext &context)
{
    context.form.txtNci.connect(&ctl::TextBox::onChange, [&context](int index) { txtNci_Change(context, index); });
}

} // namespace editors
