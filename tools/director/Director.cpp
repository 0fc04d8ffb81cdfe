// The command line of lns-director: the command table, parsing with one
// QCommandLineParser per command (each with --help), and the session that
// opens the object server and the network.

#include "Director.h"

#include "Commands.h"

#include "platform/Error.h"
#include "platform/PrintableText.h"
#include "platform/lns/Lns.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace director {

// ---------------------------------------------------------------------------
// Session

Session::Session(QString lonWorksFolder, bool mayCreateFolder, QTextStream &out)
    : m_lonWorksFolder(std::move(lonWorksFolder)), m_mayCreateFolder(mayCreateFolder), m_out(out)
{
}

// m_server is null when the command never asked for the server. An exception that left a
// destructor would end the program, so a platform error from closing is swallowed here.
Session::~Session()
{
    try {
        if (m_server && m_server->IsOpen())
            m_server->Close();
    } catch (const platform::Error &) {
        // closing at the end: nothing left to report to
    }
}

// The server is opened on the first call and the same one is returned from then on, so a command
// that fails on its arguments before this point opens nothing. m_server is set before Open() runs,
// which is why the destructor asks IsOpen() and not just for null.
lns::ObjectServer &Session::server()
{
    if (!m_server) {
        // Opening the object server makes its folder: a command that only
        // reads (or changes what must be there) leaves a missing one missing.
        if (!m_mayCreateFolder && !QFileInfo(m_lonWorksFolder).isDir())
            throw Failure(QStringLiteral("there is no LonWorks folder \"%1\" (create-network or demo makes one)")
                              .arg(platform::printable(m_lonWorksFolder, platform::kLongestLine)));
        m_server = std::make_unique<lns::ObjectServer>(m_lonWorksFolder);
        m_server->Open();
    }
    return *m_server;
}

// Keeps the system opened last, under the name of its network. Asking for the same name again
// returns it without another look-up; a different name opens that network's system and takes its
// place.
std::shared_ptr<lns::System> Session::system(const QString &network)
{
    if (m_system && m_networkName == network)
        return m_system;
    std::shared_ptr<lns::Network> net;
    try {
        net = server().Networks()->Item(network);
    } catch (const platform::Error &error) {
        if (error.number() == lns::kErrItemNotFound)
            throw Failure(QStringLiteral("no network \"%1\" (list-networks shows them)").arg(network));
        throw;
    }
    net->Open();
    // The network is opened before its systems are asked for, and its first system is the one the
    // commands work in.
    m_system = net->Systems()->Item(1);
    m_system->Open();
    m_networkName = network;
    return m_system;
}

std::shared_ptr<lns::AppDevice> Session::device(const std::shared_ptr<lns::System> &system, const QString &path)
{
    // Split first, so a malformed path is a usage error and no look-up is made for it.
    const auto [subsystemName, deviceName] = splitDevicePath(path);
    // The message names what is missing: the subsystem, or the device in it.
    std::shared_ptr<lns::Subsystem> subsystem;
    try {
        subsystem = system->Subsystems()->Item(subsystemName);
    } catch (const platform::Error &error) {
        if (error.number() == lns::kErrItemNotFound)
            throw Failure(QStringLiteral("no subsystem \"%1\" in network \"%2\"").arg(subsystemName, system->Name()));
        throw;
    }
    try {
        return subsystem->AppDevices()->Item(deviceName);
    } catch (const platform::Error &error) {
        if (error.number() == lns::kErrItemNotFound)
            throw Failure(QStringLiteral("no device \"%1\" in subsystem \"%2\"").arg(deviceName, subsystemName));
        throw;
    }
}

// ---------------------------------------------------------------------------
// Look-ups

std::pair<QString, QString> splitDevicePath(const QString &path)
{
    // Only the last two elements count, so a longer path works too: "Demo/Floor 1/Pump" gives
    // "Floor 1" and "Pump". Doubled or leading slashes vanish because empty parts are skipped, and
    // blanks around an element are trimmed.
    QStringList elements = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &element : elements)
        element = element.trimmed();
    // A part made only of blanks is not skipped by the split; it becomes empty in the trimming and
    // is caught here. This check also guarantees the two elements that the return statement takes.
    if (elements.size() < 2 || elements.contains(QString()))
        throw UsageError(QStringLiteral("device path \"%1\" is not <subsystem>/<device>").arg(path));
    return {elements.at(elements.size() - 2), elements.last()};
}

