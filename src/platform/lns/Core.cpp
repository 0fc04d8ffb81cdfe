/*
 * Keeps the state behind the object server: a ServerCore has the server database, the timers and
 * the open networks, and each NetworkStore has one network's database and its caches. The core
 * must be open before a store, because it makes the folder the network files go into. A store
 * tells the core when it opens and closes; the core holds it while it is open and checks its data
 * version on a timer. Monitored variables are polled by timers of their own, which live in the
 * core. AppsOwner picks the database for a scope, and SqlBatch keeps a network from being closed
 * during a transaction.
 */
#include "platform/lns/Core.h"

#include "platform/lns/Errors.h"
#include "platform/lns/Interface.h"
#include "platform/lns/ObjectServer.h"

#include <QDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace lns::detail {

namespace {

// Runs at each opening of the server database, so it leaves existing tables and their rows as they
// are.
void createServerSchema(sql::Database &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS networks("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " name TEXT NOT NULL COLLATE NOCASE UNIQUE);"
            "CREATE TABLE IF NOT EXISTS network_interfaces("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " name TEXT NOT NULL COLLATE NOCASE UNIQUE);");
    createComponentAppsSchema(db);
}

} // namespace

// Used for the server database and for the network databases, so the same SQL works on whichever
// one AppsOwner picks. A name is unique within one owner (kind, id and sub number); another owner
// may use it again.
void createComponentAppsSchema(sql::Database &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS component_apps("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " owner_kind INTEGER NOT NULL, owner_id INTEGER NOT NULL, owner_sub INTEGER NOT NULL DEFAULT 0,"
            " name TEXT NOT NULL COLLATE NOCASE, prog_id TEXT NOT NULL, object_type INTEGER NOT NULL,"
            " command_id INTEGER NOT NULL DEFAULT 0, app_text TEXT NOT NULL DEFAULT '',"
            " is_default INTEGER NOT NULL DEFAULT 0, version TEXT NOT NULL DEFAULT '',"
            " manufacturer_id TEXT NOT NULL DEFAULT '',"
            " UNIQUE(owner_kind, owner_id, owner_sub, name));");
}

// ---- ServerCore ------------------------------------------------------------

namespace {
// Stops a timer and lets the event loop delete it: it may be the one whose
// timeout is running right now (an update handler that disarms its variable).
void retire(QTimer *&timer)
{
    // The reference parameter lets the caller's field become null at once, although the timer
    // itself lives until the event loop deletes it. A second call then does nothing, and
    // updatePolling() can make a new timer straight away.
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}
} // namespace

ServerCore::ServerCore(QString lonWorksFolder) : folder(std::move(lonWorksFolder)) {}

// After an explicit shutdown() this second run finds no timers, monitors or open stores and
// changes nothing.
ServerCore::~ServerCore() { shutdown(); }

// The timers are children of the owner object, so this has to run before that object deletes its
// children; later the pointers held here would dangle.
void ServerCore::shutdown()
{
    owner = nullptr; // from here on no timer is made
    // Deleted directly, because the deleteLater() in retire() needs an event loop, which may no
    // longer run at this point.
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
    for (auto &entry : m_monitors)
        delete entry.second.timer;
    m_monitors.clear();
    close();
}

QString ServerCore::databaseFolder() const { return folder + QStringLiteral("/ObjectServer"); }

QString ServerCore::networkFile(qint64 networkId) const
{
    // The file name comes from the network's id, never from its name.
    return databaseFolder() + QStringLiteral("/Networks/%1.db").arg(networkId);
}

void ServerCore::open()
{
    // Opening an open server again does nothing.
    if (m_db)
        return;
    // With an empty folder, databaseFolder() would be "/ObjectServer", a folder at the root of the
    // file system.
    if (folder.isEmpty())
        raise(kErrNotOpen, QStringLiteral("No LonWorks folder is set"), QStringLiteral("ObjectServer"));
    // SQLite makes a missing file but not its folder. This one call makes the folder of server.db
    // as well as the one for the network files.
    QDir().mkpath(databaseFolder() + QStringLiteral("/Networks"));
    auto db = std::make_unique<sql::Database>(databaseFolder() + QStringLiteral("/server.db"));
    createServerSchema(*db);
    // Set only once the schema is there, so a failure above leaves the server closed and open()
    // can be tried again.
    m_db = std::move(db);
}

