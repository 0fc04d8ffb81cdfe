// Screenshots of the main window: every tab of every demo device, in German
// and in English, written as PNG files. The program builds the demo network
// with lns-director in a platform root of its own, opens each device through
// the automation object as a director does and grabs the window per tab; a
// tab the device's window does not offer is left out with a line that says so.
// With --network it takes an existing network of the platform's LonWorks
// folder (KALVORINE_PLATFORM_ROOT) as it is instead, and --device picks one
// device; the platform's registry is left alone.
//
//   kal-screenshots --out DIR [--language german|english|both] [--models ID,ID]
//                   [--director PATH] [--tabs 0-14] [--network NAME] [--device PATH]
//
// It runs under the display it finds; without one (no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM) it runs offscreen. A faulty command
// line ends it with status 2, a request that fails with status 1.

#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "editors/MainFormLayout.h"
#include "host/CRegistry.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "host/PlugInLog.h"
#include "host/fMain.h"
#include "platform/ChildSignals.h"
#include "platform/Error.h"
#include "platform/PlatformRoot.h"
#include "platform/lns/Lns.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"
#include "texts/Language.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

struct DemoDevice
{
    QString path;       // "Floor 1/48dsp_scc_4di_01"
    QString programId;
};

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// One line of the tool on stderr; returns `status`.
int complain(const QString &message, int status)
{
    err() << "kal-screenshots: " << message << Qt::endl;
    return status;
}

// A faulty command line: one line on stderr, status 2.
int refuse(const QString &message)
{
    return complain(message, 2);
}

// A request that fails: one line on stderr, status 1.
int fail(const QString &message)
{
    return complain(message, 1);
}

// Builds the demo network "Demo" with the network tool.
bool buildDemo(const QString &director, const QString &root)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(platform::kRootVariable), root);
    process.setProcessEnvironment(environment);
    process.start(director, {QStringLiteral("demo")});
    if (!process.waitForStarted()) {
        fail(QStringLiteral("%1 does not start: %2").arg(director, process.errorString()));
        return false;
    }
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        fail(QStringLiteral("lns-director demo failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return false;
    }
    return true;
}

// The toolkit's messages go on to the handler before, except the offscreen
// platform's note on size hints that every grabbed window gives.
QtMessageHandler g_toolkitHandler = nullptr;

void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && isSizeHintsNote(message))
        return;
    g_toolkitHandler(type, context, message);
}

// A choice on the command line that names nothing there is: the valid ones
// are listed, and the tool ends with status 2.
int badChoice(const QString &what, const QString &value, const QStringList &choices)
{
    return refuse(QStringLiteral("unknown %1 \"%2\"; valid: %3")
                      .arg(what, value, choices.isEmpty() ? QStringLiteral("none") : choices.join(QStringLiteral(", "))));
}

// The devices of the network into `devices`; a network that the LonWorks
// folder lacks is refused (badChoice) with those it has.
std::optional<int> networkDevices(const QString &networkName, QList<DemoDevice> &devices)
{
    const QString folder = CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
    lns::ObjectServer server(folder);
    server.Open();
    const auto networks = server.Networks();
    std::shared_ptr<lns::Network> network;
    try {
        network = networks->Item(networkName);
    } catch (const platform::Error &error) {
        if (error.number() != lns::kErrItemNotFound)
            throw;
        QStringList names;
        for (int i = 1; i <= networks->Count(); ++i)
            names << networks->Item(i)->Name();
        server.Close();
        return badChoice(QStringLiteral("network"), networkName, names);
    }
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    auto subsystems = system->Subsystems();
    for (int s = 1; s <= subsystems->Count(); ++s) {
        auto subsystem = subsystems->Item(s);
        auto appDevices = subsystem->AppDevices();
        for (int d = 1; d <= appDevices->Count(); ++d) {
            auto device = appDevices->Item(d);
            devices.append({subsystem->Name() + QLatin1Char('/') + device->Name(), device->ProgramId()});
        }
    }
    system->Close();
    network->Close();
    server.Close();
    return std::nullopt;
}

// The tabs of the strip that can be brought to the front, as ranges ("0-13").
QString offeredTabs(const ctl::TabStrip &strip)
{
    QStringList ranges;
    for (int tab = 0; tab < strip.tabs(); ++tab) {
        if (!strip.tabEnabled(tab))
            continue;
        int last = tab;
        while (last + 1 < strip.tabs() && strip.tabEnabled(last + 1))
            ++last;
        ranges << (last == tab ? QString::number(tab) : QStringLiteral("%1-%2").arg(tab).arg(last));
        tab = last;
    }
    return ranges.isEmpty() ? QStringLiteral("none") : ranges.join(QLatin1Char(','));
}

void setLanguage(const QString &language)
{
    CRegistry().setMachineSetting(QString::fromLatin1(texts::kPlugInKey), QString::fromLatin1(texts::kLanguageValue),
                                  language);
}

