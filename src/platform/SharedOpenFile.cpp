#include "platform/SharedOpenFile.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace platform
