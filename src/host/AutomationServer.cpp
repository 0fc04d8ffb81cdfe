/*
 * Serves the plug-in's automation objects on the session bus through one virtual object that
 * receives the calls for "/" and every path below it. A call enters in handleMessage, which either
 * queues it while a command runs or passes it to dispatch; from there it makes an object or
 * reaches one through callObject and invoke, and its answer leaves through reply. The object map
 * ties each object to the bus name of the client that made it, so a departing client's objects can
 * be released. An object is destroyed only when no call is active on it, and the answer goes out
 * before that. If no director makes an object in time, or the bus is lost, the server asks the
 * context to end the plug-in, provided no instance and no visible window remains.
 */
#include "host/AutomationServer.h"

#include "host/Identity.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "host/fMain.h"
#include "platform/Error.h"
#include "platform/PrintableText.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMetaType>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using identity::kErrorPrefix;
using identity::kFactoryInterface;
using identity::kObjectInterface;
using identity::kObjectPathPrefix;

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kErrInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kErrUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kErrUnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString kErrUnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString kErrAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString kErrFailed = QStringLiteral("org.freedesktop.DBus.Error.Failed");
// Path and interface of signals the bus library makes inside this process; the constructor listens
// there for "Disconnected".
const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");

// An integer argument of any D-Bus width.
std::optional<qint64> integerOf(const QVariant &value)
{
    // The switch goes by the type that arrived, not by what QVariant could convert, so a boolean,
    // a double or the text "5" yields no number.
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
        return qint64(value.toUInt());
    case QMetaType::ULongLong:
        // Values above 2^63 - 1 would turn negative in the signed result, so they count as no
        // number.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value.toULongLong());
    default:
        return std::nullopt;
    }
}

// Narrows an integer by range check instead of by cast: 40000 asked for as 16 bits gives nothing,
// where a plain cast would wrap to -25536.
template <typename Int>
std::optional<Int> fitting(const QVariant &value)
{
    const std::optional<qint64> number = integerOf(value);
    if (!number || *number < std::numeric_limits<Int>::min() || *number > std::numeric_limits<Int>::max())
        return std::nullopt;
    return Int(*number);
}

// A value that does not fit the member's type.
struct BadArgument
{
    // Text for the caller; callObject catches the exception and sends this with the InvalidArgs
    // error.
    QString message;
};

// Takes a real D-Bus boolean only; the integer 1 is refused, not read as true. The name appears
// just in the error text.
bool booleanOf(const QVariant &value, const char *name)
{
    if (value.metaType().id() != QMetaType::Bool)
        throw BadArgument{QStringLiteral("%1 takes a boolean").arg(QLatin1String(name))};
    return value.toBool();
}

QString textOf(const QVariant &value, const char *name)
{
    if (value.metaType().id() != QMetaType::QString)
        throw BadArgument{QStringLiteral("%1 takes a string").arg(QLatin1String(name))};
    return value.toString();
}

// The width sent does not matter, only the value: a 64-bit 300 is accepted, 3000000000 is refused
// because it exceeds 2147483647.
std::int32_t int32Of(const QVariant &value, const char *name)
{
    const std::optional<std::int32_t> number = fitting<std::int32_t>(value);
    if (!number)
        throw BadArgument{QStringLiteral("%1 takes a 32-bit integer").arg(QLatin1String(name))};
    return *number;
}

// The properties of LNSPlugInAPI: name, D-Bus type and accessors.
struct PropertyBinding
{
    const char *name;
    // Used for the introspection XML only. The check of an incoming value sits in the setter, so
    // the two have to be kept in step.
    const char *signature;
    QVariant (*get)(const LNSPlugInAPI &object);
    // Throws BadArgument on a value of the wrong type, before the object is touched.
    void (*set)(LNSPlugInAPI &object, const QVariant &value);
};

