/*
 * Forms the entry to the object model: it creates the shared core, takes its folder and decimal
 * sign from the registry or from the caller, and hands out the collections of networks, interfaces
 * and component apps. Nearly all state sits in the core, which the collections share and can
 * therefore keep alive after the server object is gone. Settings are plain values in the core and
 * can be changed without opening the server, whereas the collections read its database. The active
 * remote interface is kept as an ID, which links the settings to the interface rows.
 */
#include "platform/lns/ObjectServer.h"

#include "platform/PlatformRoot.h"
#include "platform/lns/ComponentApps.h"
#include "platform/lns/Core.h"
#include "platform/lns/Errors.h"
#include "platform/lns/Interface.h"
#include "platform/lns/Network.h"
#include "platform/registry/RegistryStore.h"

namespace lns {

namespace {
const char *const kServer = "ObjectServer";
const char *const kInterfaces = "NetworkInterfaces";

// Qt needs the type registered to carry it in queued signals. Registering it again with each
// further server changes nothing.
void registerMetaTypes()
{
    qRegisterMetaType<std::shared_ptr<lns::NetworkVariable>>();
}
} // namespace

// ---- ObjectServer ----------------------------------------------------------

ObjectServer::ObjectServer(QObject *parent) : ObjectServer(defaultLonWorksFolder(), parent)
{
    // Runs after the other constructor has built the core. A server created with an explicit
    // folder skips this step and keeps the core's own decimal sign.
    setDecimalSign(userDecimalSign());
}

ObjectServer::ObjectServer(const QString &lonWorksFolder, QObject *parent)
    : QObject(parent), m_core(std::make_shared<detail::ServerCore>(lonWorksFolder))
{
    registerMetaTypes();
    // A bare pointer in an object that may live longer than this one: it holds only until the
    // destructor runs.
    m_core->owner = this;
}

ObjectServer::~ObjectServer()
{
    // Objects handed out may outlive the server; they find it closed.
    m_core->shutdown();
}

namespace {
// A string value of the platform's registry, "" when it is missing.
QString registryText(reg::Hive hive, const QString &path, const QString &name)
{
    reg::Store registry;
    reg::Key key;
    reg::Value value;
    // The order matters: each step needs the one before it, and the chain stops at the first
    // failure. A value of another type than String counts as missing.
    if (!registry.isOpen() || registry.openKey(registry.root(hive), path, key) != reg::Status::Success
        || registry.queryValue(key, name, value) != reg::Status::Success || value.type != reg::ValueType::String)
        return QString();
    QString text = reg::textOfData(value.data);
    // Registry strings may be stored with their closing zero. Left in place, it would end up in
    // the folder path, and a value of only a zero would not count as empty.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}
} // namespace

QString ObjectServer::defaultLonWorksFolder()
{
    // As an installed runtime: the value "LonWorks Path" of "SOFTWARE\LonWorks".
    const QString folder =
        registryText(reg::Hive::LocalMachine, QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
    // Turns "C:\LonWorks" into "C:/LonWorks", the form Qt uses for paths. The copy is needed
    // because replace() changes the string it is called on.
    return folder.isEmpty() ? platform::defaultLonWorksFolder() : QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QChar ObjectServer::userDecimalSign()
{
    const QString sign =
        registryText(reg::Hive::CurrentUser, QStringLiteral("Control Panel\\International"), QStringLiteral("sDecimal"));
    // A decimal comma is assumed when the registry names no sign; of a longer entry only the first
    // character counts.
    return sign.isEmpty() ? QLatin1Char(',') : sign.at(0);
}

void ObjectServer::Open()
{
    m_core->instrumentation.hit(Member::ObjectServer_Open, kServer);
    m_core->open();
}

void ObjectServer::Close()
{
    m_core->instrumentation.hit(Member::ObjectServer_Close, kServer);
    m_core->close();
}

bool ObjectServer::IsOpen() const { return m_core->isOpen(); }
bool ObjectServer::RemoteFlag() const { return m_core->remoteFlag; }
void ObjectServer::setRemoteFlag(bool remote) { m_core->remoteFlag = remote; }
qint32 ObjectServer::RemoteFlags() const { return m_core->remoteFlags; }

void ObjectServer::setRemoteFlags(qint32 flags)
{
    m_core->instrumentation.hit(Member::ObjectServer_RemoteFlags_set, kServer);
    // Either flag alone or neither is accepted. The check comes before the assignment, so a
    // refused call leaves the earlier flags in force.
    if ((flags & kRemoteOverIp) && (flags & kRemoteOverInterface))
        raise(kErrInvalidArgument, QStringLiteral("A remote server is reached over IP or over an interface, not both"),
              QLatin1String(kServer));
    m_core->remoteFlags = flags;
}

// ID 0 stands for no interface. Each call makes a new object and does not look up the row, so
// callers should compare IDs, not pointers.
std::shared_ptr<NetworkInterface> ObjectServer::ActiveRemoteInterface() const
{
    if (m_core->activeInterface == 0)
        return nullptr;
    return std::make_shared<NetworkInterface>(m_core, m_core->activeInterface);
}

// Only the ID is kept, not the object; a null pointer clears the choice.
void ObjectServer::setActiveRemoteInterface(const std::shared_ptr<NetworkInterface> &networkInterface)
{
    m_core->activeInterface = networkInterface ? networkInterface->id() : 0;
}

bool ObjectServer::Interactive() const { return m_core->interactive; }
void ObjectServer::setInteractive(bool interactive) { m_core->interactive = interactive; }

std::shared_ptr<lns::NetworkInterfaces> ObjectServer::NetworkInterfaces() const
{
    m_core->db(kInterfaces);
    return std::make_shared<lns::NetworkInterfaces>(m_core);
}

std::shared_ptr<lns::Networks> ObjectServer::Networks() const
{
    // Networks need an open server, so the database is asked for before a collection is handed
    // out. The result itself is not used.
    m_core->db("Networks");
    return std::make_shared<lns::Networks>(m_core);
}

std::shared_ptr<lns::ComponentApps> ObjectServer::ComponentApps() const
{
    m_core->db("ComponentApps");
    auto owner = std::make_shared<detail::AppsOwner>();
    owner->core = m_core;
    // The server's own apps need just the core and the scope; System::ComponentApps passes a store
    // and a system ID instead.
    owner->scope = detail::AppsScope::Server;
    return std::make_shared<lns::ComponentApps>(owner);
}

QString ObjectServer::lonWorksFolder() const { return m_core->folder; }
Instrumentation &ObjectServer::instrumentation() { return m_core->instrumentation; }
QChar ObjectServer::decimalSign() const { return m_core->decimalSign; }

void ObjectServer::setDecimalSign(QChar sign)
{
    // A digit as the sign would corrupt shown numbers: with "0", 1.5 would read "105". Such signs,
    // blanks and the null character fall back to the point.
    m_core->decimalSign = (sign.isNull() || sign.isDigit() || sign.isSpace()) ? QLatin1Char('.') : sign;
}

// Zero and negative values become 1 ms, so the unit stays positive.
void ObjectServer::setPollUnit(int ms) { m_core->pollUnitMs = ms < 1 ? 1 : ms; }
int ObjectServer::pollingCount() const { return m_core->pollingCount(); }

// ---- NetworkInterfaces -----------------------------------------------------

NetworkInterface::NetworkInterface(std::shared_ptr<detail::ServerCore> core, qint64 id) : m_core(std::move(core)), m_id(id) {}

QString NetworkInterface::Name() const
{
    const auto name = m_core->db("NetworkInterface").textOf("SELECT name FROM network_interfaces WHERE id = ?", m_id);
    if (!name)
        raise(kErrItemNotFound, QStringLiteral("The network interface no longer exists"), QStringLiteral("NetworkInterface"));
    return *name;
}

NetworkInterfaces::NetworkInterfaces(std::shared_ptr<detail::ServerCore> core) : m_core(std::move(core)) {}

int NetworkInterfaces::Count() const
{
    return static_cast<int>(m_core->db(kInterfaces).int64Of("SELECT COUNT(*) FROM network_interfaces").value_or(0));
}

std::shared_ptr<NetworkInterface> NetworkInterfaces::Item(int position) const
{
    m_core->instrumentation.hit(Member::NetworkInterfaces_Item, kInterfaces);
    const auto id = m_core->db(kInterfaces).int64Of("SELECT id FROM network_interfaces ORDER BY id LIMIT 1 OFFSET ?",
                                                    static_cast<qint64>(position - 1));
    // The position has to be tested although the query has already run: for position 0 the OFFSET
    // is -1, which SQLite treats as 0, so an ID may well have been found.
    if (position < 1 || !id)
        raise(kErrItemNotFound, QStringLiteral("There is no network interface %1").arg(position), QLatin1String(kInterfaces));
    return std::make_shared<NetworkInterface>(m_core, *id);
}

std::shared_ptr<NetworkInterface> NetworkInterfaces::Item(const QString &name) const
{
    m_core->instrumentation.hit(Member::NetworkInterfaces_Item, kInterfaces);
    const auto id = m_core->db(kInterfaces).int64Of("SELECT id FROM network_interfaces WHERE name = ?", name);
    if (!id)
        raise(kErrItemNotFound, QStringLiteral("There is no network interface \"%1\"").arg(name), QLatin1String(kInterfaces));
    return std::make_shared<NetworkInterface>(m_core, *id);
}

// Only blank names are refused; unlike the names of networks and subsystems, these may hold "/".
std::shared_ptr<NetworkInterface> NetworkInterfaces::Add(const QString &name)
{
    if (name.trimmed().isEmpty())
        raise(kErrInvalidArgument, QStringLiteral("A network interface needs a name"), QLatin1String(kInterfaces));
    sql::Database &db = m_core->db(kInterfaces);
    if (db.int64Of("SELECT id FROM network_interfaces WHERE name = ?", name))
        raise(kErrDuplicateName, QStringLiteral("The network interface \"%1\" exists already").arg(name), QLatin1String(kInterfaces));
    db.run("INSERT INTO network_interfaces(name) VALUES(?)", name);
    return std::make_shared<NetworkInterface>(m_core, db.lastInsertId());
}

void NetworkInterfaces::Remove(const QString &name)
{
    // Item() raises kErrItemNotFound for an unknown name, so nothing is deleted in that case.
    const qint64 id = Item(name)->id();
    m_core->db(kInterfaces).run("DELETE FROM network_interfaces WHERE id = ?", id);
    // Otherwise ActiveRemoteInterface() would go on returning an object whose row is gone and
    // whose Name() fails.
    if (m_core->activeInterface == id)
        m_core->activeInterface = 0;
}

} // namespace lns
