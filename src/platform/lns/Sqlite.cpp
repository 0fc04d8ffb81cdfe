/*
 * Opens a SQLite file and runs SQL through statements that the connection owns and hands out again
 * for the same text. A caller prepares, binds, steps and then reads columns; since prepare resets
 * the shared statement, asking for the same SQL again ends a read still running on it. Failing
 * result codes become exceptions, with unique and primary key conflicts told apart from the rest.
 * Transaction looks at the connection's autocommit state to decide whether it begins a transaction
 * or joins the open one.
 */
#include "platform/lns/Sqlite.h"

#include "platform/lns/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace lns::sql {

namespace {
const QString kSource = QStringLiteral("Database");
}

Database::Database(const QString &path, int busyTimeoutMs) : m_path(path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // NOMUTEX leaves out SQLite's own lock on the connection, so callers must not use one Database
    // from two threads at once.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null when no memory was left for it.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        raise(kErrDatabase, QStringLiteral("Cannot open the database %1: %2").arg(path, message), kSource);
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // step() compares with the extended UNIQUE and PRIMARYKEY codes, which SQLite returns only
    // with this switched on.
    sqlite3_extended_result_codes(m_db, 1);
    try {
        // WAL: readers never block the writer of another process, and a
        // committed write survives the death of the process that made it.
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Database::~Database()
{
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
    for (Statement *s : std::as_const(m_statements))
        delete s;
    m_statements.clear();
    if (m_db) {
        if (sqlite3_get_autocommit(m_db) == 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
}

void Database::fail(const char *what) const
{
    raise(kErrDatabase,
          QStringLiteral("%1 failed on %2: %3").arg(QLatin1String(what), m_path, QString::fromUtf8(sqlite3_errmsg(m_db))),
          kSource);
}

void Database::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        raise(kErrDatabase, QStringLiteral("Database statement failed on %1: %2").arg(m_path, message), kSource);
    }
}

Statement &Database::prepare(const char *sql)
{
    // The lookup key borrows the caller's characters; the key that is inserted is a deep copy, as
    // the cache may outlive them.
    const QByteArray key = QByteArray::fromRawData(sql, static_cast<qsizetype>(qstrlen(sql)));
    auto it = m_statements.find(key);
    if (it == m_statements.end())
        it = m_statements.insert(QByteArray(sql), new Statement(*this, sql));
    (*it)->reset();
    return **it;
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Database::changes() const { return sqlite3_changes(m_db); }

qint64 Database::dataVersion()
{
    Statement &s = prepare("PRAGMA data_version");
    s.step();
    const qint64 v = s.int64(0);
    s.reset();
    return v;
}

void Database::control(const char *sql)
{
    Statement &s = prepare(sql);
    s.run();
    s.reset();
}

void Database::begin() { control("BEGIN IMMEDIATE"); }
void Database::commit() { control("COMMIT"); }
void Database::rollback()
{
    // SQLite may have rolled back by itself after an error. The result is ignored, so that
    // ~Transaction can call this without throwing.
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}
bool Database::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

Statement::Statement(Database &db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v3(db.m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
        db.fail("Preparing a statement");
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

Statement &Statement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_db.fail("Binding a parameter");
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this method returns. A
    // null QString is bound as empty text, not as NULL.
    if (sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_db.fail("Binding a parameter");
    return *this;
}

Statement &Statement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_db.fail("Binding a parameter");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db.m_db));
    sqlite3_reset(m_stmt);
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        raise(kErrDuplicateName, QStringLiteral("The item exists already (%1)").arg(message), kSource);
    raise(kErrDatabase, QStringLiteral("Database access failed on %1: %2").arg(m_db.m_path, message), kSource);
}

void Statement::run()
{
    while (step()) {
    }
}

qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString Statement::text(int column) const
{
    // The text is fetched before its size, so that the size counts the UTF-8 bytes. A NULL column
    // gives a null QString.
    const auto *data = static_cast<const char *>(static_cast<const void *>(sqlite3_column_text(m_stmt, column)));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Transaction::Transaction(Database &db) : m_db(db)
{
    if (!db.inTransaction()) {
        db.begin();
        m_owner = true;
    }
}

Transaction::~Transaction()
{
    if (m_owner && !m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    // If COMMIT throws, m_done stays false and the destructor rolls back. In a nested guard this
    // merely sets the mark; its writes stand or fall with the outer transaction.
    if (m_owner && !m_done)
        m_db.commit();
    m_done = true;
}

} // namespace lns::sql