// The member's name serves three times: as the D-Bus name, as the getter and, with "set" pasted in
// front, as the setter. The lambdas capture nothing, which lets them become plain function
// pointers.
#define KAL_BOOL_PROPERTY(member)                                                                                     \
    PropertyBinding                                                                                                   \
    {                                                                                                                 \
        #member, "b", [](const LNSPlugInAPI &o) { return QVariant(o.member()); },                                      \
            [](LNSPlugInAPI &o, const QVariant &v) { o.set##member(booleanOf(v, #member)); }                          \
    }
// The setter is passed separately because pasting does not fit every name: networkName would give
// setnetworkName, while the method is setNetworkName.
#define KAL_TEXT_PROPERTY(member, setter)                                                                             \
    PropertyBinding                                                                                                   \
    {                                                                                                                 \
        #member, "s", [](const LNSPlugInAPI &o) { return QVariant(o.member()); },                                      \
            [](LNSPlugInAPI &o, const QVariant &v) { o.setter(textOf(v, #member)); }                                   \
    }
// The cast to qint32 fixes the type that goes on the bus, so that it matches the "i" announced
// here whatever integer type the getter returns.
#define KAL_INT_PROPERTY(member)                                                                                      \
    PropertyBinding                                                                                                   \
    {                                                                                                                 \
        #member, "i", [](const LNSPlugInAPI &o) { return QVariant(qint32(o.member())); },                              \
            [](LNSPlugInAPI &o, const QVariant &v) { o.set##member(int32Of(v, #member)); }                            \
    }

// The one list behind Get, Set, GetAll and the introspection XML; a property added here appears in
// all four. The names are part of the bus interface, including their mixed capitals.
const PropertyBinding kProperties[] = {
    KAL_BOOL_PROPERTY(Visible),
    KAL_TEXT_PROPERTY(networkName, setNetworkName),
    KAL_TEXT_PROPERTY(NetworkInterfaceName, setNetworkInterfaceName),
    KAL_BOOL_PROPERTY(Remote),
    KAL_INT_PROPERTY(Height),
    KAL_INT_PROPERTY(Width),
    KAL_INT_PROPERTY(Left),
    KAL_BOOL_PROPERTY(Minimized),
    KAL_TEXT_PROPERTY(ManufacturerID, setManufacturerID),
    KAL_TEXT_PROPERTY(ManufacturerName, setManufacturerName),
    KAL_TEXT_PROPERTY(LcaVersion, setLcaVersion),
    KAL_TEXT_PROPERTY(Version, setVersion),
    KAL_INT_PROPERTY(Top),
    KAL_TEXT_PROPERTY(Name, setName),
    KAL_TEXT_PROPERTY(DevelopmentProgramId, setDevelopmentProgramId),
};

#undef KAL_BOOL_PROPERTY
#undef KAL_TEXT_PROPERTY
#undef KAL_INT_PROPERTY

// The comparison is exact and case-sensitive, so "height" does not find "Height". Null means there
// is no such property, and invoke answers that with UnknownProperty.
const PropertyBinding *propertyNamed(const QString &name)
{
    for (const PropertyBinding &property : kProperties)
        if (name == QLatin1String(property.name))
            return &property;
    return nullptr;
}

// Builds the D-Bus name of an automation error: 20005 becomes the prefix plus "20005", and -5
// becomes the prefix plus "_5". errorLine turns this back for the log.
QString errorName(long number)
{
    // Error names take letters, digits and underscores only.
    return identity::kErrorPrefix +
           (number < 0 ? QStringLiteral("_") + QString::number(-qint64(number)) : QString::number(number));
}

// The object number of a path "/LNSPlugInAPI/<n>", or 0. The path must name
// the object exactly as it was handed out: "/LNSPlugInAPI/01" is no object.
quint64 objectIdOf(const QString &path)
{
    if (!path.startsWith(identity::kObjectPathPrefix))
        return 0;
    const QString number = path.mid(identity::kObjectPathPrefix.size());
    bool ok = false;
    const quint64 id = number.toULongLong(&ok);
    // An empty tail, other text or a number beyond 64 bits leaves ok false. Writing the number out
    // again and comparing catches spellings that parse but differ from the path handed out.
    return ok && QString::number(id) == number ? id : 0;
}

// An argument of a call as the log shows it.
QString shownArgument(const QVariant &argument)
{
    // The value of a property write arrives wrapped in a D-Bus variant; one layer is taken off so
    // that the log shows the value itself.
    const QVariant value = argument.metaType() == QMetaType::fromType<QDBusVariant>()
                               ? qvariant_cast<QDBusVariant>(argument).variant()
                               : argument;
    // The quotes keep the text "5" apart from the number 5 in the log.
    if (value.metaType().id() == QMetaType::QString)
        return QLatin1Char('"') + platform::printable(value.toString()) + QLatin1Char('"');
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (const std::optional<qint64> number = integerOf(value))
        return QString::number(*number);
    // Any other type, such as a double or an array, is shown by its type name alone, for example
    // <double>.
    return QStringLiteral("<%1>").arg(QLatin1String(value.typeName()));
}

// The arguments of a call the log shows; the rest is "...".
constexpr qsizetype kShownArguments = 8;

// A director's call as one line of the log: caller, object, member and
// arguments. Reading properties makes no line.
QString callLine(const QDBusMessage &message)
{
    const QString member = message.member();
    const QVariantList args = message.arguments();
    const bool property = message.interface() == kPropertiesInterface;
    // The empty string tells handleMessage to log nothing. This covers Get and GetAll, and any
    // other member of the properties interface except Set.
    if (property && member != QLatin1String("Set"))
        return QString();
    QString call;
    // A well-formed Set carries interface, property and value, and is shown as, say, "set Height =
    // 300". With another argument count it is logged below like a method call.
    if (property && args.size() == 3) {
        call = QStringLiteral("set %1 = %2").arg(platform::printable(args.at(1).toString()), shownArgument(args.at(2)));
    } else {
        // Ten arguments are shown as the first eight followed by "...", so a call with a long
        // argument list still makes a short line.
        QStringList shown;
        for (const QVariant &argument : args.mid(0, kShownArguments))
            shown << shownArgument(argument);
        if (args.size() > kShownArguments)
            shown << QStringLiteral("...");
        call = QStringLiteral("%1(%2)").arg(platform::printable(member), shown.join(QStringLiteral(", ")));
    }
    // All three texts go into a single arg call, which replaces the markers in one pass; a "%2"
    // inside a client's text is therefore not taken for a marker.
    return QStringLiteral("call from %1 %2 %3")
        .arg(platform::printable(message.service()), platform::printable(message.path()), call);
}

// An error answer as one line of the log: an automation error by its number.
QString errorLine(const QDBusMessage &answer)
{
    // An error with our prefix is logged by number alone, so the prefix plus "_5" reads "error
    // -5"; a standard D-Bus error keeps its full name.
    QString error = answer.errorName();
    if (error.startsWith(kErrorPrefix))
        error = error.mid(kErrorPrefix.size()).replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("error %1: %2").arg(platform::printable(error), platform::printable(answer.errorMessage()));
}

QString objectInterfaceXml()
{
    // The types listed are what a client should send; invoke is more lenient and takes integers of
    // other widths as long as the value fits.
    QString xml = QStringLiteral("  <interface name=\"%1\">\n"
                                 "    <method name=\"SendCommand\">\n"
                                 "      <arg name=\"commandId\" type=\"i\" direction=\"in\"/>\n"
                                 "      <arg name=\"objectClassId\" type=\"n\" direction=\"in\"/>\n"
                                 "      <arg name=\"objectName\" type=\"s\" direction=\"in\"/>\n"
                                 "    </method>\n"
                                 "    <method name=\"Release\"/>\n")
                      .arg(identity::kObjectInterface);
    // Built from the same table that serves the properties, so the description lists exactly the
    // names that Get and Set know.
    for (const PropertyBinding &property : kProperties)
        xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"readwrite\"/>\n")
                   .arg(QLatin1String(property.name), QLatin1String(property.signature));
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

} // namespace

AutomationServer::AutomationServer(PlugInContext &context, const QDBusConnection &connection, QObject *parent)
    : QDBusVirtualObject(parent),
      m_context(context),
      m_connection(connection),
      m_watcher(new QDBusServiceWatcher(this))
{
    // The watcher reports only names that were added to it, which watchOwner does for a client's
    // first object. Only a name's disappearance is of interest here, hence the watch mode.
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationServer::clientGone);
    // Held calls run once the command has returned, on the next turn of the loop.
    connect(&m_context, &PlugInContext::idle, this, &AutomationServer::runHeldCalls, Qt::QueuedConnection);
    // The bus library reports a lost connection as this local signal.
    m_connection.connect(QString(), kLocalPath, kLocalInterface, QStringLiteral("Disconnected"), this,
                         SLOT(connectionLost()));
    // createObject makes its objects through this function. It captures the server, so it must not
    // be called once the server is gone.
    m_makeObject = [this] { return std::make_unique<LNSPlugInAPI>(m_context); };
}

AutomationServer::~AutomationServer()
{
    // Set only at the end of a successful start; a start that failed has already taken back what
    // it registered.
    if (m_registered) {
        // The name is given up before the object tree, so that a director looking for the plug-in
        // by name stops finding it first.
        m_connection.unregisterService(identity::kProgId);
        m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    }
    // Objects still held when the server goes are released in creation order.
    while (!m_objects.empty())
        m_objects.erase(m_objects.begin());
}

// Connects in a fixed order: check the bus, register the object tree, then take the name. As soon
// as the name is ours a director may call, and by then the tree has to be there to answer. On
// failure the cause goes to reason, which may be null.
bool AutomationServer::start(QString *reason)
{
    if (!m_connection.isConnected()) {
        if (reason)
            *reason = QStringLiteral("no session bus: %1").arg(m_connection.lastError().message());
        return false;
    }
    // SubPath routes calls for all paths below "/" to this object too, so automation objects need
    // no registration of their own when they come and go.
    if (!m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)) {
        if (reason)
            *reason = QStringLiteral("cannot register the object tree: %1").arg(m_connection.lastError().message());
        return false;
    }
    if (!m_connection.registerService(identity::kProgId)) {
        if (reason)
            *reason = QStringLiteral("cannot take the bus name %1: %2").arg(identity::kProgId, whyNameNotTaken());
        // Undoes the registration above, so a failed start leaves no object tree on the
        // connection.
        m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        return false;
    }
    m_registered = true;
    return true;
}

QString AutomationServer::whyNameNotTaken() const
{
    // A name that is served already is no error of the bus: who serves it
    // is the reason, with its process where the bus tells it.
    QDBusConnectionInterface *bus = m_connection.interface();
    // Without a bus interface the default reply is not valid, and the code falls through to the
    // connection's last error.
    const QDBusReply<QString> owner = bus ? bus->serviceOwner(identity::kProgId) : QDBusReply<QString>();
    // If the owner is our own connection, there is no other process to blame, and the bus error is
    // reported instead.
    if (owner.isValid() && owner.value() != m_connection.baseService()) {
        // The process number is an extra: if the bus does not tell it, the message names the bus
        // connection alone.
        const QDBusReply<uint> process = bus->servicePid(owner.value());
        if (process.isValid())
            return QStringLiteral("another process serves it (process %1, bus connection %2)")
                .arg(process.value())
                .arg(owner.value());
        return QStringLiteral("another process serves it (bus connection %1)").arg(owner.value());
    }
    const QString error = m_connection.lastError().message();
    return error.isEmpty() ? QStringLiteral("the bus refused it") : error;
}

// An object released during a call stays in the map until the call returns; it no longer counts
// here.
int AutomationServer::objectCount() const
{
    int count = 0;
    for (const auto &[id, entry] : m_objects)
        if (!entry.released)
            ++count;
    return count;
}

// Returning false leaves a message to the bus library; true means that this server answers it, now
// or later.
bool AutomationServer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    Q_UNUSED(connection);
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Introspection and ping are the bus library's own.
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable") ||
        message.interface() == QLatin1String("org.freedesktop.DBus.Peer"))
        return false;

    // Calls still in the queue count as busy too. Between the end of a command and the queued run
    // of runHeldCalls the context is idle, and a new call would otherwise overtake the older ones.
    const bool busy = m_context.busy() || !m_held.empty();
    const QString line = callLine(message);
    if (!line.isEmpty())
        m_context.log(busy ? line + QStringLiteral(" - waits for the running command") : line);
    if (busy) {
        // The copy outlives this function. Marking the reply as delayed tells the bus library that
        // the answer comes later, from reply.
        QDBusMessage held = message;
        held.setDelayedReply(true);
        m_held.push_back(held);
        return true;
    }
    dispatch(message);
    return true;
}

