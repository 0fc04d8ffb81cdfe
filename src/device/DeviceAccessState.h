#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

namespace lns {
class AppDevice;
class DeviceTemplate;
} // namespace lns

// One device chosen in the device selection for Apply.
struct SelectedDevice
{
    QString DeviceName;
    std::int16_t DeviceIndex = 0; // index into the current template's devices
};

// The device-access state shared through the plug-in's context: the device a
// director's command is working on and the devices chosen for a transfer.
struct DeviceAccessState
{
    // Set by ProcessDeviceCommand at the start of every command; released by
    // EndPlugIn.
    std::shared_ptr<lns::AppDevice> CurrentDevice;
    std::shared_ptr<lns::DeviceTemplate> CurrentTemplate;
    bool TransferAborted = false;

    // Entries 1 to SelectedCount (at most 10000) at positions 0 to
    // SelectedCount - 1; a count of 0 means the current device only.
    static constexpr int kMaxSelected = 10000;
    QVector<SelectedDevice> SelectedDevices;
    int SelectedCount = 0;

    // The command ID of the last command (kept; nothing reads it).
    std::int32_t CommandId = 0;
};
