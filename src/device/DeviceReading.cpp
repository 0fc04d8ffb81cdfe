#include "device/DeviceReading.h"

#include "catalogue/DataPointTables.h"
#include "catalogue/DeviceForm.h"
#include "catalogue/ReadMode.h"
#include "device/ApplyProtocol.h"
#include "device/DeviceStateText.h"
#include "device/Monitoring.h"
#include "device/NeedObject.h"
#include "editors/ChangeMark.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "platform/Error.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Interface.h"
#include "platform/lns/Network.h"
#include "platform/lns/ObjectServer.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/controls/TextBox.h"
#include "texts/TextTables.h"

#include <exception>

namespace device {

namespace {

constexpr int kMsgNoResources = 0;
constexpr int kMsgNoObjectModes = 1;
constexpr int kMsgTesting = 3;
constexpr int kMsgReadingState = 4;
constexpr int kMsgReadingVariables = 5;
constexpr int kUnreadRow = 34; // SCPThvacType: neither read nor shown
constexpr int kFamilyNone = 100;

editors::MainForm &formOf(DeviceContext &context)
{
    return context.editors.form;
}

[[noreturn]] void noProperty(const QString &path)
{
    throw platform::Error(91, QStringLiteral("The device has no property at %1").arg(path),
                          QStringLiteral("ReadInitValues"));
}

void clearBoxes(ctl::ControlArray<ctl::TextBox> &boxes)
{
    for (ctl::TextBox &box : boxes) {
        box.setText(QString());
        editors::SetChangeMark(box, false);
    }
}

bool askContinue(DeviceContext &context, int message)
{
    return context.boxes.ask(context.texts.MsgText[size_t(message)], ui::MsgButtons::YesNo,
                             ui::MsgIcon::Exclamation) == ui::MsgAnswer::Yes;
}

// The state text of the current device, step by step under `policy`. The
// text is mapped from the device only while `state` is still empty: an
// ignored failure (of this or an earlier step of InitDevice) has put its own
// text there, which stays.
void determineState(DeviceContext &context, ui::FailurePolicy &policy, QString &state, bool &abandoned)
{
    lns::AppDevice &device = *context.CurrentDevice;
    bool offNet = false;
    bool commissioned = false;
    int test = 0;
    const auto step = [&](const std::function<void()> &work) {
        if (policy.run(work) == ui::StepResult::Aborted)
            abandoned = true;
        return !abandoned;
    };
    const auto settle = [&state](const QString &text) {
        if (state.isEmpty())
            state = text;
    };
    if (!step([&] { offNet = NeedObject(context.host.currentSystem(), QStringLiteral("InitDevice")).NetworkMode() == 1; }))
        return;
    if (offNet)
        return settle(kStateOffNet);
    if (!step([&] { commissioned = device.Commissioned(); }))
        return;
    if (!commissioned)
        return settle(kStateNotCommissioned);
    if (!step([&] {
            context.host.setProgressStatus(context.texts.MsgText[kMsgTesting]);
            test = device.Test();
        }))
        return;
    if (test != 0)
        return settle(kStateUnknown);
    int code = 0;
    if (!step([&] {
            context.host.setProgressStatus(context.texts.MsgText[kMsgReadingState]);
            code = device.State();
        }))
        return;
    settle(StateTextOfCode(code));
}

} // namespace

QString UnknownModelText(const texts::TextTables &texts, const QString &deviceName, const QString &programId)
{
    return ApplyNoticeText(texts, ApplyNotice::UnknownModel).arg(deviceName, programId);
}

void ClearDeviceEditors(DeviceContext &context)
{
    editors::MainForm &form = formOf(context);
    {
        const editors::ProgramWrites writes(context.editors);
        for (ctl::ControlArray<ctl::TextBox> *boxes :
             {&form.txtNci, &form.txtNcielement, &form.txtNvi, &form.txtNvo, &form.txtdate, &form.txttime})
            clearBoxes(*boxes);
        for (ctl::TextBox &box : form.txtNci)
            box.setEnabled(true);
        for (ctl::TextBox &box : form.txtNcielement)
            box.setEnabled(true);
        for (ctl::ControlArray<ctl::ComboBox> *lists : {&form.cmb_display, &form.cmb_nci, &form.cmb_nvi}) {
            for (ctl::ComboBox &list : *lists)
                editors::SetChangeMark(list, false);
        }
        for (ctl::ComboBox &list : form.cmb_nvi)
            list.setListIndex(-1);
    }
    // The rows are the previous model's until InitDevice builds the tables
    // for the current device: none of them may stay to name its network
    // variables or properties meanwhile.
    context.editors.tables = catalogue::DeviceTables();
    catalogue::CatalogueSettings &settings = context.editors.settings;
    settings.SetpointElements = {};
    settings.FanStageElements = {};
    settings.FanTimingElements = {};
    editors::RecomputeApplyCancel(context.editors);
}

void ProcessDeviceCommand(DeviceContext &context, const std::shared_ptr<lns::AppDevice> &TheDevice,
                          std::int32_t commandId)
{
    Q_UNUSED(commandId);
    try {
        // Read once: every later step of the command works on this model, so
        // a read that fails later cannot leave a window without one.
        const QString programId = TheDevice->ProgramId();
        if (!context.catalogue.Models.FindModel(programId)) {
            context.host.closeProgressAndSplash();
            context.boxes.ask(UnknownModelText(context.texts, TheDevice->Name(), programId), ui::MsgButtons::Ok,
                              ui::MsgIcon::Exclamation);
            return;
        }
        bool goOn = true;
        if (!context.host.resourcesPresentInCatalog())
            goOn = askContinue(context, kMsgNoResources);
        else if (!context.host.remoteClient() && !context.host.setLonMarkObjectModes(TheDevice))
            goOn = askContinue(context, kMsgNoObjectModes);
        if (!goOn) {
            context.host.closeProgressAndSplash();
            return;
        }

        // The command goes ahead: nothing of the previous device stays. The
        // boxes are cleared and read again; their widgets take only the text
        // they end with (or the one shown meanwhile). The tables go with the
        // device they were built for: the window's set-up below may bring
        // another tab to the front (the VAV tab is switched off for the other
        // models), and monitoring that tab must reach no network variable by
        // the previous model's rows.
        const ctl::TextBox::DeferredTexts deferred;
        DisarmCurrentDevice(context);
        context.CurrentDevice = TheDevice;
        ClearDeviceEditors(context);

        context.catalogue.Settings.SettingsPending = true;
        catalogue::PrepareDeviceForm(context.catalogue, programId, kFamilyNone, false, 0, QString(), 0,
                                     &context.formSteps);
        // The object server shows numbers with the user's decimal sign.
        if (!context.catalogue.Settings.DecimalSign.isEmpty())
            context.objectServer.setDecimalSign(context.catalogue.Settings.DecimalSign.at(0));

        if (InitDevice(context, programId)) {
            // An unticked box clicks: it arms an online device and unticks
            // itself for any other. A ticked one stays as it is; the device
            // before was disarmed above.
            formOf(context).chkMonitor.setValue(ctl::CheckBox::Checked);
            context.host.closeProgressAndSplash();
        }
    } catch (const std::exception &) {
        context.host.closeProgressAndSplash();
        context.boxes.ask(QStringLiteral("Error: ProcessDeviceCommand in fMain\r\nDevice not online? Press Ok to Resume..."),
                          ui::MsgButtons::OkCancel);
    }
}

bool InitDevice(DeviceContext &context, const QString &programId)
{
    editors::MainForm &form = formOf(context);
    // The state text. A step whose failure the user ignores puts its error
    // there, whichever step it is: a device whose reading went wrong is never
    // shown as online.
    QString state;
    ui::FailurePolicy policy = ui::FailurePolicy::ask(context.boxes, [&context](const ui::Failure &failure) {
        context.host.closeProgressAndSplash();
        return ui::MessageRequest{failure.description + QStringLiteral(" in InitDevice"),
                                  ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, 1,
                                  QStringLiteral("fMain InitDevice")};
    });
    policy.onIgnore([&state](const ui::Failure &failure) { state = failure.description + QStringLiteral("initDevice"); });
    const auto abandon = [&context] {
        context.host.closeProgressAndSplash();
        return false;
    };
    const auto step = [&](const std::function<void()> &work) {
        return policy.run(work) != ui::StepResult::Aborted;
    };

    if (!step([&] {
            catalogue::BuildDataPointTables(context.editors.tables, context.catalogue.Models, programId,
                                            *context.CurrentDevice, &form.boxes());
        }))
        return abandon();
    // The collection of the device before must not stand in for this one's.
    context.DeviceNetworkVariables.reset();
    if (!step([&] { context.DeviceNetworkVariables = context.CurrentDevice->Interface()->NetworkVariables(); }))
        return abandon();
    bool abandoned = false;
    determineState(context, policy, state, abandoned);
    if (abandoned)
        return abandon();
    if (!step([&] { form.PlugInStatus.panel(4).setText(state); }))
        return abandon();
    if (!SelectActiveTab(context) || !ReadInitValues(context, programId))
        return abandon();
    if (!step([&] { form.PlugInStatus.panel(1).setText(context.CurrentDevice->Name()); }) ||
        !step([&] { form.PlugInStatus.panel(2).setText(context.catalogue.Settings.DeviceTypeName); }) ||
        !step([&] {
            form.PlugInStatus.panel(3).setText(QStringLiteral("NeuronID:  ") + context.CurrentDevice->NeuronId());
        }))
        return abandon();
    return true;
}

bool SelectActiveTab(DeviceContext &context)
{
    ui::FailurePolicy policy = ui::FailurePolicy::ask(context.boxes, [](const ui::Failure &failure) {
        return ui::MessageRequest{failure.description + QStringLiteral("in SelectActiveTab(fMain)"),
                                  ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, 1, QString()};
    });
    return policy.run([&] { formOf(context).tabData.setTab(0); }) != ui::StepResult::Aborted;
}

bool ReadInitValues(DeviceContext &context, const QString &programId)
{
    editors::MainForm &form = formOf(context);
    catalogue::DeviceTables &tables = context.editors.tables;
    ui::FailurePolicy policy = ui::FailurePolicy::ask(context.boxes, [](const ui::Failure &failure) {
        return ui::MessageRequest{failure.description + QStringLiteral(" ReadInit"), ui::MsgButtons::AbortRetryIgnore,
                                  ui::MsgIcon::Critical, 1, QStringLiteral("fMain in ReadInitValues(fMain)")};
    });
    const auto abandon = [&context] {
        ctl::screen::setMousePointer(ctl::MousePointer::Default);
        context.host.closeProgressAndSplash();
        return false;
    };
    // A step that is given up ends the reading; one that is passed over
    // leaves `box` (when given) empty and switched off.
    bool aborted = false;
    const auto step = [&](const std::function<void()> &work, ctl::TextBox *box = nullptr) {
        const ui::StepResult result = policy.run(work);
        if (result == ui::StepResult::Aborted)
            aborted = true;
        else if (result == ui::StepResult::Ignored && box)
            editors::BlankUnreadBox(context.editors, *box);
        return !aborted;
    };

    if (!step([] { ctl::screen::setMousePointer(ctl::MousePointer::Hourglass); }) ||
        !step([&] { context.host.setProgressStatus(context.texts.MsgText[kMsgReadingVariables]); }) ||
        !step([&] {
            catalogue::BuildDataPointTables(tables, context.catalogue.Models, programId, *context.CurrentDevice,
                                            &form.boxes());
        }) ||
        !step([&] { context.host.setProgressStatus(context.texts.MsgText[kMsgReadingVariables]); }) ||
        !step([&] { context.host.loadAbout(); }))
        return abandon();

    if (form.PlugInStatus.panel(4).text() == kStateOnline) {
        for (int r = 0; r < tables.NviCount; ++r) {
            const catalogue::DataPointRecord &row = tables.NviTable[size_t(r)];
            if (row.NviTextBox && !step([&] { row.NviTextBox->setText(row.NviValue); }))
                return abandon();
        }
        for (int r = 0; r < tables.NvoCount; ++r) {
            const catalogue::DataPointRecord &row = tables.NvoTable[size_t(r)];
            if (row.NvoTextBox && !step([&] { row.NvoTextBox->setText(row.NvoValue); }))
                return abandon();
        }
    }

    for (int r = 0; r < tables.NciCount; ++r) {
        if (r == kUnreadRow)
            continue;
        catalogue::DataPointRecord &row = tables.NciTable[size_t(r)];
        std::shared_ptr<lns::ConfigProperty> property;
        if (!step([&] { property = context.GetCpByTypeIndex(row.CpPath); }))
            return abandon();
        for (const catalogue::ElementGroup &group : catalogue::kRowElementGroups) {
            if (group.Row != r)
                continue;
            for (int i = 0; i < group.Count; ++i) {
                ctl::TextBox &box = form.txtNcielement(group.FirstBox + i);
                if (!step([&] {
                        if (!property)
                            noProperty(row.CpPath);
                        editors::ShowReadValue(box, property->ElementValue(i));
                    },
                          &box))
                    return abandon();
            }
        }
        ctl::TextBox *box = row.CpTextBox;
        if (!step([&] {
                if (!property)
                    noProperty(row.CpPath);
                row.CpValue = property->Value();
                if (box)
                    editors::ShowReadValue(*box, row.CpValue);
            },
                  box))
            return abandon();
    }

    try {
        catalogue::PrepareDeviceForm(context.catalogue, programId, kFamilyNone, true, 0, QString(), 0,
                                     &context.formSteps);
    } catch (const std::exception &) {
        ctl::screen::setMousePointer(ctl::MousePointer::Default);
        context.host.closeProgressAndSplash();
        return false;
    }
    ctl::screen::setMousePointer(ctl::MousePointer::Default);
    return true;
}

} // namespace device
