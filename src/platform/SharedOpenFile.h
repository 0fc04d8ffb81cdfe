#pragma once

#include <QString>

#include <sys/types.h>

#include <memory>
#include <optional>

namespace platform {

// Which file a path names now: a file deleted or replaced under the same
// path is another file.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// Nothing when no file is there.
std::optional<FileIdentity> identityOf(const QString &path);
// The file open at a descriptor; nothing when it is not open.
std::optional<FileIdentity> identityOf(int fd);
// What the path itself names: a symbolic link there is the link, not the
// file it points to. Nothing when nothing is there.
std::optional<FileIdentity> entryIdentityOf(const QString &path);

// The last thing opened on a file (a database connection, say), kept to be
// shared by the users of that file on one thread, because opening one costs
// far more than using it. It is handed out again only while the path names
// the same file: a file deleted and made anew, or another path, is opened
// anew (and the kept one let go). Users hold it by std::shared_ptr, so
// letting it go here closes it only once the last of them is done with it.
// The owner is thread-local, one per kind of file:
//
//   std::shared_ptr<Db> shared(const QString &path)
//   {
//       thread_local platform::SharedOpenFile<Db> last;
//       if (auto db = last.find(path))
//           return db;
//       auto db = std::make_shared<Db>(path); // may throw: nothing is kept
//       last.keep(path, db);
//       return db;
//   }
template <class T> class SharedOpenFile
{
public:
    // The kept one when it was opened on path and path still names that file.
    std::shared_ptr<T> find(const QString &path)
    {
        if (m_opened && m_path == path && identityOf(path) == m_file)
            return m_opened;
        close();
        return nullptr;
    }

    // Keeps what was opened successfully on path (the file as path names it
    // now); when no file is there, nothing is kept.
    void keep(const QString &path, std::shared_ptr<T> opened)
    {
        close();
        if (const std::optional<FileIdentity> file = identityOf(path)) {
            m_path = path;
            m_file = *file;
            m_opened = std::move(opened);
        }
    }

    // Lets the kept one go (before a fork, say, whose child must not inherit it).
    void close()
    {
        m_opened.reset();
        m_path.clear();
        m_file = {};
    }

private:
    QString m_path;
    FileIdentity m_file;
    std::shared_ptr<T> m_opened;
};

} // namespace platform