// The start of the names of a device's pictures after the language: the
// model's program ID, and where the run takes several devices of the model,
// the device's path too, so that none overwrites another's pictures. In the
// path every byte but a letter, digit, space or one of "-._~" is written as
// %XX: no slash or control character reaches the file name, and distinct
// paths stay distinct.
QString pictureStem(const DemoDevice &device, const QList<DemoDevice> &devices)
{
    const auto sameModel = [&](const DemoDevice &other) { return other.programId == device.programId; };
    if (std::count_if(devices.cbegin(), devices.cend(), sameModel) < 2)
        return device.programId;
    return device.programId + QLatin1Char('-') + QString::fromLatin1(QUrl::toPercentEncoding(device.path, " "));
}

// Writes the picture as a PNG file whole or not at all (a file of that name
// is then left as it was); the reason when it is not written.
std::optional<QString> savePicture(const QPixmap &picture, const QString &file)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QStringLiteral("the window gives no PNG picture");
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return saved.errorString();
    // What a write leaves short is written again: the system says why only
    // when a write takes nothing, as on a full disk.
    qint64 done = 0;
    while (done < png.size()) {
        const qint64 count = saved.write(png.constData() + done, png.size() - done);
        if (count <= 0)
            break;
        done += count;
    }
    if (done == png.size() && saved.commit())
        return std::nullopt;
    return saved.errorString();
}

// Opens every chosen device in one run of the plug-in and grabs each tab.
int shoot(const QString &network, const QString &language, const QList<DemoDevice> &devices,
          const std::vector<int> &tabs, const QDir &out)
{
    setLanguage(language);
    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    PlugInContext::Services services;
    services.messageBoxes = &boxes;
    services.fileDialogs = &dialogs;
    services.shell = &shell;
    services.endProcess = [](int) {};
    PlugInContext context(services);
    LNSPlugInAPI object(context);
    object.setNetworkName(network);
    object.setVisible(true);

    int written = 0;
    for (const DemoDevice &device : devices) {
        const QString stem = pictureStem(device, devices);
        object.SendCommand(13, 7, device.path);
        QApplication::processEvents();
        for (const auto &request : boxes.shown())
            err() << device.path << ": message box: " << request.text << Qt::endl;
        boxes.clear();
        editors::MainForm &form = context.main().editor().form();
        for (int tab : tabs) {
            form.tabData.setTab(tab);
            QApplication::processEvents();
            // A tab the device's window does not offer (the VAV tab of the
            // other models) does not come to the front: the page that is in
            // front says which tab a picture would show.
            if (form.tabData.tabWidget()->currentIndex() != tab) {
                QTextStream(stdout) << "kal-screenshots: " << language << ' ' << device.programId << " has no tab "
                                    << tab << " (its window offers " << offeredTabs(form.tabData) << "); left out"
                                    << Qt::endl;
                continue;
            }
            const QString file = out.filePath(QStringLiteral("%1-%2-tab%3.png")
                                                  .arg(language, stem, QStringLiteral("%1").arg(tab, 2, 10, QLatin1Char('0'))));
            if (const auto why = savePicture(context.main().form().widget()->grab(), file)) {
                fail(QStringLiteral("cannot write %1: %2").arg(file, *why));
                return -1;
            }
            ++written;
        }
    }
    return written;
}

