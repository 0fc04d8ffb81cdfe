/*
 * Keeps a SQLite catalog of resource sets below one folder and answers which file of a set fits a
 * program ID, scope and file kind. Add only records a folder; Refresh scans the recorded folders
 * for .kres manifests and rebuilds the set and file tables that Lookup reads, so a new folder has
 * no effect on Lookup before a Refresh. Handles opened on the same thread and file can share one
 * database connection. A second part opens the files found and answers whether a profile number is
 * in one. The last part writes the bundled set to disk and runs it through Open, Add, Refresh and
 * Close.
 */
#include "platform/resources/ResourceCatalog.h"

#include "platform/lns/Errors.h"
#include "platform/lns/Instrumentation.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Sqlite.h"
#include "platform/SharedOpenFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <sys/stat.h>

#include <tuple>

// The resources live in a static library: register them before first use.
static void initResourceSetResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which is why this wrapper stands
    // outside namespace resources.
    Q_INIT_RESOURCE(resources);
}

namespace resources {

namespace {

// Backslashes are turned into slashes first, because cleanPath() on this platform would take them
// for ordinary characters of a name. ".." is resolved by text alone, without looking at links; an
// empty path stays empty, which Open relies on.
QString normalised(const QString &path) { return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))); }

bool isBelow(const QString &path, const QString &folder)
{
    // The added slash keeps a sibling out: "/lw/Types2" starts with "/lw/Types" but is not below
    // it. Both paths must already be cleaned the same way, since this compares text only.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The meaningful lines of a text file (no blank lines, no comments), or
// nothing when it cannot be read or does not start with the header.
std::optional<QStringList> readLines(const QString &path, const QString &header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    // Blank and comment lines are already gone here, so they may stand before the header. The
    // header has to match in full, version number included.
    if (lines.isEmpty() || lines.first() != header)
        return std::nullopt;
    lines.removeFirst();
    return lines;
}

// A file as it stands on disk: the same stamp, the same contents (a write
// changes the change time, a replacement the inode).
using FileStamp = std::tuple<dev_t, ino_t, off_t, time_t, long, time_t, long>;

std::optional<FileStamp> stampOf(const QString &path)
{
    // stat() follows links, so the stamp is that of the file a link leads to. Anything but a
    // regular file gets no stamp and so is never cached.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                     status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

// The profiles of a profile file, or nothing when it is none. A device
// command opens the same file for each of its objects: what this thread read
// last of a file is used again while the file stands as it was.
std::optional<QSet<int>> readProfiles(const QString &path)
{
    struct Read
    {
        FileStamp stamp;
        QSet<int> profiles;
    };
    // One cache per thread, so no lock is needed. Only successful reads are stored: a damaged file
    // is parsed again on every call.
    thread_local QHash<QString, Read> read;
    const std::optional<FileStamp> stamp = stampOf(path);
    if (stamp) {
        const auto it = read.constFind(path);
        if (it != read.constEnd() && it->stamp == *stamp)
            return it->profiles;
    }
    const auto lines = readLines(path, QStringLiteral("kalvorine-profiles 1"));
    if (!lines)
        return std::nullopt;
    QSet<int> profiles;
    for (const QString &line : *lines) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        const int number = words.value(1).toInt(&ok);
        // A line needs at least three words, such as "profile 12 name", of which only the number
        // is kept. value(1) gives an empty string for a one-word line, so the conversion fails
        // instead of reading past the end. One bad line rejects the whole file.
        if (words.size() < 3 || words.at(0) != QLatin1String("profile") || !ok)
            return std::nullopt;
        profiles.insert(number);
    }
    // Kept only when it was read from the file as it stood before the
    // reading (a file written meanwhile is read again next time).
    if (stamp && stampOf(path) == stamp) {
        // Bounds the cache at 16 paths by emptying it whole; the cost is one new read for each
        // file still in use.
        if (read.size() >= 16)
            read.clear();
        read.insert(path, Read{*stamp, profiles});
    }
    return profiles;
}

struct SetFile
{
    int kind;
    QString path;
};

// The initial values mark what the manifest has not given yet: an empty template and scope -1 are
// both refused at the end of readManifest().
struct ResourceSet
{
    QString programIdTemplate;
    int scope = -1;
    QVector<SetFile> files;
};

// Reads a manifest; nothing when it is damaged (a damaged set is passed over).
std::optional<ResourceSet> readManifest(const QString &path)
{
    const auto lines = readLines(path, QStringLiteral("kalvorine-resources 1"));
    if (!lines)
        return std::nullopt;
    ResourceSet set;
    static const QRegularExpression programId(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    // Lines may come in any order, and a repeated "program" or "scope" line overrides the earlier
    // one. Words are split at spaces, so a file name containing a space makes four words and
    // rejects the manifest, as does any unknown line.
    for (const QString &line : *lines) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() == 2 && words.at(0) == QLatin1String("program") && programId.match(words.at(1)).hasMatch())
            set.programIdTemplate = words.at(1).toUpper();
        else if (words.size() == 2 && words.at(0) == QLatin1String("scope"))
            set.scope = words.at(1).toInt();
        else if (words.size() == 3 && words.at(0) == QLatin1String("file") && !words.at(2).contains(QLatin1Char('/'))
                 && !words.at(2).contains(QLatin1Char('\\')))
            set.files.push_back(SetFile{words.at(1).toInt(), QFileInfo(path).absolutePath() + QLatin1Char('/') + words.at(2)});
        else
            return std::nullopt;
    }
    if (set.programIdTemplate.isEmpty() || set.scope < 0 || set.scope > 6)
        return std::nullopt;
    return set;
}

} // namespace

