/*
 * Builds the rows that Apply writes into the log and runs the steps of an Apply under one failure
 * rule. The line functions are pure string builders that share one prefix, while notice texts come
 * from a table loaded on first use. ApplyErrorHandler wraps each step: it sorts a failure by
 * whether the device is online at that moment, then either hands it to the failure policy or logs
 * it and lets Apply continue. The last failure is kept so that callers can still read it after the
 * step has ended.
 */
#include "device/ApplyProtocol.h"

#include "device/DeviceData.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Network.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/MessageBoxes.h"
#include "texts/OwnTexts.h"
#include "texts/TextTables.h"

namespace device {

namespace {

constexpr int kMsgRepeating = 35;
constexpr long kBadNoticeTable = 1003;

const texts::OwnTexts &noticeTable()
{
    // Loaded on the first call and kept until the program ends. If reading throws, the static
    // stays uninitialised and the next call reads the file again.
    static const texts::OwnTexts table = [] {
        texts::OwnTexts t;
        for (const catalogue::TsvRow &row :
             ReadDeviceData(QStringLiteral("apply_notices.tsv"), 3, kBadNoticeTable, QStringLiteral("ApplyNotices")))
            t.add(row.Fields[0], row.Fields[1], row.Fields[2]);
        return t;
    }();
    return table;
}

// These keys must equal the first column of apply_notices.tsv, so a new notice needs a case here
// and a row there.
QString keyOf(ApplyNotice notice)
{
    switch (notice) {
    case ApplyNotice::NvNotWritten:
        return QStringLiteral("NvNotWritten");
    case ApplyNotice::PropertyNotWritten:
        return QStringLiteral("PropertyNotWritten");
    case ApplyNotice::NoSuchType:
        return QStringLiteral("NoSuchType");
    case ApplyNotice::PropertyNotFound:
        return QStringLiteral("PropertyNotFound");
    case ApplyNotice::UnknownModel:
        return QStringLiteral("UnknownModel");
    }
    return QString();
}

QString deviceStart(const ProtocolDevice &device)
{
    return device.Subsystem + QStringLiteral(" : ") + device.Name;
}

} // namespace

// The subsystem collection counts from 1, so item 1 is the first one.
ProtocolDevice ProtocolDeviceOf(lns::AppDevice &device)
{
    return ProtocolDevice{device.Subsystems()->Item(1)->Name(), device.Name()};
}

void LogPassHeader(ui::EchLog &log, const QString &text)
{
    log.LogCommand(QString());
    log.LogCommand(text);
    log.LogCommand(QString());
}

QString NvLine(const ProtocolDevice &device, const QString &nviName, const QString &value)
{
    return deviceStart(device) + QStringLiteral(":  ") + nviName + QStringLiteral(" = ") + value;
}

QString NvNotice(const ProtocolDevice &device, const QString &nviName, const QString &notice)
{
    return deviceStart(device) + QStringLiteral(":  ") + nviName + QLatin1Char(' ') + notice;
}

QString PropertyLine(const ProtocolDevice &device, const QString &cpName, const QString &value)
{
    return deviceStart(device) + QStringLiteral(" :   ") + cpName + QStringLiteral("  =  ") + value;
}

QString PropertyNotice(const ProtocolDevice &device, const QString &cpName, const QString &notice)
{
    return deviceStart(device) + QStringLiteral(" :   ") + cpName + QLatin1Char(' ') + notice;
}

QString ApplyNoticeText(const texts::TextTables &texts, ApplyNotice notice)
{
    return noticeTable().text(texts, keyOf(notice));
}

// The callbacks capture this, so a handler must stay at its address while it is in use. They also
// refer to the log and the text tables, which therefore have to outlive it.
ApplyErrorHandler::ApplyErrorHandler(ui::MessageBoxes &boxes, ui::EchLog &log, const texts::TextTables &texts,
                                     std::function<bool()> deviceOnline)
    : m_log(log),
      m_deviceOnline(std::move(deviceOnline)),
      m_policy(ui::FailurePolicy::ask(boxes, [this](const ui::Failure &failure) {
          // The row is written while the box is being built, so the log already shows the error
          // when the user is asked.
          m_log.LogError(failure.description);
          return ui::MessageRequest{QStringLiteral("Error updating \r\n") + failure.description +
                                        QStringLiteral(" in cmdApply(fMain)"),
                                    ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Information, 1,
                                    QStringLiteral("fMain cmdApply_Click")};
      }))
{
    m_policy.withAutomaticRepeats(kAutomaticRepeats, [this, &texts](const ui::Failure &failure) {
        m_log.LogError(failure.description + texts::TextAt(texts.MsgText, kMsgRepeating));
    });
}

ui::StepResult ApplyErrorHandler::run(const std::function<void()> &step,
                                      const std::function<void()> &onOnlineFailure)
{
    // Tells a step that was passed over from one that succeeded, because the policy sees both
    // return normally.
    bool passedOver = false;
    const ui::StepResult result = m_policy.run([&] {
        try {
            step();
        } catch (...) {
            // Stored before the callback runs, so onOnlineFailure can already read it through
            // lastFailure(). It is not cleared when a later step succeeds.
            m_lastFailure = ui::currentFailure();
            // The state is queried after each failed attempt, so a device that goes offline
            // between repeats ends them here. A handler without a deviceOnline function treats the
            // device as not online.
            if (m_deviceOnline && m_deviceOnline()) {
                if (onOnlineFailure)
                    onOnlineFailure();
                // Rethrowing is what makes the policy repeat the step or ask.
                throw;
            }
            // A device in another state: one row in the log, no repeats, no box.
            m_log.LogError(m_lastFailure.description);
            passedOver = true;
        }
    });
    return passedOver ? ui::StepResult::Ignored : result;
}

} // namespace device
