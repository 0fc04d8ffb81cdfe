/*
 * Translates a click in a display list into the text of a configuration box and sets the change
 * marks to match. The table row of the list decides the path: a type list writes a whole
 * descriptor into its property box, other lists replace one field of a code list in an element
 * box. Failures are thrown as platform::Error and end in RunSilently around the handler.
 */
#include "editors/DisplayCombos.h"

#include "catalogue/FieldHelpers.h"
#include "editors/ChangeMark.h"
#include "editors/EditorTables.h"
#include "editors/MainForm.h"
#include "editors/SnvtTypeDescriptors.h"
#include "platform/Error.h"
#include "platform/lns/Interface.h"

namespace editors {

namespace {

const QString kSource = QStringLiteral("cmb_display_Click");

[[noreturn]] void fail(long number, const QString &what)
{
    throw platform::Error(number, what, kSource);
}

// The code that list position `position` of a combo stands for.
int codeOf(const DisplayCombo &combo, int position)
{
    // Without this test a list without a selection would hand on its negative position as a code.
    if (position < 0)
        fail(5, QStringLiteral("cmb_display(%1) has no selection").arg(combo.Combo));
    if (combo.CodeMap == DisplayCombo::Codes::Position)
        return position;
    const std::optional<int> code = EditorTables::builtIn().functionCode(position);
    if (!code)
        fail(5, QStringLiteral("Position %1 of cmb_display(%2) has no code").arg(position).arg(combo.Combo));
    return *code;
}

// One field of an element's code list.
void fieldChoice(ValueEditorContext &context, const DisplayCombo &combo)
{
    MainForm &form = context.form();
    const QString &path = context.editors.tables.NciTable.at(size_t(combo.Row)).CpPath;
    // An empty path or an unset lookup leaves this null and ends in the same failure as a property
    // the device lacks.
    std::shared_ptr<lns::ConfigProperty> property;
    if (!path.isEmpty() && context.GetCpByTypeIndex)
        property = context.GetCpByTypeIndex(path);
    if (!property)
        fail(91, QStringLiteral("No property of row %1 on the device").arg(combo.Row));
    // Fetched before anything is written, so a missing property leaves the element box and the
    // marks untouched.
    const QString reference = property->ElementValue(combo.Element);

    ctl::ComboBox &list = form.cmb_display(combo.Combo);
    ctl::TextBox &element = form.txtNcielement(combo.Box);
    const int code = codeOf(combo, list.listIndex());
    // One field is replaced and the rest of the list is taken from the box's present text, which
    // keeps earlier choices in sibling lists.
    element.setText(catalogue::WriteHexListField(element.text(), combo.Field, code));

    ctl::TextBox &propertyBox = form.txtNci(combo.Row);
    if (element.text() != reference) {
        SetChangeMark(element, true);
        SetChangeMark(list, true);
        SetChangeMark(propertyBox, true);
    } else {
        // The property box is left alone here, because another element box of the same property
        // may still be changed.
        SetChangeMark(element, false);
        SetChangeMark(list, false);
    }
    // The property is unchanged once every element box of it is.
    const ElementGroup *group = EditorTables::builtIn().elementGroupOf(combo.Box);
    // If boxes 2 and 3 form a group and box 2 is back at its reference while box 3 is still
    // marked, the property box keeps its mark.
    bool anyChanged = HasChangeMark(element);
    if (group) {
        for (int box = group->FirstBox; box <= group->LastBox; ++box)
            anyChanged = anyChanged || HasChangeMark(form.txtNcielement(box));
    }
    if (!anyChanged)
        SetChangeMark(propertyBox, false);
}

// The type of a changeable input.
void typeChoice(ValueEditorContext &context, const DisplayCombo &combo)
{
    MainForm &form = context.form();
    ctl::ComboBox &list = form.cmb_display(combo.Combo);
    ctl::TextBox &box = form.txtNci(combo.Row);
    // A list text that matches no type name leaves the box as it is; the comparison below still
    // runs and sets the marks.
    for (const SnvtTypeDescriptor &type : SnvtTypeDescriptors()) {
        if (type.SnvtName == list.text()) {
            box.setText(type.Descriptor);
            break;
        }
    }
    // The reference here is the value held in the device table, whereas fieldChoice asks the
    // device's property.
    const bool changed = box.text() != context.editors.tables.NciTable.at(size_t(combo.Row)).CpValue;
    SetChangeMark(box, changed);
    SetChangeMark(list, changed);
}

} // namespace

void cmb_display_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] {
        const DisplayCombo *combo = EditorTables::builtIn().displayCombo(Index);
        if (!combo)
            return;
        if (combo->CodeMap == DisplayCombo::Codes::SnvtType)
            typeChoice(context, *combo);
        else
            fieldChoice(context, *combo);
    });
}

void ConnectDisplayCombos(ValueEditorContext &context)
{
    context.form().cmb_display.connect(&ctl::ComboBox::onClick,
                                       [&context](int index) { cmb_display_Click(context, index); });
}

} // namespace editors
