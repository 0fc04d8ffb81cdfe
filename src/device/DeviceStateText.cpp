/*
 * Turns a numeric device state into its fixed English text, independent of the chosen language.
 */
#include "device/DeviceStateText.h"

#include "platform/lns/Devices.h"

namespace device {

QString StateTextOfCode(int state)
{
    switch (state) {
    case lns::kStateUnconfigured:
        return QStringLiteral("Unconfigured");
    case lns::kStateApplicationless:
        return QStringLiteral("App'less");
    case lns::kStateConfiguredOnline:
        // Uses the shared constant because other code compares with this exact text; a separate
        // literal could drift from it.
        return kStateOnline;
    case lns::kStateConfiguredOffline:
        return QStringLiteral("Cnfg Offline");
    case lns::kStateSoftOffline:
        return QStringLiteral("Soft Offline");
    case lns::kStateConfiguredBypass:
        return QStringLiteral("Cnfg Bypass");
    default:
        return kStateUnknown;
    }
}

} // namespace device
