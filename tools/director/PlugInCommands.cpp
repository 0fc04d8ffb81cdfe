// The director's commands that drive the plug-in through its automation
// server on the session bus.

#include "Commands.h"
#include "PlugInClient.h"

#include <QCommandLineOption>

#include <limits>

namespace director {

namespace {

// LNS object type of an application device.
constexpr std::int16_t kAppDeviceType = 7;
// configure() sends this ID together with kAppDeviceType, so `call send 13 7 <path>` passes the
// same pair through callPlugIn().
constexpr std::int32_t kConfigure = 13;

// Built anew for each use: once to register the option and again when connect() asks the parser
// for it. The parser matches by name, so both uses must come from this one function.
QCommandLineOption interfaceOption()
{
    return QCommandLineOption(QStringLiteral("interface"),
                              QStringLiteral("Network interface of a remote server (\"Internet\": over IP)."),
                              QStringLiteral("name"));
}

QCommandLineOption remoteOption()
{
    return QCommandLineOption(QStringLiteral("remote"), QStringLiteral("Switch the plug-in's object server to remote."));
}

// Registered for `call` only; configure() takes its network from the first argument instead.
QCommandLineOption openOption()
{
    return QCommandLineOption(QStringLiteral("open"), QStringLiteral("Open this network before the operation."),
                              QStringLiteral("network"));
}

// A command that calls PlugInObject::connect() must list both of these options, since connect()
// asks the parser for each.
QList<QCommandLineOption> configureOptions()
{
    return {interfaceOption(), remoteOption()};
}

QList<QCommandLineOption> callOptions()
{
    return {interfaceOption(), remoteOption(), openOption()};
}

// One automation object for the life of a command; released when it goes,
// also when the command fails.
class PlugInObject
{
public:
    // When createObject() throws, no PlugInObject exists and its destructor does not run, so
    // release() is not called for a path that was never obtained.
    explicit PlugInObject(PlugInClient &client) : m_client(client), m_path(client.createObject()) {}
    ~PlugInObject()
    {
        // A destructor is noexcept by default: an exception leaving it would end the director
        // through std::terminate, and would hide the error that is already unwinding a failed
        // command.
        try {
            m_client.release(m_path);
        } catch (const std::exception &) {
            // The plug-in went already; leaving the bus releases the object too.
        }
    }
    // A copy would hold the same path and release the object a second time.
    PlugInObject(const PlugInObject &) = delete;
    PlugInObject &operator=(const PlugInObject &) = delete;

    const QString &path() const { return m_path; }

