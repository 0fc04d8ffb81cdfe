#include "host/AutomationClassRegistration.h"

#include "host/Identity.h"
#include "host/ServiceFile.h"
#include "platform/Error.h"
#include "platform/PlatformRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Error number of a registration that could not be written (a file error).
constexpr long kErrRegistrationFile = 75;

QString serviceFilePath()
{
    return QDir(AutomationServicesFolder()).filePath(AutomationServiceFileName());
}

// How long the session bus may take to answer the reload.
constexpr int kReloadWaitMs = 5000;

// Asks the session bus to read its configuration again, when there is one:
// a bus reads a services folder that it did not watch from its start (one
// that did not exist then) only so, and knows the plug-in's bus name at once
// afterwards. The answer is waited for (the bus has reloaded when it comes),
// at most kReloadWaitMs; without a bus address nothing is tried, an address
// nobody serves fails at once, and what the bus answers changes nothing.
// The call is the bus's own client in a process of its own: a bus that takes
// the connection but never answers would hold a connection made here for
// ever, and that process is ended instead.
void reloadSessionBus()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QProcess send;
    send.setStandardInputFile(QProcess::nullDevice());
    send.setStandardOutputFile(QProcess::nullDevice());
    send.setStandardErrorFile(QProcess::nullDevice());
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--reply-timeout=%1").arg(kReloadWaitMs),
                QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.ReloadConfig")});
    if (!send.waitForStarted() || send.waitForFinished(kReloadWaitMs))
        return;
    send.kill();
    send.waitForFinished();
}

// Whether a service file is the plug-in's: it names the plug-in's bus name.
bool isOurs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString name = QStringLiteral("Name=") + identity::kProgId;
    while (!file.atEnd()) {
        if (QString::fromUtf8(file.readLine()).trimmed() == name)
            return true;
    }
    return false;
}

} // namespace

QString AutomationServicesFolder()
{
    const QString root = qEnvironmentVariable(platform::kRootVariable);
    if (!root.isEmpty())
        return QDir(root).filePath(QStringLiteral("dbus-1/services"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("dbus-1/services"));
}

void RegisterAutomationClass(const QString &program)
{
    // The start line quotes the path; what a line cannot carry is refused.
    const bool control = std::any_of(program.begin(), program.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    if (QFileInfo(program).isRelative() || control)
        throw platform::Error(kErrRegistrationFile,
                              QStringLiteral("The program cannot be registered from a relative path or one with "
                                             "control characters: ") +
                                  program,
                              identity::kName);
    const QString path = serviceFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw platform::Error(kErrRegistrationFile, QStringLiteral("Cannot create the folder ") +
                                                        QFileInfo(path).absolutePath(),
                              identity::kName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(AutomationServiceFile(program).toUtf8()) < 0
        || !file.commit())
        throw platform::Error(kErrRegistrationFile, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                                                        file.errorString(),
                              identity::kName);
    reloadSessionBus();
}

bool UnregisterAutomationClass()
{
    const QString path = serviceFilePath();
    if (!QFileInfo::exists(path) || !isOurs(path))
        return true;
    if (!QFile::remove(path))
        return false;
    reloadSessionBus();
    return true;
}
