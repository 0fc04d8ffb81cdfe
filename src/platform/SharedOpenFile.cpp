/*
 * Identifies a file by its device and inode numbers, through one helper that turns a failed stat
 * call into an empty result.
 */
#include "platform/SharedOpenFile.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

namespace {

// Takes status by reference, so it sees what the call in the first argument wrote, whichever
// argument is evaluated first.
std::optional<FileIdentity> identity(int result, const struct stat &status)
{
    if (result != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status {};
    return identity(::stat(QFile::encodeName(path).constData(), &status), status);
}

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat status {};
    return identity(fd < 0 ? -1 : ::fstat(fd, &status), status);
}

std::optional<FileIdentity> entryIdentityOf(const QString &path)
{
    struct stat status {};
    return identity(::lstat(QFile::encodeName(path).constData(), &status), status);
}

} // namespace platform
