// The start routine of the plug-in: one program that is both the automation
// server for directors and, started by hand, the registration tool.

#include "host/AutomationClassRegistration.h"
#include "host/AutomationServer.h"
#include "host/DisplayStart.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "host/PlugInLog.h"
#include "host/StartRoutine.h"
#include "host/WindowsRegistration.h"
#include "platform/ChildSignals.h"
#include "platform/Error.h"
#include "platform/PlatformRoot.h"
#include "platform/PrintableText.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"
#include "platform/ui/ToolkitTexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace {

// The flag with which the automation server is started (by the director, or
// by the bus through the service file the registration writes).
const QString &kAutomationFlag = identity::kAutomationSwitch;

// The services of the running program: real message boxes (or, where no one
// can see a window, boxes told in the log and the error output and answered
// as closing them would), dialogs and shell; ending the process leaves every
// event loop (also one pumped inside a command), and main then takes
// everything down in order. What the program does goes into the log.
struct ProgramServices
{
    explicit ProgramServices(PlugInLog &programLog) : log(programLog)
    {
        if (nobodySeesWindows())
            messageBoxes = std::make_unique<ui::UnseenMessageBoxes>([&programLog](const QString &line) {
                programLog.toErrorOutput(line);
            });
        else
            messageBoxes = std::make_unique<ui::QtMessageBoxes>();
    }

    // A platform that shows its windows to no one.
    static bool nobodySeesWindows()
    {
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    }

    PlugInLog &log;
    std::unique_ptr<ui::MessageBoxes> messageBoxes;
    ui::QtFileDialogs fileDialogs;
    ui::DesktopShell shell;

    PlugInContext::Services services()
    {
        PlugInContext::Services s;
        s.messageBoxes = messageBoxes.get();
        s.fileDialogs = &fileDialogs;
        s.shell = &shell;
        s.endProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
        s.log = [this](const QString &text) { log.write(text); };
        return s;
    }
};

int serveDirectors(PlugInLog &log)
{
    // Windows come and go (the main window's close box); the plug-in lives
    // while directors hold it or a window is loaded, and ends through EndPlugIn.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // What directors ask and what the plug-in answers goes into its log,
    // however it was started: the director sends the program's output
    // there too, the bus does not.
    ProgramServices program(log);
    PlugInContext context(program.services());

    QDBusConnection bus = QDBusConnection::sessionBus();
    int exitCode = 0;
    {
        AutomationServer server(context, bus);
        QString reason;
        if (!server.start(&reason)) {
            log.tell(reason);
            return 1;
        }
        // The director that started the plug-in makes its object at once.
        server.endIfUnclaimedAfter(std::chrono::seconds(30));
        log.write(QStringLiteral("serving directors as %1, process %2")
                      .arg(identity::kProgId)
                      .arg(QCoreApplication::applicationPid()));
        exitCode = QCoreApplication::exec();
    }
    log.write(QStringLiteral("ended, exit code %1").arg(exitCode));
    // The last answers (the Release that ended the plug-in) reach the bus
    // before the process goes: a round trip to the bus comes back only after
    // everything sent before it.
    if (bus.isConnected() && bus.interface())
        bus.interface()->isServiceRegistered(identity::kProgId);
    return exitCode;
}

// The automation server's own registration ("/regserver", "/unregserver"):
// done at once, without a window.
int registerAutomationServer(bool registering, PlugInLog &log)
{
    const QString what = registering ? kRegServerSwitch : kUnregServerSwitch;
    if (!registering) {
        if (UnregisterAutomationClass())
            return 0;
        log.tell(what + QStringLiteral(": the service file could not be removed"));
        return 1;
    }
    try {
        RegisterAutomationClass(QCoreApplication::applicationFilePath());
    } catch (const platform::Error &error) {
        log.tell(what + QStringLiteral(": ") + error.description());
        return 1;
    }
    return 0;
}

// The exit status of a start by hand that would open the registration
// dialog where nobody can see it: a start without a usable switch.
constexpr int kDialogUnseen = 2;

// A start by hand: a registration switch is performed and the program ends;
// anything else opens the registration dialog, which ends the program when
// it closes. Where nobody sees windows, the dialog would wait for ever: the
// program names the switches instead and ends.
int startByHand(const QString &commandLine, PlugInLog &log)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    log.write(QStringLiteral("started by hand: \"%1\"").arg(platform::printable(commandLine)));
    ProgramServices program(log);
    PlugInContext context(program.services());
    StartRoutine start(context);
    start.Main(commandLine);
    int exitCode = 0;
    if (context.ended()) {
        exitCode = context.exitCode();
    } else if (start.dialog() && ProgramServices::nobodySeesWindows()) {
        const QString given = commandLine.isEmpty() ? QStringLiteral("empty command line")
                                                    : QStringLiteral("command line: %1").arg(platform::printable(commandLine));
        log.tell(QStringLiteral("the registration dialog needs a display (%1); without one, start with a switch: "
                                "/regplugin [/german|/english], /deregplugin [/deregmode:-1|0|1], /regserver or "
                                "/unregserver")
                     .arg(given));
        exitCode = kDialogUnseen;
    } else {
        exitCode = QCoreApplication::exec();
    }
    log.write(QStringLiteral("ended, exit code %1").arg(exitCode));
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // The programs the plug-in runs (its own registration of the automation
    // class, the bus's reload, the display check) are waited for, whatever
    // the caller that started it did with SIGCHLD.
    platform::ownChildSignals();
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // The automation server's own registration shows nothing and runs
    // anywhere; every other start may show a window or a message box.
    std::optional<bool> registering = ServerRegistrationOf(given);
    // Every start writes what it does and what fails into the plug-in's log
    // in the platform's log folder, the toolkit's own messages included.
    PlugInLog log(platform::logFile(identity::kName));
    log.takeToolkitMessages();
    std::unique_ptr<QCoreApplication> app;
    if (registering)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else if (!(app = startOnDisplay(argc, argv)))
        return 1;
    QCoreApplication::setApplicationName(identity::kName);
    QCoreApplication::setOrganizationName(identity::kManufacturerName);
    // The standard buttons and the dialogs speak the desktop's language.
    const std::unique_ptr<QTranslator> toolkitTexts = registering ? nullptr : ui::toolkitTexts(QLocale::system());

    // The arguments without the toolkit's own options.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!registering)
        registering = ServerRegistrationOf(arguments);
    if (registering)
        return registerAutomationServer(*registering, log);
    // Started for automation: nothing else happens; the first object the
    // director creates starts the plug-in's life.
    if (arguments == QStringList{kAutomationFlag})
        return serveDirectors(log);
    return startByHand(CommandLineOf(arguments), log);
}
