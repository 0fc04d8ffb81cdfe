/*
 * Walks the object model from the server's list of networks down to systems and subsystems, with
 * each object holding little more than a row ID and a shared core or store. Networks are rows of
 * the server's database, while systems and subsystems are rows of the network's own file. Values
 * such as names are queried again on each call, so an object whose row was deleted raises an error
 * when asked for its name. A caller opens the network, then the system, before asking for
 * subsystems, templates or component apps. Open systems and session settings live in the store,
 * shared by the objects that use it.
 */
#include "platform/lns/Network.h"

#include "platform/lns/ComponentApps.h"
#include "platform/lns/Core.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Errors.h"

#include <QFile>

namespace lns {

namespace {
const char *const kNetworks = "Networks";
const char *const kNetwork = "Network";
const char *const kSystem = "System";
const char *const kSubsystems = "Subsystems";
const char *const kSubsystem = "Subsystem";

// Never returns, so callers may dereference their optional right after the check that leads here.
[[noreturn]] void notFound(const QString &what, const char *source)
{
    raise(kErrItemNotFound, what, QLatin1String(source));
}

// Trimming serves the test only: a name of blanks is refused, but blanks around a valid name are
// kept and count when names are compared.
void requireName(const QString &name, const char *source)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')))
        raise(kErrInvalidArgument, QStringLiteral("\"%1\" is no valid name").arg(name), QLatin1String(source));
}
} // namespace

// ---- Networks --------------------------------------------------------------

Networks::Networks(std::shared_ptr<detail::ServerCore> core) : m_core(std::move(core)) {}

int Networks::Count() const
{
    m_core->instrumentation.hit(Member::Networks_Count, kNetworks);
    return static_cast<int>(m_core->db(kNetworks).int64Of("SELECT COUNT(*) FROM networks").value_or(0));
}

// Positions count from 1 in order of ID, so position 3 reads at OFFSET 2. Removing a network moves
// the later ones down by one.
std::shared_ptr<Network> Networks::Item(int position) const
{
    m_core->instrumentation.hit(Member::Networks_Item, kNetworks);
    // SQLite takes a negative OFFSET as 0, so without this test position 0 would return the first
    // network.
    const auto id = position < 1 ? std::nullopt
                                 : m_core->db(kNetworks).int64Of("SELECT id FROM networks ORDER BY id LIMIT 1 OFFSET ?",
                                                                 static_cast<qint64>(position - 1));
    if (!id)
        notFound(QStringLiteral("There is no network %1").arg(position), kNetworks);
    return std::make_shared<Network>(m_core, *id);
}

std::shared_ptr<Network> Networks::Item(const QString &name) const
{
    m_core->instrumentation.hit(Member::Networks_Item, kNetworks);
    const auto id = m_core->db(kNetworks).int64Of("SELECT id FROM networks WHERE name = ?", name);
    if (!id)
        notFound(QStringLiteral("There is no network \"%1\"").arg(name), kNetworks);
    return std::make_shared<Network>(m_core, *id);
}

// Works on two databases: the row in the server's one comes first, because the name of the
// network's file is derived from the row's ID.
std::shared_ptr<Network> Networks::Add(const QString &name)
{
    m_core->instrumentation.hit(Member::Networks_Add, kNetworks);
    requireName(name, kNetworks);
    sql::Database &db = m_core->db(kNetworks);
    // Checked before the insert, so that a duplicate is reported as kErrDuplicateName and leaves
    // no row behind.
    if (db.int64Of("SELECT id FROM networks WHERE name = ?", name))
        raise(kErrDuplicateName, QStringLiteral("The network \"%1\" exists already").arg(name), QLatin1String(kNetworks));
    db.run("INSERT INTO networks(name) VALUES(?)", name);
    const qint64 id = db.lastInsertId();
    try {
        QFile::remove(m_core->networkFile(id)); // a left-over file of an earlier server
        sql::Database network(m_core->networkFile(id));
        detail::NetworkStore::createSchema(network);
        // Needs the schema created just before. This gives the new network its one system, so its
        // subsystems have paths that begin with the same name twice.
        network.run("INSERT INTO systems(name) VALUES(?)", name);
    } catch (...) {
        // No transaction spans both databases, so the row is taken back by hand; otherwise the
        // list would show a network without a usable file. The original error is passed on.
        db.run("DELETE FROM networks WHERE id = ?", id);
        throw;
    }
    return std::make_shared<Network>(m_core, id);
}

