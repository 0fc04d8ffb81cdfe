/*
 * Makes and removes the things other than a plain file that can stand at a path. Each maker
 * reports by its result whether the thing was made, so a caller can tell a failed setup from a
 * failed test.
 */
#include "support/NoOrdinaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool bindSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    // The name must leave room for its terminating zero, which the zeroed address supplies; a
    // longer path is refused, not cut.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    // Closing the descriptor leaves the socket's entry at the path.
    if (fd >= 0)
        ::close(fd);
    return bound;
}

} // namespace

std::vector<NoOrdinaryFile> noOrdinaryFiles(const QString &linkTarget)
{
    return {
        {"a pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to a file", [linkTarget](const QString &path) { return QFile::link(linkTarget, path); }},
        {"a link to nothing",
         [](const QString &path) { return QFile::link(path + QStringLiteral(".nothing"), path); }},
        {"a folder", [](const QString &path) { return QDir().mkdir(path); }},
        {"a socket", bindSocket},
    };
}

bool removeAtPath(const QString &path)
{
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder is excluded here and only the link itself is
    // unlinked.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}