void ServerCore::close()
{
    // A copy, because each store's close() calls storeClosed(), which removes the store from
    // m_open. The copy also keeps the stores alive during the loop. A store in an update batch
    // raises kErrInUse and ends the loop, leaving the server database open.
    const auto open = m_open;
    for (const auto &store : open)
        store->close();
    m_open.clear();
    m_db.reset();
    activeInterface = 0;
}

// source only goes into the error, as the name of the object whose call failed.
sql::Database &ServerCore::db(const char *source)
{
    if (!m_db)
        raise(kErrNotOpen, QStringLiteral("The object server is not open"), QLatin1String(source));
    return *m_db;
}

// Gives one NetworkStore per network id, so its users share a connection, the caches and the batch
// depth. An open store comes from m_open. A closed one that somebody still holds comes from the
// weak references in m_known; otherwise a new, closed store replaces the expired entry.
std::shared_ptr<NetworkStore> ServerCore::store(qint64 networkId)
{
    if (auto open = m_open.value(networkId))
        return open;
    if (auto known = m_known.value(networkId).lock())
        return known;
    auto created = std::make_shared<NetworkStore>(shared_from_this(), networkId);
    m_known.insert(networkId, created);
    return created;
}

void ServerCore::storeOpened(const std::shared_ptr<NetworkStore> &store)
{
    // From here the core and the store hold each other by shared_ptr, and neither is freed until
    // the store is closed and leaves m_open.
    m_open.insert(store->networkId, store);
    // Taking the version at opening gives checkForRefresh() its starting point, so the first check
    // does not report the opening itself as a change.
    m_seenVersions.insert(store->networkId, store->db("Network").dataVersion());
    updateRefreshWatch();
}

void ServerCore::storeClosed(qint64 networkId)
{
    m_open.remove(networkId);
    m_seenVersions.remove(networkId);
    updateRefreshWatch();
}

void ServerCore::updateRefreshWatch()
{
    if (m_open.isEmpty() || !owner) {
        retire(m_refreshTimer);
        return;
    }
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(owner.data());
        // A weak reference, so that a pending timer does not keep the core alive.
        std::weak_ptr<ServerCore> weak = weak_from_this();
        QObject::connect(m_refreshTimer, &QTimer::timeout, m_refreshTimer, [weak] {
            if (auto core = weak.lock())
                core->checkForRefresh();
        });
    }
    // Starting a running timer begins its interval anew, so each network opened or closed puts the
    // next check off by the full ten units. With a unit of 100 ms that is one second.
    m_refreshTimer->start(10 * pollUnitMs);
}

void ServerCore::checkForRefresh()
{
    bool changed = false;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        try {
            const qint64 version = it.value()->db("Network").dataVersion();
            if (m_seenVersions.value(it.key()) != version) {
                m_seenVersions.insert(it.key(), version);
                changed = true;
            }
        } catch (const platform::Error &) {
            // a database that cannot be read now is looked at again next time
        }
    }
    // Sent once however many networks changed, and after the loop, because a handler may open or
    // close a network and so change m_open.
    if (changed && owner)
        Q_EMIT owner->ServerRefresh();
}

// Looks up without adding an entry; null means that nothing is set for this variable.
MonitorPoint *ServerCore::monitorPoint(const NetworkStore *store, qint64 deviceId, int position)
{
    const auto it = m_monitors.find(MonitorKey{store, deviceId, position});
    return it == m_monitors.end() ? nullptr : &it->second;
}

// Adds the entry when it is missing. The reference must not be used after a call that may erase
// the point, such as updatePolling() or dropMonitoring().
MonitorPoint &ServerCore::monitorPointForWrite(const std::shared_ptr<NetworkStore> &store, qint64 deviceId, int position)
{
    MonitorPoint &point = m_monitors[MonitorKey{store.get(), deviceId, position}];
    point.store = store;
    return point;
}

