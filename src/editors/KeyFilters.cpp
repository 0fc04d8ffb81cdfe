#include "editors/KeyFilters.h"

#include "editors/ChangeMark.h"
#include "editors/EditorTables.h"
#include "editors/MainForm.h"
#include "editors/NciChange.h"
#include "editors/NumberText.h"
#include "platform/Error.h"

#include <exception>

namespace editors {

namespace {

constexpr int kEnter = 13;

const QString kNci = QStringLiteral("txtNci");
const QString kElement = QStringLiteral("txtNcielement");

// Whether a text holds the user's decimal sign (compared without case).
bool holdsDecimalSign(const QString &text, const QString &decimalSign)
{
    return !decimalSign.isEmpty() && text.contains(decimalSign, Qt::CaseInsensitive);
}

// The length limit a passing key sets while the box holds no decimal sign.
void limitLength(ctl::TextBox &box, const QString &array, int index, const QString &decimalSign)
{
    const BoxKeys *keys = EditorTables::builtIn().keysOf(array, index);
    if (keys && keys->LengthLimit > 0 && !holdsDecimalSign(box.text(), decimalSign))
        box.setMaxLength(keys->LengthLimit);
}

// Marks a property box from its text before the key: red with Apply and
// Cancel enabled when its number differs from the reference's, the unchanged
// colour (buttons as they are) when equal. A text or reference that is no
// number marks nothing.
void premark(EditorContext &context, int index)
{
    MainForm &form = context.form;
    ctl::TextBox &box = form.txtNci(index);
    const std::optional<double> current = ReadNumber(box.text(), context.settings.DecimalSign);
    const std::optional<double> reference = ReadNumber(NciReference(context, index), context.settings.DecimalSign);
    if (!current || !reference)
        return;
    const bool changed = *current != *reference;
    SetChangeMark(box, changed);
    if (changed) {
        form.cmdApply.setEnabled(true);
        form.cmdCancel.setEnabled(true);
    }
}

} // namespace

int DecimalSignKey(const QString &decimalSign)
{
    if (decimalSign == QStringLiteral(","))
        return ',';
    if (decimalSign == QStringLiteral("."))
        return '.';
    return 0;
}

void FocusDeviceSelection(MainForm &form)
{
    try {
        form.cmdGerAuswahl.setFocus();
    } catch (const std::exception &) {
        // A hidden or disabled button takes no focus; the key is dropped all the same.
    }
}

bool FilterKey(ValueEditorContext &context, const QString &array, int index, int &KeyAscii)
{
    const BoxKeys *keys = EditorTables::builtIn().keysOf(array, index);
    if (keys && keys->Class.allows(KeyAscii, DecimalSignKey(context.editors.settings.DecimalSign)))
        return true;
    const bool enter = KeyAscii == kEnter;
    KeyAscii = 0;
    if (enter)
        FocusDeviceSelection(context.form());
    return false;
}

void PullIntoRange(ValueEditorContext &context, const QString &array, int box)
{
    try {
        MainForm &form = context.form();
        const std::optional<int> spin = EditorTables::builtIn().spinOf(array, box);
        if (!spin || !form.UpD_nci.contains(*spin))
            return;
        ctl::TextBox &target = array == kNci ? form.txtNci(box) : form.txtNcielement(box);
        const std::optional<double> value = ReadNumber(target.text(), context.editors.settings.DecimalSign);
        if (!value)
            return;
        const ctl::UpDown &bounds = form.UpD_nci(*spin);
        if (*value < bounds.min())
            target.setText(QString::number(bounds.min()));
        if (*value > bounds.max())
            target.setText(QString::number(bounds.max()));
    } catch (const std::exception &) {
        // The box's change handler has put back what it cannot hold.
    }
}

void txtNci_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii)
{
    if (!FilterKey(context, kNci, Index, KeyAscii))
        return;
    try {
        EditorContext &editors = context.editors;
        ctl::TextBox &box = editors.form.txtNci(Index);
        if (!holdsDecimalSign(box.text(), editors.settings.DecimalSign)) {
            limitLength(box, kNci, Index, editors.settings.DecimalSign);
            premark(editors, Index);
        }
    } catch (const std::exception &) {
        // The key passes all the same.
    }
}

void txtNci_LostFocus(ValueEditorContext &context, int Index)
{
    PullIntoRange(context, kNci, Index);
}

void txtNcielement_KeyPress(ValueEditorContext &context, int Index, int &KeyAscii)
{
    if (!FilterKey(context, kElement, Index, KeyAscii))
        return;
    try {
        limitLength(context.form().txtNcielement(Index), kElement, Index, context.editors.settings.DecimalSign);
    } catch (const std::exception &) {
    }
}

void txtNcielement_LostFocus(ValueEditorContext &context, int Index)
{
    PullIntoRange(context, kElement, Index);
}

void ConnectKeyFilters(ValueEditorContext &context)
{
    MainForm &form = context.form();
    form.txtNci.connect(&ctl::TextBox::onKeyPress,
                        [&context](int index, int &keyAscii) { txtNci_KeyPress(context, index, keyAscii); });
    form.txtNcielement.connect(&ctl::TextBox::onKeyPress, [&context](int index, int &keyAscii) {
        txtNcielement_KeyPress(context, index, keyAscii);
    });
    for (ctl::TextBox &box : form.txtNci)
        box.onLostFocus = [&context, index = box.index()] { txtNci_LostFocus(context, index); };
    for (ctl::TextBox &box : form.txtNcielement)
        box.onLostFocus = [&context, index = box.index()] { txtNcielement_LostFocus(context, index); };
}

} // namespace editors
