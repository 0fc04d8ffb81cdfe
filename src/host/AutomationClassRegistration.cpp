#include "host/AutomationClassRegistration.h"

#include "host/Identity.h"
#include "host/ServiceFile.h"
#include "platform/Error.h"
#include "platform/PlatformRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
}

bool UnregisterAutomationClass()
{
    const QString path = serviceFilePath();
    if (!QFileInfo::exists(path) || !isOurs(path))
        return true;
    return QFile::remove(path);
}
