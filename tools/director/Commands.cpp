// The commands of lns-director.

#include "Commands.h"

#include "platform/Error.h"
#include "platform/PrintableText.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Lns.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace director {

// Implements the network tool's commands as functions over the object server, together with the
// table that ties each one to its name, help texts, arguments and options. A run function gets a
// CommandCall, finds its network, device or variable through the Session, reads or changes it, and
// prints rows or a confirmation to the session's stream. Bad input ends in a UsageError, a missing
// item in a Failure where the code checks for one, and other platform errors pass through, so a
// run function here that returns at all returns 0. Collections of the object server are walked
// from 1 to Count().
QString field(const QString &text)
{
    return platform::printable(text, platform::kLongestLine);
}

// The one error number the look-ups here take as an answer, "it is not there". Callers catch
// platform::Error, test it with this and rethrow everything else, so that a real failure is not
// mistaken for a missing item.
bool isItemNotFound(const platform::Error &error)
{
    return error.number() == lns::kErrItemNotFound;
}

// Text that is no number, text too large for an int and a value outside the bounds all end in the
// same usage error. Both bounds are allowed: with 0 and 4096, "4096" passes while "4097" and an
// empty text throw. `what` goes into the message as it is, so callers that check an option pass it
// with its dashes.
int number(const QString &text, const char *what, int minimum, int maximum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw UsageError(QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                             .arg(QLatin1String(what))
                             .arg(minimum)
                             .arg(maximum)
                             .arg(text));
    return value;
}

namespace {

// Stands in the table for a command without options of its own, because runCommand() calls the
// options pointer without testing it for null.
QList<QCommandLineOption> noOptions()
{
    return {};
}

// The value name "n" is what marks this option as one that takes a value. markNegativeNumbers()
// relies on that, so "--element -1" reaches number() and is refused there for its range.
QCommandLineOption elementOption()
{
    return QCommandLineOption(QStringLiteral("element"), QStringLiteral("Element (from 0) of a structured property."),
                              QStringLiteral("n"));
}

QList<QCommandLineOption> elementOptions()
{
    return {elementOption()};
}

// The match is exact, so "Yes" is a usage error. Pass the option name without dashes, since the
// message adds them; number() expects them included.
bool yesNo(const QString &text, const char *option)
{
    if (text == QStringLiteral("yes"))
        return true;
    if (text == QStringLiteral("no"))
        return false;
    throw UsageError(QStringLiteral("--%1 takes yes or no, not \"%2\"").arg(QLatin1String(option), text));
}


// A value read for output: the value, or the error in brackets when the
// device refuses to give it (offline, off-net, unreachable).
template <class Read> QString shown(Read read)
{
    // The read comes in as a callable so that it runs inside this try. One value that cannot be
    // read then fills its own column with the error, and the rest of the listing is still printed.
    try {
        return field(read());
    } catch (const platform::Error &error) {
        return QStringLiteral("<%1>").arg(error.description());
    }
}

// ---- networks ---------------------------------------------------------------

int createNetwork(const CommandCall &call)
{
    const QString name = call.arguments.at(0);
    call.session.server().Networks()->Add(name);
    call.session.out() << "Network \"" << field(name) << "\" created\n";
    return 0;
}

int deleteNetwork(const CommandCall &call)
{
    const QString name = call.arguments.at(0);
    try {
        call.session.server().Networks()->Remove(name);
    } catch (const platform::Error &error) {
        // A missing network becomes a message that names it. The bare throw passes any other error
        // on unchanged, with its number, for run() to report.
        if (isItemNotFound(error))
            throw Failure(QStringLiteral("no network \"%1\"").arg(name));
        throw;
    }
    call.session.out() << "Network \"" << field(name) << "\" deleted\n";
    return 0;
}

// The names of a collection of the object server, one a line.
template <class Collection> int printNames(QTextStream &out, const Collection &items)
{
    // Items are numbered from 1 and the last one is Count(), hence the inclusive bound. An empty
    // collection prints nothing and still counts as success.
    for (int i = 1; i <= items.Count(); ++i)
        out << field(items.Item(i)->Name()) << '\n';
    return 0;
}

int listNetworks(const CommandCall &call)
{
    return printNames(call.session.out(), *call.session.server().Networks());
}

int setNetworkMode(const CommandCall &call)
{
    const QString mode = call.arguments.at(0);
    // Checked before the network is opened, so a misspelt mode changes nothing. After this check a
    // mode that is not "off-net" can only be "on-net", which is why the call below tests for one
    // of them.
    if (mode != QStringLiteral("on-net") && mode != QStringLiteral("off-net"))
        throw UsageError(QStringLiteral("mode must be on-net or off-net, not \"%1\"").arg(mode));
    call.session.system(call.network)->setNetworkMode(mode == QStringLiteral("off-net") ? 1 : 0);
    call.session.out() << "Network \"" << field(call.network) << "\" is " << mode << '\n';
    return 0;
}

// ---- network interfaces ----------------------------------------------------

// The named interfaces through which a director reaches a remote server
// (configure --interface <name> --remote). "Internet" names no interface: it
// is the connection over IP, so an interface of that name could never be used.
int addInterface(const CommandCall &call)
{
    const QString name = call.arguments.at(0);
    // Refused before server() is called: this command may create a missing LonWorks folder, and a
    // name that is turned down should not leave one behind.
    if (name == QStringLiteral("Internet"))
        throw Failure(QStringLiteral("\"Internet\" is the connection over IP, not a network interface; choose another name"));
    call.session.server().NetworkInterfaces()->Add(name);
    call.session.out() << "Network interface \"" << field(name) << "\" added\n";
    return 0;
}

int listInterfaces(const CommandCall &call)
{
    return printNames(call.session.out(), *call.session.server().NetworkInterfaces());
}

// ---- devices ---------------------------------------------------------------

} // namespace

