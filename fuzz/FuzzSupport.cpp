/*
 * Sets up the Qt application and the input files of a fuzz target, and ends the process with a
 * message when a step fails.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

void StartQt(int *argc, char ***argv, bool widgets)
{
    // An existing application is kept, even when widgets asks for a QApplication.
    if (QCoreApplication::instance())
        return;
    // The application lives as long as the process; libFuzzer ends it with exit().
    if (widgets) {
        // Must come before the constructor, which picks the platform plug-in.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(*argc, *argv);
    } else {
        new QCoreApplication(*argc, *argv);
    }
}

QString TempFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid())
            Fail("no temporary folder");
        return made;
    }();
    return folder->path();
}

QString WriteTempFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TempFolder() + QLatin1Char('/') + name;
    QFile file(path);
    // Opening creates no folders, so a subfolder in name must already exist. A short write also
    // counts as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write the input file", path);
    return path;
}

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz target: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    // abort() runs no static destructors, so the temporary folder stays on disk.
    std::abort();
}

} // namespace fuzz
