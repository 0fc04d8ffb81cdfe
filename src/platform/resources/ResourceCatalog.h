#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace lns {
class Instrumentation;
namespace sql {
class Database;
}
} // namespace lns

// The device resource-file catalog stand-in. The catalog of a folder (the
// LonWorks folder's "Types") lists resource folders below it and indexes the
// resource sets it finds there (see data/resources/README.md for their files).
// It is kept in "<folder>/catalog.db" (SQLite, WAL), so a second process sees
// what a first one added. The handles opened on one thread share the
// connection to the catalog file last opened there; a file deleted or
// replaced meanwhile is opened anew.
//
// Every call returns a status: 0 is success, the other values are below.
// Handles are valid for the object that gave them. An Instrumentation (the
// object server's) may be passed in; its faults on the members
// "ResourceCatalog.Open" ... "ResourceProfileLookup.Find" come back as the
// fault's number for a status.
//
//   resources::ResourceCatalog catalog;
//   long handle = 0;
//   if (catalog.Open(lonWorks + "\\Types", resources::kModeRead, handle) == 0) {
//       QString file; long value = 0, extra = 0;
//       long status = catalog.Lookup(handle, "9F7C310000000000", 3, 3, 0, file, value, extra);
//       catalog.Close(handle);
//   }
namespace resources {

enum Status : long {
    kOk = 0,
    kFailed = 1,        // the catalog or a file could not be read or written
    kBadHandle = 2,     // a handle this object did not give, or closed
    kBadArgument = 3,   // a program-ID template, scope or kind out of range
    kNotFound = 4,      // no resource set (or no such file in it)
    kReadOnly = 5,      // the catalog was opened for reading
    kOutsideCatalog = 6, // a folder that does not lie below the catalog's folder
    kNoFolder = 7,      // the folder does not exist
};

enum Mode : long { kModeChange = 0, kModeRead = 1 };

enum FileKind : int { kKindFormats = 1, kKindLanguage = 2, kKindTypes = 3, kKindProfiles = 4 };

// Number of leading program-ID digits a scope compares (0 to 6).
int digitsOfScope(int scope);

class ResourceCatalog
{
public:
    explicit ResourceCatalog(lns::Instrumentation *instrumentation = nullptr);
    ~ResourceCatalog();
    ResourceCatalog(const ResourceCatalog &) = delete;
    ResourceCatalog &operator=(const ResourceCatalog &) = delete;

    // Closes this thread's shared connection once the handles using it are
    // closed (before a fork, say, whose child must not inherit it).
    static void CloseSharedConnections();

    // folder: the catalog's folder ("\" and "/" both separate). Mode 0 may
    // change the catalog (and creates it), mode 1 only reads it.
    long Open(const QString &folder, long mode, long &handle);
    long Close(long handle);
    // Adds a resource folder. A text beginning with "\" names a folder below
    // the LonWorks folder (the parent of the catalog's folder), as
    // "\Types\User"; any other text is a path. The folder must exist below the
    // catalog's folder. Adding a folder twice is no error.
    long Add(long handle, const QString &folder);
    // Indexes the resource sets found in the catalog's folders and below them.
    long Refresh(long handle);
    // Finds the set for a program ID at a scope and its file of that kind:
    // fileName gets the file's path, fileValue the set's number (for
    // ResourceFile::Open), extra 0. reserved is not read.
    long Lookup(long handle, const QString &programIdTemplate, int scope, int fileKind, int reserved, QString &fileName,
                long &fileValue, long &extra);

    // The folders the catalog lists (paths below its folder).
    QStringList folders(long handle) const;

private:
    struct Open_;
    long fault(int member);
    Open_ *find(long handle) const;
    // The open catalog of a handle that may be changed; else nothing and the status why.
    Open_ *changeable(long handle, int member, long &status);
    lns::Instrumentation *m_instrumentation;
    QHash<long, std::shared_ptr<Open_>> m_open;
    long m_next = 1;
};

// An open resource file.
class ResourceFile
{
public:
    explicit ResourceFile(lns::Instrumentation *instrumentation = nullptr);
    ~ResourceFile();

    // Opens a file named by a look-up; kind as in the look-up, value and
    // reserved are not read. A profile file that is damaged cannot be opened.
    long Open(const QString &fileName, int kind, long value, int reserved, long &fileHandle);
    long Close(long fileHandle);

private:
    friend class ResourceProfileLookup;
    struct File
    {
        int kind = 0;
        QSet<int> profiles;
    };
    lns::Instrumentation *m_instrumentation;
    QHash<long, File> m_files;
    long m_next = 1;
};

class ResourceProfileLookup
{
public:
    explicit ResourceProfileLookup(const ResourceFile &file, lns::Instrumentation *instrumentation = nullptr);
    // 0 when the open profile file defines the profile, 4 when it does not.
    long Find(long fileHandle, int profile);

private:
    const ResourceFile &m_file;
    lns::Instrumentation *m_instrumentation;
};

// The catalog's folder below a LonWorks folder: "<folder>/Types".
QString typesFolder(const QString &lonWorksFolder);
// The folder the RMU48DSP resource set is installed in: "<folder>/Types/User/Kalvorine".
QString resourceSetFolder(const QString &lonWorksFolder);
// Copies the RMU48DSP resource set (manifest, profiles, and the models' type
// file as its type file) into resourceSetFolder(); returns the files written.
// Throws platform::Error(lns::kInstallError, ...) when a file cannot be written.
QStringList installResourceSet(const QString &lonWorksFolder);
// Installs the resource set and lists its folder in the catalog below the
// LonWorks folder, as the plug-in's registration leaves a machine (for the
// director's demo, the tests and the benchmarks). Returns kOk or the status
// of the first catalog step that failed; throws as installResourceSet does.
long installAndListResourceSet(const QString &lonWorksFolder);

} // namespace resources
