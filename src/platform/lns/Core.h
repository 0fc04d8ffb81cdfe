#pragma once

#include "platform/lns/Instrumentation.h"
#include "platform/lns/InterfaceModel.h"
#include "platform/lns/Sqlite.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QTimer;

// Internal state of the object server stand-in, shared by the objects it
// hands out (they keep it alive through shared pointers).
namespace lns {
class ComponentApps;
class ObjectServer;
class NetworkVariable;
}

namespace lns::detail {

class NetworkStore;

// The monitor point of one network variable of one device.
struct MonitorPoint
{
    bool monitorSwitch = false;
    int pollInterval = 0; // tenths of a second
    bool active = false;
    bool optionAll = false;
    bool optionInputs = false;
    int mode = 0;
    qint32 tag = 0;
    QTimer *timer = nullptr;
    std::weak_ptr<NetworkStore> store;
};

using MonitorKey = std::tuple<const NetworkStore *, qint64, int>;

class ServerCore : public std::enable_shared_from_this<ServerCore>
{
public:
    explicit ServerCore(QString lonWorksFolder);
    ~ServerCore();

    QString folder;
    Instrumentation instrumentation;
    QChar decimalSign = QLatin1Char('.');
    int pollUnitMs = 100;
    bool remoteFlag = false;
    qint32 remoteFlags = 0;
    qint64 activeInterface = 0;
    bool interactive = true;
    QPointer<ObjectServer> owner;

    bool isOpen() const { return m_db != nullptr; }
    void open();
    void close();
    // The server database; kErrNotOpen while the server is closed.
    sql::Database &db(const char *source);
    QString databaseFolder() const;
    QString networkFile(qint64 networkId) const;

    // The store of a network (one per network in this process).
    std::shared_ptr<NetworkStore> store(qint64 networkId);
    void storeOpened(const std::shared_ptr<NetworkStore> &store);
    void storeClosed(qint64 networkId);
    bool storeIsOpen(qint64 networkId) const { return m_open.contains(networkId); }

    // Monitoring.
    MonitorPoint *monitorPoint(const NetworkStore *store, qint64 deviceId, int position);
    MonitorPoint &monitorPointForWrite(const std::shared_ptr<NetworkStore> &store, qint64 deviceId, int position);
    void updatePolling(const MonitorKey &key);
    void dropMonitoring(const NetworkStore *store);
    // Ends all monitoring and closes everything (the object server goes away).
    void shutdown();
    int pollingCount() const;

private:
    void poll(const MonitorKey &key);
    // ServerRefresh: raised when another process changed an open network
    // (checked every ten poll units while a network is open).
    void updateRefreshWatch();
    void checkForRefresh();
    QTimer *m_refreshTimer = nullptr;
    QHash<qint64, qint64> m_seenVersions;
    std::unique_ptr<sql::Database> m_db;
    QHash<qint64, std::shared_ptr<NetworkStore>> m_open;
    QHash<qint64, std::weak_ptr<NetworkStore>> m_known;
    std::map<MonitorKey, MonitorPoint> m_monitors;
};

// Connection settings of one system for this process.
struct SessionSettings
{
    bool connectionSetup = false;
    int keepAliveInterval = 0;
    int messageTimeout = 0;
};

// The columns and tables of a device's access (DeviceAccess), for a
// statement that reads more of the device with it: its first five columns
// are the access, read by NetworkStore::accessAt; the device is "d".
#define LNS_DEVICE_ACCESS_COLUMNS "d.template_id, d.unreachable, d.unreachable_delay, y.network_mode, t.version"
#define LNS_DEVICE_ACCESS_TABLES                                                                                     \
    " devices d JOIN subsystems s ON s.id = d.subsystem_id JOIN systems y ON y.id = s.system_id"                     \
    " JOIN templates t ON t.id = d.template_id"

// Where a device stands: what a read or write of its values needs to know.
struct DeviceAccess
{
    qint64 templateId = 0;
    bool unreachable = false;
    int delayMs = 0;
    int networkMode = 0;
    qint64 templateVersion = -1; // changes with each import of the template's interface