// Runs the waiting calls in the order they arrived.
void AutomationServer::runHeldCalls()
{
    // All conditions are checked again in each round, because a dispatched call may start a
    // command or end the plug-in. Whatever is left then stays in the queue; after a command, the
    // next idle signal resumes it.
    while (!m_held.empty() && !m_context.busy() && !m_context.ended()) {
        const QDBusMessage message = m_held.front();
        // Taken out before it runs: dispatch may bring in events that change the queue, for
        // instance clientGone removing entries, and a later pop could then hit a different call.
        m_held.pop_front();
        dispatch(message);
    }
}

// The common exit for answers, so that every error sent from here also gets its line in the log.
void AutomationServer::reply(const QDBusMessage &answer)
{
    if (answer.type() == QDBusMessage::ErrorMessage)
        m_context.log(errorLine(answer));
    // A default-constructed message has neither a destination nor a type and is not sent.
    // createObject passes one if the factory returns null without throwing.
    if (!answer.service().isEmpty() || answer.type() != QDBusMessage::InvalidMessage)
        m_connection.send(answer);
}

// Routes by path: "/" is the factory and knows only CreateObject; other paths have to name a live
// object that belongs to the caller.
void AutomationServer::dispatch(const QDBusMessage &message)
{
    const QString path = message.path();
    if (path == QLatin1String("/")) {
        // D-Bus lets a caller leave out the interface, so an empty one is accepted as well.
        if (message.member() == QLatin1String("CreateObject") &&
            (message.interface().isEmpty() || message.interface() == kFactoryInterface)) {
            if (!message.arguments().isEmpty()) {
                reply(message.createErrorReply(kErrInvalidArgs, QStringLiteral("CreateObject takes no arguments")));
                return;
            }
            createObject(message);
            return;
        }
        reply(message.createErrorReply(kErrUnknownMethod,
                                       QStringLiteral("No method %1 on %2").arg(message.member(), path)));
        return;
    }
    const quint64 id = objectIdOf(path);
    const auto found = m_objects.find(id);
    // An object already released but still finishing a call is treated as gone, so no further call
    // can start on it.
    if (id == 0 || found == m_objects.end() || found->second.released) {
        reply(message.createErrorReply(kErrUnknownObject, QStringLiteral("No object at %1").arg(path)));
        return;
    }
    // For an incoming call, service() is the sender's bus name. It was stored when the object was
    // made, so only the connection that created an object can use it.
    if (found->second.owner != message.service()) {
        reply(message.createErrorReply(kErrAccessDenied,
                                       QStringLiteral("%1 belongs to another client").arg(path)));
        return;
    }
    callObject(id, message);
}