// Tells how many leading digits of the 16-digit program ID must agree at a scope. Scope 4 compares
// the first 10 digits and ignores the other 6; scopes 0 to 2 compare none, so every template
// matches there.
int digitsOfScope(int scope)
{
    switch (scope) {
    case 3:
        return 6;
    case 4:
        return 10;
    case 5:
        return 12;
    case 6:
        return 16;
    default:
        return 0;
    }
}

// ---- ResourceCatalog -------------------------------------------------------

struct ResourceCatalog::Open_
{
    // Links are resolved in it as well, because Add and Refresh compare it with canonical paths
    // through isBelow().
    QString folder; // the catalog's folder, cleaned
    long mode = kModeRead;
    std::shared_ptr<lns::sql::Database> db;
};

namespace {

// The connection to the catalog file last opened on this thread, shared by
// the handles opened on it: an Open costs no new connection and schema set-up
// while the file is the same. It keeps no transaction open between calls, so
// every call sees what other connections and processes committed.
platform::SharedOpenFile<lns::sql::Database> &lastConnection()
{
    thread_local platform::SharedOpenFile<lns::sql::Database> last;
    return last;
}

std::shared_ptr<lns::sql::Database> sharedConnection(const QString &file)
{
    platform::SharedOpenFile<lns::sql::Database> &last = lastConnection();
    if (auto db = last.find(file))
        return db;
    auto db = std::make_shared<lns::sql::Database>(file);
    // The table constraints carry part of the logic: UNIQUE on folders.path lets Add ignore a
    // folder listed twice, and the key (set_id, kind) lets a set hold one file per kind.
    db->exec("CREATE TABLE IF NOT EXISTS folders(path TEXT NOT NULL UNIQUE);"
             "CREATE TABLE IF NOT EXISTS sets(id INTEGER PRIMARY KEY, manifest TEXT NOT NULL,"
             " template TEXT NOT NULL, scope INTEGER NOT NULL);"
             "CREATE TABLE IF NOT EXISTS files(set_id INTEGER NOT NULL REFERENCES sets(id) ON DELETE CASCADE,"
             " kind INTEGER NOT NULL, path TEXT NOT NULL, PRIMARY KEY(set_id, kind));");
    // Kept only after the schema set-up went through, so a connection whose set-up threw is not
    // handed to the next Open.
    last.keep(file, db);
    return db;
}

} // namespace

// Affects the calling thread's kept connection only. A handle still open has its own shared_ptr,
// so its database object lives on until that handle is closed too.
void ResourceCatalog::CloseSharedConnections()
{
    lastConnection().close();
}

ResourceCatalog::ResourceCatalog(lns::Instrumentation *instrumentation) : m_instrumentation(instrumentation) {}
ResourceCatalog::~ResourceCatalog() = default;

