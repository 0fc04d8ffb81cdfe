#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What reading a file that must be an ordinary file gave.
struct OrdinaryFileRead
{
    enum class Outcome {
        Read,     // bytes holds the file's start: all of it unless `larger`
        NotAFile, // a folder, a device, a pipe or a socket: nothing was read
        Failed,   // the file could not be opened or read: `error` says why
    };
    Outcome outcome = Outcome::Failed;
    QByteArray bytes;    // at most the bytes asked for
    bool larger = false; // the file holds more than that
    QString error;
};

// Reads at most maxBytes from the start of the file at path, when it is an
// ordinary file. Whatever else the path names is refused without reading
// from it (a device such as /dev/zero never ends) and without waiting (a
// pipe is not opened in a way that waits for a writer), also when the path
// is changed to such a thing while it is opened.
OrdinaryFileRead readOrdinaryFile(const QString &path, qint64 maxBytes);

} // namespace platform