void AutomationServer::createObject(const QDBusMessage &message)
{
    // Making the object may pump the event loop: the wait for a first object
    // may run out meanwhile, and another CreateObject may come in.
    ++m_making;
    // Exactly one of the two gets filled: the object on success, or the error answer when the
    // factory throws.
    std::unique_ptr<LNSPlugInAPI> object;
    QDBusMessage failure;
    try {
        object = m_makeObject();
    } catch (const platform::Error &error) {
        failure = message.createErrorReply(errorName(error.number()), error.description());
    } catch (const std::exception &error) {
        failure = message.createErrorReply(kErrFailed, QString::fromLocal8Bit(error.what()));
    }
    // Lowered before unclaimedTimeUp can be called below; that function would otherwise still see
    // an object being made and put off the decision again.
    --m_making;
    if (!object) {
        reply(failure);
        // No object: the plug-in is not claimed, and a wait that ran out
        // meanwhile ends it now.
        if (m_unclaimedDue)
            unclaimedTimeUp();
        return;
    }
    // Stays set even after the object is released, which turns the wait for a first director off
    // for good.
    m_claimed = true;
    // Numbers count upwards and are not handed out again, so a path a client kept after its
    // release does not come to mean a newer object.
    const quint64 id = m_nextId++;
    const QString owner = message.service();
    // Asked before the new entry goes in; afterwards the client would own at least that one and
    // the answer would be false every time.
    const bool firstOfClient = std::none_of(m_objects.begin(), m_objects.end(),
                                            [&owner](const auto &item) { return item.second.owner == owner; });
    m_objects.emplace(id, Entry{std::move(object), owner, 0, false});
    if (firstOfClient && !owner.isEmpty())
        watchOwner(owner);
    // The path sent here, the prefix plus the plain decimal number, is the exact form objectIdOf
    // accepts later.
    reply(message.createReply(QVariant::fromValue(QDBusObjectPath(kObjectPathPrefix + QString::number(id)))));
}