// Brings the timer of a point in line with its fields: it runs while the point is active, its
// interval is above 0 and the owner object exists. A change to those fields takes effect on the
// timer here.
void ServerCore::updatePolling(const MonitorKey &key)
{
    const auto it = m_monitors.find(key);
    if (it == m_monitors.end())
        return;
    MonitorPoint &point = it->second;
    const bool poll = point.active && point.pollInterval > 0 && owner;
    if (!poll) {
        retire(point.timer);
        // An inactive point is erased only when it holds nothing worth keeping. One with tag 7,
        // say, stays without a timer, so the tag is still there when it is activated again.
        if (!point.active && point.tag == 0 && !point.monitorSwitch)
            m_monitors.erase(it);
        return;
    }
    if (!point.timer) {
        point.timer = new QTimer(owner.data());
        std::weak_ptr<ServerCore> weak = weak_from_this();
        // The key is captured instead of a pointer to the point, so a timeout after the point was
        // erased finds nothing in poll(). The locked core stays alive until the poll and its
        // handlers are done.
        QObject::connect(point.timer, &QTimer::timeout, point.timer, [weak, key] {
            if (auto core = weak.lock())
                core->poll(key);
        });
    }
    // The timer takes at most INT_MAX ms (about 24.8 days); a longer interval
    // polls that rarely.
    const int interval = int(std::min<qint64>(qint64(point.pollInterval) * pollUnitMs, std::numeric_limits<int>::max()));
    // A timer that already runs at this interval is left alone; restarting it would put off the
    // next poll each time another field of the point changes.
    if (point.timer->interval() != interval || !point.timer->isActive())
        point.timer->start(interval);
}

// Points are keyed by the address of their store, so they have to go when it closes: a store made
// later could get the same address and would inherit them.
void ServerCore::dropMonitoring(const NetworkStore *store)
{
    for (auto it = m_monitors.begin(); it != m_monitors.end();) {
        if (std::get<0>(it->first) == store) {
            retire(it->second.timer);
            it = m_monitors.erase(it);
        } else {
            ++it;
        }
    }
}

int ServerCore::pollingCount() const
{
    int count = 0;
    // Points kept only for their tag or switch have no timer and are not counted.
    for (const auto &entry : m_monitors)
        if (entry.second.timer && entry.second.timer->isActive())
            ++count;
    return count;
}

void ServerCore::poll(const MonitorKey &key)
{
    MonitorPoint *point = nullptr;
    if (const auto it = m_monitors.find(key); it != m_monitors.end())
        point = &it->second;
    // Points hold their store weakly; locking it here keeps it alive for the whole poll.
    auto store = point ? point->store.lock() : nullptr;
    if (!point || !store || !store->isOpen() || !owner) {
        if (point)
            retire(point->timer);
        return;
    }
    // Copied now, because the point is not touched again below: a handler of the signal may disarm
    // the variable, which can erase the point.
    const qint32 tag = point->tag;
    const qint64 deviceId = std::get<1>(key);
    const int position = std::get<2>(key);
    QString value;
    std::shared_ptr<NetworkVariable> variable;
    try {
        instrumentation.hit(Member::NetworkVariable_Poll, "NetworkVariable");
        const DeviceAccess access = store->deviceAccess(deviceId, "NetworkVariable");
        // Mode 1 is off-net, as in requireReachable(). Returning here avoids the wait that
        // function makes for an unreachable device, which would hold up the event loop at each
        // timeout.
        if (access.unreachable || access.networkMode == 1)
            return; // nothing answers this poll
        auto owner_ = std::make_shared<InterfaceOwner>();
        owner_->store = store;
        owner_->deviceId = deviceId;
        owner_->templateId = access.templateId;
        owner_->model = store->model(access.templateId, "NetworkVariable");
        variable = std::make_shared<NetworkVariable>(owner_, position);
        value = variable->Value();
    } catch (const platform::Error &e) {
        if (e.number() == kErrItemNotFound) { // the device or its template is gone: nothing left to poll
            const auto it = m_monitors.find(key);
            if (it != m_monitors.end()) {
                retire(it->second.timer);
                m_monitors.erase(it);
            }
        }
        return; // any other failed poll reports nothing; the next one tries again
    }
    // Sent outside the try block, so an error from a handler is not taken for a failed poll.
    Q_EMIT owner->OnNetworkVariableUpdate(tag, value, variable);
}