// Looks the subsystem up first and reaches Add() only when that look-up reports item-not-found.
// Any other error leaves through the throw, so a failed look-up is never answered by adding a
// second subsystem.
std::shared_ptr<lns::Subsystem> subsystemOf(lns::System &system, const QString &name)
{
    try {
        return system.Subsystems()->Item(name);
    } catch (const platform::Error &error) {
        if (!isItemNotFound(error))
            throw;
    }
    return system.Subsystems()->Add(name);
}

namespace {

// The interface file of a program ID below the import folder, installing the
// shipped files when none is there.
QString interfaceFileOf(const QString &lonWorksFolder, const QString &programId)
{
    // The shipped files are installed only when no interface file is found at all. If some are
    // there but none has this program ID, nothing more is installed and the search ends in the
    // Failure below.
    QStringList files = lns::installedInterfaceFiles(lonWorksFolder);
    if (files.isEmpty())
        files = lns::installInterfaceFiles(lonWorksFolder);
    for (const QString &file : files)
        if (lns::readInterfaceFile(file).programId == programId)
            return file;
    throw Failure(QStringLiteral("no interface file for program ID %1 below %2").arg(programId, lns::importFolder(lonWorksFolder)));
}

// Tries names until a look-up fails with item-not-found, which here is the successful way out.
// With "Pump" and "Pump (1)" taken, the first two look-ups succeed, the candidate becomes "Pump
// (2)", and the third look-up fails and returns it. Other errors are rethrown, as they say nothing
// about whether the name is free.
QString uniqueTemplateName(const lns::DeviceTemplates &templates, const QString &base)
{
    QString candidate = base;
    for (int i = 1;; ++i) {
        try {
            templates.Item(candidate);
        } catch (const platform::Error &error) {
            if (isItemNotFound(error))
                return candidate;
            throw;
        }
        candidate = QStringLiteral("%1 (%2)").arg(base, QString::number(i));
    }
}

} // namespace