// Refuses an open network before it changes anything. The row goes before the files, so the
// network is no longer listed while they are being deleted.
void Networks::Remove(const QString &name)
{
    m_core->instrumentation.hit(Member::Networks_Remove, kNetworks);
    sql::Database &db = m_core->db(kNetworks);
    const auto id = db.int64Of("SELECT id FROM networks WHERE name = ?", name);
    if (!id)
        notFound(QStringLiteral("There is no network \"%1\"").arg(name), kNetworks);
    if (m_core->storeIsOpen(*id))
        raise(kErrInUse, QStringLiteral("The network \"%1\" is open").arg(name), QLatin1String(kNetworks));
    db.run("DELETE FROM networks WHERE id = ?", *id);
    const QString file = m_core->networkFile(*id);
    // SQLite may keep "-wal" and "-shm" files beside a database. They belong to the deleted one
    // and must not be met by a later database of the same file name.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

// ---- Network ---------------------------------------------------------------

Network::Network(std::shared_ptr<detail::ServerCore> core, qint64 id) : m_core(std::move(core)), m_id(id) {}

std::shared_ptr<detail::NetworkStore> Network::store() const { return m_core->store(m_id); }

void Network::Open()
{
    m_core->instrumentation.hit(Member::Network_Open, kNetwork);
    m_core->db(kNetwork);
    // A Network object can outlive its row, for example after Networks::Remove. The check stops
    // such an object before the store opens a database for it.
    if (!m_core->db(kNetwork).int64Of("SELECT id FROM networks WHERE id = ?", m_id))
        notFound(QStringLiteral("The network no longer exists"), kNetwork);
    store()->open();
}

void Network::Close()
{
    m_core->instrumentation.hit(Member::Network_Close, kNetwork);
    store()->close();
}

bool Network::IsOpen() const { return m_core->storeIsOpen(m_id); }

// Reads from the server's database, so the name is available while the network itself is closed.
QString Network::Name() const
{
    const auto name = m_core->db(kNetwork).textOf("SELECT name FROM networks WHERE id = ?", m_id);
    if (!name)
        notFound(QStringLiteral("The network no longer exists"), kNetwork);
    return *name;
}

std::shared_ptr<lns::Systems> Network::Systems() const
{
    auto s = store();
    // The result is not used: the call makes a closed network fail here, not only at the first use
    // of the collection.
    s->db(kNetwork);
    return std::make_shared<lns::Systems>(s);
}

// ---- Systems, System -------------------------------------------------------

Systems::Systems(std::shared_ptr<detail::NetworkStore> store) : m_store(std::move(store)) {}

int Systems::Count() const
{
    return static_cast<int>(m_store->db("Systems").int64Of("SELECT COUNT(*) FROM systems").value_or(0));
}

// Follows the rule of Networks::Item: positions count from 1, and those below 1 are sorted out
// before SQLite could read them as the first row.
std::shared_ptr<System> Systems::Item(int position) const
{
    m_store->instrumentation().hit(Member::Systems_Item, "Systems");
    const auto id = position < 1 ? std::nullopt
                                 : m_store->db("Systems").int64Of("SELECT id FROM systems ORDER BY id LIMIT 1 OFFSET ?",
                                                                  static_cast<qint64>(position - 1));
    if (!id)
        notFound(QStringLiteral("There is no system %1").arg(position), "Systems");
    return std::make_shared<System>(m_store, *id);
}

std::shared_ptr<System> Systems::Item(const QString &name) const
{
    m_store->instrumentation().hit(Member::Systems_Item, "Systems");
    const auto id = m_store->db("Systems").int64Of("SELECT id FROM systems WHERE name = ?", name);
    if (!id)
        notFound(QStringLiteral("There is no system \"%1\"").arg(name), "Systems");
    return std::make_shared<System>(m_store, *id);
}

System::System(std::shared_ptr<detail::NetworkStore> store, qint64 id) : m_store(std::move(store)), m_id(id) {}

// The ID is noted in the store, not in this object, so other System objects with the same store
// and ID are open as well.
void System::Open()
{
    m_store->instrumentation().hit(Member::System_Open, kSystem);
    m_store->db(kSystem);
    m_store->openSystems.insert(m_id);
}

// Also forgets the session settings, so connection setup, keep-alive interval and message timeout
// are back at their defaults and must be set again after the next opening.
void System::Close()
{
    m_store->instrumentation().hit(Member::System_Close, kSystem);
    m_store->openSystems.remove(m_id);
    m_store->sessions.remove(m_id);
}

// Both parts are needed: a system counts as open only while its network's store is open too, even
// if its ID is still noted.
bool System::IsOpen() const { return m_store->isOpen() && m_store->openSystems.contains(m_id); }

QString System::Name() const
{
    const auto name = m_store->db(kSystem).textOf("SELECT name FROM systems WHERE id = ?", m_id);
    if (!name)
        notFound(QStringLiteral("The system no longer exists"), kSystem);
    return *name;
}

std::shared_ptr<lns::Subsystems> System::Subsystems() const
{
    m_store->requireSystemOpen(m_id, kSystem);
    return std::make_shared<lns::Subsystems>(m_store, m_id);
}

std::shared_ptr<lns::TemplateLibrary> System::TemplateLibrary() const
{
    m_store->requireSystemOpen(m_id, kSystem);
    return std::make_shared<lns::TemplateLibrary>(m_store, m_id);
}

std::shared_ptr<lns::ComponentApps> System::ComponentApps() const
{
    m_store->requireSystemOpen(m_id, kSystem);
    return detail::makeApps(m_store, detail::AppsScope::System, m_id);
}

// A system whose row is gone reads as mode 0 and raises no error, unlike Name().
int System::NetworkMode() const
{
    m_store->instrumentation().hit(Member::System_NetworkMode, kSystem);
    return static_cast<int>(m_store->db(kSystem).int64Of("SELECT network_mode FROM systems WHERE id = ?", m_id).value_or(0));
}

void System::setNetworkMode(int mode)
{
    // Modes 0, 1 and 2 are accepted; others are refused before the database is touched.
    if (mode < 0 || mode > 2)
        raise(kErrInvalidArgument, QStringLiteral("Network mode %1 is not known").arg(mode), QLatin1String(kSystem));
    m_store->db(kSystem).run("UPDATE systems SET network_mode = ? WHERE id = ?", mode, m_id);
}

// The getters use value(), which returns defaults for a system without settings and adds no entry.
// The setters use operator[], which creates the entry on first use. None of them touches the
// database.
bool System::ConnectionSetup() const { return m_store->sessions.value(m_id).connectionSetup; }
void System::setConnectionSetup(bool on) { m_store->sessions[m_id].connectionSetup = on; }
int System::KeepAliveInterval() const { return m_store->sessions.value(m_id).keepAliveInterval; }
void System::setKeepAliveInterval(int value) { m_store->sessions[m_id].keepAliveInterval = value; }
int System::MessageTimeout() const { return m_store->sessions.value(m_id).messageTimeout; }
void System::setMessageTimeout(int value) { m_store->sessions[m_id].messageTimeout = value; }

// ---- Subsystems, Subsystem -------------------------------------------------

Subsystem::Subsystem(std::shared_ptr<detail::NetworkStore> store, qint64 id) : m_store(std::move(store)), m_id(id) {}

QString Subsystem::Name() const
{
    m_store->instrumentation().hit(Member::Subsystem_Name, kSubsystem);
    const auto name = m_store->db(kSubsystem).textOf("SELECT name FROM subsystems WHERE id = ?", m_id);
    if (!name)
        notFound(QStringLiteral("The subsystem no longer exists"), kSubsystem);
    return *name;
}

QString Subsystem::Path() const
{
    m_store->instrumentation().hit(Member::Subsystem_Path, kSubsystem);
    // The statement is a reference obtained from the database, not an object of this method, so it
    // is not cleaned up on leaving: each way out has to reset it. A stepped SELECT that is not
    // reset would keep its read open.
    sql::Statement &s = m_store->db(kSubsystem).bound(
        "SELECT y.name, s.name FROM subsystems s JOIN systems y ON y.id = s.system_id WHERE s.id = ?", m_id);
    if (!s.step()) {
        s.reset();
        notFound(QStringLiteral("The subsystem no longer exists"), kSubsystem);
    }
    // Both columns are read before the reset, which ends access to the row.
    const QString system = s.text(0);
    const QString name = s.text(1);
    s.reset();
    return m_store->networkName() + QLatin1Char('/') + system + QLatin1Char('/') + name;
}

std::shared_ptr<lns::AppDevices> Subsystem::AppDevices() const
{
    m_store->db(kSubsystem);
    return std::make_shared<lns::AppDevices>(m_store, m_id, 0);
}

Subsystems::Subsystems(std::shared_ptr<detail::NetworkStore> store, qint64 systemId, qint64 deviceId)
    : m_store(std::move(store)), m_systemId(systemId), m_deviceId(deviceId)
{
}

// Gives the list behind Count() and Item(position). For a device it holds exactly one ID, read
// afresh each time; for a system it comes from the store's cache and is ordered by ID. Item(name)
// asks the database directly instead.
QVector<qint64> Subsystems::ids() const
{
    if (m_deviceId > 0) {
        const auto id = m_store->db(kSubsystems).int64Of("SELECT subsystem_id FROM devices WHERE id = ?", m_deviceId);
        if (!id)
            notFound(QStringLiteral("The device no longer exists"), kSubsystems);
        return {*id};
    }
    return m_store->cachedIds(
        QStringLiteral("subsystems/%1").arg(m_systemId),
        [this](sql::Database &db) {
            QVector<qint64> ids;
            sql::Statement &s = db.bound("SELECT id FROM subsystems WHERE system_id = ? ORDER BY id", m_systemId);
            while (s.step())
                ids << s.int64(0);
            s.reset();
            return ids;
        },
        kSubsystems);
}

int Subsystems::Count() const
{
    m_store->instrumentation().hit(Member::Subsystems_Count, kSubsystems);
    return static_cast<int>(ids().size());
}

std::shared_ptr<Subsystem> Subsystems::Item(int position) const
{
    m_store->instrumentation().hit(Member::Subsystems_Item, kSubsystems);
    // Fetched once, so the range check and the access below see the same list.
    const QVector<qint64> all = ids();
    if (position < 1 || position > all.size())
        notFound(QStringLiteral("There is no subsystem %1").arg(position), kSubsystems);
    return std::make_shared<Subsystem>(m_store, all.at(position - 1));
}

std::shared_ptr<Subsystem> Subsystems::Item(const QString &name) const
{
    m_store->instrumentation().hit(Member::Subsystems_Item, kSubsystems);
    std::optional<qint64> id;
    // The join limits the search to the device's own subsystem; the name of another subsystem in
    // the same system is not found.
    if (m_deviceId > 0)
        id = m_store->db(kSubsystems).int64Of("SELECT s.id FROM subsystems s JOIN devices d ON d.subsystem_id = s.id"
                                              " WHERE d.id = ? AND s.name = ?",
                                              m_deviceId, name);
    else
        id = m_store->db(kSubsystems).int64Of("SELECT id FROM subsystems WHERE system_id = ? AND name = ?", m_systemId, name);
    if (!id)
        notFound(QStringLiteral("There is no subsystem \"%1\"").arg(name), kSubsystems);
    return std::make_shared<Subsystem>(m_store, *id);
}

// Names need to be unique only within one system. The device form is refused first, since a device
// refers to a single subsystem and has no list to extend.
std::shared_ptr<Subsystem> Subsystems::Add(const QString &name)
{
    m_store->instrumentation().hit(Member::Subsystems_Add, kSubsystems);
    if (m_deviceId > 0)
        raise(kErrReadOnly, QStringLiteral("A device's subsystems cannot be added to"), QLatin1String(kSubsystems));
    requireName(name, kSubsystems);
    sql::Database &db = m_store->db(kSubsystems);
    if (db.int64Of("SELECT id FROM subsystems WHERE system_id = ? AND name = ?", m_systemId, name))
        raise(kErrDuplicateName, QStringLiteral("The subsystem \"%1\" exists already").arg(name), QLatin1String(kSubsystems));
    db.run("INSERT INTO subsystems(system_id, name) VALUES(?, ?)", m_systemId, name);
    return std::make_shared<Subsystem>(m_store, db.lastInsertId());
}

void Subsystems::Remove(const QString &name)
{
    if (m_deviceId > 0)
        raise(kErrReadOnly, QStringLiteral("A device's subsystems cannot be removed from"), QLatin1String(kSubsystems));
    // Item() does the lookup, so an unknown name raises kErrItemNotFound here, and the removal
    // also counts as a Subsystems_Item access.
    const qint64 id = Item(name)->id();
    sql::Database &db = m_store->db(kSubsystems);
    // Devices refer to their subsystem by ID, and ids() follows that reference, so the row may go
    // only when no device uses it.
    if (db.int64Of("SELECT COUNT(*) FROM devices WHERE subsystem_id = ?", id).value_or(0) > 0)
        raise(kErrInUse, QStringLiteral("The subsystem \"%1\" still has devices").arg(name), QLatin1String(kSubsystems));
    db.run("DELETE FROM subsystems WHERE id = ?", id);
}

// ---- UpdateBatch -----------------------------------------------------------

UpdateBatch::UpdateBatch(const System &system) : m_batch(std::make_unique<detail::SqlBatch>(system.m_store)) {}
// Defined here and not in the header, where SqlBatch is only declared: destroying the unique_ptr
// needs the complete type.
UpdateBatch::~UpdateBatch() = default;
void UpdateBatch::commit() { m_batch->commit(); }

} // namespace lns
