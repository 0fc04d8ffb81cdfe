// The start routine of the plug-in: one program that is both the automation
// server for directors and, started by hand, the registration tool.

#include "host/AutomationClassRegistration.h"
#include "host/AutomationServer.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "host/StartRoutine.h"
#include "host/WindowsRegistration.h"
#include "platform/Error.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

#include <cstdio>

namespace {

// The flag with which the automation server is started (by the director, or
// by the bus through the service file the registration writes).
const QString &kAutomationFlag = identity::kAutomationSwitch;

// The services of the running program: real message boxes, dialogs and
// shell; ending the process leaves every event loop (also one pumped inside
// a command), and main then takes everything down in order.
struct ProgramServices
{
    ui::QtMessageBoxes messageBoxes;
    ui::QtFileDialogs fileDialogs;
    ui::DesktopShell shell;

    PlugInContext::Services services()
    {
        PlugInContext::Services s;
        s.messageBoxes = &messageBoxes;
        s.fileDialogs = &fileDialogs;
        s.shell = &shell;
        s.endProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
        return s;
    }
};

int serveDirectors(QApplication &app)
{
    // Windows come and go (the main window's close box); the plug-in lives
    // while directors hold it or a window is loaded, and ends through EndPlugIn.
    app.setQuitOnLastWindowClosed(false);

    ProgramServices program;
    PlugInContext context(program.services());

    QDBusConnection bus = QDBusConnection::sessionBus();
    int exitCode = 0;
    {
        AutomationServer server(context, bus);
        QString reason;
        if (!server.start(&reason)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(identity::kName), qPrintable(reason));
            return 1;
        }
        exitCode = app.exec();
    }
    // The last answers (the Release that ended the plug-in) reach the bus
    // before the process goes: a round trip to the bus comes back only after
    // everything sent before it.
    if (bus.isConnected() && bus.interface())
        bus.interface()->isServiceRegistered(identity::kProgId);
    return exitCode;
}

// The automation server's own registration ("/regserver", "/unregserver"):
// done at once, without a window.
int registerAutomationServer(bool registering)
{
    if (!registering)
        return UnregisterAutomationClass() ? 0 : 1;
    try {
        RegisterAutomationClass(QCoreApplication::applicationFilePath());
    } catch (const platform::Error &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(identity::kName), qPrintable(error.description()));
        return 1;
    }
    return 0;
}

// A start by hand: a registration switch is performed and the program ends;
// anything else opens the registration dialog, which ends the program when
// it closes.
int startByHand(QApplication &app, const QString &commandLine)
{
    app.setQuitOnLastWindowClosed(false);
    ProgramServices program;
    PlugInContext context(program.services());
    StartRoutine start(context);
    start.Main(commandLine);
    if (context.ended())
        return context.exitCode();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(identity::kName);
    QApplication::setOrganizationName(identity::kManufacturerName);

    const QStringList arguments = app.arguments().mid(1);
    // Started for automation: nothing else happens; the first object the
    // director creates starts the plug-in's life.
    if (arguments == QStringList{kAutomationFlag})
        return serveDirectors(app);

    // The command line after the program's name, as one text.
    const QString commandLine = arguments.join(QLatin1Char(' '));
    const QString automationSwitch = commandLine.trimmed().toLower();
    if (automationSwitch == kRegServerSwitch || automationSwitch == kUnregServerSwitch)
        return registerAutomationServer(automationSwitch == kRegServerSwitch);
    return startByHand(app, commandLine);
}
