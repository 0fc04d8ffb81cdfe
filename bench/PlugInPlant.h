#pragma once

// The running plug-in over a network of many devices, for the benchmarks
// that go the user's road (device selection, Apply): a platform root of its
// own with a network of N devices of one template in 20 subsystems, the
// plug-in with a director's command for the first device, and the user's
// choice of every device through the device selection window.
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace device {
class DeviceEditor;
}

namespace benchplant {

inline constexpr int kSubsystems = 20;

QString subsystemName(int s);
QString deviceName(int i);

// Peak resident memory of the process in kB since the last resetPeakMemory().
qint64 peakMemoryKb();
void resetPeakMemory();

// A platform root of its own with the models' interface files and resource
// set installed, and a network of `devices` devices of the first model,
// online and commissioned, in kSubsystems subsystems (device i in subsystem
// i mod kSubsystems, so the subsystems alternate in the template's
// collection). Both changeable inputs of every device are bound, so the type
// rows log their notice instead of waiting 5 s per device for a type change.
class PlantRoot
{
public:
    explicit PlantRoot(int devices);
    ~PlantRoot();
    PlantRoot(const PlantRoot &) = delete;
    PlantRoot &operator=(const PlantRoot &) = delete;

    QString lonWorks;

private:
    QTemporaryDir m_dir;
};

// The running plug-in with a director's command for the first device.
class PlugIn
{
public:
    PlugIn();
    ~PlugIn();
    PlugIn(const PlugIn &) = delete;
    PlugIn &operator=(const PlugIn &) = delete;

    device::DeviceEditor &editor();

    // The user's choice through the device selection: the button, then in
    // the window "sync. Devices", a tick on every subsystem (which ticks its
    // devices) and Done. Returns the number of devices chosen; `searchSeconds`
    // gets the time from the click until the window was shown (the search).
    int chooseEveryDevice(double *searchSeconds = nullptr);

    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    std::unique_ptr<PlugInContext> context;
    std::unique_ptr<LNSPlugInAPI> object;
};

} // namespace benchplant
