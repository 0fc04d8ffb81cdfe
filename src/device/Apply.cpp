/*
 * Carries out one click on Apply: an ApplyRun pauses monitoring, sends the edited inputs, then the
 * properties, either to the selected devices or to the current one, and finally tidies up the
 * editors. The change marks on the boxes drive it: a mark selects a row for writing, and it is
 * removed once the row is settled, so a failed row is found again by the next Apply. Stops and
 * aborts end the run early through closing. ApplyWindows keeps the status and wait windows between
 * runs, and ApplyRunning blocks a second run meanwhile.
 */
#include "device/Apply.h"

#include "catalogue/DeviceForm.h"
#include "device/ApplyMultiValues.h"
#include "device/ApplyProtocol.h"
#include "device/ApplyValues.h"
#include "device/DeviceStateText.h"
#include "device/Monitoring.h"
#include "device/SelectedTransfer.h"
#include "device/WriteRow.h"
#include "editors/ChangeMark.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Interface.h"
#include "platform/lns/Network.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/controls/Screen.h"
#include "texts/TextTables.h"

#include <QSet>

namespace device {

namespace {

constexpr int kMsgTransmitToCurrent = 18;
constexpr int kMsgNoDeviceSelected = 19;
constexpr int kMsgWritingVariables = 28;
constexpr int kMsgWritingParameters = 29;
constexpr int kMsgNotTransmitted[] = {31, 32, 33, 34};
// Input row 0 is also shown in boxes 1 to 3 of txttime and txtdate, so their marks are cleared
// together with the row's own.
constexpr int kTimeStampRow = 0;
constexpr int kDateTimeParts = 3;

QString msg(const ApplyContext &c, int index)
{
    return texts::TextAt(c.device.texts.MsgText, index);
}

// One Apply, from the click to its closing.
class ApplyRun
{
public:
    // The handler gets online() as a function, so it sees the state of the status panel at the
    // moment it asks. It must stay declared after log, which its initialiser uses.
    explicit ApplyRun(ApplyContext &context)
        : c(context),
          form(context.device.editors.form),
          tables(context.device.editors.tables),
          log(context.device.editors.log),
          handler(context.device.boxes, log, context.device.texts, [this] { return online(); })
    {
    }

    void run();

private:
    // Ended means that the pass has already called closing, so run returns at once and skips the
    // remaining steps.
    enum class Pass { Continue, Ended };

    bool online() const { return form.PlugInStatus.panel(4).text() == kStateOnline; }
    bool monitorTicked() const { return form.chkMonitor.value() != 0; }
    // Looked up once and kept for the whole Apply. If the look-up throws, nothing is stored and
    // the next call tries again. CurrentDevice must not be null, which cmdApply_Click checks
    // before the run starts.
    const ProtocolDevice &currentNames()
    {
        if (!m_currentNames)
            m_currentNames = ProtocolDeviceOf(*c.device.CurrentDevice);
        return *m_currentNames;
    }

    Pass inputPass();
    bool writeInput(int row);
    bool propertyMarked() const;
    Pass currentDevicePass();
    void endCheck();
    void normalise();
    void resumeMonitoring();
    void closing();
    void noPath();

