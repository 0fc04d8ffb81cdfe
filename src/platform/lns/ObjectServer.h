#pragma once

#include "platform/lns/Collection.h"
#include "platform/lns/Instrumentation.h"

#include <QObject>
#include <QString>

#include <memory>

namespace lns {

class ComponentApps;
class NetworkVariable;
class Networks;

namespace detail {
class ServerCore;
}

// A named network interface through which a remote server is reached.
class NetworkInterface
{
public:
    NetworkInterface(std::shared_ptr<detail::ServerCore> core, qint64 id);
    QString Name() const;
    qint64 id() const { return m_id; }

private:
    std::shared_ptr<detail::ServerCore> m_core;
    qint64 m_id;
};

// The named network interfaces; a short list kept by the object server that
// the network tool edits (Add, Remove).
class NetworkInterfaces : public NamedCollection<NetworkInterface>
{
public:
    explicit NetworkInterfaces(std::shared_ptr<detail::ServerCore> core);

    int Count() const override;
    std::shared_ptr<NetworkInterface> Item(int position) const override;
    std::shared_ptr<NetworkInterface> Item(const QString &name) const override;
    using NamedCollection<NetworkInterface>::Item;

    std::shared_ptr<NetworkInterface> Add(const QString &name);
    void Remove(const QString &name);

private:
    std::shared_ptr<detail::ServerCore> m_core;
};

// The network object server. Its state is kept below the LonWorks folder:
//   <LonWorks>/ObjectServer/server.db         networks, network interfaces,
//                                             server-scope component apps
//   <LonWorks>/ObjectServer/Networks/N.db     one database per network
// All databases run in WAL mode and every write commits at once, so another
// process (the director tool, a second plug-in) sees it at its next read.
//
// Remote mode (RemoteFlag) with RemoteFlags 0x10 (over IP) or 0x20 (over the
// ActiveRemoteInterface) reaches the same databases: the stand-in has no
// remote server of its own.
//
// Monitoring: armed network variables are polled on this object's thread by
// QTimers; every polled value is reported with OnNetworkVariableUpdate.
// ServerRefresh is raised when another process changed an open network
// (looked at every ten poll units, one second by default).
//
// Usage:
//   lns::ObjectServer os(lonWorksFolder);
//   os.Open();
//   auto network = os.Networks()->Item("Demo");
//   network->Open();
//   auto system = network->Systems()->Item(1);
//   system->Open();
//   auto device = system->Subsystems()->Item("Sub 1")->AppDevices()->Item("Dev 1");
//   device->Interface()->NetworkVariables()->Item(1)->Value();
class ObjectServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 kRemoteOverIp = 0x10;
    static constexpr qint32 kRemoteOverInterface = 0x20;

    // The object server of the platform: its LonWorks folder
    // (defaultLonWorksFolder()) and the user's decimal sign (userDecimalSign()).
    explicit ObjectServer(QObject *parent = nullptr);
    // An object server of the given LonWorks folder; numbers are read with ".".
    explicit ObjectServer(const QString &lonWorksFolder, QObject *parent = nullptr);
    ~ObjectServer() override;

    void Open();
    // Closes every network of this process and ends all monitoring.
    void Close();
    bool IsOpen() const;

    bool RemoteFlag() const;
    void setRemoteFlag(bool remote);
    qint32 RemoteFlags() const;
    void setRemoteFlags(qint32 flags);
    std::shared_ptr<NetworkInterface> ActiveRemoteInterface() const;
    void setActiveRemoteInterface(const std::shared_ptr<NetworkInterface> &networkInterface);

    // The host clears this Boolean before every opening of the server
    // (whether the server may ask questions of its own; the stand-in never does).
    bool Interactive() const;
    void setInteractive(bool interactive);

    std::shared_ptr<lns::NetworkInterfaces> NetworkInterfaces() const;
    std::shared_ptr<lns::Networks> Networks() const;
    std::shared_ptr<lns::ComponentApps> ComponentApps() const;

    // ---- stand-in ----
    QString lonWorksFolder() const;
    // The folder a server without an explicit one uses: the registry value
    // "LonWorks Path" of "SOFTWARE\LonWorks", else the platform's default.
    static QString defaultLonWorksFolder();
    // The user's decimal sign: the first character of the registry value
    // "sDecimal" of "Control Panel\International" (current user; the registry
    // answers the locale's sign when it holds none), "," when it reads empty.
    static QChar userDecimalSign();
    Instrumentation &instrumentation();
    // The decimal sign numbers are read with ("." unless set).
    QChar decimalSign() const;
    void setDecimalSign(QChar sign);
    // Length of one poll tenth in milliseconds (100; tests make it shorter);
    // takes effect for points armed and networks opened afterwards.
    void setPollUnit(int ms);
    // Number of network variables being polled right now.
    int pollingCount() const;

Q_SIGNALS:
    void OnNetworkVariableUpdate(qint32 tag, QString value, std::shared_ptr<lns::NetworkVariable> networkVariable);
    void ServerRefresh();

private:
    std::shared_ptr<detail::ServerCore> m_core;
};

} // namespace lns

Q_DECLARE_METATYPE(std::shared_ptr<lns::NetworkVariable>)
