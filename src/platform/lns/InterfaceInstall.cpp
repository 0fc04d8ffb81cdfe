// The shipped interface files (Qt resources below ":/interfaces") and their
// installation below the LonWorks folder's import folder.

#include "platform/lns/InterfaceFile.h"

#include "platform/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

// The resources live in a static library: register them before first use.
static void initInterfaceResources()
{
    // The macro declares an external function and so must be expanded outside any namespace, which
    // is why this helper stands before namespace lns.
    Q_INIT_RESOURCE(interfaces);
}

namespace lns {

namespace {

const QString kResourceRoot = QStringLiteral(":/interfaces");

// Every file below `folder` whose name matches one of `filters`, sorted.
QStringList filesBelow(const QString &folder, const QStringList &filters)
{
    QStringList found;
    // The iterator promises no order, hence the sort below. A folder that does not exist gives an
    // empty list.
    QDirIterator it(folder, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

const QStringList &interfaceFilters()
{
    static const QStringList filters{QStringLiteral("*.XIF")};
    return filters;
}

[[noreturn]] void failInstall(const QString &path, const QString &why)
{
    throw platform::Error(kInstallError, QStringLiteral("%1: cannot install: %2").arg(path, why),
                          QStringLiteral("InterfaceFile"));
}

// Replaces the target whole or not at all: QSaveFile writes to a temporary file, and commit()
// alone puts it in place of an older copy. A failure on the way throws and leaves the older copy
// as it was.
void copyFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        failInstall(source, in.errorString());
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        failInstall(target, QStringLiteral("cannot create its folder"));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
        failInstall(target, out.errorString());
}

} // namespace

QStringList bundledInterfaceFiles()
{
    initInterfaceResources();
    return filesBelow(kResourceRoot, interfaceFilters());
}

QString importFolder(const QString &lonWorksFolder)
{
    return QDir(lonWorksFolder).filePath(QStringLiteral("Import/Kalvorine"));
}

QString importedFilePath(const QString &lonWorksFolder, const QString &relativeXifPath)
{
    QString relative = relativeXifPath;
    // Qt takes "/" on every platform. Below "C:/LonWorks", "RMU48DSP\a.XIF" becomes
    // "C:/LonWorks/Import/Kalvorine/RMU48DSP/a.XIF".
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(importFolder(lonWorksFolder)).filePath(relative);
}

QStringList installInterfaceFiles(const QString &lonWorksFolder)
{
    initInterfaceResources();
    const QString target = importFolder(lonWorksFolder);
    const QDir resources(kResourceRoot);
    // The type files go along because the interface files name them and cannot be read without
    // them.
    const QStringList files = filesBelow(kResourceRoot, {QStringLiteral("*.XIF"), QStringLiteral("*.types")});
    if (files.isEmpty())
        failInstall(kResourceRoot, QStringLiteral("no interface files shipped"));
    QStringList installed;
    for (const QString &file : files) {
        // Keeping the path relative to the resource root preserves the subfolders, so
        // importedFilePath() finds the file again.
        const QString destination = QDir(target).filePath(resources.relativeFilePath(file));
        copyFile(file, destination);
        // Type files are copied but left out of the returned list.
        if (destination.endsWith(QStringLiteral(".XIF")))
            installed << destination;
    }
    installed.sort();
    return installed;
}

QStringList installedInterfaceFiles(const QString &lonWorksFolder)
{
    return filesBelow(importFolder(lonWorksFolder), interfaceFilters());
}

} // namespace lns