// Makes sure the objects of a client are released when it leaves the bus, even if it left before
// the watch began.
void AutomationServer::watchOwner(const QString &owner)
{
    m_watcher->addWatchedService(owner);
    // The client may have left before the watch was in place (while its
    // call waited for a command, or just after sending it): the bus answers
    // in order, so once it says the name has an owner, its leaving is
    // reported; when it says there is none, the client is gone already.
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!bus)
        return;
    // Asked asynchronously, so the server does not block on the bus while it is still handling
    // CreateObject.
    auto *answer = new QDBusPendingCallWatcher(bus->asyncCall(QStringLiteral("NameHasOwner"), owner), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<bool> present = *call;
        // Only a clear "no owner" releases the objects; a failed query leaves them alone. If the
        // watcher reports the same departure too, the second clientGone finds nothing left to do.
        if (present.isValid() && !present.value())
            clientGone(owner);
    });
}

// Runs one call on an object, turns exceptions into error answers and carries out a release that
// became due meanwhile.
void AutomationServer::callObject(quint64 id, const QDBusMessage &message)
{
    // The reference stays valid during the call, since release is called only for entries whose
    // count of active calls is zero.
    Entry &entry = m_objects.at(id);
    // Protects the object while it works. If its client vanishes during SendCommand,
    // releaseObjectsOf sees the count at 1 and only marks the entry; the object is destroyed
    // below, once the call has returned.
    ++entry.activeCalls;
    bool releaseAfter = false;
    QDBusMessage answer;
    try {
        answer = invoke(*entry.object, message, releaseAfter);
    } catch (const BadArgument &bad) {
        answer = message.createErrorReply(kErrInvalidArgs, bad.message);
    } catch (const platform::Error &error) {
        answer = message.createErrorReply(errorName(error.number()), error.description());
    } catch (const std::exception &error) {
        answer = message.createErrorReply(kErrFailed, QString::fromLocal8Bit(error.what()));
    }
    --entry.activeCalls;
    // The answer goes out before a release can end the plug-in.
    reply(answer);
    if (releaseAfter)
        entry.released = true;
    // True after the client's own Release, or when the client or the bus went away during the
    // call. With nested calls the outermost one does it. The entry is gone afterwards and must not
    // be touched.
    if (entry.released && entry.activeCalls == 0)
        release(id);
}

