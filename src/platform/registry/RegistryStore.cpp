/*
 * Keeps a tree of registry keys with typed values in one SQLite file: a key is a row that points
 * to its parent, a value a row that belongs to a key. The methods of Store that read or change the
 * tree run inside a read or write transaction and answer with a Status. A Key carries a row id, so
 * a key deleted meanwhile, perhaps by another process, is noticed when it is next used. Queries
 * share one statement cache tied to the connection, which has to be set up after the connection
 * opens and cleared before it closes.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/PlatformRoot.h"
#include "platform/registry/RegionalSettings.h"
#include "platform/registry/StatementCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <optional>

namespace reg {

namespace {

constexpr int kBusyTimeoutMs = 10000;
// 1: the tables and "LonWorks Path"; 2: the key of the regional settings.
constexpr int kSchemaVersion = 2;
// These ids must match the two hive rows that kSchema inserts, because root() hands them out
// without a query.
constexpr qint64 kLocalMachineId = 1;
constexpr qint64 kCurrentUserId = 2;

// Names are compared as the registry compares them: without regard to case,
// for every letter and not only for ASCII.
int compareNames(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // SQLite passes byte counts and text that need not end in a zero. The same comparison serves
    // lookups, sorting and the uniqueness of names, so "Software" and "SOFTWARE" cannot both exist
    // under one parent. A different order here would no longer fit the indexes in existing files.
    const QString left = QString::fromUtf8(static_cast<const char *>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char *>(b), lengthB);
    return left.compare(right, Qt::CaseInsensitive);
}

// The error text is not fetched here; it stays with the connection, where open() reads it with
// sqlite3_errmsg.
bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool run(StatementCache &statements, const char *sql)
{
    return Statement(statements, sql).run();
}

// A write transaction: taken at once (other processes wait for the store's
// lock, not half-way through), rolled back unless committed.
class WriteTransaction
{
public:
    // Callers must check active() before they write: BEGIN fails when the lock is not obtained
    // within the busy timeout. It also fails inside an open transaction, so two of these cannot be
    // nested on one connection.
    explicit WriteTransaction(StatementCache &statements)
        : m_statements(statements), m_active(run(statements, "BEGIN IMMEDIATE"))
    {
    }
    // Thanks to this, the methods below can return from the middle of a change and leave the store
    // as it was.
    ~WriteTransaction()
    {
        if (m_active)
            run(m_statements, "ROLLBACK");
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    bool active() const { return m_active; }
    bool commit()
    {
        if (!m_active)
            return false;
        // Cleared before COMMIT so that the destructor does not roll back a second time. A COMMIT
        // that fails can leave the transaction open, hence the ROLLBACK below.
        m_active = false;
        if (run(m_statements, "COMMIT"))
            return true;
        run(m_statements, "ROLLBACK");
        return false;
    }

private:
    StatementCache &m_statements;
    bool m_active;
};

// The queries of one read call in one read transaction: they see one state of
// the store and take the store's locks once, not once per query. Inside a
// transaction already open (a write's) the read joins it. It ends with the
// call, so the next call sees what other connections committed meanwhile.
// No write may run inside one of its own: once another connection has
// written since the read began, the write could only fail (busy snapshot).
class ReadTransaction
{
public:
    // A nonzero autocommit state means that no transaction is open. m_own becomes true just when
    // this object began one, so a read that joined a write does not end it.
    explicit ReadTransaction(StatementCache &statements)
        : m_statements(statements),
          m_own(sqlite3_get_autocommit(statements.connection()) != 0 && run(statements, "BEGIN DEFERRED"))
    {
    }
    ~ReadTransaction()
    {
        // If COMMIT fails and the transaction is still open it is rolled back, as the next BEGIN
        // on this connection would fail otherwise.
        if (m_own && !run(m_statements, "COMMIT") && sqlite3_get_autocommit(m_statements.connection()) == 0)
            run(m_statements, "ROLLBACK");
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    StatementCache &m_statements;
    bool m_own;
};

// An empty list means the base key itself, nullopt a malformed path. "SOFTWARE\LonWorks\" loses
// its last backslash and gives two names; "\" gives the empty list; "A\\B" and "\A" contain an
// empty name and are refused.
std::optional<QStringList> splitPath(const QString &path)
{
    QString trimmed = path;
    if (trimmed.endsWith(QLatin1Char('\\')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return QStringList();
    QStringList names = trimmed.split(QLatin1Char('\\'));
    for (const QString &name : names) {
        // The length is counted in UTF-16 units, as QString stores them, not in the UTF-8 bytes of
        // the file.
        if (name.isEmpty() || name.size() > kMaxKeyNameLength || name.contains(QChar(0)))
            return std::nullopt;
    }
    return names;
}

// AUTOINCREMENT keeps SQLite from giving a deleted key's id to a new one, so an old Key cannot
// come to mean another key. Deleting a key takes its values along, but subkeys block it. UNIQUE
// does not cover the hives, since NULL parents count as different; their fixed ids with OR IGNORE
// prevent duplicates.
const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES keys(id),
  name TEXT NOT NULL COLLATE regname,
  protection INTEGER NOT NULL DEFAULT 0,
  UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS vals(
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL COLLATE regname,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, name)) WITHOUT ROWID;
INSERT OR IGNORE INTO keys(id, parent, name) VALUES (1, NULL, 'HKEY_LOCAL_MACHINE');
INSERT OR IGNORE INTO keys(id, parent, name) VALUES (2, NULL, 'HKEY_CURRENT_USER');
)sql";

} // namespace

QString statusText(Status status)
{
    switch (status) {
    case Status::Success: return QStringLiteral("The operation completed successfully.");
    case Status::NotFound: return QStringLiteral("The system cannot find the file specified.");
    case Status::AccessDenied: return QStringLiteral("Access is denied.");
    case Status::InvalidParameter: return QStringLiteral("The parameter is incorrect.");
    case Status::NoMoreItems: return QStringLiteral("No more data is available.");
    case Status::KeyDeleted: return QStringLiteral("Illegal operation attempted on a registry key that has been marked for deletion.");
    case Status::StoreError: return QStringLiteral("The registry store cannot be read or written.");
    }
    return QString();
}

Value Value::string(const QString &text)
{
    // The closing zero is part of the stored data: "," becomes the two bytes 2C 00.
    QByteArray data = text.toUtf8();
    data.append('\0');
    return {ValueType::String, data};
}

Value Value::dword(quint32 number)
{
    // The byte order is fixed whatever the machine: 1 is stored as 01 00 00 00.
    QByteArray data(4, '\0');
    qToLittleEndian(number, data.data());
    return {ValueType::DWord, data};
}

Value Value::binary(const QByteArray &bytes)
{
    return {ValueType::Binary, bytes};
}

QString textOfData(const QByteArray &data)
{
    return QString::fromUtf8(data);
}

struct Store::Impl
{
    sqlite3 *db = nullptr;
    // Mutable because the const lookups below also run their queries through the cache.
    mutable StatementCache statements;
    QString error;

    // After a failed open this closes a second time, which does no harm: sqlite3_close accepts a
    // null pointer.
    ~Impl() { close(); }

    bool open(const QString &filePath);
    void close();
    bool createSchema();
    bool makePath(qint64 parent, const QString &path, qint64 &id);
    Status keyExists(qint64 id) const;
    Status child(qint64 parent, const QString &name, qint64 &id) const;
    Status resolve(const Key &base, const QString &path, qint64 &id) const;
    Status protection(qint64 id, unsigned &flags) const;
    Status writable(qint64 id) const;
};

// Returning false can leave db set. The Store constructor then calls close(), so the error text
// has to be copied from the connection before that.
bool Store::Impl::open(const QString &filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    const QByteArray name = QFile::encodeName(filePath);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        return false;
    }
    // Needed before createSchema(), whose first query already goes through the cache.
    statements.setConnection(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // The tables name this collation, and SQLite knows it per connection, so it is registered
    // before a statement touches them.
    if (sqlite3_create_collation(db, "regname", SQLITE_UTF8, nullptr, compareNames) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // The write-ahead log lets readers of other processes go on while one
    // writes; where the file system cannot have it the rollback journal keeps
    // writes atomic just the same.
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, and it has no effect inside a transaction. Without
    // it, deleting a key could leave its values behind.
    exec(db, "PRAGMA foreign_keys=ON");
    if (!createSchema()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

void Store::Impl::close()
{
    // Cached statements have to go first, because sqlite3_close refuses a connection with
    // unfinalized statements.
    statements.clear();
    sqlite3_close(db);
    db = nullptr;
}

// The first opening creates the tables and the hives and, as an installed
// LonWorks runtime and the user's profile would have them, "LonWorks Path" of
// "SOFTWARE\LonWorks" and the key of the regional settings. A store of the
// first version gains that key. Several processes may open a store at once:
// the version is checked again under the write lock.
bool Store::Impl::createSchema()
{
    // A failed query gives -1, which matches no known version, so the check under the lock ends
    // the opening.
    auto version = [this]() -> int {
        Statement query(statements, "PRAGMA user_version");
        return query.next() ? int(query.integer(0)) : -1;
    };
    // An up-to-date store gets by with this one read and does not wait for the write lock.
    if (version() == kSchemaVersion)
        return true;
    WriteTransaction transaction(statements);
    if (!transaction.active())
        return false;
    const int current = version();
    if (current == kSchemaVersion)
        return true;
    // A store with a higher version, 3 for example, is refused and left unchanged.
    if (current != 0 && current != 1)
        return false;
    // A new file reports version 0 and gets the tables and the LonWorks key; a version 1 store
    // skips this and gains just the regional key below.
    if (current == 0) {
        qint64 lonWorks = 0;
        if (!exec(db, kSchema) || !makePath(kLocalMachineId, QStringLiteral("SOFTWARE\\LonWorks"), lonWorks))
            return false;
        Statement seed(statements, "INSERT INTO vals(key, name, type, data) VALUES (?, 'LonWorks Path', ?, ?)");
        const Value path = Value::string(platform::defaultLonWorksFolder());
        if (!seed.bind(1, lonWorks).bind(2, qint64(path.type)).bindBlob(3, path.data).run())
            return false;
    }
    // In a new file the hives have ids 1 and 2, SOFTWARE 3 and LonWorks 4, so "Control Panel"
    // becomes 5 and "International" 6.
    qint64 regional = 0;
    return makePath(kCurrentUserId, QString::fromLatin1(kRegionalSettingsKey), regional)
           && exec(db, (QByteArray("PRAGMA user_version=") + QByteArray::number(kSchemaVersion)).constData()) && transaction.commit();
}

// Creates the keys of a path that are missing, inside the caller's transaction.
bool Store::Impl::makePath(qint64 parent, const QString &path, qint64 &id)
{
    id = parent;
    for (const QString &name : path.split(QLatin1Char('\\'))) {
        // The parent is passed by value, so id can also receive the result. When the name is not
        // found, id still holds the parent that the insert below needs.
        const Status status = child(id, name, id);
        if (status == Status::Success)
            continue;
        Statement insert(statements, "INSERT INTO keys(parent, name) VALUES (?, ?)");
        if (status != Status::NotFound || !insert.bind(1, id).bind(2, name).run())
            return false;
        id = sqlite3_last_insert_rowid(db);
    }
    return true;
}

// No row and no error means that the key has been deleted; ok() tells this apart from a query that
// failed.
Status Store::Impl::keyExists(qint64 id) const
{
    Statement query(statements, "SELECT 1 FROM keys WHERE id = ?");
    if (query.bind(1, id).next())
        return Status::Success;
    return query.ok() ? Status::KeyDeleted : Status::StoreError;
}

// On NotFound or StoreError id keeps its value, which makePath relies on.
Status Store::Impl::child(qint64 parent, const QString &name, qint64 &id) const
{
    Statement query(statements, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    if (query.bind(1, parent).bind(2, name).next()) {
        id = query.integer(0);
        return Status::Success;
    }
    return query.ok() ? Status::NotFound : Status::StoreError;
}

// Walks down from the base one name at a time. Use id on Success only: after a miss in "A\B\C" at
// C it holds the id of B. An empty path gives the base itself, once it is known to exist.
Status Store::Impl::resolve(const Key &base, const QString &path, qint64 &id) const
{
    if (!db)
        return Status::StoreError;
    const std::optional<QStringList> names = splitPath(path);
    if (!base.isValid() || !names)
        return Status::InvalidParameter;
    // Joins the transaction of deleteKey, setProtection or queryValue, and begins its own when
    // called from openKey.
    const ReadTransaction transaction(statements);
    if (const Status status = keyExists(base.m_id); status != Status::Success)
        return status;
    id = base.m_id;
    for (const QString &name : *names) {
        if (const Status status = child(id, name, id); status != Status::Success)
            return status;
    }
    return Status::Success;
}

Status Store::Impl::protection(qint64 id, unsigned &flags) const
{
    Statement query(statements, "SELECT protection FROM keys WHERE id = ?");
    if (query.bind(1, id).next()) {
        flags = unsigned(query.integer(0));
        return Status::Success;
    }
    return query.ok() ? Status::KeyDeleted : Status::StoreError;
}

// Values and subkeys of a key may be changed unless it is write-protected.
Status Store::Impl::writable(qint64 id) const
{
    // Looks at this one key; a DenyWrite set on an ancestor does not reach down to it.
    unsigned flags = 0;
    const Status status = protection(id, flags);
    if (status != Status::Success)
        return status;
    return (flags & DenyWrite) ? Status::AccessDenied : Status::Success;
}

Store::Store() : Store(defaultFilePath()) {}

// A failed open does not throw. The store stays closed, errorString() keeps the reason, and calls
// that need the tree return StoreError.
Store::Store(const QString &filePath) : d(std::make_unique<Impl>())
{
    if (!d->open(filePath))
        d->close();
}

Store::~Store() = default;

QString Store::defaultFilePath()
{
    return platform::registryFolder() + QStringLiteral("/registry.sqlite3");
}

bool Store::isOpen() const
{
    return d->db != nullptr;
}

QString Store::errorString() const
{
    return d->error;
}

Key Store::root(Hive hive) const
{
    return Key(hive == Hive::LocalMachine ? kLocalMachineId : kCurrentUserId);
}

// Unless the status is Success, result keeps what it held before.
Status Store::openKey(const Key &base, const QString &path, Key &result) const
{
    qint64 id = 0;
    const Status status = d->resolve(base, path, id);
    if (status == Status::Success)
        result = Key(id);
    return status;
}

Status Store::createKey(const Key &base, const QString &path, Key &result)
{
    if (!d->db)
        return Status::StoreError;
    const std::optional<QStringList> names = splitPath(path);
    if (!base.isValid() || !names)
        return Status::InvalidParameter;
    // The write lock is taken even if the whole path turns out to exist, so no other process can
    // add or delete a key between the lookup and the insert.
    WriteTransaction transaction(d->statements);
    if (!transaction.active())
        return Status::StoreError;
    if (const Status status = d->keyExists(base.m_id); status != Status::Success)
        return status;
    qint64 id = base.m_id;
    for (const QString &name : *names) {
        qint64 next = 0;
        Status status = d->child(id, name, next);
        if (status == Status::NotFound) {
            // The parent's protection matters where a name is missing, so existing keys below a
            // write-protected one can still be opened this way. A key just created has protection
            // 0 and lets the next name in.
            if ((status = d->writable(id)) != Status::Success)
                return status;
            Statement insert(d->statements, "INSERT INTO keys(parent, name) VALUES (?, ?)");
            if (!insert.bind(1, id).bind(2, name).run())
                return Status::StoreError;
            next = sqlite3_last_insert_rowid(d->db);
            status = Status::Success;
        }
        if (status != Status::Success)
            return status;
        id = next;
    }
    // The path is created as a whole or not at all: if C of "A\B\C" fails, A and B are rolled back
    // too. Hence result is set after the commit, when its id is certain to be stored.
    if (!transaction.commit())
        return Status::StoreError;
    result = Key(id);
    return Status::Success;
}

Status Store::deleteKey(const Key &base, const QString &path)
{
    if (!d->db)
        return Status::StoreError;
    const std::optional<QStringList> names = splitPath(path);
    // An empty path would mean the base key itself, so a hive cannot be deleted by passing its
    // root alone.
    if (!names || names->isEmpty())
        return Status::InvalidParameter;
    // Begun before the checks, so that no other process can add a subkey or change the protection
    // before the DELETE.
    WriteTransaction transaction(d->statements);
    if (!transaction.active())
        return Status::StoreError;
    qint64 id = 0;
    if (const Status status = d->resolve(base, path, id); status != Status::Success)
        return status;
    unsigned flags = 0;
    if (const Status status = d->protection(id, flags); status != Status::Success)
        return status;
    if (flags & DenyDelete)
        return Status::AccessDenied;
    Statement children(d->statements, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    // Subkeys are not deleted along with their parent; the caller has to delete from the bottom
    // up.
    if (children.bind(1, id).next())
        return Status::AccessDenied;
    if (!children.ok())
        return Status::StoreError;
    Statement remove(d->statements, "DELETE FROM keys WHERE id = ?");
    if (!remove.bind(1, id).run() || !transaction.commit())
        return Status::StoreError;
    return Status::Success;
}

// The index counts from 0 in name order without regard to case: of "b", "A" and "c", index 1 is
// "b". Callers count up until NoMoreItems. Each call looks afresh, so deleting entry 0 moves the
// others down by one, and a loop that deletes while counting up would skip some.
Status Store::enumSubkey(const Key &key, quint32 index, QString &name) const
{
    if (!d->db)
        return Status::StoreError;
    // Declared before the query, so it is destroyed after it and the read ends last.
    const ReadTransaction transaction(d->statements);
    if (const Status status = d->keyExists(key.m_id); status != Status::Success)
        return status;
    Statement query(d->statements, "SELECT name FROM keys WHERE parent = ? ORDER BY name LIMIT 1 OFFSET ?");
    if (query.bind(1, key.m_id).bind(2, qint64(index)).next()) {
        name = query.text(0);
        return Status::Success;
    }
    return query.ok() ? Status::NoMoreItems : Status::StoreError;
}

// Lists stored values alone: a decimal sign that queryValue takes from the locale does not appear
// here.
Status Store::enumValue(const Key &key, quint32 index, QString &name, Value &value) const
{
    if (!d->db)
        return Status::StoreError;
    const ReadTransaction transaction(d->statements);
    if (const Status status = d->keyExists(key.m_id); status != Status::Success)
        return status;
    Statement query(d->statements,
                    "SELECT name, type, data FROM vals WHERE key = ? ORDER BY name LIMIT 1 OFFSET ?");
    if (query.bind(1, key.m_id).bind(2, qint64(index)).next()) {
        name = query.text(0);
        value = {ValueType(query.integer(1)), query.blob(2)};
        return Status::Success;
    }
    return query.ok() ? Status::NoMoreItems : Status::StoreError;
}

Status Store::queryValue(const Key &key, const QString &name, Value &result) const
{
    if (!d->db)
        return Status::StoreError;
    const ReadTransaction transaction(d->statements);
    if (const Status status = d->keyExists(key.m_id); status != Status::Success)
        return status;
    Statement query(d->statements, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
    if (query.bind(1, key.m_id).bind(2, name).next()) {
        result = {ValueType(query.integer(0)), query.blob(1)};
        return Status::Success;
    }
    // A failed query must not pass for a missing value, or the locale's sign could hide one that
    // the user has set.
    if (!query.ok())
        return Status::StoreError;
    // The decimal sign the user has not set is that of the user's locale.
    if (name.compare(QLatin1String(kDecimalSignValue), Qt::CaseInsensitive) != 0)
        return Status::NotFound;
    // The locale answers just for the regional settings key of the current user, found by
    // comparing row ids. A value named "sDecimal" under another key stays NotFound.
    qint64 regional = 0;
    const Status status = d->resolve(root(Hive::CurrentUser), QString::fromLatin1(kRegionalSettingsKey), regional);
    if (status == Status::StoreError)
        return status;
    if (status != Status::Success || regional != key.m_id)
        return Status::NotFound;
    // Nothing is written to the store, so a later change of locale shows at the next query, and a
    // value set by the user takes precedence.
    result = Value::string(localeDecimalSign());
    return Status::Success;
}

Status Store::setValue(const Key &key, const QString &name, const Value &value)
{
    if (!d->db)
        return Status::StoreError;
    if (name.contains(QChar(0)))
        return Status::InvalidParameter;
    WriteTransaction transaction(d->statements);
    if (!transaction.active())
        return Status::StoreError;
    // Also reports KeyDeleted, so that a key that is gone does not show up as a failed insert.
    if (const Status status = d->writable(key.m_id); status != Status::Success)
        return status;
    // An existing value keeps the case its name was created with.
    Statement upsert(d->statements, "INSERT INTO vals(key, name, type, data) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    if (!upsert.bind(1, key.m_id).bind(2, name).bind(3, qint64(value.type)).bindBlob(4, value.data).run()
        || !transaction.commit())
        return Status::StoreError;
    return Status::Success;
}

Status Store::deleteValue(const Key &key, const QString &name)
{
    if (!d->db)
        return Status::StoreError;
    WriteTransaction transaction(d->statements);
    if (!transaction.active())
        return Status::StoreError;
    if (const Status status = d->writable(key.m_id); status != Status::Success)
        return status;
    Statement remove(d->statements, "DELETE FROM vals WHERE key = ? AND name = ?");
    if (!remove.bind(1, key.m_id).bind(2, name).run())
        return Status::StoreError;
    // Zero rows means that no such value was stored; the empty transaction is then rolled back.
    // This holds for "sDecimal" too, even while queryValue answers it from the locale.
    if (sqlite3_changes(d->db) == 0)
        return Status::NotFound;
    return transaction.commit() ? Status::Success : Status::StoreError;
}

// Replaces the whole set of flags, so 0 lifts the protection. The present flags are not consulted,
// which lets a write-protected key be released again; an empty path means the base key.
Status Store::setProtection(const Key &base, const QString &path, unsigned protection)
{
    if (!d->db)
        return Status::StoreError;
    WriteTransaction transaction(d->statements);
    if (!transaction.active())
        return Status::StoreError;
    qint64 id = 0;
    if (const Status status = d->resolve(base, path, id); status != Status::Success)
        return status;
    Statement update(d->statements, "UPDATE keys SET protection = ? WHERE id = ?");
    if (!update.bind(1, qint64(protection)).bind(2, id).run() || !transaction.commit())
        return Status::StoreError;
    return Status::Success;
}

} // namespace reg