// Gives the status the instrumentation wants the call to end with, or 0 to carry on. Callers ask
// before they touch any state, so an injected failure leaves the catalog as it was.
long ResourceCatalog::fault(int member)
{
    return m_instrumentation ? m_instrumentation->hitStatus(static_cast<lns::Member>(member)) : 0;
}

// The pointer is borrowed from m_open and is valid only until the handle is closed.
ResourceCatalog::Open_ *ResourceCatalog::find(long handle) const
{
    const auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : it->get();
}

// Common entry check of the calls that write. The order decides which error is reported: an
// injected fault, then an unknown handle, then a handle opened for reading. The result is null
// exactly when status is not kOk.
ResourceCatalog::Open_ *ResourceCatalog::changeable(long handle, int member, long &status)
{
    status = fault(member);
    if (status != kOk)
        return nullptr;
    Open_ *open = find(handle);
    status = !open ? kBadHandle : open->mode != kModeChange ? kReadOnly : kOk;
    return status == kOk ? open : nullptr;
}

long ResourceCatalog::Open(const QString &folder, long mode, long &handle)
{
    if (const long f = fault(static_cast<int>(lns::Member::ResourceCatalog_Open)))
        return f;
    if (mode != kModeChange && mode != kModeRead)
        return kBadArgument;
    const QString root = normalised(folder);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return kNoFolder;
    const QString file = root + QStringLiteral("/catalog.db");
    // Opening the database would create the file, so a reader has to be turned away first. With
    // kModeChange a missing catalog is created.
    if (mode == kModeRead && !QFileInfo::exists(file))
        return kNotFound;
    auto open = std::make_shared<Open_>();
    open->folder = QFileInfo(root).canonicalFilePath();
    open->mode = mode;
    try {
        open->db = sharedConnection(file);
    } catch (const platform::Error &) {
        return kFailed;
    }
    // Set only on success; the failing paths above leave the caller's handle untouched. Numbers
    // count up, so a closed handle's number does not come back with the next Open.
    handle = m_next++;
    m_open.insert(handle, open);
    return kOk;
}

long ResourceCatalog::Close(long handle)
{
    if (const long f = fault(static_cast<int>(lns::Member::ResourceCatalog_Close)))
        return f;
    return m_open.remove(handle) ? kOk : kBadHandle;
}

long ResourceCatalog::Add(long handle, const QString &folder)
{
    long status = kOk;
    Open_ *open = changeable(handle, static_cast<int>(lns::Member::ResourceCatalog_Add), status);
    if (!open)
        return status;
    QString path = folder.trimmed();
    // With the catalog in "/lw/Types", the argument "\Types\User\X" becomes "/lw\Types\User\X"
    // here and "/lw/Types/User/X" after normalised().
    if (path.startsWith(QLatin1Char('\\'))) // below the LonWorks folder, the parent of the catalog's
        path = QFileInfo(open->folder).absolutePath() + path;
    path = normalised(path);
    const QFileInfo info(path);
    if (!info.isDir())
        return kNoFolder;
    const QString canonical = info.canonicalFilePath(); // no way out by ".." or links
    if (!isBelow(canonical, open->folder))
        return kOutsideCatalog;
    // Stored relative to the catalog's folder, so the list still holds after the whole tree is
    // moved. The files table has absolute paths, which need a Refresh after such a move.
    const QString relative = QDir(open->folder).relativeFilePath(canonical);
    try {
        open->db->run("INSERT OR IGNORE INTO folders(path) VALUES(?)", relative);
    } catch (const platform::Error &) {
        return kFailed;
    }
    return kOk;
}