// The command line of the tool.
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Screenshots of every tab of the main window for the demo devices."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("german, english or both (default)."),
                      QStringLiteral("language"), QStringLiteral("both")});
    parser.addOption({QStringLiteral("models"), QStringLiteral("Program IDs to open (default: every demo device)."),
                      QStringLiteral("ids")});
    parser.addOption({QStringLiteral("tabs"), QStringLiteral("Tabs to grab (default 0-14)."), QStringLiteral("tabs"),
                      QStringLiteral("0-14")});
    parser.addOption({QStringLiteral("director"),
                      QStringLiteral("Path of lns-director (default: the one of this build tree)."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("network"),
                      QStringLiteral("Take this network of the platform's LonWorks folder as it is (default: build "
                                     "the demo network in a root of its own)."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("device"), QStringLiteral("Only this device (\"Subsystem/Device\")."),
                      QStringLiteral("path")});
}

// Keeps the devices whose field is one of the wanted values; a wanted value
// that no device has is refused (badChoice) with those the devices have.
std::optional<int> keepOnly(QList<DemoDevice> &devices, QString DemoDevice::*field, const QStringList &wanted,
                            const QString &what)
{
    QStringList present;
    for (const DemoDevice &device : devices)
        if (!present.contains(device.*field))
            present << device.*field;
    for (const QString &value : wanted)
        if (!present.contains(value))
            return badChoice(what, value, present);
    devices.removeIf([&](const DemoDevice &device) { return !wanted.contains(device.*field); });
    return std::nullopt;
}

// Tabs that the window has, each once and in order, or the message naming
// the range.
std::optional<QString> checkTabs(const QString &ranges, std::vector<int> &tabs)
{
    const QString valid = QStringLiteral("0-%1").arg(editors::MainForm::kTabs - 1);
    try {
        tabs = editors::parseIndexRanges(ranges, editors::MainForm::kTabs);
    } catch (const platform::Error &) {
        return valid;
    }
    std::sort(tabs.begin(), tabs.end());
    tabs.erase(std::unique(tabs.begin(), tabs.end()), tabs.end());
    return std::nullopt;
}

// Why the path of --director names no program to run, if it does not.
std::optional<QString> noProgram(const QString &path)
{
    // A name without a folder is looked for in PATH, as QProcess does.
    if (!path.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(path).isEmpty() ? std::optional(QStringLiteral("there is no such program in PATH"))
                                                              : std::nullopt;
    const QFileInfo program(path);
    if (!program.exists())
        return QStringLiteral("there is no such file");
    if (!program.isFile())
        return QStringLiteral("it is no file");
    if (!program.isExecutable())
        return QStringLiteral("it is not executable");
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    // The network tool that builds the demo network is waited for, whatever
    // the caller did with SIGCHLD.
    platform::ownChildSignals();
    QCommandLineParser parser;
    describe(parser);
    {
        // Help and a faulty command line print anywhere: they are handled
        // before the window system is needed.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (!parser.parse(arguments))
            return refuse(QStringLiteral("%1 (see kal-screenshots --help)").arg(parser.errorText()));
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
            QCoreApplication app(argc, argv);
            parser.process(app);
        }
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\" (see kal-screenshots --help)")
                          .arg(parser.positionalArguments().constFirst()));
    if (!parser.isSet(QStringLiteral("out")))
        return refuse(QStringLiteral("--out <dir> is needed: the folder for the pictures (see kal-screenshots --help)"));
    if (parser.value(QStringLiteral("out")).isEmpty())
        return refuse(QStringLiteral("--out needs a folder (see kal-screenshots --help)"));
    if (parser.isSet(QStringLiteral("director")))
        if (const auto why = noProgram(parser.value(QStringLiteral("director"))))
            return refuse(QStringLiteral("--director \"%1\" names no program: %2")
                              .arg(parser.value(QStringLiteral("director")), *why));

    const QString language = parser.value(QStringLiteral("language"));
    const QStringList languageChoices{QStringLiteral("german"), QStringLiteral("english"), QStringLiteral("both")};
    if (!languageChoices.contains(language))
        return badChoice(QStringLiteral("language"), language, languageChoices);
    std::vector<int> tabs;
    if (const auto valid = checkTabs(parser.value(QStringLiteral("tabs")), tabs))
        return badChoice(QStringLiteral("tabs"), parser.value(QStringLiteral("tabs")), {*valid});

    // Pictures need no screen to look at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The tool's registry (the language it sets) is in a platform root of its
    // own. Without --network the demo network is built there too; with it the
    // LonWorks folder is the platform's, so its networks are seen as they are.
    const bool ownNetwork = !parser.isSet(QStringLiteral("network"));
    const QString network = ownNetwork ? QStringLiteral("Demo") : parser.value(QStringLiteral("network"));
    const QString lonWorksValue = QStringLiteral("LonWorks Path");
    const QString lonWorks =
        ownNetwork ? QString() : CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), lonWorksValue);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv(platform::kRootVariable, root.path().toLocal8Bit());
    if (!ownNetwork)
        CRegistry().setMachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), lonWorksValue, lonWorks);

    g_toolkitHandler = qInstallMessageHandler(toolkitMessage);
    QApplication app(argc, argv);
    const QString director = parser.isSet(QStringLiteral("director"))
                                 ? parser.value(QStringLiteral("director"))
                                 : QApplication::applicationDirPath() + QStringLiteral("/../director/lns-director");

    try {
        if (ownNetwork && !buildDemo(director, root.path()))
            return 1;
        QList<DemoDevice> devices;
        if (const auto bad = networkDevices(network, devices))
            return *bad;
        if (parser.isSet(QStringLiteral("models"))) {
            const QStringList wanted = parser.value(QStringLiteral("models")).split(QLatin1Char(','));
            if (const auto bad = keepOnly(devices, &DemoDevice::programId, wanted, QStringLiteral("model")))
                return *bad;
        }
        if (parser.isSet(QStringLiteral("device"))) {
            const QStringList wanted{parser.value(QStringLiteral("device"))};
            if (const auto bad = keepOnly(devices, &DemoDevice::path, wanted, QStringLiteral("device")))
                return *bad;
        }
        const QDir out(parser.value(QStringLiteral("out")));
        std::error_code failure;
        std::filesystem::create_directories(QFile::encodeName(out.path()).toStdString(), failure);
        if (failure) {
            return fail(
                QStringLiteral("cannot create %1: %2").arg(out.path(), QString::fromLocal8Bit(failure.message())));
        }
        const QStringList languages = language == QLatin1String("both")
                                          ? QStringList{QStringLiteral("german"), QStringLiteral("english")}
                                          : QStringList{language};
        for (const QString &name : languages) {
            const int written = shoot(network, name, devices, tabs, out);
            if (written < 0)
                return 1;
            QTextStream(stdout) << name << ": " << written << " screenshots in " << out.path() << Qt::endl;
        }
    } catch (const platform::Error &error) {
        return fail(QStringLiteral("error %1: %2").arg(QString::number(error.number()), error.description()));
    }
    return 0;
}
