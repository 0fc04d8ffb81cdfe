/*
 * Resolves a parsed path to an application device, then passes that device with a table row's
 * command ID to the main window.
 */
#include "host/CommandDispatch.h"

#include "host/AutomationErrors.h"
#include "host/PlugInContext.h"
#include "host/fMain.h"
#include "platform/lns/Lns.h"

std::shared_ptr<lns::AppDevice> GetObjectFromPath(const HostState &host, std::int16_t objectType)
{
    if (objectType != kObjectTypeAppDevice || !host.NetworkOpen || !host.CurrentSystem)
        return nullptr;
    const ObjectPathState &path = host.ObjectPath;
    // Elements count from 1: with three, element 3 names the device and element 2 its subsystem.
    const int n = path.PathCount;
    const QString deviceName = PathElement(path, n, true);
    const QString subsystemName = PathElement(path, n - 1, true);
    try {
        return host.CurrentSystem->Subsystems()->Item(subsystemName)->AppDevices()->Item(deviceName);
    } catch (const std::exception &) {
        // A path that names nothing resolves to nothing.
        return nullptr;
    }
}

void DispatchCommand(PlugInContext &context, int index, const std::shared_ptr<lns::AppDevice> &target, int count)
{
    Q_UNUSED(count);
    if (!target)
        automation::raise(automation::kErrObjectNotFound, automation::kObjectNotFound);
    // A negative index turns into a huge one here, so at() throws std::out_of_range for it as for
    // 2 and above.
    const SupportedCommand &command = context.host.SupportedCommands.at(std::size_t(index));
    if (command.ObjectType == kObjectTypeAppDevice)
        context.main().ProcessDeviceCommand(target, command.CmdId);
}