// Text that reads as a whole number is taken as an item number, anything else as a name. "2"
// therefore means the second variable, and a variable whose name is a plain number can be reached
// by its item number only.
std::shared_ptr<lns::NetworkVariable> networkVariable(const lns::AppDevice &device, const QString &nameOrItem)
{
    const auto variables = device.Interface()->NetworkVariables();
    bool isNumber = false;
    const int item = nameOrItem.toInt(&isNumber);
    try {
        return isNumber ? variables->Item(item) : variables->Item(nameOrItem);
    } catch (const platform::Error &error) {
        if (error.number() == lns::kErrItemNotFound)
            throw Failure(QStringLiteral("device \"%1\" has no network variable \"%2\"").arg(device.Name(), nameOrItem));
        throw;
    }
}

std::shared_ptr<lns::ConfigProperty> configProperty(const lns::AppDevice &device, const QString &path)
{
    // The owner part is optional, and at most five digits keep each toInt() below well within an
    // int. "F:0/C:3:46" gives the captures "F", "0", "3" and "46"; "C:3:46" leaves the first two
    // empty and so means the device's own properties.
    static const QRegularExpression form(QStringLiteral(R"(^(?:([NF]):(\d{1,5})/)?C:(\d{1,5}):(\d{1,5})$)"));
    const auto m = form.match(path);
    if (!m.hasMatch())
        throw UsageError(QStringLiteral("property path \"%1\" is not N:<item>/C:<scope>:<index>, F:<block>/C:<scope>:<index> or C:<scope>:<index>")
                             .arg(path));
    const auto deviceInterface = device.Interface();
    std::shared_ptr<lns::ConfigProperties> properties;
    // This step finds just the owner of the property. A missing variable or block gets a message
    // of its own here, apart from the one for a property its owner lacks at the end.
    try {
        if (m.captured(1) == QStringLiteral("N"))
            properties = deviceInterface->NetworkVariables()->Item(m.captured(2).toInt())->ConfigProperties();
        else if (m.captured(1) == QStringLiteral("F"))
            properties = deviceInterface->LonMarkObjects()->Item(m.captured(2).toInt() + 1)->ConfigProperties();
        else
            properties = deviceInterface->ConfigProperties();
    } catch (const platform::Error &error) {
        if (error.number() == lns::kErrItemNotFound)
            throw Failure(QStringLiteral("device \"%1\" has no owner for property path \"%2\"").arg(device.Name(), path));
        throw;
    }
    const int scope = m.captured(3).toInt();
    const int index = m.captured(4).toInt();
    // Scope and type index together identify a property, and the collection is searched for the
    // pair one by one. If two properties shared it, the first would be returned.
    for (int i = 1; i <= properties->Count(); ++i) {
        auto property = properties->Item(i);
        if (property->Scope() == scope && property->TypeIndex() == index)
            return property;
    }
    throw Failure(QStringLiteral("device \"%1\" has no property at \"%2\"").arg(device.Name(), path));
}

namespace {

// stateFromText() and stateText() walk the same table in opposite directions, so a state added
// there is known to both and appears in the error message too.
struct StateName {
    const char *name;
    int code;
};

// The device states and the names the tool uses for them.
constexpr StateName kStates[] = {
    {"unconfigured", lns::kStateUnconfigured},   {"applless", lns::kStateApplicationless},
    {"online", lns::kStateConfiguredOnline},     {"offline", lns::kStateConfiguredOffline},
    {"soft-offline", lns::kStateSoftOffline},    {"bypass", lns::kStateConfiguredBypass},
};

} // namespace

// Names are tried first and in any letter case, then a number from 0 to 255, so states without a
// name can still be set. "ONLINE" gives the code of online, while "256" falls through to the
// error.
int stateFromText(const QString &text)
{
    for (const StateName &state : kStates)
        if (text.compare(QLatin1String(state.name), Qt::CaseInsensitive) == 0)
            return state.code;
    bool isNumber = false;
    const int code = text.toInt(&isNumber);
    if (isNumber && code >= 0 && code <= 255)
        return code;
    QStringList names;
    for (const StateName &state : kStates)
        names << QLatin1String(state.name);
    throw UsageError(QStringLiteral("unknown state \"%1\" (%2, or a number)").arg(text, names.join(QStringLiteral(", "))));
}

// A code without a name is printed as its number, which stateFromText() reads back when it lies
// between 0 and 255.
QString stateText(int state)
{
    for (const StateName &s : kStates)
        if (s.code == state)
            return QLatin1String(s.name);
    return QString::number(state);
}

// ---------------------------------------------------------------------------
// Command line

