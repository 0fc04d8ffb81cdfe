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

// Opens an ordinary file of the file system without waiting (a pipe put in
// its place after it was looked at would wait for a writer), and only when
// the opened thing is an ordinary file.
OrdinaryFileRead::Outcome openNative(const QString &path, QFile &file, QString &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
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

} // namespace platform