// The network's template is matched by program ID, not by name.
std::shared_ptr<lns::DeviceTemplate> templateFor(lns::System &system, const QString &lonWorksFolder, const QString &programId)
{
    const auto templates = system.TemplateLibrary()->DeviceTemplates();
    try {
        return templates->ItemByProgramId(programId);
    } catch (const platform::Error &error) {
        if (!isItemNotFound(error))
            throw;
    }
    const QString file = interfaceFileOf(lonWorksFolder, programId);
    // A template with another program ID may already hold the name given in the interface file, so
    // the name is made unique first. The template has to exist before Import() can fill it from
    // the file.
    auto deviceTemplate = templates->Add(uniqueTemplateName(*templates, lns::readInterfaceFile(file).templateName), 1);
    deviceTemplate->Import(file);
    return deviceTemplate;
}

// Passing all the texts to one arg() call replaces the markers in a single pass, so a device name
// that contains "%1" is printed as it stands. The last text brings its own tab, which leaves the
// row of a reachable device without an empty column at its end.
QString deviceLine(const QString &subsystem, lns::AppDevice &device)
{
    return QStringLiteral("%1/%2\t%3\t%4\t%5%6")
        .arg(field(subsystem), field(device.Name()), field(device.ProgramId()), stateText(device.State()),
             device.Commissioned() ? QStringLiteral("commissioned") : QStringLiteral("not-commissioned"),
             device.Unreachable() ? QStringLiteral("\tunreachable") : QString());
}

namespace {


// Shared by add-device and set-state. DeviceState looks the options up by these same names, so a
// name changed here must be changed there as well.
QList<QCommandLineOption> deviceStateOptions()
{
    return {
        QCommandLineOption(QStringLiteral("state"), QStringLiteral("Device state: unconfigured, applless, online, offline, soft-offline, bypass or a number."),
                           QStringLiteral("state")),
        QCommandLineOption(QStringLiteral("commissioned"), QStringLiteral("Commissioned: yes or no."), QStringLiteral("yes|no")),
        QCommandLineOption(QStringLiteral("unreachable"), QStringLiteral("The device does not answer: yes or no."), QStringLiteral("yes|no")),
        QCommandLineOption(QStringLiteral("delay"), QStringLiteral("Milliseconds an unreachable device takes to fail."), QStringLiteral("ms")),
        QCommandLineOption(QStringLiteral("test-result"), QStringLiteral("Result of the device test (0: the device answers)."), QStringLiteral("n")),
    };
}

// The state options that are set, read whole before anything changes, so
// that a faulty one leaves the device as it was.
struct DeviceState {
    // An empty optional means that the option was not given and the device keeps its value. That
    // differs from a given false or 0: "--commissioned no" holds false and is applied.
    std::optional<int> state;
    std::optional<bool> commissioned;
    std::optional<bool> unreachable;
    std::optional<int> delay;
    std::optional<int> testResult;

    explicit DeviceState(const QCommandLineParser &parser)
    {
        // isSet() tells an absent option from one with an empty value. The empty value is passed
        // on, so that the checks below refuse it instead of ignoring it.
        const auto value = [&](const char *name) {
            const QString option = QLatin1String(name);
            return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
        };
        if (const auto text = value("state"))
            state = stateFromText(*text);
        if (const auto text = value("commissioned"))
            commissioned = yesNo(*text, "commissioned");
        if (const auto text = value("unreachable"))
            unreachable = yesNo(*text, "unreachable");
        if (const auto text = value("delay"))
            delay = number(*text, "--delay", 0, 600000);
        // The bounds are those of a signed 16-bit integer.
        if (const auto text = value("test-result"))
            testResult = number(*text, "--test-result", -32768, 32767);
    }

    // Asks whether an option was given, not what it holds, so "--delay 0" or "--unreachable no"
    // alone is enough for set-state.
    bool any() const { return state || commissioned || unreachable || delay || testResult; }

