#include "editors/ElementBoxes.h"

#include "editors/ChangeMark.h"
#include "editors/CodeLists.h"
#include "editors/EditorTables.h"
#include "editors/MainForm.h"
#include "editors/NumberText.h"
#include "host/SplitAt.h"
#include "platform/Error.h"
#include "platform/lns/Interface.h"

#include <exception>

namespace editors {

namespace {

constexpr int kNumericLength = 6;
const QString kSource = QStringLiteral("txtNcielement_Change");

[[noreturn]] void fail(long number, const QString &what)
{
    throw platform::Error(number, what, kSource);
}

// The property of a row on the device; a row without a path or a property
// the device lacks fails.
std::shared_ptr<lns::ConfigProperty> propertyOf(ValueEditorContext &context, int row)
{
    const QString &path = context.editors.tables.NciTable.at(size_t(row)).CpPath;
    std::shared_ptr<lns::ConfigProperty> property;
    if (!path.isEmpty() && context.GetCpByTypeIndex)
        property = context.GetCpByTypeIndex(path);
    if (!property)
        fail(91, QStringLiteral("No property of row %1 on the device").arg(row));
    return property;
}

// Text elements and code lists: each box of the group against the device's
// element value now; the property box is red while any of them is.
void deviceElementGroup(ValueEditorContext &context, const ElementGroup &group, int index)
{
    MainForm &form = context.form();
    const std::shared_ptr<lns::ConfigProperty> property = propertyOf(context, group.Row);
    ctl::TextBox &propertyBox = form.txtNci(group.Row);
    bool anyChanged = false;
    for (int box = group.FirstBox; box <= group.LastBox; ++box) {
        ctl::TextBox &element = form.txtNcielement(box);
        const bool changed = property->ElementValue(box - group.FirstBox) != element.text();
        SetChangeMark(element, changed);
        if (changed) {
            SetChangeMark(propertyBox, true);
            anyChanged = true;
        }
    }
    if (!anyChanged)
        SetChangeMark(propertyBox, false);
    FollowCodeLists(form, index);
}

const QString &storedElement(const EditorContext &context, const ElementGroup &group, int index)
{
    const int element = index - group.FirstBox;
    if (group.Ref == ElementGroup::Reference::FanTiming)
        return context.settings.FanTimingElements.at(size_t(element));
    return context.settings.FanStageElements.at(size_t(element));
}

// One value of a fan property's text: "." as decimal point and exactly
// `decimals` decimals, the integer part as typed.
QString fanPart(const QString &text, int decimals, const QString &decimalSign)
{
    if (decimalSign.isEmpty() || !text.contains(decimalSign, Qt::CaseInsensitive))
        return text + u'.' + QString(decimals, u'0');
    QString rest;
    const QString integer = SplitAt(text, decimalSign, rest);
    if (rest.size() <= decimals)
        return integer + u'.' + rest.leftJustified(decimals, u'0');
    // More decimals than the property holds: rounded to them.
    const std::optional<double> value = ReadNumber(text, decimalSign);
    return value ? QString::number(*value, 'f', decimals) : QString();
}

// Fan timing and fan stage values: the box against its stored element text as
// numbers, then the group joined into the row's box.
void fanGroup(ValueEditorContext &context, const ElementGroup &group, int index)
{
    MainForm &form = context.form();
    const QString &decimalSign = context.editors.settings.DecimalSign;
    ctl::TextBox &box = form.txtNcielement(index);
    if (box.text().isEmpty())
        box.setText(QStringLiteral("0"));
    box.setMaxLength(kNumericLength);
    const std::optional<double> value = ReadNumber(box.text(), decimalSign);
    if (!value)
        fail(13, QStringLiteral("\"%1\" is no number").arg(box.text()));
    const std::optional<double> reference = ReadNumber(storedElement(context.editors, group, index), decimalSign);
    SetChangeMark(box, !reference || *reference != *value);

    QStringList parts;
    for (int b = group.FirstBox; b <= group.LastBox; ++b)
        parts.append(fanPart(form.txtNcielement(b).text(), group.Decimals, decimalSign));
    form.txtNci(group.Row).setText(parts.join(u','));
}

bool isFanGroup(const ElementGroup &group)
{
    return group.Ref != ElementGroup::Reference::DeviceElement;
}

// A fan box whose text failed gets its stored text back (which runs this
// handler again); a stored text that the box already holds, or that is no
// number itself, leaves the box marked changed.
void restoreFanBox(ValueEditorContext &context, const ElementGroup &group, int index)
{
    ctl::TextBox &box = context.form().txtNcielement(index);
    const QString &stored = storedElement(context.editors, group, index);
    const bool storedIsNumber = ReadNumber(stored, context.editors.settings.DecimalSign).has_value();
    if (box.text() != stored && (storedIsNumber || stored.isEmpty())) {
        box.setText(stored);
        return;
    }
    SetChangeMark(box, true);
    RecomputeApplyCancel(context.editors);
}

} // namespace

void txtNcielement_Change(ValueEditorContext &context, int Index)
{
    EditorContext &editors = context.editors;
    const ElementGroup *group = EditorTables::builtIn().elementGroupOf(Index);
    if (editors.programWrites > 0 || !group) {
        RecomputeApplyCancel(editors);
        return;
    }
    try {
        if (isFanGroup(*group))
            fanGroup(context, *group, Index);
        else
            deviceElementGroup(context, *group, Index);
    } catch (const std::exception &) {
        if (isFanGroup(*group)) {
            try {
                restoreFanBox(context, *group, Index);
            } catch (const std::exception &) {
            }
        }
        return;
    }
    RecomputeApplyCancel(editors);
}

void ConnectElementBoxes(ValueEditorContext &context)
{
    context.form().txtNcielement.connect(&ctl::TextBox::onChange,
                                         [&context](int index) { txtNcielement_Change(context, index); });
}

} // namespace editors
