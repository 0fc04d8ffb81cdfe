// The start routine of the plug-in: one program that is both the automation
// server for directors and, started by hand, the registration tool.

#include "host/AutomationServer.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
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
const QString kAutomationFlag = QStringLiteral("--automation");

int serveDirectors(QApplication &app)
{
    // Windows come and go (the main window's close box); the plug-in lives
    // while directors hold it or a window is loaded, and ends through EndPlugIn.
    app.setQuitOnLastWindowClosed(false);

    ui::QtMessageBoxes messageBoxes;
    ui::QtFileDialogs fileDialogs;
    ui::DesktopShell shell;
    PlugInContext::Services services;
    services.messageBoxes = &messageBoxes;
    services.fileDialogs = &fileDialogs;
    services.shell = &shell;
    // Ending the process leaves every event loop (also one pumped inside a
    // command); main then takes everything down in order.
    services.endProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
    PlugInContext context(services);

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

    // The start by hand (registration switches and the registration dialog)
    // is not part of this program yet.
    std::fprintf(stderr,
                 "%s: started by hand; the registration is not available yet. A director starts the plug-in "
                 "with %s.\n",
                 qPrintable(identity::kName), qPrintable(kAutomationFlag));
    return 2;
}
