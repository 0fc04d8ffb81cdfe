#include "device/SelectedTransfer.h"

#include "catalogue/DeviceTables.h"
#include "device/Apply.h"
#include "device/CpLookup.h"
#include "editors/ChangeMark.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Interface.h"
#include "platform/ui/EchLog.h"
#include "texts/TextTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace device {

namespace {

constexpr int kMsgWritingParameters = 29;
constexpr int kMsgNotSynchronised = 30;

QString countText(int n, int of)
{
    return QStringLiteral("%1 / %2").arg(n).arg(of);
}

// The status window's bars and counts change for every row; painted for
// every row they would cost more than the row's write. While the rows go by
// the window is painted at most once in kPaintIntervalMs (its controls take
// every value at once): a change soon after a paint holds the window's paints
// back until the interval has passed, even while a message box is up.
class PaintThrottle
{
public:
    static constexpr int kPaintIntervalMs = 40;

    PaintThrottle()
    {
        m_resume.setSingleShot(true);
        m_resume.setInterval(kPaintIntervalMs);
        QObject::connect(&m_resume, &QTimer::timeout, &m_resume, [this] { release(); });
    }
    ~PaintThrottle() { release(); }
    PaintThrottle(const PaintThrottle &) = delete;
    PaintThrottle &operator=(const PaintThrottle &) = delete;

    void watch(QWidget *window)
    {
        release();
        m_window = window;
        m_painted.start();
    }

    // Before the window's controls change.
    void changing()
    {
        if (!m_window || m_held)
            return;
        if (m_painted.elapsed() >= kPaintIntervalMs) {
            m_painted.restart(); // this change is painted with the next turn of the message loop
            return;
        }
        m_window->setUpdatesEnabled(false);
        m_held = true;
        m_resume.start();
    }

private:
    void release()
    {
        m_resume.stop();
        if (m_window && m_held)
            m_window->setUpdatesEnabled(true); // paints what changed meanwhile
        m_held = false;
        m_painted.restart();
    }

    QPointer<QWidget> m_window;
    QElapsedTimer m_painted;
    QTimer m_resume;
    bool m_held = false;
};

// One transfer to the selected devices.
class Transfer
{
public:
    Transfer(ApplyContext &context, ApplyErrorHandler &errorHandler, QSet<int> &failedRows)
        : c(context),
          form(context.device.editors.form),
          tables(context.device.editors.tables),
          log(context.device.editors.log),
          handler(errorHandler),
          failed(failedRows),
          taken(tables.NciCount, 0)
    {
    }

    bool run();

private:
    enum class Step { Next, Ended };

    bool synchronise() const { return c.synchroniseDevices && c.synchroniseDevices(); }
    ctl::TextBox &box(int row) { return PropertyBox(form, tables.NciTable[size_t(row)], row); }
    bool marked(int row) { return editors::HasChangeMark(box(row)); }
    // A placeholder repeats another row and is never written.
    bool writable(int row) const
    {
        const catalogue::DataPointRecord &record = tables.NciTable[size_t(row)];
        return record.CpWritable && !record.IsPlaceholder;
    }
    bool stopped() { return TakeTransferStop(c.access); }
    static void pendingMessages() { QCoreApplication::processEvents(); }
    void rowProgress(int row, bool letMessagesRun);
    void logHeader()
    {
        LogPassHeader(log, texts::TextAt(c.device.texts.MsgText, kMsgWritingParameters));
    }

    Step start();
    Step toDevice(int k);
    Step editedRows(RowWriteContext &rows);
    Step everyGeneralRow(RowWriteContext &rows);
    Step writeRow(RowWriteContext &rows, int row, bool markWhenTaken);
    void notTaken(int row);
    void settleEditedRows();
    Step settleSynchronisedRows();

