#pragma once

#include "device/DeviceContext.h"

#include <cstdint>

namespace device {

// A director's command for a device (Configure or the plug-in's own command,
// handled alike). In this order:
//  - the device's program ID is read, once for the whole command; a failing
//    read ends the command with the error box, nothing changes;
//  - a device whose program ID is none of the nine models is refused with a
//    message; nothing changes;
//  - when the resource files are not in the catalog the user is asked
//    (MsgText 0) whether to go on; otherwise, unless the server is a remote
//    client, the LonMark object modes are set and a failure asks (MsgText 1);
//    No ends the command and leaves everything as it was;
//  - the command goes ahead: the previous device's network variables are
//    disarmed, TheDevice becomes CurrentDevice, the window is cleared of what
//    the previous device left (texts, change marks, references), the settings
//    are read and the window is set up for the model (PrepareDeviceForm);
//  - InitDevice reads the device; on success the monitor check box is
//    ticked (an unticked box then arms an online device and unticks itself
//    for any other; a ticked one stays ticked with nothing further) and the
//    progress and splash windows close.
// Every failure ends in a message box, never at the caller.
void ProcessDeviceCommand(DeviceContext &context, const std::shared_ptr<lns::AppDevice> &TheDevice,
                          std::int32_t commandId);

// Builds the device tables for `programId` (the current device's, read when
// the command started), keeps the interface's network variables, writes the
// device state into status panel 4, selects tab 0, reads the values and
// writes panels 1 to 3. A failing step asks Abort/Retry/Ignore; Ignore puts
// the error, followed by "initDevice", into the state text. False when a step
// was abandoned.
bool InitDevice(DeviceContext &context, const QString &programId);

// Reads every value into the tables and boxes: the network variables only in
// the state "Cnfg Online", every property (but row 34) with the element boxes
// of rows 0, 1, 3, 5 and 6; then the read mode. A box whose value cannot be
// read is emptied and switched off. False when a step was abandoned.
bool ReadInitValues(DeviceContext &context, const QString &programId);

// Brings tab 0 to the front.
bool SelectActiveTab(DeviceContext &context);

// Clears what a previous device left in the window: the texts and change marks
// of every property, element, input, output, date and time box, the list
// inputs' selection, the element texts and the device tables (every count 0,
// until InitDevice builds them for the current device); Apply and Cancel end
// disabled.
void ClearDeviceEditors(DeviceContext &context);

// The text of the box refusing a device of an unknown program ID, in the
// language of `texts`.
QString UnknownModelText(const texts::TextTables &texts, const QString &deviceName, const QString &programId);

} // namespace device