    // Whether its values can be reached now (requireReachable says why not).
    bool reachable(bool networkVariable) const { return !unreachable && !(networkVariable && networkMode == 1); }
};

class NetworkStore : public std::enable_shared_from_this<NetworkStore>
{
public:
    NetworkStore(std::shared_ptr<ServerCore> core, qint64 networkId);
    ~NetworkStore();

    const std::shared_ptr<ServerCore> core;
    const qint64 networkId;

    bool isOpen() const { return m_db != nullptr; }
    void open();
    void close();
    // The network database; kErrNotOpen while the network is closed.
    sql::Database &db(const char *source);
    Instrumentation &instrumentation() { return core->instrumentation; }
    QString networkName();

    QSet<qint64> openSystems;
    QHash<qint64, SessionSettings> sessions;
    void requireSystemOpen(qint64 systemId, const char *source);

    // The interface model of a template (cached per import); kErrInterface
    // when the template has no interface yet.
    std::shared_ptr<const InterfaceModel> model(qint64 templateId, const char *source);
    // The same for a device whose access was just read (it names the
    // template's version, so the template need not be read again).
    std::shared_ptr<const InterfaceModel> model(const DeviceAccess &access, const char *source);

    // A list of device or subsystem ids, cached until a device or subsystem
    // is added, removed or moved (by this process or another one).
    QVector<qint64> cachedIds(const QString &key, const std::function<QVector<qint64>(sql::Database &)> &load,
                              const char *source);

    // The device's template and reachability; kErrItemNotFound when it is gone.
    DeviceAccess deviceAccess(qint64 deviceId, const char *source);
    // Steps a statement that selects LNS_DEVICE_ACCESS_COLUMNS first to the
    // device's row and reads the access from it; kErrItemNotFound (the
    // statement reset) when there is none.
    static DeviceAccess accessAt(sql::Statement &s, const char *source);
    // Throws (after the device's delay) when its values cannot be reached.
    void requireReachable(const DeviceAccess &access, bool networkVariable, const char *source);

    static void createSchema(sql::Database &db);
    int batchDepth = 0;

    // Type changes of network variables set but not yet committed.
    struct PendingType
    {
        int snvtIndex = -1;
        QString typeName;
    };
    QHash<QPair<qint64, int>, PendingType> pendingTypes;

private:
    std::shared_ptr<const InterfaceModel> modelOfVersion(qint64 templateId, qint64 version, const char *source);
    std::unique_ptr<sql::Database> m_db;
    struct CachedIds
    {
        qint64 version = -1;
        QVector<qint64> ids;
    };
    QHash<QString, CachedIds> m_ids;
    struct CachedModel
    {
        qint64 version = -1;
        std::shared_ptr<const InterfaceModel> model;
    };
    QHash<qint64, CachedModel> m_models;
    QString m_name;
};

// The owner of an interface: a device (deviceId > 0) or a template.
struct InterfaceOwner
{
    std::shared_ptr<NetworkStore> store;
    qint64 deviceId = 0;
    qint64 templateId = 0;
    std::shared_ptr<const InterfaceModel> model;
};

// The owner of a component-application collection.
enum class AppsScope : int { Server = 1, System = 2, Template = 3, LonMarkObject = 4 };
struct AppsOwner
{
    std::shared_ptr<ServerCore> core;       // server scope
    std::shared_ptr<NetworkStore> store;    // the other scopes
    AppsScope scope = AppsScope::Server;
    qint64 ownerId = 0;
    int sub = 0;
    sql::Database &db(const char *source) const;
    Instrumentation &instrumentation() const;
};

// The component applications of a scope in a network database.
std::shared_ptr<ComponentApps> makeApps(const std::shared_ptr<NetworkStore> &store, AppsScope scope, qint64 ownerId,
                                        int sub = 0);

// Component-application table, the same in the server and network databases.
void createComponentAppsSchema(sql::Database &db);

// An internal transaction over a network database; the network cannot be
// closed while one is running.
class SqlBatch
{
public:
    explicit SqlBatch(std::shared_ptr<NetworkStore> store);
    ~SqlBatch();
    SqlBatch(const SqlBatch &) = delete;
    SqlBatch &operator=(const SqlBatch &) = delete;
    void commit();

private:
    std::shared_ptr<NetworkStore> m_store;
    std::unique_ptr<sql::Transaction> m_transaction;
};

} // namespace lns::detail