namespace {

const QString kProgram = QStringLiteral("lns-director");

// commandHelp() depends on the line break at the end, since the text it compares with ends in one.
QString withNewline(const QString &text)
{
    return text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
}

// Errors are reported on one line, with what they quote printable.
QString oneLine(QString text)
{
    // Line breaks become blanks before printable() sees them. The other way round they would
    // appear in the message as escapes.
    return platform::printable(text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed(), platform::kLongestLine);
}

// A word of the command line that reads as a number, a minus and a digit or
// a decimal point and a digit ("-1", "-2.5", "-.5"), is a value: no option is
// named by a number, but QCommandLineParser would take it for one. Such words
// are marked before parsing (unless they follow an option that takes a value:
// that takes them as they are) and unmarked in the positional arguments after
// it.
const QChar kValueMark(0xFDD0);

QStringList markNegativeNumbers(const QStringList &arguments, const QList<QCommandLineOption> &options)
{
    static const QRegularExpression negativeNumber(QStringLiteral(R"(^-\.?[0-9])"));
    QStringList takeValues;
    // Options without a value name are plain switches and take nothing from the next word. Both
    // dash forms are listed because the command's parser accepts long names after a single dash as
    // well.
    for (const QCommandLineOption &option : options)
        if (!option.valueName().isEmpty())
            for (const QString &name : option.names())
                takeValues << QLatin1Char('-') + name << QStringLiteral("--") + name;
    QStringList marked;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Everything after "--" is positional to the parser anyway, so the rest, "--" included, is
        // copied without marks.
        if (argument == QStringLiteral("--")) {
            marked << arguments.mid(i);
            break;
        }
        if (negativeNumber.match(argument).hasMatch()) {
            // The mark is a Unicode noncharacter, which ordinary text does not contain. With it in
            // front the word no longer starts with a dash, so the parser keeps it as a positional
            // argument.
            marked << kValueMark + argument;
            continue;
        }
        marked << argument;
        // Copies the option's value along with it and moves past it, so the value is not examined.
        // In "--test-result -5" the "-5" stays unmarked, as it must, because unmarked() is applied
        // to positional arguments and not to option values.
        if (takeValues.contains(argument) && i + 1 < arguments.size())
            marked << arguments.at(++i);
    }
    return marked;
}

QStringList unmarked(QStringList arguments)
{
    for (QString &argument : arguments)
        if (argument.startsWith(kValueMark))
            argument.remove(0, 1);
    return arguments;
}

QString commandList()
{
    QString text = QStringLiteral("\nCommands:\n");
    // leftJustified() pads short names to 20 characters and does not cut longer ones, so a long
    // name shifts its summary but stays readable.
    for (const CommandSpec &command : commands())
        text += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(command.name).leftJustified(20), QString::fromLatin1(command.summary));
    text += QStringLiteral("\n\"%1 <command> --help\" describes a command.\n").arg(kProgram);
    return text;
}

// The pointer leads into the table of commands() and stays valid while the program runs. An
// unknown or empty name gives null, which run() uses both to refuse a command and to choose its
// hint.
const CommandSpec *findCommand(const QString &name)
{
    for (const CommandSpec &command : commands())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// A command's --help: without arguments it has no "Arguments:" list, where
// QCommandLineParser heads the empty one of the command itself.
QString commandHelp(const QCommandLineParser &parser)
{
    static const QString noArguments = QStringLiteral("\nArguments:\n");
    QString text = withNewline(parser.helpText());
    if (text.endsWith(noArguments))
        text.chop(noArguments.size());
    return text;
}

QCommandLineOption lonWorksOption()
{
    return QCommandLineOption(QStringLiteral("lonworks"),
                              QStringLiteral("LonWorks folder of the object server (default: the platform's)."),
                              QStringLiteral("folder"));
}

// Sets up the command's parser, parses, answers --help, checks the number of arguments and only
// then makes the session. Everything that can be refused from the command line's form alone is
// refused before that.
int runCommand(const CommandSpec &command, const QStringList &arguments, const QString &lonWorksFolder, QTextStream &out)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(command.description));
    // Makes "-network" mean the same as "--network". By default the parser would read it as a row
    // of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption network(QStringList{QStringLiteral("n"), QStringLiteral("network")},
                                     QStringLiteral("Network to work in (default \"Demo\")."), QStringLiteral("name"),
                                     QStringLiteral("Demo"));
    // The same list goes to the parser and to markNegativeNumbers(), so both agree on which
    // options take a value.
    QList<QCommandLineOption> options{help};
    if (command.usesNetworkOption)
        options << network;
    options << command.options();
    parser.addOptions(options);
    // The command shows in the usage line only: the "Arguments:" list is as
    // wide as the options, and a command's name may be wider.
    parser.addPositionalArgument(QString(), QString(), QString::fromLatin1(command.name));
    for (const Argument &argument : command.arguments)
        parser.addPositionalArgument(QString::fromLatin1(argument.name), QString::fromLatin1(argument.description),
                                     argument.optional ? QStringLiteral("[%1]").arg(QString::fromLatin1(argument.name))
                                                       : QStringLiteral("<%1>").arg(QString::fromLatin1(argument.name)));
    // The parser skips the first word as the program's name, and the command's name fills the
    // first positional argument declared above. parse() is used because process() would print
    // errors and end the program itself, past the handlers in run().
    if (!parser.parse(QStringList{kProgram, QString::fromLatin1(command.name)} + markNegativeNumbers(arguments, options)))
        throw UsageError(parser.errorText());
    // Comes before the count below, so "write-nv --help" works without its arguments.
    if (parser.isSet(help)) {
        out << commandHelp(parser);
        return 0;
    }
    // mid(1) drops the command's name, and the marks come off here, so the run functions see
    // "-2.5" as it was typed.
    const QStringList positional = unmarked(parser.positionalArguments().mid(1));
    int required = 0;
    for (const Argument &argument : command.arguments)
        required += argument.optional ? 0 : 1;
    // For set-state, with one required and one optional argument, one or two pass; none fails here
    // and three fail in the next check. Run functions rely on this when they call arguments.at()
    // without testing the size.
    if (positional.size() < required)
        throw UsageError(QStringLiteral("%1 needs %2 argument(s), %3 given").arg(QString::fromLatin1(command.name)).arg(required).arg(positional.size()));
    if (positional.size() > command.arguments.size())
        throw UsageError(QStringLiteral("%1 takes at most %2 argument(s), %3 given")
                             .arg(QString::fromLatin1(command.name))
                             .arg(command.arguments.size())
                             .arg(positional.size()));
    // Making the session opens nothing yet. It lives until the command has returned, and its
    // destructor then closes the server, also when the command throws.
    Session session(lonWorksFolder, command.createsFolder, out);
    const QString networkName = command.usesNetworkOption ? parser.value(network) : QString();
    return command.run({session, parser, positional, networkName});
}

} // namespace