// Checks the arguments and carries out the call. Failures come back as an error answer or as an
// exception that callObject translates. The release flag only announces the wish, because the
// object is still in use here.
QDBusMessage AutomationServer::invoke(LNSPlugInAPI &object, const QDBusMessage &message, bool &release)
{
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();

    if (interface == kPropertiesInterface) {
        if (member == QLatin1String("GetAll")) {
            if (args.size() != 1)
                throw BadArgument{QStringLiteral("GetAll takes the interface name")};
            QVariantMap all;
            // An interface name that is not ours gives an empty map, unlike Get and Set, which
            // answer with an error.
            if (args.at(0).toString().isEmpty() || args.at(0).toString() == kObjectInterface)
                for (const PropertyBinding &property : kProperties)
                    all.insert(QLatin1String(property.name), property.get(object));
            return message.createReply(QVariant::fromValue(all));
        }
        const bool get = member == QLatin1String("Get");
        const bool set = member == QLatin1String("Set");
        if (!get && !set)
            return message.createErrorReply(kErrUnknownMethod, QStringLiteral("No method %1").arg(member));
        // Get takes interface and property, Set a value in addition. The property name has to be a
        // string, as it is looked up next.
        if (args.size() != (get ? 2 : 3) || args.at(1).metaType().id() != QMetaType::QString)
            throw BadArgument{QStringLiteral("%1 takes the interface and property names%2")
                                  .arg(member, set ? QStringLiteral(" and a value") : QString())};
        const QString wantedInterface = args.at(0).toString();
        const PropertyBinding *property = propertyNamed(args.at(1).toString());
        if (!property || (!wantedInterface.isEmpty() && wantedInterface != kObjectInterface))
            return message.createErrorReply(kErrUnknownProperty,
                                            QStringLiteral("No property %1").arg(args.at(1).toString()));
        // The properties interface defines the result of Get as a variant, so the value is
        // wrapped; returned bare, it would have the wrong signature.
        if (get)
            return message.createReply(QVariant::fromValue(QDBusVariant(property->get(object))));
        // If the third argument is not a D-Bus variant, the cast yields an empty value, which the
        // setter's type check refuses as a bad argument.
        property->set(object, qvariant_cast<QDBusVariant>(args.at(2)).variant());
        return message.createReply();
    }

    if (!interface.isEmpty() && interface != kObjectInterface)
        return message.createErrorReply(kErrUnknownMethod, QStringLiteral("No interface %1").arg(interface));
    if (member == QLatin1String("SendCommand")) {
        if (args.size() != 3)
            throw BadArgument{QStringLiteral("SendCommand takes commandId, objectClassId and objectName")};
        // All three arguments are checked before the command starts, so a bad one cannot leave a
        // command half done.
        const std::int32_t commandId = int32Of(args.at(0), "commandId");
        const std::optional<std::int16_t> objectClassId = fitting<std::int16_t>(args.at(1));
        if (!objectClassId)
            throw BadArgument{QStringLiteral("objectClassId takes a 16-bit integer")};
        const QString objectName = textOf(args.at(2), "objectName");
        // Runs to its end before the answer is made; an automation error thrown inside therefore
        // reaches the director as the answer to this very call.
        object.SendCommand(commandId, *objectClassId, objectName);
        return message.createReply();
    }
    if (member == QLatin1String("Release")) {
        if (!args.isEmpty())
            throw BadArgument{QStringLiteral("Release takes no arguments")};
        // callObject acts on this after the answer has been sent; destroying the object here would
        // pull it away from under its own call.
        release = true;
        return message.createReply();
    }
    return message.createErrorReply(kErrUnknownMethod, QStringLiteral("No method %1").arg(member));
}