    ApplyContext &c;
    editors::MainForm &form;
    catalogue::DeviceTables &tables;
    ui::EchLog &log;
    ApplyErrorHandler handler;
    std::optional<ProtocolDevice> m_currentNames;
    // Set before an edited input is sent and cleared by the first failure, so that further
    // failures of the same write do not switch monitoring on again.
    bool m_nvWritten = false;
    QSet<int> m_failedRows; // property rows this Apply could not write
};

void ApplyRun::run()
{
    // A stop left over from before this click must not end the new run at its first row.
    c.access.TransferAborted = false;
    ctl::screen::setMousePointer(ctl::MousePointer::Hourglass);
    if (online())
        Monitor_An(c.device, false);

    if (inputPass() == Pass::Ended)
        return;

    if (c.access.SelectedCount > 0) {
        // The devices of the device selection, whether or not anything is edited.
        if (!TransferToSelectedDevices(c, handler, m_failedRows)) {
            closing();
            return;
        }
    } else if (propertyMarked()) {
        const ui::MsgAnswer answer = c.device.boxes.ask(msg(c, kMsgTransmitToCurrent), ui::MsgButtons::YesNo,
                                                        ui::MsgIcon::None, msg(c, kMsgNoDeviceSelected));
        if (answer != ui::MsgAnswer::Yes) {
            // The inputs written above stay written. The properties keep their marks, so the next
            // Apply asks about them again.
            noPath();
            return;
        }
        if (currentDevicePass() == Pass::Ended)
            return;
    }
    endCheck();
    normalise();
    resumeMonitoring();
    closing();
}

ApplyRun::Pass ApplyRun::inputPass()
{
    bool headerLogged = false;
    for (int row = 0; row < tables.NviCount; ++row) {
        // The stop is looked at between rows, so a write that has begun is finished or given up by
        // its own error handling first.
        if (TakeTransferStop(c.access)) {
            closing();
            return Pass::Ended;
        }
        catalogue::DataPointRecord &record = tables.NviTable[size_t(row)];
        ctl::TextBox &box = InputBox(form, record, row);
        if (editors::HasChangeMark(box)) {
            m_nvWritten = true;
            // The header is logged with the first edited row, so a pass without edits leaves no
            // header in the log.
            if (!headerLogged) {
                LogPassHeader(log, msg(c, kMsgWritingVariables));
                headerLogged = true;
            }
            if (!writeInput(row))
                return Pass::Ended;
        } else {
            // Without a mark there is no user edit to protect, so the text shown becomes the row's
            // stored value.
            record.NviValue = box.text();
        }
    }
    return Pass::Continue;
}

// Writes input row `row`; false when the user gave Apply up.
bool ApplyRun::writeInput(int row)
{
    catalogue::DataPointRecord &record = tables.NviTable[size_t(row)];
    ctl::TextBox &box = InputBox(form, record, row);
    QString readBack;
    const ui::StepResult result = handler.run(
        [&] {
            currentNames();
            const auto variable = c.device.CurrentDevice->Interface()->NetworkVariables()->Item(record.NviIndex);
            variable->setMonitorSwitch(false);
            // The user's text, on every repeat too.
            variable->setValue(box.text());
            // Read back inside the guarded step, so the log shows the variable's value and not the
            // typed text. A failing read therefore counts as a failed write, and a repeat sends
            // the value again.
            readBack = variable->Value();
        },
        [&] {
            // The first failure after an input was sent lets the monitored
            // values in again; the box keeps what the user typed.
            if (m_nvWritten) {
                if (monitorTicked())
                    Monitor_An(c.device, true);
                m_nvWritten = false;
            }
        });
    if (result == ui::StepResult::Aborted) {
        closing();
        return false;
    }
    // The names are still missing when the step failed before or during their look-up. Empty names
    // then go into the log line instead of a second look-up that could throw here.
    const ProtocolDevice names = m_currentNames.value_or(ProtocolDevice{});
    // An ignored failure returns true so that the rows after it are still written. The mark and
    // NviValue are left alone, which keeps this row edited.
    if (result == ui::StepResult::Ignored) {
        log.LogError(NvNotice(names, record.NviName, ApplyNoticeText(c.device.texts, ApplyNotice::NvNotWritten)));
        return true;
    }
    log.LogCommand(NvLine(names, record.NviName, readBack));
    editors::SetChangeMark(box, false);
    // Not every input row has a list in cmb_nvi, so the row is tested before its list is touched.
    if (form.cmb_nvi.contains(row))
        editors::SetChangeMark(form.cmb_nvi(row), false);
    record.NviValue = box.text();
    if (row == kTimeStampRow) {
        for (int part = 1; part <= kDateTimeParts; ++part) {
            editors::SetChangeMark(form.txttime(part), false);
            editors::SetChangeMark(form.txtdate(part), false);
        }
    }
    return true;
}

// Looks at marks alone, so an edited row that is not writable also leads to the question;
// currentDevicePass then settles it without a write.
bool ApplyRun::propertyMarked() const
{
    for (int row = 0; row < tables.NciCount; ++row)
        if (editors::HasChangeMark(PropertyBox(form, tables.NciTable[size_t(row)], row)))
            return true;
    return false;
}

ApplyRun::Pass ApplyRun::currentDevicePass()
{
    // Takes over the names when the input pass has already looked them up; otherwise
    // m_currentNames is still empty here.
    RowWriteContext rows = RowWritesTo(c, handler, c.device.CurrentDevice, m_currentNames);
    bool headerLogged = false;
    for (int row = 0; row < tables.NciCount; ++row) {
        if (TakeTransferStop(c.access)) {
            closing();
            return Pass::Ended;
        }
        const catalogue::DataPointRecord &record = tables.NciTable[size_t(row)];
        if (!editors::HasChangeMark(PropertyBox(form, record, row)))
            continue;
        if (!headerLogged) {
            LogPassHeader(log, msg(c, kMsgWritingParameters));
            headerLogged = true;
        }
        if (record.CpWritable) {
            const RowWriteResult result = WriteRow(rows, row);
            if (result == RowWriteResult::Aborted) {
                closing();
                return Pass::Ended;
            }
            if (result == RowWriteResult::NotWritten) {
                // Remembered so that endCheck does not report the row a second time. Skipping
                // MarkRowUnchanged keeps its mark for the next Apply.
                m_failedRows.insert(row);
                continue;
            }
        }
        // Written, not writable, or refused by a bound input (logged once):
        // the row is settled.
        MarkRowUnchanged(form, tables, row);
    }
    return Pass::Continue;
}

// Reports edited rows that are still marked although no failure was recorded for them. Each one
// gets an empty line and the four message lines, so two such rows add ten lines to the log.
void ApplyRun::endCheck()
{
    for (int row = 0; row < tables.NciCount; ++row) {
        if (m_failedRows.contains(row) || !editors::HasChangeMark(PropertyBox(form, tables.NciTable[size_t(row)], row)))
            continue;
        log.LogError(QString());
        for (int text : kMsgNotTransmitted)
            log.LogError(msg(c, text));
    }
    // Apply and Cancel stay enabled exactly while something is still edited,
    // inputs whose write failed included.
    editors::RecomputeApplyCancel(c.device.editors);
}

// Rewrites the multi-value properties from their element boxes, so that the whole value, the
// element texts and the stored references agree again after the writes.
void ApplyRun::normalise()
{
    catalogue::CatalogueSettings &settings = c.device.editors.settings;
    for (const MultiValueRow &m : kMultiValueRows) {
        // The current tables can have fewer rows than the fixed list of multi-value rows expects.
        if (m.Row >= tables.NciCount)
            continue;
        catalogue::DataPointRecord &record = tables.NciTable[size_t(m.Row)];
        ctl::TextBox &box = PropertyBox(form, record, m.Row);
        // An edited box that was not written, or a value never read: nothing
        // to bring into the device's form.
        if (editors::HasChangeMark(box) || record.CpValue.isEmpty())
            continue;
        ctl::ControlArray<ctl::TextBox> &boxes = form.*(m.Boxes);
        QStringList elements;
        for (int k = 0; k < m.Count; ++k)
            elements.append(boxes(m.FirstBox + k).text());
        const NormalisedValues values = NormaliseMultiValue(elements, m.Decimals, settings.DecimalSign);
        const std::span<QString> references = m.References(settings);
        // References and CpValue are stored before the boxes get their texts, so a handler that
        // reacts to a text change already compares with the new values.
        for (int k = 0; k < m.Count; ++k)
            references[size_t(k)] = values.References[k];
        record.CpValue = values.WholeValue;
        box.setText(record.CpValue);
        for (int k = 0; k < m.Count; ++k) {
            boxes(m.FirstBox + k).setText(references[size_t(k)]);
            // Cleared after setText, so that a mark set in response to the new text does not
            // remain.
            editors::SetChangeMark(boxes(m.FirstBox + k), false);
        }
    }
}

// Asks for the online state and the tick again, because both can have changed while Apply was
// running.
void ApplyRun::resumeMonitoring()
{
    if (online() && monitorTicked())
        Monitor_An(c.device, true);
}

// Shared by the normal end and the early ends. Dropping the target and its interface releases this
// state's hold on the selected device and ends the look-up on it.
void ApplyRun::closing()
{
    c.state.MultiDeviceApply = false;
    c.state.MultiDeviceTarget.reset();
    c.state.MultiDeviceInterface.reset();
    ctl::screen::setMousePointer(ctl::MousePointer::Default);
    // loadedStatus does not create the window, so a run that never used fStatus does not make one
    // just to unload it.
    if (c.windows.loadedStatus())
        c.windows.unloadStatus();
}

void ApplyRun::noPath()
{
    c.state.MultiDeviceApply = false;
    c.state.MultiDeviceTarget.reset();
    c.state.MultiDeviceInterface.reset();
    if (form.cmdGerAuswahl.enabled()) {
        try {
            form.cmdGerAuswahl.setFocus();
        } catch (...) {
            // A hidden window gives no focus; nothing else depends on it.
        }
    }
    // This way out skips the last steps of run, so monitoring paused at the start has to be
    // resumed here.
    resumeMonitoring();
    ctl::screen::setMousePointer(ctl::MousePointer::Default);
}

} // namespace

ApplyWindows::ApplyWindows(const texts::TextTables &texts, DeviceAccessState &access, ctl::TimerSource &timers,
                           fStatus::Clock clock)
    : m_texts(texts), m_access(access), m_timers(timers), m_clock(std::move(clock))
{
}

ApplyWindows::~ApplyWindows() = default;

fStatus &ApplyWindows::status()
{
    // The window is kept after its first use, so the number of selected devices is passed as a
    // function: each call reads the present count. The function holds this, which is one reason
    // ApplyWindows must stay where it is.
    if (!m_status)
        m_status = std::make_unique<fStatus>(
            m_texts, m_access.TransferAborted, [this] { return m_access.SelectedCount; }, m_clock);
    return *m_status;
}

fStatus *ApplyWindows::loadedStatus() const
{
    return m_status && m_status->form().isLoaded() ? m_status.get() : nullptr;
}

// Unloads the form but keeps the object, so the next status() call returns the same fStatus.
void ApplyWindows::unloadStatus()
{
    if (m_status)
        m_status->form().unload();
}

frm_snvt_wait &ApplyWindows::wait()
{
    if (!m_wait)
        m_wait = std::make_unique<frm_snvt_wait>(m_timers);
    return *m_wait;
}

void cmdApply_Click(ApplyContext &context)
{
    // Nothing to write to before a device was opened.
    if (context.state.Running || !context.device.CurrentDevice)
        return;
    // Lives until run has returned or thrown, so the busy state ends on every way out.
    const ApplyRunning running(context);
    ApplyRun(context).run();
}

// beginBusy runs before Running is set. If it throws, no destructor follows, and the flag has not
// been left on, which would block every later click.
ApplyRunning::ApplyRunning(ApplyContext &context)
    : m_state(context.state), m_busy(context.beginBusy ? context.beginBusy() : nullptr)
{
    m_state.Running = true;
}

ApplyRunning::~ApplyRunning()
{
    // The body runs before the members are destroyed, so Running is already false when m_busy lets
    // go of the host's busy state.
    m_state.Running = false;
}

ctl::TextBox &PropertyBox(editors::MainForm &form, const catalogue::DataPointRecord &record, int row)
{
    return record.CpTextBox ? *record.CpTextBox : form.txtNci(row);
}

ctl::TextBox &InputBox(editors::MainForm &form, const catalogue::DataPointRecord &record, int row)
{
    return record.NviTextBox ? *record.NviTextBox : form.txtNvi(row);
}

// Reading the stop also uses it up, so one request ends one pass and does not carry over to a
// later one.
bool TakeTransferStop(DeviceAccessState &access)
{
    if (!access.TransferAborted)
        return false;
    access.TransferAborted = false;
    return true;
}

// The handlers hold a reference to context, so it must outlive every click the form can still
// deliver.
void ConnectApplyAndCancel(ApplyContext &context)
{
    editors::MainForm &form = context.device.editors.form;
    form.cmdApply.onClick = [&context] { cmdApply_Click(context); };
    form.cmdCancel.onClick = [&context] { cmdCancel_Click(context); };
}

} // namespace device
