#pragma once

#include "host/CommandTable.h"
#include "host/ObjectPath.h"
#include "host/ResourceTable.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace lns {
class ObjectServer;
class Network;
class System;
} // namespace lns

// What the host shares between all automation objects and the main window:
// the object server with the open network and system, the count of
// directors holding the plug-in and the tables filled at the first creation.
struct HostState
{
    // The object server control lcaOS; taken at the first automation object's
    // creation. The control belongs to the host for the whole run (it does not
    // go with the main window).
    lns::ObjectServer *ObjectServer = nullptr;
    // The network opened last and its first system: the handle of all device
    // work. Closed and released by EndPlugIn; released by a failed opening.
    std::shared_ptr<lns::Network> CurrentNetwork;
    std::shared_ptr<lns::System> CurrentSystem;
    // The open network's name as the network reports it; empty after a
    // failed opening.
    QString OpenNetworkName;
    bool NetworkOpen = false; // network and system opened completely
    bool ServerOpen = false;  // object server open for this program
    // How the open object server was reached: remote over IP ("Internet").
    // Noted when the server is opened, so that a later opening through the
    // open server knows it without looking anything up.
    bool ServerOverIp = false;

    std::int16_t InstanceCount = 0; // live automation objects (directors holding the plug-in)
    bool RemoteClient = false;      // the object server runs as a remote client
    QString PlugInLanguage;         // "german", "english" or empty: the language to register
    // The command line of a start by hand (after the program's name), as
    // given; empty for a start without one and for automation.
    QString CommandLine;
    bool ShowProgress = false;      // deregistration shows progress and asks about templates

    SupportedCommandTable SupportedCommands; // filled at the first creation
    ResourceTableRows ResourceTable;         // filled at the first creation
    bool ResourcesPresent = false;           // the catalog was found to hold ResourceTable

    // Empty or exactly 16 characters; kept for the director only.
    QString DevelopmentProgramId;

    // The elements of the last command's object path.
    ObjectPathState ObjectPath;
};
