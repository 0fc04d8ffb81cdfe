#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

namespace lns {
class AppDevice;
class DeviceTemplate;
class DeviceTemplates;
class System;
class TemplateLibrary;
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
    // Set only by the device selection's search: the template library of the
    // system it searched, that library's templates, the template of
    // CurrentDevice's program ID, and the system itself.
    std::shared_ptr<lns::TemplateLibrary> CurrentTemplateLibrary;
    std::shared_ptr<lns::DeviceTemplates> CurrentDeviceTemplates;
    std::shared_ptr<lns::DeviceTemplate> CurrentTemplate;
    std::shared_ptr<lns::System> TemplateSystem;
    bool TransferAborted = false;

    // Entries 1 to SelectedCount (at most 10000) at positions 0 to
    // SelectedCount - 1; a count of 0 means the current device only.
    static constexpr int kMaxSelected = 10000;
    QVector<SelectedDevice> SelectedDevices;
    int SelectedCount = 0;

    // The command ID of the last command (kept; nothing reads it).
    std::int32_t CommandId = 0;
};