    // The setters run in this fixed order, whatever the order on the command line, and options
    // that were not given cause no call to the device.
    void applyTo(lns::AppDevice &device) const
    {
        if (state)
            device.setState(*state);
        if (commissioned)
            device.setCommissioned(*commissioned);
        if (unreachable)
            device.setUnreachable(*unreachable);
        if (delay)
            device.setUnreachableDelay(*delay);
        if (testResult)
            device.setTestResult(*testResult);
    }
};

int addDevice(const CommandCall &call)
{
    const auto [subsystemName, deviceName] = splitDevicePath(call.arguments.at(0));
    // Upper-cased before the check, so lower-case hex digits are accepted too, and the look-ups by
    // program ID get one spelling. The error message quotes the text as it was typed.
    const QString programId = call.arguments.at(1).toUpper();
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{16}$"));
    if (!form.match(programId).hasMatch())
        throw UsageError(QStringLiteral("program ID \"%1\" is not 16 hex digits").arg(call.arguments.at(1)));
    // Read before the network is opened: a faulty option then ends the command before a template,
    // a subsystem or a device has been added.
    const DeviceState options(call.parser);
    auto system = call.session.system(call.network);
    // Found before the subsystem is, so that a program ID without an interface file fails before
    // subsystemOf() can create a subsystem that would stay empty.
    auto deviceTemplate = templateFor(*system, call.session.lonWorksFolder(), programId);
    auto device = subsystemOf(*system, subsystemName)->AppDevices()->Add(deviceName, deviceTemplate);
    // The options need the device to exist, and they are applied before the row is printed,
    // because deviceLine() reads the state back from the device.
    options.applyTo(*device);
    call.session.out() << deviceLine(subsystemName, *device) << '\n';
    return 0;
}

int removeDevice(const CommandCall &call)
{
    auto system = call.session.system(call.network);
    auto device = call.session.device(system, call.arguments.at(0));
    // Kept in a variable because the message after the removal still needs it.
    const QString name = device->Name();
    // Removal goes through the collection that holds the device, reached from the device's own
    // first subsystem rather than by splitting the path a second time.
    device->Subsystems()->Item(1)->AppDevices()->Remove(name);
    call.session.out() << "Device \"" << field(name) << "\" removed\n";
    return 0;
}

int listDevices(const CommandCall &call)
{
    auto system = call.session.system(call.network);
    const auto subsystems = system->Subsystems();
    // Two nested walks, so the rows come grouped by subsystem. A subsystem without devices adds no
    // row, and a network without any prints nothing.
    for (int s = 1; s <= subsystems->Count(); ++s) {
        const auto subsystem = subsystems->Item(s);
        const auto devices = subsystem->AppDevices();
        for (int d = 1; d <= devices->Count(); ++d)
            call.session.out() << deviceLine(subsystem->Name(), *devices->Item(d)) << '\n';
    }
    return 0;
}

int setState(const CommandCall &call)
{
    // The state is an optional argument. It is translated before the device is looked up, so an
    // unknown state is reported without opening the network.
    const std::optional<int> state =
        call.arguments.size() > 1 ? std::optional(stateFromText(call.arguments.at(1))) : std::nullopt;
    const DeviceState options(call.parser);
    // With neither a state nor an option the command would change nothing and merely print the
    // row, so that is treated as a mistake in its use.
    if (!state && !options.any())
        throw UsageError(QStringLiteral("set-state needs a state or one of its options"));
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    if (state)
        device->setState(*state);
    // Runs after the positional state, so --state wins when both are given: "online" with "--state
    // offline" sets online first and then offline.
    options.applyTo(*device);
    call.session.out() << deviceLine(device->Subsystems()->Item(1)->Name(), *device) << '\n';
    return 0;
}

// ---- values ----------------------------------------------------------------

void showProperties(QTextStream &out, const QString &owner, const lns::ConfigProperties &properties)
{
    for (int i = 1; i <= properties.Count(); ++i) {
        const auto property = properties.Item(i);
        // The owner is a ready-made prefix: empty for the device itself, "F:0/" for a block,
        // "N:1/" for a variable. With "F:0/", scope 3 and type index 46 this gives "F:0/C:3:46", a
        // path that configProperty() accepts, so it can be copied from the listing into read-cp or
        // write-cp.
        const QString path = QStringLiteral("%1C:%2:%3").arg(owner).arg(property->Scope()).arg(property->TypeIndex());
        out << "cp\t" << path << '\t' << field(property->Name()) << '\t' << shown([&] { return property->Value(); }) << '\n';
    }
}

int showDevice(const CommandCall &call)
{
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    QTextStream &out = call.session.out();
    out << deviceLine(device->Subsystems()->Item(1)->Name(), *device) << '\n';
    const auto deviceInterface = device->Interface();
    const auto variables = deviceInterface->NetworkVariables();
    // The number printed is the item number in the collection, which networkVariable() accepts in
    // place of the name.
    for (int n = 1; n <= variables->Count(); ++n) {
        const auto variable = variables->Item(n);
        out << "nv\t" << n << '\t' << field(variable->Name()) << '\t' << (variable->IsInput() ? "in" : "out") << '\t'
            << field(variable->TypeName()) << '\t' << shown([&] { return variable->Value(); }) << '\n';
    }
    showProperties(out, QString(), *deviceInterface->ConfigProperties());
    const auto objects = deviceInterface->LonMarkObjects();
    // Blocks count from 0 in a property path but from 1 in the collection, so the first object is
    // printed as "F:0/". configProperty() adds the 1 back when it reads the path; the two must
    // stay in step.
    for (int k = 1; k <= objects->Count(); ++k)
        showProperties(out, QStringLiteral("F:%1/").arg(k - 1), *objects->Item(k)->ConfigProperties());
    // Unlike blocks, variables keep their item number in the path, so the first one is "N:1/" with
    // no shift.
    for (int n = 1; n <= variables->Count(); ++n)
        showProperties(out, QStringLiteral("N:%1/").arg(n), *variables->Item(n)->ConfigProperties());
    return 0;
}

int readNv(const CommandCall &call)
{
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    // Read without shown(): this value is all the command is for, so an error has to reach run()
    // and give a failing exit code instead of text in brackets.
    call.session.out() << field(networkVariable(*device, call.arguments.at(1))->Value()) << '\n';
    return 0;
}

int writeNv(const CommandCall &call)
{
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    auto variable = networkVariable(*device, call.arguments.at(1));
    variable->setValue(call.arguments.at(2));
    // Asks the variable again instead of echoing the argument, so the line shows what it holds
    // after the write.
    call.session.out() << field(variable->Value()) << '\n';
    return 0;
}

int setConnections(const CommandCall &call)
{
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    auto variable = networkVariable(*device, call.arguments.at(1));
    variable->setConnectionCount(number(call.arguments.at(2), "count", 0, 4096));
    // The count is taken from the variable's connections after the change, not from the argument.
    call.session.out() << field(variable->Name()) << " has " << variable->Connections()->Count() << " connection(s)\n";
    return 0;
}

// -1 can stand for "not given" because number() refuses anything below 0. The callers test for n <
// 0 and then work on the whole property.
int element(const CommandCall &call)
{
    return call.parser.isSet(QStringLiteral("element")) ? number(call.parser.value(QStringLiteral("element")), "--element", 0, 255) : -1;
}

int readCp(const CommandCall &call)
{
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    auto property = configProperty(*device, call.arguments.at(1));
    const int n = element(call);
    call.session.out() << field(n < 0 ? property->Value() : property->ElementValue(n)) << '\n';
    return 0;
}

int writeCp(const CommandCall &call)
{
    auto device = call.session.device(call.session.system(call.network), call.arguments.at(0));
    auto property = configProperty(*device, call.arguments.at(1));
    const int n = element(call);
    if (n < 0)
        property->setValue(call.arguments.at(2));
    else
        property->setElementValue(n, call.arguments.at(2));
    // Prints the whole property even when a single element was written, which shows the new
    // element among its neighbours.
    call.session.out() << field(property->Value()) << '\n';
    return 0;
}

// ---- templates and component applications ----------------------------------

int listTemplates(const CommandCall &call)
{
    const auto templates = call.session.system(call.network)->TemplateLibrary()->DeviceTemplates();
    for (int i = 1; i <= templates->Count(); ++i) {
        const auto deviceTemplate = templates->Item(i);
        call.session.out() << field(deviceTemplate->Name()) << '\t' << field(deviceTemplate->ProgramId()) << '\t'
                           << deviceTemplate->AppDevices()->Count() << " device(s)\n";
    }
    return 0;
}

// The first column says which of the three levels an application is registered at. The word
// "default" is a column of its own, left out for the others.
void listApps(QTextStream &out, const QString &scope, const lns::ComponentApps &apps)
{
    for (int i = 1; i <= apps.Count(); ++i) {
        const auto app = apps.Item(i);
        out << field(scope) << '\t' << field(app->Name()) << '\t' << field(app->ProgId()) << "\tcommand " << app->CommandId() << "\tobject type "
            << app->ObjectType() << (app->IsDefault() ? "\tdefault" : "") << '\n';
    }
}

int listComponentApps(const CommandCall &call)
{
    QTextStream &out = call.session.out();
    // The server's applications need no network, so they are written before the network is looked
    // up. With an unknown network name these rows come first and the error follows.
    listApps(out, QStringLiteral("server"), *call.session.server().ComponentApps());
    auto system = call.session.system(call.network);
    listApps(out, QStringLiteral("system"), *system->ComponentApps());
    const auto templates = system->TemplateLibrary()->DeviceTemplates();
    for (int i = 1; i <= templates->Count(); ++i) {
        const auto deviceTemplate = templates->Item(i);
        listApps(out, QStringLiteral("template %1").arg(deviceTemplate->Name()), *deviceTemplate->ComponentApps());
    }
    return 0;
}

int installInterfaces(const CommandCall &call)
{
    // Works on the folder directly and does not ask the session for the object server, so none is
    // opened for this command.
    for (const QString &file : lns::installInterfaceFiles(call.session.lonWorksFolder()))
        call.session.out() << field(file) << '\n';
    return 0;
}

} // namespace

