// The network properties of LNSPlugInAPI: which object server, network and
// system the plug-in works on.

#include "catalogue/Hooks.h"
#include "host/AutomationErrors.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "host/WaitCursor.h"
#include "platform/lns/Lns.h"

namespace {

// The interface name that asks for a remote server over IP.
const QString kInternet = QStringLiteral("Internet");

// Settings of a freshly opened system: the session setup over IP and the
// message timeout of every opening.
constexpr int kKeepAliveOverIp = 0;
constexpr int kMessageTimeout = 200;

} // namespace

QString LNSPlugInAPI::networkName() const
{
    return m_context.host.OpenNetworkName;
}

void LNSPlugInAPI::setNetworkName(const QString &sNetworkName)
{
    WaitCursor hourglass;
    HostState &host = m_context.host;
    if (sNetworkName == host.OpenNetworkName && host.NetworkOpen)
        return;

    std::shared_ptr<lns::Network> network;
    std::shared_ptr<lns::System> system;
    bool openedNetwork = false;
    bool openedSystem = false;
    try {
        lns::ObjectServer &server = *host.ObjectServer;
        const bool wantRemote = !m_NetworkInterfaceName.isEmpty();
        const bool wantIp = m_NetworkInterfaceName == kInternet;

        // Local or remote as NetworkInterfaceName asks; an open remote server
        // reached the other way (IP or a named interface) is opened anew, too.
        const bool remote = server.RemoteFlag();
        const bool otherKind = host.ServerOpen && remote && wantRemote && host.ServerOverIp != wantIp;
        if (remote != wantRemote || otherKind) {
            if (server.IsOpen())
                server.Close();
            host.ServerOpen = false;
            server.setRemoteFlag(wantRemote);
        }

        if (!host.ServerOpen) {
            if (server.IsOpen())
                server.Close();
            server.setInteractive(false);
            bool overIp = false;
            if (server.RemoteFlag()) {
                qint32 flags = server.RemoteFlags();
                flags &= ~(lns::ObjectServer::kRemoteOverIp | lns::ObjectServer::kRemoteOverInterface);
                if (wantIp) {
                    flags |= lns::ObjectServer::kRemoteOverIp;
                    overIp = true;
                } else {
                    flags |= lns::ObjectServer::kRemoteOverInterface;
                }
                server.setRemoteFlags(flags);
            }
            server.Open();
            host.ServerOpen = true;
            host.ServerOverIp = overIp;
        }

        // A named interface becomes the active one; a server reached over IP
        // needs none (and no interface is called "Internet").
        if (wantRemote && !host.ServerOverIp)
            server.setActiveRemoteInterface(server.NetworkInterfaces()->Item(m_NetworkInterfaceName));

        network = server.Networks()->Item(sNetworkName);
        const bool wasOpen = network->IsOpen();
        network->Open();
        openedNetwork = !wasOpen;
        host.CurrentNetwork = network;
        host.OpenNetworkName = network->Name();

        system = network->Systems()->Item(1);
        const bool systemWasOpen = system->IsOpen();
        system->Open();
        openedSystem = !systemWasOpen;
        host.CurrentSystem = system;
        if (host.ServerOverIp) {
            system->setConnectionSetup(true);
            system->setKeepAliveInterval(kKeepAliveOverIp);
            system->setConnectionSetup(false);
        }

        host.NetworkOpen = true;
        system->setMessageTimeout(kMessageTimeout);
        catalogue::NetworkHook(host.OpenNetworkName);
    } catch (const std::exception &) {
        // Nothing half-open stays behind: what this assignment opened is
        // closed again, and no command can reach the network the director
        // did not get.
        host.NetworkOpen = false;
        host.OpenNetworkName.clear();
        host.CurrentNetwork.reset();
        host.CurrentSystem.reset();
        try {
            if (system && openedSystem)
                system->Close();
            if (network && openedNetwork)
                network->Close();
        } catch (const std::exception &) {
            // Closing what could not be used is best effort.
        }
        automation::raise(automation::kErrPlugIn,
                          m_context.texts.ApiText[automation::kApiCannotOpenNetwork] + sNetworkName);
    }
}

bool LNSPlugInAPI::Remote() const
{
    return m_context.host.ObjectServer->RemoteFlag();
}

void LNSPlugInAPI::setRemote(bool bNewValue)
{
    HostState &host = m_context.host;
    lns::ObjectServer &server = *host.ObjectServer;
    host.ServerOpen = server.IsOpen();
    if (host.ServerOpen)
        server.Close();
    server.setRemoteFlag(bNewValue);
    if (!bNewValue)
        host.ServerOverIp = false;
    if (host.ServerOpen)
        server.Open();
}