// Takes the entry out of the map and destroys its object. The caller has to make sure that no call
// is active on it; an unknown number is ignored.
void AutomationServer::release(quint64 id)
{
    const auto found = m_objects.find(id);
    if (found == m_objects.end())
        return;
    // A copy, because the entry that holds the name is erased before the name is needed again.
    const QString owner = found->second.owner;
    // Destroying the object may end the plug-in; the map is consistent first.
    std::unique_ptr<LNSPlugInAPI> object = std::move(found->second.object);
    m_objects.erase(found);
    // Looked up after the erase, so only the client's other objects count. The watch ends with the
    // last of them, the counterpart to firstOfClient in createObject.
    const bool ownerHoldsMore = std::any_of(m_objects.begin(), m_objects.end(),
                                            [&owner](const auto &item) { return item.second.owner == owner; });
    if (!ownerHoldsMore && !owner.isEmpty())
        m_watcher->removeWatchedService(owner);
    // The last step on purpose: nothing of the server is used after the destructor has run.
    object.reset();
}

void AutomationServer::clientGone(const QString &client)
{
    // Held calls of the client have nobody to answer to.
    std::erase_if(m_held, [&client](const QDBusMessage &message) { return message.service() == client; });
    // Objects are let go as if the client had called Release on each of them.
    releaseObjectsOf([&client](const Entry &entry) { return entry.owner == client; });
}

void AutomationServer::releaseObjectsOf(const std::function<bool(const Entry &)> &whose)
{
    // The numbers are collected first, since release erases from the map and would upset a loop
    // running over it.
    std::vector<quint64> ids;
    for (auto &[id, entry] : m_objects)
        if (whose(entry) && !entry.released)
            ids.push_back(id);
    for (const quint64 id : ids) {
        const auto found = m_objects.find(id);
        // Releasing one object may have ended the plug-in and with it the rest.
        if (found == m_objects.end())
            continue;
        // Marked in either case: an idle object goes at once, a busy one when callObject sees the
        // mark after its call.
        found->second.released = true;
        if (found->second.activeCalls == 0)
            release(id);
    }
}

