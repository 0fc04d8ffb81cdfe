#pragma once

#include "device/DeviceAccessState.h"
#include "device/DeviceContext.h"
#include "device/StatusWindows.h"

#include <QTime>

#include <functional>
#include <memory>

namespace catalogue {
struct DataPointRecord;
}
namespace lns {
class Interface;
}
namespace ctl {
class Form;
class TextBox;
class TimerSource;
} // namespace ctl
namespace editors {
class MainForm;
}

namespace device {

// The windows of Apply, made at their first use and kept: the transfer status
// window fStatus and the wait window of a type change.
class ApplyWindows
{
public:
    ApplyWindows(const texts::TextTables &texts, DeviceAccessState &access, ctl::TimerSource &timers,
                 fStatus::Clock clock = {});
    ~ApplyWindows();
    ApplyWindows(const ApplyWindows &) = delete;
    ApplyWindows &operator=(const ApplyWindows &) = delete;

    fStatus &status();
    // fStatus when it is loaded, else nullptr.
    fStatus *loadedStatus() const;
    void unloadStatus();
    frm_snvt_wait &wait();

private:
    const texts::TextTables &m_texts;
    DeviceAccessState &m_access;
    ctl::TimerSource &m_timers;
    fStatus::Clock m_clock;
    std::unique_ptr<fStatus> m_status;
    std::unique_ptr<frm_snvt_wait> m_wait;
};

// Apply's share of the main window's state.
struct ApplyState
{
    // Apply or Cancel is running; a further click on either waits for nothing
    // and is dropped.
    bool Running = false;
    // The form variables the property look-up reads: True while Apply writes
    // to the selected device MultiDeviceIndex (from 1); False on every way
    // out of Apply.
    bool MultiDeviceApply = false;
    int MultiDeviceIndex = 0;
    // The selected device MultiDeviceIndex as the transfer fetched it when it
    // began to write to it: the look-up resolves every path on it.
    std::shared_ptr<lns::AppDevice> MultiDeviceTarget;
    std::shared_ptr<lns::Interface> MultiDeviceInterface; // its interface, fetched with it
};

// What Apply and Cancel work on: the device context (editors, tables,
// settings, log, texts, message boxes, the current device and the property
// look-up), the device-access state (TransferAborted, the device selection),
// Apply's own state and windows, and what they need of the host.
struct ApplyContext
{
    DeviceContext &device;
    DeviceAccessState &access;
    ApplyState &state;
    ApplyWindows &windows;
    // The main window, owner of the wait window (nullptr: none).
    ctl::Form *mainWindow = nullptr;
    // Marks the plug-in busy while the returned object lives: a director's
    // commands and the end of the plug-in wait until Apply or Cancel returns.
    std::function<std::shared_ptr<void>()> beginBusy;
    // Closes the device selection window (Cancel's failure path).
    std::function<void()> closeDeviceSelection;
    // The device selection's check box chksynchronisiern: ticked, a transfer
    // to the selected devices sends every general property (nullptr: unticked).
    std::function<bool()> synchroniseDevices = nullptr;
};

// The Apply button: writes the edited input network variables to
// CurrentDevice, then the configuration properties: to the devices chosen in
// the device selection when there are any (see TransferToSelectedDevices),
// else, after the question (MsgText 18), the edited ones to CurrentDevice;
// logs every write with the value read back, marks
// what was written unchanged, pauses monitoring while it writes and resumes it
// afterwards, and brings the multi-value properties (rows 25, 26, 35) into the
// device's form. Every failing step goes to the one error handler of the
// Apply (automatic repeats on an online device, then Abort/Retry/Ignore). A
// write that failed or was ignored keeps its mark and its reference.
//
// Apply is one busy state: while it runs (inside its message boxes and the
// wait window too) a second click on Apply or Cancel is dropped and the host
// holds back director's commands and the plug-in's end.
void cmdApply_Click(ApplyContext &context);

// The Cancel button: puts the values last read from or written to the device
// back into the edited input boxes and into every property editor; the
// element boxes of the structured properties are read again from the device.
// Apply and Cancel end disabled. A failure shows "Error: cmdCancel(fMain)",
// closes the device selection and clears it; what was restored stays
// restored and Apply and Cancel follow what is still edited.
void cmdCancel_Click(ApplyContext &context);

// Marks Apply or Cancel as running for its lifetime, together with the
// host's busy state.
class ApplyRunning
{
public:
    explicit ApplyRunning(ApplyContext &context);
    ~ApplyRunning();
    ApplyRunning(const ApplyRunning &) = delete;
    ApplyRunning &operator=(const ApplyRunning &) = delete;

private:
    ApplyState &m_state;
    std::shared_ptr<void> m_busy;
};

// The editor box of property row `row`: the one the device tables bind, else
// the form's txtNci(row).
ctl::TextBox &PropertyBox(editors::MainForm &form, const catalogue::DataPointRecord &record, int row);
// The same for input row `row` (txtNvi).
ctl::TextBox &InputBox(editors::MainForm &form, const catalogue::DataPointRecord &record, int row);

// The stop the user asked for by closing fStatus (TransferAborted); acting on
// it clears it.
bool TakeTransferStop(DeviceAccessState &access);

// Sets the two handlers on cmdApply and cmdCancel.
void ConnectApplyAndCancel(ApplyContext &context);

} // namespace device
