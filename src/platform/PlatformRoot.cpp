/*
 * Builds the paths of the registry store, the LonWorks folder and the log files as plain strings,
 * without creating or checking anything on the disk.
 */
#include "platform/PlatformRoot.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
QString rootFromEnvironment()
{
    const QString root = qEnvironmentVariable(kRootVariable);
    // A relative root is resolved against the current working directory at each call. An empty
    // result tells the callers to use the XDG folders.
    return root.isEmpty() ? QString() : QDir(root).absolutePath();
}
} // namespace

QString registryFolder()
{
    const QString root = rootFromEnvironment();
    if (!root.isEmpty())
        return root + QStringLiteral("/registry");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kalvorine-platform/registry");
}

QString defaultLonWorksFolder()
{
    return logFolder() + QStringLiteral("/LonWorks");
}

QString logFolder()
{
    const QString root = rootFromEnvironment();
    if (!root.isEmpty())
        return root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kalvorine-platform");
}

QString logFile(const QString &program)
{
    return QDir(logFolder()).filePath(program + QStringLiteral(".log"));
}

} // namespace platform
