#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The commands the plug-in offers to directors, and the scopes at which a
// command is registered as a component application in a network.
enum CommandScope : std::int32_t {
    ScopeObjectServer = 1,
    ScopeSystem = 2,
    ScopeDeviceTemplate = 3,
    ScopeLonMarkObject = 4,
};

// LNS object type of an application device (see ObjectTypeName).
inline constexpr std::int32_t kObjectTypeAppDevice = 7;

// The command IDs the plug-in handles itself or offers.
inline constexpr std::int32_t kCommandRegister = 50;
inline constexpr std::int32_t kCommandDeregister = 51;
inline constexpr std::int32_t kCommandConfigure = 13;
inline constexpr std::int32_t kCommandPlugIn = 10000;

// One command the plug-in offers to directors.
struct SupportedCommand
{
    std::int32_t CmdId = 0;        // LNS command ID, passed on to ProcessDeviceCommand
    std::int32_t ObjectType = 0;   // LNS object type the command applies to
    QString AppName;               // name of the component application in a network
    QString AppText;               // second text of the component application
    bool IsDefault = false;        // registration offers it as the default action
    std::int32_t CommandScope = 0; // where the component application is registered
    std::int32_t Reserved1 = 0;    // nothing sets or reads the two reserved fields
    std::int32_t Reserved2 = 0;
    QString LonMarkObjectName;     // LonMark object for scope 4
};

using SupportedCommandTable = std::array<SupportedCommand, 2>;

// Fills the two rows: "Configure" (13, the default action) and the plug-in's
// own command 10000, both for application devices at device-template scope.
// Fields not named stay zero or empty.
void InitCommandTable(SupportedCommandTable &table);
