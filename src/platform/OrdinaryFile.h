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
// ordinary file. Whatever else the path names (a folder, a device, a pipe, a
// socket) is refused as NotAFile without reading from it (a device such as
// /dev/zero never ends) and without waiting (a pipe is not opened in a way
// that waits for a writer), also when the path is changed to such a thing
// while it is opened.
OrdinaryFileRead readOrdinaryFile(const QString &path, qint64 maxBytes);

// What opening a file to append to gave.
struct OrdinaryFileAppend
{
    enum class Outcome {
        Opened,   // descriptor is open for appending
        NotAFile, // a folder, a device, a pipe, a socket or a symbolic link
        Failed,   // it could not be opened or made: `error` says why
    };
    Outcome outcome = Outcome::Failed;
    int descriptor = -1; // owned by the caller (close-on-exec)
    QString error;       // why it was not opened, for a message (both refusals)
};

// Opens the ordinary file at path for appending, making it when it is
// missing (not its folder). Nothing else is opened: the open never waits
// (a pipe), follows no symbolic link at path (a link there is refused, not
// written through) and keeps no device, folder or socket open.
OrdinaryFileAppend openOrdinaryFileToAppend(const QString &path);

} // namespace platform
