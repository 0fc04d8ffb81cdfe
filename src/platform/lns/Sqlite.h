#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API for the object server and the
// resource catalog: one connection per database file in WAL mode, prepared
// statements cached per SQL text, parameters always bound (never pasted into
// the SQL). Failures throw platform::Error with kErrDatabase.
namespace lns::sql {

class Statement;

class Database
{
public:
    // Opens (creating when missing) the database file, switches it to WAL
    // mode and waits up to busyTimeoutMs for another process's lock.
    explicit Database(const QString &path, int busyTimeoutMs = 10000);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs one or more statements without parameters (schema set-up).
    void exec(const char *sql);

    // The cached prepared statement for this SQL text, reset and unbound.
    Statement &prepare(const char *sql);

    // Prepares sql and binds args to parameters 1, 2, ... in order.
    template <class... Args> Statement &bound(const char *sql, const Args &...args);
    // Runs a statement that returns no rows.
    template <class... Args> void run(const char *sql, const Args &...args);
    // The first column of the first row, or nothing when there is no row.
    template <class... Args> std::optional<qint64> int64Of(const char *sql, const Args &...args);
    template <class... Args> std::optional<QString> textOf(const char *sql, const Args &...args);

    qint64 lastInsertId() const;
    int changes() const;

    // Changes whenever another connection committed a change to the file.
    qint64 dataVersion();

    // BEGIN IMMEDIATE: takes the write lock at once, so the reads of the
    // transaction see what its write will change.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    const QString &path() const { return m_path; }
    [[noreturn]] void fail(const char *what) const;

private:
    // Runs one of the cached statements that begin or end a transaction.
    void control(const char *sql);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QHash<QByteArray, Statement *> m_statements;
    friend class Statement;
};

// A prepared statement. Bind parameters by position (from 1), step, read
// columns (from 0). reset() happens on prepare() and at destruction.
class Statement
{
public:
    Statement(Database &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, qint64 value);
    Statement &bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement &bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    Statement &bind(int index, const QString &value);
    Statement &bindNull(int index);
    Statement &bind(int index, const char *value) = delete; // would bind as a Boolean

    // Advances to the next row; false when there is none (statement done).
    bool step();
    // Runs a statement that returns no rows.
    void run();

    qint64 int64(int column) const;
    int integer(int column) const { return static_cast<int>(int64(column)); }
    QString text(int column) const;
    bool isNull(int column) const;

    void reset();

private:
    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

template <class... Args> Statement &Database::bound(const char *sql, const Args &...args)
{
    Statement &s = prepare(sql);
    int index = 1;
    (s.bind(index++, args), ...);
    return s;
}

template <class... Args> void Database::run(const char *sql, const Args &...args)
{
    Statement &s = bound(sql, args...);
    s.run();
    s.reset();
}

template <class... Args> std::optional<qint64> Database::int64Of(const char *sql, const Args &...args)
{
    Statement &s = bound(sql, args...);
    std::optional<qint64> result;
    if (s.step() && !s.isNull(0))
        result = s.int64(0);
    s.reset();
    return result;
}

template <class... Args> std::optional<QString> Database::textOf(const char *sql, const Args &...args)
{
    Statement &s = bound(sql, args...);
    std::optional<QString> result;
    if (s.step())
        result = s.text(0);
    s.reset();
    return result;
}

// Commits on commit(), rolls back when left without it. Nested guards join
// the outer transaction.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_owner = false;
    bool m_done = false;
};

} // namespace lns::sql