    // The connection options of the command: interface name and remote flag.
    void connect(const QCommandLineParser &parser)
    {
        // An option that is not given sends nothing, so the object keeps its own value for that
        // property.
        if (parser.isSet(interfaceOption()))
            m_client.set(m_path, QStringLiteral("NetworkInterfaceName"), parser.value(interfaceOption()));
        if (parser.isSet(remoteOption()))
            m_client.set(m_path, QStringLiteral("Remote"), true);
    }

private:
    // Held by reference: the client must be declared before the object, as both commands do, so
    // that it is destroyed after the destructor's release().
    PlugInClient &m_client;
    QString m_path;
};

int configure(const CommandCall &call)
{
    const QString network = call.arguments.at(0);
    const QString path = call.arguments.at(1);
    PlugInClient client;
    client.ensureRunning();
    PlugInObject object(client);
    // The connection properties go out before networkName, because setting that name is what opens
    // the network.
    object.connect(call.parser);
    client.set(object.path(), QStringLiteral("networkName"), network);
    client.sendCommand(object.path(), kConfigure, kAppDeviceType, path);
    client.set(object.path(), QStringLiteral("Visible"), true);
    // Reached only when none of the calls above threw. The object is released after this line, as
    // the function returns.
    call.session.out() << "Configuring \"" << field(path) << "\" of network \"" << field(network) << "\"\n";
    return 0;
}

int callPlugIn(const CommandCall &call)
{
    const QString operation = call.arguments.at(0);
    const QStringList rest = call.arguments.mid(1);
    // Demands the exact number of words after the operation: `call set Height` leaves one in
    // `rest` where two are needed, and ends with "call set takes a property name and a value".
    const auto needs = [&](qsizetype count, const char *usage) {
        if (rest.size() != count)
            throw UsageError(QStringLiteral("call %1 takes %2").arg(operation, QLatin1String(usage)));
    };
    // This check comes first because the rest.at() calls below rely on the counts it establishes.
    if (operation == QLatin1String("get"))
        needs(1, "a property name");
    else if (operation == QLatin1String("set"))
        needs(2, "a property name and a value");
    else if (operation == QLatin1String("send"))
        needs(3, "a command ID, an object type and an object path");
    else
        throw UsageError(QStringLiteral("call takes get, set or send, not \"%1\"").arg(operation));
    // Check the words before anything reaches the plug-in.
    QVariant value;
    // propertyType() gives 0 for an unknown name. For `set`, the name goes to propertyValue()
    // together with the text.
    if (operation == QLatin1String("get") && !propertyType(rest.at(0)))
        throw UsageError(QStringLiteral("the plug-in has no property \"%1\"").arg(rest.at(0)));
    if (operation == QLatin1String("set"))
        value = propertyValue(rest.at(0), rest.at(1));
    // Both are int, wide enough for either range. The limits given to number() keep the later cast
    // to int16_t exact: 40000 lies above 32767 and would otherwise turn into -25536.
    int commandId = 0;
    int objectType = 0;
    if (operation == QLatin1String("send")) {
        commandId = number(rest.at(0), "the command ID", std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
        objectType = number(rest.at(1), "the object type", std::numeric_limits<std::int16_t>::min(),
                            std::numeric_limits<std::int16_t>::max());
    }

    // From here on the plug-in may be started, so a usage error thrown above leaves it untouched.
    PlugInClient client;
    client.ensureRunning();
    PlugInObject object(client);
    object.connect(call.parser);
    if (call.parser.isSet(openOption()))
        client.set(object.path(), QStringLiteral("networkName"), call.parser.value(openOption()));

    // Each result is printed once it is known: a call that fails leaves
    // nothing half-printed.
    QTextStream &out = call.session.out();
    if (operation == QLatin1String("get")) {
        const QString shown = shownValue(client.get(object.path(), rest.at(0)));
        out << rest.at(0) << " = " << field(shown) << '\n';
    } else if (operation == QLatin1String("set")) {
        client.set(object.path(), rest.at(0), value);
        // Shows the converted value that was sent; it is not read back from the plug-in.
        out << rest.at(0) << " set to " << field(shownValue(value)) << '\n';
    } else {
        client.sendCommand(object.path(), commandId, std::int16_t(objectType), rest.at(2));
        out << "Command " << commandId << " sent\n";
    }
    return 0;
}

} // namespace

// Pairs each command's name and help with the function that builds its options and the one that
// runs it. The order of the arguments here is the order in which the handlers index
// call.arguments. How many words `call` needs depends on its operation, so callPlugIn() counts
// them itself.
QVector<CommandSpec> plugInCommands()
{
    return {
        {"configure", "Open a device in the plug-in (Configure).",
         "Creates an automation object of the plug-in (starting the plug-in when it is not running), opens the "
         "network through it, sends Configure for the application device and shows the plug-in's window; then "
         "releases the object.",
         {{"network", "Name of the network."}, {"device", "Path of the device: <subsystem>/<device name>."}}, false,
         configureOptions, configure},
        {"call", "Get or set a property of the plug-in, or send it a command.",
         "Creates an automation object of the plug-in (starting the plug-in when it is not running), does one "
         "operation and prints its result, or the error number and description; then releases the object.\n"
         "  get <property>                    prints the property's value\n"
         "  set <property> <value>            sets it (booleans: true or false)\n"
         "  send <command> <type> <path>      sends a command for an object (type 7: application device)\n"
         "Properties: Visible, networkName, NetworkInterfaceName, Remote, Height, Width, Left, Top, Minimized, "
         "ManufacturerID, ManufacturerName, LcaVersion, Version, Name, DevelopmentProgramId.",
         {{"operation", "get, set or send."},
          {"first", "Property name, or the command ID.", true},
          {"second", "The value, or the object type.", true},
          {"third", "The object path (send).", true}},
         false, callOptions, callPlugIn},
    };
}

} // namespace director