    ApplyContext &c;
    editors::MainForm &form;
    catalogue::DeviceTables &tables;
    ui::EchLog &log;
    ApplyErrorHandler &handler;
    QSet<int> &failed;
    int devices = 0;           // SelectedCount when the transfer started
    QVector<int> taken;        // per row: the devices that took it
    bool headerLogged = false; // edited rows: the header of the whole Apply
    PaintThrottle painting;
};

bool Transfer::run()
{
    devices = c.access.SelectedCount;
    if (start() == Step::Ended)
        return false;
    for (int k = 1; k <= devices; ++k) {
        if (stopped() || toDevice(k) == Step::Ended)
            return false;
    }
    if (!synchronise()) {
        settleEditedRows();
        return true;
    }
    return settleSynchronisedRows() == Step::Next;
}

Transfer::Step Transfer::start()
{
    const ui::StepResult result = handler.run([&] {
        fStatus &status = c.windows.status();
        status.form().show(c.mainWindow);
        painting.watch(status.form().widget());
        status.Progr_Devices.setMax(devices);
        status.Progr_Parameter.setMax(tables.NciCount);
    });
    return result == ui::StepResult::Aborted ? Step::Ended : Step::Next;
}

void Transfer::rowProgress(int row, bool letMessagesRun)
{
    fStatus &status = c.windows.status();
    painting.changing();
    status.Progr_Parameter.setValue(row + 1);
    if (letMessagesRun)
        pendingMessages();
    status.Lbl_Parameters.setCaption(countText(row + 1, tables.NciCount));
}

Transfer::Step Transfer::toDevice(int k)
{
    fStatus &status = c.windows.status();
    painting.changing();
    status.Progr_Devices.setValue(k);
    status.Lbl_Devices.setCaption(countText(k, devices));

    std::shared_ptr<lns::AppDevice> target;
    std::shared_ptr<lns::Interface> targetInterface;
    const ui::StepResult fetched = handler.run([&] {
        target = TargetDevice(LookupTarget(c.access, true, k));
        // Its interface serves the rows' look-ups; its variables the type rows.
        targetInterface = target->Interface();
        targetInterface->NetworkVariables();
    });
    if (fetched == ui::StepResult::Aborted)
        return Step::Ended;
    // A device that cannot be reached by its entry takes nothing: its rows are
    // settled as not taken after the last device.
    if (fetched == ui::StepResult::Ignored)
        return Step::Next;

    c.state.MultiDeviceApply = true;
    c.state.MultiDeviceIndex = k;
    c.state.MultiDeviceTarget = target;
    c.state.MultiDeviceInterface = targetInterface;
    RowWriteContext rows = RowWritesTo(c, handler, target);
    return synchronise() ? everyGeneralRow(rows) : editedRows(rows);
}

// Edited rows only; they keep their mark, which selects them for the next device.
Transfer::Step Transfer::editedRows(RowWriteContext &rows)
{
    for (int row = 0; row < tables.NciCount; ++row) {
        pendingMessages();
        if (stopped())
            return Step::Ended;
        pendingMessages();
        rowProgress(row, true);
        if (!marked(row))
            continue;
        pendingMessages();
        if (!headerLogged) {
            logHeader();
            headerLogged = true;
        }
        if (writeRow(rows, row, false) == Step::Ended)
            return Step::Ended;
    }
    return Step::Next;
}

// Every general row, edited or not, with the values the window shows.
Transfer::Step Transfer::everyGeneralRow(RowWriteContext &rows)
{
    for (int row = 0; row < tables.NciCount; ++row) {
        if (stopped())
            return Step::Ended;
        rowProgress(row, false);
        if (row == 0)
            logHeader(); // once for each device
        const catalogue::DataPointRecord &record = tables.NciTable[size_t(row)];
        if (record.CpGeneral) {
            if (writeRow(rows, row, true) == Step::Ended)
                return Step::Ended;
        } else {
            log.LogError(record.CpName + texts::TextAt(c.device.texts.MsgText, kMsgNotSynchronised));
        }
        pendingMessages();
    }
    return Step::Next;
}

// Writes one row to the device being written when it is writable (a
// placeholder never is). `markWhenTaken`: a row that every device so far took
// is marked unchanged at once. A type row refused by a bound input counts as
// taken: the device told why, and sending it again would not change that.
Transfer::Step Transfer::writeRow(RowWriteContext &rows, int row, bool markWhenTaken)
{
    if (writable(row)) {
        const RowWriteResult result = WriteRow(rows, row);
        if (result == RowWriteResult::Aborted)
            return Step::Ended;
        if (result == RowWriteResult::NotWritten) {
            notTaken(row);
            return Step::Next;
        }
    }
    ++taken[row];
    if (markWhenTaken && !failed.contains(row))
        MarkRowUnchanged(form, tables, row);
    return Step::Next;
}

// A row that a device did not take stays (or is again) marked edited.
void Transfer::notTaken(int row)
{
    failed.insert(row);
    editors::SetChangeMark(box(row), true);
}

// After the last device, without synchronising: the edited rows that every
// device took are marked unchanged; the others keep their mark.
void Transfer::settleEditedRows()
{
    for (int row = 0; row < tables.NciCount; ++row) {
        if (!marked(row))
            continue;
        if (devices > 0 && taken[row] == devices)
            MarkRowUnchanged(form, tables, row);
        else
            failed.insert(row);
    }
}

// After the last device, synchronising: a general row that some device did
// not take stays marked; the rows still marked that are not general get
// their last read value back.
Transfer::Step Transfer::settleSynchronisedRows()
{
    for (int row = 0; row < tables.NciCount; ++row)
        if (writable(row) && tables.NciTable[size_t(row)].CpGeneral && taken[row] < devices)
            notTaken(row);
    for (int row = 0; row < tables.NciCount; ++row) {
        if (stopped())
            return Step::Ended;
        if (!marked(row) || failed.contains(row))
            continue;
        box(row).setText(tables.NciTable[size_t(row)].CpValue);
        MarkRowUnchanged(form, tables, row);
    }
    return Step::Next;
}

} // namespace

RowWriteContext RowWritesTo(ApplyContext &context, ApplyErrorHandler &handler, std::shared_ptr<lns::AppDevice> target,
                            std::optional<ProtocolDevice> names)
{
    return RowWriteContext{context.device.editors.form,
                           context.device.editors.tables,
                           context.device.editors.log,
                           context.device.texts,
                           handler,
                           context.device.GetCpByTypeIndex,
                           std::move(target),
                           std::move(names),
                           [&context] { context.windows.wait().showModal(context.mainWindow); }};
}

bool TransferToSelectedDevices(ApplyContext &context, ApplyErrorHandler &handler, QSet<int> &failedRows)
{
    return Transfer(context, handler, failedRows).run();
}

} // namespace device
