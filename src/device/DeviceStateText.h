#pragma once

#include <QString>

namespace device {

// The device state text of status panel 4, and the one the rest of the plug-in
// compares with: only in this state are network variables read, shown,
// edited and monitored.
inline const QString kStateOnline = QStringLiteral("Cnfg Online");

// The state text of a commissioned device that answered its test, by its
// AppDevice.State code: "Unconfigured" (2), "App'less" (3), "Cnfg Online" (4),
// "Cnfg Offline" (6), "Soft Offline" (12), "Cnfg Bypass" (140), "?" for any
// other code.
QString StateTextOfCode(int state);

// The texts that come before the state code is looked at.
inline const QString kStateOffNet = QStringLiteral("Offnet");
inline const QString kStateNotCommissioned = QStringLiteral("Not Commissioned yet");
inline const QString kStateUnknown = QStringLiteral("?");

} // namespace device