// ---- NetworkStore ----------------------------------------------------------

NetworkStore::NetworkStore(std::shared_ptr<ServerCore> serverCore, qint64 id)
    : core(std::move(serverCore)), networkId(id)
{
}

NetworkStore::~NetworkStore() = default;

// Runs at each opening of a network; what exists stays, including the membership count. A column
// added to a statement here therefore does not reach a table that is already in a file. The
// device's rows in nv_state, cp_values and lm_modes go with it by ON DELETE CASCADE, which SQLite
// applies only on connections that have foreign keys switched on.
void NetworkStore::createSchema(sql::Database &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS systems("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " name TEXT NOT NULL COLLATE NOCASE UNIQUE,"
            " network_mode INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE IF NOT EXISTS subsystems("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " system_id INTEGER NOT NULL REFERENCES systems(id),"
            " name TEXT NOT NULL COLLATE NOCASE,"
            " UNIQUE(system_id, name));"
            "CREATE TABLE IF NOT EXISTS templates("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " system_id INTEGER NOT NULL REFERENCES systems(id),"
            " name TEXT NOT NULL COLLATE NOCASE,"
            " kind INTEGER NOT NULL DEFAULT 1,"
            " program_id TEXT NOT NULL DEFAULT '',"
            " version INTEGER NOT NULL DEFAULT 0,"
            " definition TEXT,"
            " UNIQUE(system_id, name));"
            "CREATE INDEX IF NOT EXISTS templates_by_program ON templates(system_id, program_id);"
            "CREATE TABLE IF NOT EXISTS devices("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " subsystem_id INTEGER NOT NULL REFERENCES subsystems(id),"
            " template_id INTEGER NOT NULL REFERENCES templates(id),"
            " name TEXT NOT NULL COLLATE NOCASE,"
            " neuron_id TEXT NOT NULL,"
            " state INTEGER NOT NULL DEFAULT 2,"
            " commissioned INTEGER NOT NULL DEFAULT 0,"
            " test_result INTEGER NOT NULL DEFAULT 0,"
            " unreachable INTEGER NOT NULL DEFAULT 0,"
            " unreachable_delay INTEGER NOT NULL DEFAULT 0,"
            " UNIQUE(subsystem_id, name));"
            "CREATE INDEX IF NOT EXISTS devices_by_template ON devices(template_id, id);"
            "CREATE TABLE IF NOT EXISTS nv_state("
            " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
            " nv INTEGER NOT NULL, value TEXT, type_name TEXT, snvt_index INTEGER,"
            " connections INTEGER NOT NULL DEFAULT 0,"
            " PRIMARY KEY(device_id, nv)) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS cp_values("
            " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
            " cp INTEGER NOT NULL, value TEXT NOT NULL,"
            " PRIMARY KEY(device_id, cp)) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS lm_modes("
            " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
            " lm INTEGER NOT NULL, mode INTEGER NOT NULL,"
            " PRIMARY KEY(device_id, lm)) WITHOUT ROWID;"
            // Counts the changes to which devices and subsystems exist and
            // where they belong, whichever process makes them: the cached id
            // lists of the collections hold until it moves. Value writes,
            // renames and states leave it alone.
            "CREATE TABLE IF NOT EXISTS membership("
            " id INTEGER PRIMARY KEY CHECK(id = 1), version INTEGER NOT NULL);"
            "INSERT OR IGNORE INTO membership(id, version) VALUES(1, 0);"
            "CREATE TRIGGER IF NOT EXISTS devices_added AFTER INSERT ON devices"
            " BEGIN UPDATE membership SET version = version + 1; END;"
            "CREATE TRIGGER IF NOT EXISTS devices_removed AFTER DELETE ON devices"
            " BEGIN UPDATE membership SET version = version + 1; END;"
            "CREATE TRIGGER IF NOT EXISTS devices_moved AFTER UPDATE OF subsystem_id, template_id ON devices"
            " BEGIN UPDATE membership SET version = version + 1; END;"
            "CREATE TRIGGER IF NOT EXISTS subsystems_added AFTER INSERT ON subsystems"
            " BEGIN UPDATE membership SET version = version + 1; END;"
            "CREATE TRIGGER IF NOT EXISTS subsystems_removed AFTER DELETE ON subsystems"
            " BEGIN UPDATE membership SET version = version + 1; END;"
            "CREATE TRIGGER IF NOT EXISTS subsystems_moved AFTER UPDATE OF system_id ON subsystems"
            " BEGIN UPDATE membership SET version = version + 1; END;");
    createComponentAppsSchema(db);
}

