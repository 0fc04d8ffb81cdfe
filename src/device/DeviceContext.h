#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace catalogue {
struct CatalogueState;
class DeviceFormWindow;
} // namespace catalogue
namespace editors {
struct EditorContext;
}
namespace lns {
class AppDevice;
class ConfigProperty;
class NetworkVariable;
class NetworkVariables;
class ObjectServer;
class System;
} // namespace lns
namespace texts {
struct TextTables;
}
namespace ui {
class MessageBoxes;
}

namespace device {

// What a device command needs of the plug-in's host: its progress, splash and
// About windows, the open system and two answers about the resource catalog.
class DeviceCommandHost
{
public:
    virtual ~DeviceCommandHost() = default;
    // The status line of the progress window (loads and shows it).
    virtual void setProgressStatus(const QString &text) = 0;
    // Unloads the progress and splash windows (nothing when not loaded).
    virtual void closeProgressAndSplash() = 0;
    // Loads the About window without showing it.
    virtual void loadAbout() = 0;
    // The open system of the director's network.
    virtual std::shared_ptr<lns::System> currentSystem() = 0;
    // The object server runs as a remote client: the LonMark object modes
    // are not set.
    virtual bool remoteClient() = 0;
    // Whether the device resource files are in the resource catalog.
    virtual bool resourcesPresentInCatalog() = 0;
    // Sets the modes of the LonMark objects of the command's device from the
    // resource catalog; false when that failed.
    virtual bool setLonMarkObjectModes(const std::shared_ptr<lns::AppDevice> &device) = 0;
};

// Everything the device access works on: the main window's editors (with the
// device tables and the settings), the catalogue, the text tables, the
// message boxes, the object server, the host and the device being
// configured. The main window makes one; tests make their own.
struct DeviceContext
{
    editors::EditorContext &editors;
    catalogue::CatalogueState &catalogue;
    const texts::TextTables &texts;
    ui::MessageBoxes &boxes;
    lns::ObjectServer &objectServer;
    DeviceCommandHost &host;
    // The main window's steps of PrepareDeviceForm (set-up, read mode, hints).
    catalogue::DeviceFormWindow &formSteps;
    // CurrentDevice of the device-access state, and the network-variable
    // collection of its interface (a variable of the main window).
    std::shared_ptr<lns::AppDevice> &CurrentDevice;
    std::shared_ptr<lns::NetworkVariables> &DeviceNetworkVariables;
    // The property a path names on the current device (GetCpByTypeIndex):
    // shows its own boxes, nullptr for none.
    std::function<std::shared_ptr<lns::ConfigProperty>(const QString &path)> GetCpByTypeIndex;
};

} // namespace device
