#pragma once

// What the fuzz targets share: the Qt application they run in (offscreen)
// and the temporary folder their inputs are written into.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Brings up a QCoreApplication, or a QApplication on the offscreen platform
// for targets that need widgets, once per process.
void StartQt(int *argc, char ***argv, bool widgets = false);

// A temporary folder of the process, removed when it ends.
QString TempFolder();

// Writes `bytes` to `name` below TempFolder() (replacing it) and returns its path.
QString WriteTempFile(const QString &name, const QByteArray &bytes);

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the run with a message when an expectation of the target fails.
[[noreturn]] void Fail(const char *what, const QString &detail = QString());

inline void Expect(bool holds, const char *what, const QString &detail = QString())
{
    if (!holds)
        Fail(what, detail);
}

} // namespace fuzz
