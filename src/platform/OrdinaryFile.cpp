#include "platform/OrdinaryFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kNoOrdinaryFile = QStringLiteral("no ordinary file");

// A socket cannot be opened at all (the open fails with "No such device or
// address"); it is no ordinary file like any other thing at a path.
bool isSocket(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Opens an ordinary file of the file system without waiting (a pipe put in
// its place after it was looked at would wait for a writer), and only when
// the opened thing is an ordinary file.
OrdinaryFileRead::Outcome openNative(const QString &path, QFile &file, QString &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        if (isSocket(path))
            return OrdinaryFileRead::Outcome::NotAFile;
        error = QString::fromLocal8Bit(std::strerror(openError));
        return OrdinaryFileRead::Outcome::Failed;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return OrdinaryFileRead::Outcome::NotAFile;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return OrdinaryFileRead::Outcome::Failed;
    }
    return OrdinaryFileRead::Outcome::Read;
}

} // namespace

OrdinaryFileRead readOrdinaryFile(const QString &path, qint64 maxBytes)
{
    OrdinaryFileRead result;
    const QFileInfo info(path);
    QFile file(path);
    if (info.isNativePath()) {
        result.outcome = openNative(path, file, result.error);
        if (result.outcome != OrdinaryFileRead::Outcome::Read)
            return result;
    } else if (info.exists() && !info.isFile()) {
        // A folder of the program's own resources.
        result.outcome = OrdinaryFileRead::Outcome::NotAFile;
        return result;
    } else if (!file.open(QIODevice::ReadOnly)) {
        // A file of the program's own resources.
        result.error = file.errorString();
        return result;
    }
    result.bytes = file.read(maxBytes);
    if (file.error() == QFileDevice::NoError && result.bytes.size() == maxBytes)
        result.larger = !file.read(1).isEmpty();
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.error = file.errorString();
        result.outcome = OrdinaryFileRead::Outcome::Failed;
        return result;
    }
    result.outcome = OrdinaryFileRead::Outcome::Read;
    return result;
}

OrdinaryFileAppend openOrdinaryFileToAppend(const QString &path)
{
    OrdinaryFileAppend result;
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int openError = errno;
        struct stat status = {};
        // O_NOFOLLOW gives ELOOP for a link; a folder gives EISDIR, a socket ENXIO.
        if (::lstat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
            result.outcome = OrdinaryFileAppend::Outcome::NotAFile;
            result.error = kNoOrdinaryFile;
            return result;
        }
        result.error = QString::fromLocal8Bit(std::strerror(openError));
        return result;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // A pipe or a device: opened without waiting, and let go unwritten.
        ::close(fd);
        result.outcome = OrdinaryFileAppend::Outcome::NotAFile;
        result.error = kNoOrdinaryFile;
        return result;
    }
    // Writes to an ordinary file do not wait anyway; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result.outcome = OrdinaryFileAppend::Outcome::Opened;
    result.descriptor = fd;
    return result;
}

} // namespace platform
