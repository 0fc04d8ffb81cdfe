#pragma once

#include <cstdint>
#include <memory>

namespace lns {
class AppDevice;
}
struct HostState;
class PlugInContext;

// The object the last parsed path (host.ObjectPath) names in the open system,
// or nullptr. For application devices (type 7) the last element names the
// device and the one before it its subsystem (a "Type:" prefix is cut off
// both); elements before those are not used. Every other type, a path too
// short, an element that names nothing and a plug-in without an open network
// give nullptr; this never fails.
std::shared_ptr<lns::AppDevice> GetObjectFromPath(const HostState &host, std::int16_t objectType);

// Hands the resolved target of SupportedCommands row `index` on: application
// devices go to the main window's ProcessDeviceCommand with the row's command
// ID. An empty target raises error 20005 "Object not found". `count` (the
// number of path elements) is not used.
void DispatchCommand(PlugInContext &context, int index, const std::shared_ptr<lns::AppDevice> &target, int count);