long ResourceCatalog::Refresh(long handle)
{
    long status = kOk;
    Open_ *open = changeable(handle, static_cast<int>(lns::Member::ResourceCatalog_Refresh), status);
    if (!open)
        return status;
    try {
        lns::sql::Database &db = *open->db;
        QStringList folders;
        lns::sql::Statement &s = db.prepare("SELECT path FROM folders ORDER BY path");
        while (s.step())
            folders << s.text(0);
        // The folder names are copied out and the query ended before the transaction starts, so no
        // read is pending while the tables are rewritten.
        s.reset();
        // Emptying and refilling are one transaction: other connections see the old sets until
        // commit() and the complete new ones after it, never an empty catalog in between.
        lns::sql::Transaction transaction(db);
        db.exec("DELETE FROM files; DELETE FROM sets;");
        // Listed folders may overlap: with both "User" and "User/X" listed, the iterator meets the
        // manifests of "User/X" twice. Canonical paths make both finds equal.
        QSet<QString> seen;
        for (const QString &relative : std::as_const(folders)) {
            QDirIterator it(QDir(open->folder).filePath(relative), {QStringLiteral("*.kres")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString manifest = QFileInfo(it.next()).canonicalFilePath();
                // A linked manifest is judged by its target, so one leading out of the catalog is
                // skipped. A broken link has an empty canonical path and drops out here too.
                if (seen.contains(manifest) || !isBelow(manifest, open->folder))
                    continue;
                seen.insert(manifest);
                const auto set = readManifest(manifest);
                if (!set)
                    continue;
                db.run("INSERT INTO sets(manifest, template, scope) VALUES(?, ?, ?)", manifest, set->programIdTemplate,
                       set->scope);
                const qint64 id = db.lastInsertId();
                // When a manifest names two files of one kind, the later line replaces the
                // earlier.
                for (const SetFile &file : set->files)
                    db.run("INSERT OR REPLACE INTO files(set_id, kind, path) VALUES(?, ?, ?)", id, file.kind, file.path);
            }
        }
        transaction.commit();
    } catch (const platform::Error &) {
        return kFailed;
    }
    return kOk;
}

long ResourceCatalog::Lookup(long handle, const QString &programIdTemplate, int scope, int fileKind, int /*reserved*/,
                             QString &fileName, long &fileValue, long &extra)
{
    if (const long f = fault(static_cast<int>(lns::Member::ResourceCatalog_Lookup)))
        return f;
    Open_ *open = find(handle);
    if (!open)
        return kBadHandle;
    static const QRegularExpression programId(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (!programId.match(programIdTemplate).hasMatch() || scope < 0 || scope > 6 || fileKind < kKindFormats
        || fileKind > kKindProfiles)
        return kBadArgument;
    const int digits = digitsOfScope(scope);
    // Templates are stored in upper case by readManifest(), so the wanted digits are raised as
    // well before comparing.
    const QString wanted = programIdTemplate.toUpper().left(digits);
    try {
        // SQL narrows by scope and kind, and the loop compares the digits. The lowest id wins
        // among several matches, which is the set Refresh inserted first.
        lns::sql::Statement &s = open->db->bound(
            "SELECT s.id, s.template, f.path FROM sets s JOIN files f ON f.set_id = s.id"
            " WHERE s.scope = ? AND f.kind = ? ORDER BY s.id",
            scope, fileKind);
        while (s.step()) {
            if (s.text(1).left(digits) != wanted)
                continue;
            // This is the row id of the set. Refresh deletes and numbers the rows anew, so a value
            // kept across a Refresh may stand for a different set.
            fileValue = static_cast<long>(s.int64(0));
            fileName = s.text(2);
            extra = 0;
            s.reset();
            return kOk;
        }
        s.reset();
    } catch (const platform::Error &) {
        return kFailed;
    }
    return kNotFound;
}

// An unknown handle gives an empty list, and a database error gives the names read so far; the
// caller cannot tell either from a short list.
QStringList ResourceCatalog::folders(long handle) const
{
    QStringList result;
    Open_ *open = find(handle);
    if (!open)
        return result;
    try {
        lns::sql::Statement &s = open->db->prepare("SELECT path FROM folders ORDER BY path");
        while (s.step())
            result << s.text(0);
        s.reset();
    } catch (const platform::Error &) {
    }
    return result;
}

// ---- ResourceFile, ResourceProfileLookup -----------------------------------

ResourceFile::ResourceFile(lns::Instrumentation *instrumentation) : m_instrumentation(instrumentation) {}
ResourceFile::~ResourceFile() = default;

long ResourceFile::Open(const QString &fileName, int kind, long /*value*/, int /*reserved*/, long &fileHandle)
{
    if (m_instrumentation)
        if (const long f = m_instrumentation->hitStatus(lns::Member::ResourceFile_Open))
            return f;
    const QString path = normalised(fileName);
    File file;
    file.kind = kind;
    // A profile file is parsed now and its numbers are kept with the handle, so later changes on
    // disk do not reach an open handle. Other kinds are only checked for being a readable file;
    // their profile set stays empty, and Find answers kNotFound for them.
    if (kind == kKindProfiles) {
        std::optional<QSet<int>> profiles = readProfiles(path);
        if (!profiles)
            return kFailed;
        file.profiles = std::move(*profiles);
    } else if (!QFileInfo(path).isReadable() || !QFileInfo(path).isFile()) {
        return kFailed;
    }
    fileHandle = m_next++;
    m_files.insert(fileHandle, file);
    return kOk;
}

long ResourceFile::Close(long fileHandle)
{
    if (m_instrumentation)
        if (const long f = m_instrumentation->hitStatus(lns::Member::ResourceFile_Close))
            return f;
    return m_files.remove(fileHandle) ? kOk : kBadHandle;
}

ResourceProfileLookup::ResourceProfileLookup(const ResourceFile &file, lns::Instrumentation *instrumentation)
    : m_file(file), m_instrumentation(instrumentation)
{
}

// The handle must come from the ResourceFile given to the constructor; handles of a
// ResourceCatalog are numbered separately and mean nothing here.
long ResourceProfileLookup::Find(long fileHandle, int profile)
{
    if (m_instrumentation)
        if (const long f = m_instrumentation->hitStatus(lns::Member::ResourceProfileLookup_Find))
            return f;
    const auto it = m_file.m_files.find(fileHandle);
    if (it == m_file.m_files.end())
        return kBadHandle;
    return it->profiles.contains(profile) ? kOk : kNotFound;
}

// ---- the installed resource set --------------------------------------------

QString typesFolder(const QString &lonWorksFolder) { return normalised(lonWorksFolder) + QStringLiteral("/Types"); }

QString resourceSetFolder(const QString &lonWorksFolder)
{
    return typesFolder(lonWorksFolder) + QStringLiteral("/User/Kalvorine");
}

QStringList installResourceSet(const QString &lonWorksFolder)
{
    initResourceSetResources();
    lns::bundledInterfaceFiles(); // registers the models' resources, which hold the type file
    const QString folder = resourceSetFolder(lonWorksFolder);
    if (!QDir().mkpath(folder))
        throw platform::Error(lns::kInstallError, QStringLiteral("Cannot create the folder %1").arg(folder),
                              QStringLiteral("ResourceCatalog"));
    const QList<QPair<QString, QString>> files = {
        {QStringLiteral(":/resources/Kalvorine/Kalvorine.kres"), QStringLiteral("Kalvorine.kres")},
        {QStringLiteral(":/resources/Kalvorine/KALVORINE.FPT"), QStringLiteral("KALVORINE.FPT")},
        {QStringLiteral(":/interfaces/RMU48DSP/RMU48DSP.types"), QStringLiteral("KALVORINE.TYP")},
    };
    QStringList written;
    for (const auto &[source, name] : files) {
        QFile in(source);
        const QString target = folder + QLatin1Char('/') + name;
        QSaveFile out(target);
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a reader sees
        // the old or the new file, not half of one. The three files are not one unit: if the
        // second fails, the first stays replaced.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
            throw platform::Error(lns::kInstallError, QStringLiteral("Cannot write %1").arg(target),
                                  QStringLiteral("ResourceCatalog"));
        written << target;
    }
    return written;
}

// Failures come back in two ways: installing throws platform::Error, while the catalog steps
// return a status. Installing has to come first, because it creates the folder that Open and Add
// require to exist.
long installAndListResourceSet(const QString &lonWorksFolder)
{
    installResourceSet(lonWorksFolder);
    ResourceCatalog catalog;
    long handle = 0;
    long status = catalog.Open(typesFolder(lonWorksFolder), kModeChange, handle);
    if (status != kOk)
        return status;
    status = catalog.Add(handle, resourceSetFolder(lonWorksFolder));
    if (status == kOk)
        status = catalog.Refresh(handle);
    // Closed even when Add or Refresh failed; the earlier error then takes precedence over the
    // result of closing.
    const long closed = catalog.Close(handle);
    return status != kOk ? status : closed;
}

} // namespace resources