// Parses the command line in two steps, the general options here and the rest in runCommand(), and
// turns each exception into one line on err with an exit code: 2 for wrong use, 1 for a command
// that failed. The name is declared outside the try so that the usage handler can still see it.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString commandName;
    try {
        QCommandLineParser parser;
        parser.setApplicationDescription(
            QStringLiteral("The network tool of the platform stand-in: networks, devices, values and the demo network."));
        // Stops option parsing at the command's name, so in "demo --replace" the option is left
        // for the command's own parser. In turn, --lonworks must stand before the command.
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
        const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Shows the version."));
        const QCommandLineOption lonWorks = lonWorksOption();
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(lonWorks);
        parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see below)."),
                                     QStringLiteral("<command> [<arguments>]"));
        if (!parser.parse(QStringList{kProgram} + arguments))
            throw UsageError(parser.errorText());
        if (parser.isSet(help)) {
            out << withNewline(parser.helpText()) << commandList();
            return 0;
        }
        if (parser.isSet(version)) {
            out << kProgram << ' ' << QCoreApplication::applicationVersion() << '\n';
            return 0;
        }
        // An empty folder is refused here, because otherwise it would be passed on in place of the
        // default.
        if (parser.isSet(lonWorks) && parser.value(lonWorks).isEmpty())
            throw UsageError(QStringLiteral("--lonworks needs a folder"));
        const QStringList rest = parser.positionalArguments();
        if (rest.isEmpty())
            throw UsageError(QStringLiteral("no command given"));
        commandName = rest.first();
        const CommandSpec *command = findCommand(commandName);
        if (!command)
            throw UsageError(QStringLiteral("unknown command \"%1\"").arg(commandName));
        const QString folder = parser.isSet(lonWorks) ? parser.value(lonWorks) : lns::ObjectServer::defaultLonWorksFolder();
        return runCommand(*command, rest.mid(1), folder, out);
    } catch (const UsageError &error) {
        // Points to the command's own help once a known command was read. Before that the name is
        // empty or unknown and the hint falls back to the general help.
        const QString hint = findCommand(commandName) ? QStringLiteral("%1 %2 --help").arg(kProgram, commandName)
                                                      : QStringLiteral("%1 --help").arg(kProgram);
        err << kProgram << ": " << oneLine(QString::fromStdString(error.what())) << " (see " << hint << ")\n";
        return 2;
    } catch (const Failure &error) {
        err << kProgram << ": " << oneLine(QString::fromStdString(error.what())) << '\n';
        return 1;
    } catch (const platform::Error &error) {
        err << kProgram << ": " << oneLine(error.description()) << " [error " << error.number() << "]\n";
        return 1;
    } catch (const std::exception &error) {
        // Handlers are tried in order, so this general one has to stay last; placed earlier, it
        // would take the exceptions derived from std::exception away from the handlers after it.
        err << kProgram << ": " << oneLine(QString::fromLocal8Bit(error.what())) << '\n';
        return 1;
    }
}

} // namespace director