// The values of a row follow the order of the fields in CommandSpec. The last one, createsFolder,
// is false where it is left out; a row sets it when the command may start without a LonWorks
// folder. Optional arguments must come last in their list, because runCommand() checks only how
// many were given and the run functions read them by position.
QVector<CommandSpec> networkToolCommands()
{
    return {
        {"create-network", "Create a network (with one system of its name).", "Creates a network with one system of the same name.",
         {{"network", "Name of the new network."}}, false, noOptions, createNetwork, true},
        {"delete-network", "Delete a network and its database.", "Deletes a network and its database.",
         {{"network", "Name of the network."}}, false, noOptions, deleteNetwork},
        {"list-networks", "List the networks.", "Lists the networks of the object server, one a line.", {}, false, noOptions,
         listNetworks},
        {"set-network-mode", "Put the network on-net or off-net.",
         "Sets the network mode of the network's system: on-net, or off-net (values cannot be reached).",
         {{"mode", "on-net or off-net."}}, true, noOptions, setNetworkMode},
        {"add-interface", "Add a network interface to the object server.",
         "Adds a named network interface to the object server. A director that sets this name as the plug-in's "
         "NetworkInterfaceName (configure --interface <name> --remote) reaches the server through it.",
         {{"name", "Name of the new interface (not \"Internet\": that is the connection over IP and needs none)."}}, false,
         noOptions, addInterface, true},
        {"list-interfaces", "List the network interfaces.", "Lists the network interfaces of the object server, one a line.",
         {}, false, noOptions, listInterfaces},
        {"add-device", "Add a device of a model to a subsystem.",
         "Adds a device of the model with the program ID to the subsystem (created when missing). A template the network "
         "lacks is imported from the model's interface file below the import folder.",
         {{"device", "<subsystem>/<device name>."}, {"program-id", "Program ID of the model (16 hex digits)."}}, true,
         deviceStateOptions, addDevice},
        {"remove-device", "Remove a device.", "Removes a device from its subsystem.", {{"device", "<subsystem>/<device name>."}},
         true, noOptions, removeDevice},
        {"list", "List the devices of a network.",
         "Lists the devices of the network, one a line: path, program ID, state, commissioning.", {}, true, noOptions, listDevices},
        {"set-state", "Set a device's state, commissioning, reachability.",
         "Sets the device's state and, with the options, its commissioning, reachability and test result.",
         {{"device", "<subsystem>/<device name>."},
          {"state", "unconfigured, applless, online, offline, soft-offline, bypass or a number.", true}},
         true, deviceStateOptions, setState},
        {"show", "Show a device's network variables and properties.",
         "Shows the device's network variables (item, name, direction, type, value) and configuration properties "
         "(path, type, value).",
         {{"device", "<subsystem>/<device name>."}}, true, noOptions, showDevice},
        {"read-nv", "Read a network variable.", "Reads a network variable of the device.",
         {{"device", "<subsystem>/<device name>."}, {"nv", "Name or item number of the network variable."}}, true, noOptions,
         readNv},
        {"write-nv", "Write a network variable.", "Writes a network variable of the device and shows the value read back.",
         {{"device", "<subsystem>/<device name>."}, {"nv", "Name or item number."}, {"value", "The new value."}}, true, noOptions,
         writeNv},
        {"set-connections", "Bind or unbind a network variable.", "Sets the number of connections of a network variable (0: unbound).",
         {{"device", "<subsystem>/<device name>."}, {"nv", "Name or item number."}, {"count", "Number of connections."}}, true,
         noOptions, setConnections},
        {"read-cp", "Read a configuration property.",
         "Reads a configuration property of the device by its path: N:<item>/C:<scope>:<index>, F:<block>/C:<scope>:<index> "
         "or C:<scope>:<index>.",
         {{"device", "<subsystem>/<device name>."}, {"path", "Property path, e.g. F:0/C:3:46."}}, true, elementOptions, readCp},
        {"write-cp", "Write a configuration property.",
         "Writes a configuration property (or one element of it) and shows the value read back.",
         {{"device", "<subsystem>/<device name>."}, {"path", "Property path, e.g. N:1/C:3:45."}, {"value", "The new value."}}, true,
         elementOptions, writeCp},
        {"list-templates", "List the device templates.", "Lists the device templates of the network: name, program ID, devices.",
         {}, true, noOptions, listTemplates},
        {"list-apps", "List the component applications.",
         "Lists the component applications of the object server, the network's system and its device templates.", {}, true,
         noOptions, listComponentApps},
        {"install-interfaces", "Install the models' interface files.",
         "Copies the interface files of the nine models below the LonWorks folder's import folder.", {}, false, noOptions,
         installInterfaces, true},
        {"demo", "Create the demo network.",
         "Creates the demo network: one device of each model, the first half by program ID in subsystem \"Floor 1\", the "
         "rest in \"Floor 2\", all configured online and commissioned.",
         {{"network", "Name of the demo network (default \"Demo\").", true}}, false, demoOptions, runDemo, true},
    };
}

const QVector<CommandSpec> &commands()
{
    // Built once, on the first call, and not changed afterwards. findCommand() hands out pointers
    // into this table, so it must keep its place in memory for as long as the program runs.
    static const QVector<CommandSpec> table = networkToolCommands() + plugInCommands();
    return table;
}

} // namespace director
