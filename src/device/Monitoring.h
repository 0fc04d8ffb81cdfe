#pragma once

#include "device/DeviceContext.h"

#include <QtGlobal>

class QObject;

namespace device {

// Arms monitoring for the network variables of the tab in front (on) and
// disarms every other tagged network variable of the current device; an armed
// variable carries its row's MonitorTag and is polled at the interval of
// txtPoll (read for every armed row: a text that is no number fails there).
// Writes the monitoring state into status panel 5. A failing step asks
// Abort/Retry/Ignore; Abort ends monitoring.
void Monitor_An(DeviceContext &context, bool on);

// The object server's update event: the rows whose MonitorTag is `tag` take
// the value, an input row only while its box is not marked changed (a marked
// input box ends the event). Updates of another device than the current one
// are ignored; a failure is written to the log list.
void lcaOS_OnNetworkVariableUpdate(DeviceContext &context, qint32 tag, const QString &value,
                                   const std::shared_ptr<lns::NetworkVariable> &networkVariable);

// The monitor check box: arms or ends monitoring while the device is
// "Cnfg Online"; in any other state it unticks itself.
void chkMonitor_Click(DeviceContext &context);

// The poll interval's OK button: a number restarts monitoring with it while
// the check box is ticked and hides the button; a text that is no number logs
// "Error: not a number", a number too large for the object server logs that
// it is, and both put "5" back.
void cmd_Poll_ok_Click(DeviceContext &context);
void txtPoll_Change(DeviceContext &context);
void txtPoll_LostFocus(DeviceContext &context);

// Disarms every tagged network variable of the current device's rows, quietly
// (a variable that cannot be reached is passed over); used before another
// device becomes the current one.
void DisarmCurrentDevice(DeviceContext &context);

// Sets the handlers above on the form's controls and the object server's
// events (the update event and the refresh event, which repaints the active
// window). The events stay connected while `receiver` lives; it must not
// outlive `context`.
void ConnectMonitoring(DeviceContext &context, QObject &receiver);

} // namespace device
