#include "device/DeviceCommand.h"

#include "host/PlugInContext.h"

// Reading the device into the main window comes with the device editor; until
// then a command ends here, as a successful one does: the splash and progress
// windows go and the main window stays as it is.
void RunDeviceCommand(PlugInContext &context, fMain &main)
{
    Q_UNUSED(main);
    context.unloadProgress();
    context.unloadSplash();
}
