#pragma once

#include "platform/ui/FailurePolicy.h"

#include <QString>

#include <functional>

namespace lns {
class AppDevice;
}
namespace texts {
struct TextTables;
}
namespace ui {
class EchLog;
class MessageBoxes;
} // namespace ui

namespace device {

// The transfer protocol that Apply writes into the log list: LogCommand rows
// are transfer records, LogError rows notices and errors.

// Where a line names the device it was written to: the name of the device's
// own subsystem and the device's name.
struct ProtocolDevice
{
    QString Subsystem;
    QString Name;
};

// The names of a device for the protocol: its own subsystem (item 1 of its
// subsystems) and its name. Throws what the object server raises.
ProtocolDevice ProtocolDeviceOf(lns::AppDevice &device);

// Header of a pass: an empty row, the text, an empty row (LogCommand).
void LogPassHeader(ui::EchLog &log, const QString &text);

// "<subsystem> : <device>:  <NviName> = <value>"
QString NvLine(const ProtocolDevice &device, const QString &nviName, const QString &value);
// "<subsystem> : <device>:  <NviName> <notice>" (an input that was not written)
QString NvNotice(const ProtocolDevice &device, const QString &nviName, const QString &notice);
// "<subsystem> : <device> :   <CpName>  =  <value>"
QString PropertyLine(const ProtocolDevice &device, const QString &cpName, const QString &value);
// "<subsystem> : <device> :   <CpName> <notice>" (a type change that was not made)
QString PropertyNotice(const ProtocolDevice &device, const QString &cpName, const QString &notice);

// The plug-in's own notices of the protocol and of the device access, in the language of the text
// tables (English for "english", German otherwise), read from the data table
// shipped with the program.
enum class ApplyNotice {
    NvNotWritten,       // an input whose write failed or was ignored
    PropertyNotWritten, // a property row whose write failed or was ignored
    NoSuchType,         // a type change whose list text names none of the types
    PropertyNotFound,   // error description: the row's property is not on the device
    UnknownModel,       // a device of none of the models, refused when opened (%1 name, %2 program ID)
};
QString ApplyNoticeText(const texts::TextTables &texts, ApplyNotice notice);

// Error number raised when a row's property is not found on the device.
inline constexpr long kErrPropertyNotFound = 91;

// The one error handler of an Apply. A failing step is handled by the state
// of the device at the time of the failure:
//  - "Cnfg Online": up to five automatic repeats per Apply, each logged as
//    the error description followed by MsgText 35; after them the
//    description is logged alone and the box "Error updating " / CR LF /
//    description / " in cmdApply(fMain)" (title "fMain cmdApply_Click",
//    Abort/Retry/Ignore, information icon) asks: Retry repeats the step,
//    Ignore goes on after it, Abort ends Apply; either answer renews the five
//    repeats;
//  - any other state: the description is logged once and Apply goes on.
// The repeats are counted over all steps run through one handler (a step that
// succeeds does not renew them).
class ApplyErrorHandler
{
public:
    ApplyErrorHandler(ui::MessageBoxes &boxes, ui::EchLog &log, const texts::TextTables &texts,
                      std::function<bool()> deviceOnline);

    static constexpr int kAutomaticRepeats = 5;

    // Runs `step` under the handler. `onOnlineFailure` runs after every
    // failure on an online device, before it is repeated or asked about.
    ui::StepResult run(const std::function<void()> &step, const std::function<void()> &onOnlineFailure = {});

    const ui::Failure &lastFailure() const { return m_lastFailure; }

private:
    ui::EchLog &m_log;
    std::function<bool()> m_deviceOnline;
    ui::FailurePolicy m_policy;
    ui::Failure m_lastFailure;
};

} // namespace device
