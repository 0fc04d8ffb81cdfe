#pragma once

#include "device/DeviceAccessState.h"

#include <QString>

#include <memory>

namespace lns {
class AppDevice;
class ConfigProperty;
class DeviceTemplate;
class Interface;
} // namespace lns

namespace ui {
class MessageBoxes;
}

namespace device {

// The device a property look-up resolves on: CurrentDevice, or, while Apply
// writes to one of the devices chosen for a transfer (MultiDeviceApply), entry
// MultiDeviceIndex (1 to SelectedCount) of SelectedDevices, found by its
// DeviceIndex among the devices of CurrentTemplate.
struct CpLookupTarget
{
    std::shared_ptr<lns::AppDevice> CurrentDevice;
    bool MultiDeviceApply = false;
    int MultiDeviceIndex = 0;
    const QVector<SelectedDevice> *SelectedDevices = nullptr;
    int SelectedCount = 0;
    std::shared_ptr<lns::DeviceTemplate> CurrentTemplate;
    // The selected device MultiDeviceIndex as the transfer fetched it when it
    // began to write to it (entry, template item and name checked then);
    // while it is set, every path of that device resolves on it instead of
    // fetching the device again for each path.
    std::shared_ptr<lns::AppDevice> FetchedDevice;
    // FetchedDevice's interface, fetched with it. A device keeps its interface
    // as long as it exists (the object server changes no template that
    // devices use), and each read or write of a value checks again that the
    // device is there, so its paths resolve on this one.
    std::shared_ptr<lns::Interface> FetchedInterface;
};

// The target as the device-access state and Apply's variables give it.
CpLookupTarget LookupTarget(const DeviceAccessState &state, bool multiDeviceApply = false, int multiDeviceIndex = 0,
                            std::shared_ptr<lns::AppDevice> fetchedDevice = nullptr,
                            std::shared_ptr<lns::Interface> fetchedInterface = nullptr);

// The device the target names: CurrentDevice, or while MultiDeviceApply the
// selected device MultiDeviceIndex (FetchedDevice when the transfer fetched
// it already). Never nullptr: throws kSubscriptOutOfRange
// for an entry the selection does not hold, kNoObject without a device or a
// template, and what the object server raises for a DeviceIndex that the
// template's devices do not have.
std::shared_ptr<lns::AppDevice> TargetDevice(const CpLookupTarget &target);

// Error numbers of the look-up's own failures (shown in its box).
inline constexpr long kSubscriptOutOfRange = 9;   // no such entry of SelectedDevices
inline constexpr long kNoObject = 91;             // a step needs an object that an earlier step did not give
inline constexpr long kNotANumber = 13;           // a block or variable number that is no number
inline constexpr long kNumberTooLarge = 6;        // a block or variable number out of range
inline constexpr long kNoCollection = 438;        // a path whose target letter is none of C, F, N

// The configuration property that a property path names on the target device,
// or nullptr. Paths: "N:<nv item>/C:<scope>:<type>", "F:<block>/C:<scope>:<type>"
// (block k is LonMark object k + 1, 0 the node object), "C:<scope>:<type>"
// (a property of the device interface itself). The first property of the
// chosen collection whose scope and type index, in decimal and joined by
// ":", equal the path's "<scope>:<type>" is returned; none is no failure.
//
// A failing step (no such selected device, block or network variable, a
// property that cannot be read, a target letter other than C, F or N) shows an
// Abort/Retry/Ignore box with the error: Retry repeats the step, Ignore goes on
// with the next one, Abort gives the look-up up (nullptr). Never throws.
std::shared_ptr<lns::ConfigProperty> GetCpByTypeIndex(const QString &sPathHandle, const CpLookupTarget &target,
                                                      ui::MessageBoxes &boxes);

} // namespace device