void NetworkStore::open()
{
    if (m_db)
        return;
    auto db = std::make_unique<sql::Database>(core->networkFile(networkId));
    createSchema(*db);
    // Must come before storeOpened(), which reads the data version through db() and would raise
    // kErrNotOpen without it.
    m_db = std::move(db);
    core->storeOpened(shared_from_this());
}

void NetworkStore::close()
{
    if (!m_db)
        return;
    // Checked before anything is dropped, so a refused close leaves the network fully usable.
    if (batchDepth > 0)
        raise(kErrInUse, QStringLiteral("The network cannot be closed during an update batch"), QStringLiteral("Network"));
    core->dropMonitoring(this);
    // The caches and the set of open systems last for one opening: after a reopening,
    // requireSystemOpen() refuses a system until it is opened again.
    m_ids.clear();
    m_models.clear();
    openSystems.clear();
    sessions.clear();
    m_db.reset();
    core->storeClosed(networkId); // may release the last reference to this store
}

sql::Database &NetworkStore::db(const char *source)
{
    if (!m_db)
        raise(kErrNotOpen, QStringLiteral("The network is not open"), QLatin1String(source));
    return *m_db;
}

QString NetworkStore::networkName()
{
    // The name comes from the server database, so the network itself may be closed. An empty
    // result is not remembered as an answer; the next call asks again.
    if (m_name.isEmpty())
        m_name = core->db("Network").textOf("SELECT name FROM networks WHERE id = ?", networkId).value_or(QString());
    return m_name;
}

void NetworkStore::requireSystemOpen(qint64 systemId, const char *source)
{
    // Called for its check, so that a closed network is reported before a closed system.
    db(source);
    if (!openSystems.contains(systemId))
        raise(kErrNotOpen, QStringLiteral("The system is not open"), QLatin1String(source));
}

std::shared_ptr<const InterfaceModel> NetworkStore::model(qint64 templateId, const char *source)
{
    // Costs one query even when the model is cached; the overload taking a DeviceAccess saves it
    // by using the version read with the device.
    const std::optional<qint64> version = db(source).int64Of("SELECT version FROM templates WHERE id = ?", templateId);
    if (!version)
        raise(kErrItemNotFound, QStringLiteral("The device template no longer exists"), QLatin1String(source));
    return modelOfVersion(templateId, *version, source);
}

std::shared_ptr<const InterfaceModel> NetworkStore::model(const DeviceAccess &access, const char *source)
{
    return modelOfVersion(access.templateId, access.templateVersion, source);
}

std::shared_ptr<const InterfaceModel> NetworkStore::modelOfVersion(qint64 templateId, qint64 version, const char *source)
{
    CachedModel &cached = m_models[templateId];
    // Both are tested, because a new entry, or one whose loading failed, has no model.
    if (cached.version == version && cached.model)
        return cached.model;
    // The definition goes with the version read beside it.
    sql::Statement &s = db(source).bound("SELECT version, definition FROM templates WHERE id = ?", templateId);
    if (!s.step()) {
        s.reset();
        raise(kErrItemNotFound, QStringLiteral("The device template no longer exists"), QLatin1String(source));
    }
    const qint64 current = s.int64(0);
    const QString json = s.isNull(1) ? QString() : s.text(1);
    // Reset before the longer work below, as an unfinished SELECT keeps SQLite's read transaction
    // open.
    s.reset();
    // The template may have changed since the caller read its version. If the caller has 4 while
    // the row and the cache are at 5, the cached model is current and need not be built again.
    if (cached.version == current && cached.model)
        return cached.model;
    if (json.isEmpty())
        raise(kErrInterface, QStringLiteral("The device template has no interface yet"), QLatin1String(source));
    // The version is set after the model is built, so if building throws, the entry keeps its
    // earlier model and version. Users of a replaced model keep it through their shared_ptr.
    cached.model = buildModel(definitionFromJson(json));
    cached.version = current;
    return cached.model;
}

