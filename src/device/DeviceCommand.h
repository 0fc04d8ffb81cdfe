#pragma once

class PlugInContext;
class fMain;

// The device access's part of a director's command: called by
// fMain::ProcessDeviceCommand once the device is context.device.CurrentDevice
// (and its command ID context.device.CommandId). It prepares the main window
// for the device, reads its values and closes the splash and progress windows;
// every failure ends in a message box here, never at the caller.
void RunDeviceCommand(PlugInContext &context, fMain &main);