void AutomationServer::connectionLost()
{
    // Nobody is left to answer or to let go: every director has left.
    m_held.clear();
    // With the connection gone the watcher can no longer report departures one by one, so the
    // objects of all owners are released here.
    releaseObjectsOf([](const Entry &) { return true; });
    // A plug-in that held no object (or whose objects were gone before) has
    // no last release to end it; a shown window stays for its user, and an
    // object still in a call ends the plug-in once the call has returned.
    endIfNobodyHolds();
}

// Starts the wait for a first director, or starts it afresh when called again. The deadline
// decides whether the time is up; the timer only wakes the check.
void AutomationServer::endIfUnclaimedAfter(std::chrono::milliseconds wait)
{
    m_unclaimedWait = wait;
    m_unclaimedDeadline = QDeadlineTimer(wait, Qt::PreciseTimer);
    m_unclaimedDue = false;
    // Created once and reused, so that timeout stays connected a single time however often the
    // wait is restarted.
    if (!m_unclaimedTimer) {
        // A coarse timer (what a single shot of two seconds and more gets)
        // may fire a twentieth of its time early.
        m_unclaimedTimer = new QTimer(this);
        m_unclaimedTimer->setSingleShot(true);
        m_unclaimedTimer->setTimerType(Qt::PreciseTimer);
        connect(m_unclaimedTimer, &QTimer::timeout, this, &AutomationServer::unclaimedTimeUp);
    }
    m_unclaimedTimer->start(wait);
}

// Called by the timer, and by createObject when an attempt failed after the time had run out.
void AutomationServer::unclaimedTimeUp()
{
    // Once a director has made an object, its last release ends the plug-in.
    if (m_claimed)
        return;
    // With 0.4 ms left the timer starts again for 1 ms. Rounding down would give 0 and wake the
    // check again before the deadline.
    if (!m_unclaimedDeadline.hasExpired()) {
        // Early: wait for the rest, rounded up to whole milliseconds.
        m_unclaimedTimer->start(std::max(std::chrono::milliseconds(1),
                                         std::chrono::ceil<std::chrono::milliseconds>(
                                             m_unclaimedDeadline.remainingTimeAsDuration())));
        return;
    }
    // An object being made decides once it is made or has failed.
    m_unclaimedDue = m_making > 0;
    // createObject finds the flag when its attempt fails and calls back here; if the attempt
    // succeeds, m_claimed makes the flag meaningless.
    if (m_unclaimedDue)
        return;
    m_context.log(QStringLiteral("no director made an object within %1 ms").arg(m_unclaimedWait.count()));
    endIfNobodyHolds();
}

// Asks for the end only if no instance is counted and no main window is visible. A main window
// that is not loaded comes back as null and counts as not visible.
void AutomationServer::endIfNobodyHolds()
{
    const fMain *main = m_context.loadedMain();
    if (m_context.host.InstanceCount == 0 && !(main && main->Visible()))
        m_context.requestEnd(PlugInContext::EndRequest::LastRelease);
}

// Supplies the inner XML for a path, which the bus library wraps into its introspection answer. An
// empty string means there is nothing to describe.
QString AutomationServer::introspect(const QString &path) const
{
    if (path == QLatin1String("/"))
        return QStringLiteral("  <interface name=\"%1\">\n"
                              "    <method name=\"CreateObject\">\n"
                              "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
                              "    </method>\n"
                              "  </interface>\n"
                              "  <node name=\"LNSPlugInAPI\"/>\n")
            .arg(kFactoryInterface);
    // The prefix without its closing slash is the parent node; its children are the numbers of the
    // objects not yet released.
    if (path == kObjectPathPrefix.chopped(1)) {
        QString nodes;
        for (const auto &[id, entry] : m_objects)
            if (!entry.released)
                nodes += QStringLiteral("  <node name=\"%1\"/>\n").arg(id);
        return nodes;
    }
    const quint64 id = objectIdOf(path);
    const auto found = m_objects.find(id);
    // A released object is hidden here just as dispatch refuses calls to it, even while its last
    // call is still running.
    if (found == m_objects.end() || found->second.released)
        return QString();
    return objectInterfaceXml();
}
