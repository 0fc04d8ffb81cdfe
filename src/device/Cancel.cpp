#include "device/Apply.h"

#include "catalogue/DeviceForm.h"
#include "device/ApplyMultiValues.h"
#include "device/NeedObject.h"
#include "device/WriteRow.h"
#include "editors/ChangeMark.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "platform/Error.h"
#include "platform/lns/Interface.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/controls/Screen.h"

namespace device {

namespace {

// Puts back what row `row` of NciTable last read from or wrote to the device.
void restoreProperty(ApplyContext &c, int row)
{
    editors::MainForm &form = c.device.editors.form;
    catalogue::DataPointRecord &record = c.device.editors.tables.NciTable[size_t(row)];
    ctl::TextBox &box = PropertyBox(form, record, row);

    const PropertyRowRule rule = PropertyRowRuleOf(row, record.CpName);
    if (rule.write == PropertyRowRule::Write::Elements) {
        // The element boxes come back from the device; the row's own box follows them.
        const std::shared_ptr<lns::ConfigProperty> property =
            c.device.GetCpByTypeIndex ? c.device.GetCpByTypeIndex(record.CpPath) : nullptr;
        if (!property)
            throw platform::Error(kErrPropertyNotFound, QStringLiteral("No property at %1").arg(record.CpPath),
                                  QStringLiteral("cmdCancel"));
        for (int k = 0; k < rule.ElementCount; ++k)
            form.txtNcielement(rule.FirstElementBox + k).setText(property->ElementValue(k));
        // They show the device again, and so do the controls that follow them.
        MarkRowUnchanged(form, c.device.editors.tables, row);
        return;
    }
    if (const MultiValueRow *m = MultiValueRowOf(row)) {
        const std::span<QString> references = m->References(c.device.editors.settings);
        ctl::ControlArray<ctl::TextBox> &boxes = form.*(m->Boxes);
        for (int k = 0; k < m->Count; ++k) {
            boxes(m->FirstBox + k).setText(references[size_t(k)]);
            editors::SetChangeMark(boxes(m->FirstBox + k), false);
        }
    }
    // A value never read (SCPThvacType, or a box that reading switched off)
    // has nothing to put back into a box that was not edited.
    if (record.CpValue.isEmpty() && !editors::HasChangeMark(box))
        return;
    box.setText(record.CpValue);
    // The box holds its reference again, whether or not its text changed.
    MarkRowUnchanged(form, c.device.editors.tables, row);
}

} // namespace

void cmdCancel_Click(ApplyContext &context)
{
    if (context.state.Running)
        return;
    const ApplyRunning running(context);
    editors::MainForm &form = context.device.editors.form;
    catalogue::DeviceTables &tables = context.device.editors.tables;
    try {
        for (int row = 0; row < tables.NviCount; ++row) {
            catalogue::DataPointRecord &record = tables.NviTable[size_t(row)];
            ctl::TextBox &box = record.NviTextBox ? *record.NviTextBox : form.txtNvi(row);
            if (!editors::HasChangeMark(box))
                continue;
            // Reading the device may have passed its collection over.
            NeedObject(context.device.DeviceNetworkVariables, QStringLiteral("cmdCancel"))
                .Item(record.NviIndex)
                ->setMonitorSwitch(false);
            box.setText(record.NviValue);
            editors::SetChangeMark(box, false);
        }
        ctl::screen::setMousePointer(ctl::MousePointer::Hourglass);
        for (int row = 0; row < tables.NciCount; ++row)
            restoreProperty(context, row);
        ctl::screen::setMousePointer(ctl::MousePointer::Default);
        form.cmdApply.setEnabled(false);
        form.cmdCancel.setEnabled(false);
    } catch (...) {
        context.device.boxes.ask(QStringLiteral("Error: cmdCancel(fMain)"));
        ctl::screen::setMousePointer(ctl::MousePointer::Default);
        // What could not be put back stays edited, and Apply and Cancel with it.
        editors::RecomputeApplyCancel(context.device.editors);
        if (context.closeDeviceSelection)
            context.closeDeviceSelection();
        context.access.SelectedCount = 0;
    }
}

} // namespace device