QVector<qint64> NetworkStore::cachedIds(const QString &key, const std::function<QVector<qint64>(sql::Database &)> &load,
                                        const char *source)
{
    sql::Database &d = db(source);
    // Read before the list is loaded. If another process adds a device in between, the newer list
    // is stored under the older version, say 7 instead of 8, and the next call loads it again. In
    // the other order an outdated list could pass as current.
    const qint64 version = d.int64Of("SELECT version FROM membership WHERE id = 1").value_or(-1);
    CachedIds &cached = m_ids[key];
    // A missing membership row gives -1, and then the list is loaded at each call.
    if (cached.version != version || version < 0) {
        cached.ids = load(d);
        cached.version = version;
    }
    return cached.ids;
}

DeviceAccess NetworkStore::deviceAccess(qint64 deviceId, const char *source)
{
    sql::Statement &s = db(source).bound("SELECT " LNS_DEVICE_ACCESS_COLUMNS " FROM" LNS_DEVICE_ACCESS_TABLES " WHERE d.id = ?",
                                         deviceId);
    const DeviceAccess access = accessAt(s, source);
    s.reset();
    return access;
}

// Steps the statement once and reads the first five columns by position, so a query must select
// LNS_DEVICE_ACCESS_COLUMNS first. On success the statement stays on its row: the caller can read
// further columns and has to reset it.
DeviceAccess NetworkStore::accessAt(sql::Statement &s, const char *source)
{
    if (!s.step()) {
        s.reset();
        raise(kErrItemNotFound, QStringLiteral("The device no longer exists"), QLatin1String(source));
    }
    return DeviceAccess{s.int64(0), s.int64(1) != 0, s.integer(2), s.integer(3), s.int64(4)};
}

void NetworkStore::requireReachable(const DeviceAccess &access, bool networkVariable, const char *source)
{
    if (access.reachable(networkVariable))
        return;
    // Comes before the unreachable case, so a network variable on an off-net network fails at
    // once. Other access to an unreachable device there first waits delayMs and then gets
    // kErrDeviceUnreachable.
    if (networkVariable && access.networkMode == 1)
        raise(kErrOffNet, QStringLiteral("The network is off-net; the device cannot be reached"), QLatin1String(source));
    if (access.unreachable) {
        // Blocks the calling thread: a delay of 500 holds it for half a second.
        if (access.delayMs > 0)
            QThread::msleep(static_cast<unsigned long>(access.delayMs)); // the time a real device takes to time out
        raise(kErrDeviceUnreachable, QStringLiteral("The device does not answer"), QLatin1String(source));
    }
}

// ---- AppsOwner, SqlBatch ---------------------------------------------------

sql::Database &AppsOwner::db(const char *source) const
{
    // Server scope needs core set and works with no network open; the other scopes need store, and
    // raise kErrNotOpen while that network is closed.
    return scope == AppsScope::Server ? core->db(source) : store->db(source);
}

Instrumentation &AppsOwner::instrumentation() const
{
    return scope == AppsScope::Server ? core->instrumentation : store->instrumentation();
}

SqlBatch::SqlBatch(std::shared_ptr<NetworkStore> store) : m_store(std::move(store))
{
    // Raises when the network is closed, before the depth is counted up. No destructor runs for a
    // constructor that throws, so the depth stays balanced.
    m_transaction = std::make_unique<sql::Transaction>(m_store->db("UpdateBatch"));
    ++m_store->batchDepth;
}

SqlBatch::~SqlBatch()
{
    // The transaction ends while the depth still counts it, so the store cannot close its database
    // underneath it.
    m_transaction.reset();
    --m_store->batchDepth;
}

// The depth stays up until the batch is destroyed, so the network cannot be closed between
// commit() and that.
void SqlBatch::commit() { m_transaction->commit(); }

} // namespace lns::detail
