/*
 * Has the object server poll the network variables of the tab in front and shows the values it
 * reports. The check box and the poll interval's OK button lead to Monitor_An, which walks the
 * input and output tables and arms or disarms the variable of each row. Update events come back
 * with the tag given at arming, and that tag picks the rows that take the value. The tag also
 * tells whether a variable is armed at all: disarm leaves a variable with tag 0 alone.
 */
#include "device/Monitoring.h"

#include "catalogue/DeviceForm.h"
#include "device/DeviceStateText.h"
#include "device/MonitorGroups.h"
#include "device/NeedObject.h"
#include "editors/ChangeMark.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "platform/Error.h"
#include "platform/lns/Interface.h"
#include "platform/lns/Devices.h"
#include "platform/lns/ObjectServer.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/FailurePolicy.h"
#include "texts/TextTables.h"

#include <QApplication>
#include <QWidget>

#include <exception>

namespace device {

namespace {

constexpr int kMsgMonitoringOn = 23;
constexpr int kMsgMonitoringOff = 24;
// Has no decimal sign, so it reads the same under any user setting: 5 seconds, 50 tenths.
const QString kDefaultPollInterval = QStringLiteral("5");
const QString kSource = QStringLiteral("Monitor_An");
constexpr long kErrOverflow = 6;

editors::MainForm &formOf(DeviceContext &context)
{
    return context.editors.form;
}

void showMonitoringState(DeviceContext &context, bool on)
{
    formOf(context).PlugInStatus.panel(5).setText(
        context.texts.MsgText[on ? kMsgMonitoringOn : kMsgMonitoringOff]);
}

bool deviceOnline(DeviceContext &context)
{
    // The text of status panel 4 is itself the state tested here, so whatever writes that panel
    // must use kStateOnline unchanged.
    return formOf(context).PlugInStatus.panel(4).text() == kStateOnline;
}

// The settings are written between switching the monitor switch on and off. The tag comes last, so
// a variable that had none counts as armed only once all the other settings went through.
void arm(lns::NetworkVariable &variable, int interval, qint32 tag, bool input)
{
    variable.setMonitorSwitch(true);
    variable.setPollInterval(interval);
    variable.setMonitorActive(true);
    variable.setMonitorOptionAll(true);
    if (input)
        variable.setMonitorOptionInputs(true);
    variable.setMonitorMode(3);
    variable.setMonitorSwitch(false);
    variable.setMonitorTag(tag);
}

void disarm(lns::NetworkVariable &variable)
{
    // Tag 0 means there is nothing to undo, which spares untouched variables four writes on each
    // pass.
    if (variable.MonitorTag() == 0)
        return;
    variable.setMonitorSwitch(true);
    variable.setMonitorTag(0);
    variable.setMonitorActive(false);
    variable.setMonitorSwitch(false);
}

// Gives monitoring up after Abort: the check box goes off (which disarms
// what is armed while the device is online).
void abandonMonitoring(DeviceContext &context)
{
    ctl::screen::setMousePointer(ctl::MousePointer::Default);
    context.host.closeProgressAndSplash();
    showMonitoringState(context, false);
    // Unticking can enter Monitor_An again through chkMonitor_Click, this time with `on` false.
    // The off text is written once more afterwards, so that it stands whatever the inner pass did
    // to the panel.
    formOf(context).chkMonitor.setValue(ctl::CheckBox::Unchecked);
    showMonitoringState(context, false);
}

} // namespace

void Monitor_An(DeviceContext &context, bool on)
{
    editors::MainForm &form = formOf(context);
    const catalogue::DeviceTables &tables = context.editors.tables;
    ui::FailurePolicy policy = ui::FailurePolicy::ask(context.boxes, [](const ui::Failure &failure) {
        return ui::MessageRequest{failure.description + QStringLiteral(" Monitor_An(fmain)"),
                                  ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, 1, QString()};
    });
    // False only after Abort. An ignored step counts as done, so the code after it must cope with
    // a result that was never set. Retry runs the whole function again, so each step has to be
    // repeatable from its start.
    const auto step = [&](const std::function<void()> &work) {
        return policy.run(work) != ui::StepResult::Aborted;
    };

    std::shared_ptr<lns::NetworkVariables> variables;
    if (!step([&] { variables = context.CurrentDevice->Interface()->NetworkVariables(); }))
        return abandonMonitoring(context);

    // Runs outside the steps: a malformed group table leaves Monitor_An as an exception instead of
    // raising the Abort/Retry/Ignore box.
    const MonitorGroup group = MonitorGroupOfTab(form.tabData.tab());
    // Lets one loop serve both tables. It holds references only, so `group` has to stay a named
    // local that lives as long as the loop.
    struct Rows
    {
        const std::array<catalogue::DataPointRecord, catalogue::kNvRows> &table;
        int count;
        const QVector<int> &flagged;
        bool input;
    };
    const Rows kinds[] = {{tables.NviTable, tables.NviCount, group.InputRows, true},
                          {tables.NvoTable, tables.NvoCount, group.OutputRows, false}};
    for (const Rows &rows : kinds) {
        for (int r = 0; r < rows.count; ++r) {
            const catalogue::DataPointRecord &record = rows.table[size_t(r)];
            // Each row is a step of its own, so Ignore gives up one variable and the pass goes on
            // with the next.
            const bool ok = step([&] {
                // A collection that an ignored step did not deliver fails
                // every row through the box.
                const auto variable =
                    NeedObject(variables, kSource).Item(rows.input ? record.NviIndex : record.NvoIndex);
                // With `on` set and input rows 2 and 5 in the group, those two are armed and every
                // other input row is disarmed, which also clears what another tab had armed. With
                // `on` false every row takes the other branch.
                if (on && rows.flagged.contains(r)) {
                    // Read for every armed row; a text that is no number
                    // fails here, before the variable is touched.
                    const int interval = PollIntervalTenths(form.txtPoll.text(), context.editors.settings.DecimalSign);
                    arm(*variable, interval, record.MonitorTag, rows.input);
                } else {
                    disarm(*variable);
                }
            });
            if (!ok)
                return abandonMonitoring(context);
        }
    }
    // The box is read again here because it may have been unticked since the pass began; the on
    // text needs both.
    showMonitoringState(context, on && form.chkMonitor.value() != ctl::CheckBox::Unchecked);
}

void DisarmCurrentDevice(DeviceContext &context)
{
    const catalogue::DeviceTables &tables = context.editors.tables;
    std::shared_ptr<lns::NetworkVariables> variables;
    // No current device, or one whose interface cannot be read, leaves `variables` null, and the
    // function then ends without a message.
    try {
        if (context.CurrentDevice)
            variables = context.CurrentDevice->Interface()->NetworkVariables();
    } catch (const std::exception &) {
    }
    if (!variables)
        return;
    // Catches per variable, so that one failure does not keep the remaining rows from being
    // disarmed.
    const auto quietly = [&](int item) {
        try {
            disarm(*variables->Item(item));
        } catch (const std::exception &) {
        }
    };
    for (int r = 0; r < tables.NviCount; ++r)
        quietly(tables.NviTable[size_t(r)].NviIndex);
    for (int r = 0; r < tables.NvoCount; ++r)
        quietly(tables.NvoTable[size_t(r)].NvoIndex);
}

void lcaOS_OnNetworkVariableUpdate(DeviceContext &context, qint32 tag, const QString &value,
                                   const std::shared_ptr<lns::NetworkVariable> &networkVariable)
{
    catalogue::DeviceTables &tables = context.editors.tables;
    try {
        // A variable of another device (armed before the device changed, or
        // by another tool) carries a tag that may match a row of this one.
        if (!context.CurrentDevice || !networkVariable || networkVariable->deviceId() != context.CurrentDevice->id())
            return;
        // There is no stop at the first match: all rows that share the tag take the value, and
        // rows without a text box are passed over.
        for (int r = 0; r < tables.NviCount; ++r) {
            catalogue::DataPointRecord &record = tables.NviTable[size_t(r)];
            if (record.MonitorTag != tag || !record.NviTextBox)
                continue;
            // The marked box holds an edit that the update would overwrite. If input rows 1 and 3
            // share the tag and box 3 is marked, row 1 has already taken the value, while row 3
            // and all output rows are left as they are.
            if (editors::HasChangeMark(*record.NviTextBox))
                return;
            record.NviValue = value;
            record.NviTextBox->setText(value);
        }
        for (int r = 0; r < tables.NvoCount; ++r) {
            catalogue::DataPointRecord &record = tables.NvoTable[size_t(r)];
            if (record.MonitorTag != tag || !record.NvoTextBox)
                continue;
            // Output rows take the value without a test for a change mark.
            record.NvoValue = value;
            record.NvoTextBox->setText(value);
        }
    } catch (const std::exception &) {
        context.editors.log.LogError(QStringLiteral("Error: lcaOs_OnNetworkVariableUpdate(fMain)") +
                                     ui::currentFailure().description);
    }
}

void chkMonitor_Click(DeviceContext &context)
{
    ctl::CheckBox &check = formOf(context).chkMonitor;
    // Failures inside Monitor_An's steps are asked about there; what arrives here was thrown
    // outside them, such as an error in the group table.
    try {
        if (deviceOnline(context))
            Monitor_An(context, check.value() != ctl::CheckBox::Unchecked);
        else
            check.setValue(ctl::CheckBox::Unchecked);
    } catch (const std::exception &) {
        context.boxes.ask(QStringLiteral("Error: chkMonitor_Click(fMain)"), ui::MsgButtons::Ok);
    }
}

void cmd_Poll_ok_Click(DeviceContext &context)
{
    editors::MainForm &form = formOf(context);
    try {
        // Called only for its check, the result being dropped: a bad text is caught before
        // anything is disarmed. Monitor_An reads the text again for each row it arms.
        PollIntervalTenths(form.txtPoll.text(), context.editors.settings.DecimalSign);
    } catch (const platform::Error &error) {
        // A number too large for the object server says so; any other text
        // is no number.
        context.editors.log.LogError(error.number() == kErrOverflow ? QStringLiteral("Error: ") + error.description()
                                                                    : QStringLiteral("Error: not a number"));
        // Returns without rearming, so running monitoring keeps its interval, and the button stays
        // visible for the default to be confirmed.
        form.txtPoll.setText(kDefaultPollInterval);
        ctl::screen::setMousePointer(ctl::MousePointer::Default);
        return;
    }
    if (form.chkMonitor.value() != ctl::CheckBox::Unchecked) {
        ctl::screen::setMousePointer(ctl::MousePointer::Hourglass);
        // The first pass disarms every tagged row, the second arms the rows of the tab in front
        // with the new interval.
        Monitor_An(context, false);
        Monitor_An(context, true);
    }
    form.cmd_Poll_ok.setVisible(false);
    ctl::screen::setMousePointer(ctl::MousePointer::Default);
}

void txtPoll_Change(DeviceContext &context)
{
    formOf(context).cmd_Poll_ok.setVisible(true);
}

void txtPoll_LostFocus(DeviceContext &context)
{
    ctl::TextBox &poll = formOf(context).txtPoll;
    // Only an empty box is filled here; any other text is judged when OK is pressed or a row is
    // armed.
    if (poll.text().isEmpty())
        poll.setText(kDefaultPollInterval);
}

void ConnectMonitoring(DeviceContext &context, QObject &receiver)
{
    editors::MainForm &form = formOf(context);
    form.chkMonitor.onClick = [&context] { chkMonitor_Click(context); };
    form.cmd_Poll_ok.onClick = [&context] { cmd_Poll_ok_Click(context); };
    form.txtPoll.onChange = [&context] { txtPoll_Change(context); };
    form.txtPoll.onLostFocus = [&context] { txtPoll_LostFocus(context); };
    // Passing `receiver` as the context object makes Qt drop the connection when it is destroyed,
    // which keeps the captured `context` reference from being used later.
    QObject::connect(&context.objectServer, &lns::ObjectServer::OnNetworkVariableUpdate, &receiver,
                     [&context](qint32 tag, const QString &value, const std::shared_ptr<lns::NetworkVariable> &variable) {
                         lcaOS_OnNetworkVariableUpdate(context, tag, value, variable);
                     });
    QObject::connect(&context.objectServer, &lns::ObjectServer::ServerRefresh, &receiver, [] {
        // There is no active window while another application has the focus, and the refresh is
        // then skipped. update() only schedules the repaint, so several refreshes in a row can end
        // in one.
        if (QWidget *active = QApplication::activeWindow())
            active->update();
    });
}

} // namespace device
