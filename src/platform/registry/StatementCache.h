#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>

// Prepared statements of one SQLite connection, prepared once per SQL text
// and kept until the connection closes: preparing (parsing and planning) costs
// more than running the small queries of the registry.
namespace reg {

// The statements of one connection, one per SQL text. A statement is lent to
// one use at a time and reset when the use ends. A use that asks for a text
// whose statement is lent out (a query still stepping while the same query runs
// again, as a walk down a key tree does) gets a statement of its own, which is
// finalized when that use ends.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    void setConnection(sqlite3 *db);
    sqlite3 *connection() const { return m_db; }
    // Finalizes every kept statement: before the connection closes, while no
    // statement is in use.
    void clear();

private:
    friend class Statement;
    struct Entry
    {
        sqlite3_stmt *stmt = nullptr;
        bool lent = false;
    };
    // Result code of preparing; entry stays null for a statement of its own.
    int lend(const char *sql, sqlite3_stmt *&stmt, Entry *&entry);
    static void giveBack(sqlite3_stmt *stmt, Entry *entry);

    sqlite3 *m_db = nullptr;
    std::map<std::string, Entry, std::less<>> m_entries;
};

// One use of a statement: bind, step, read columns. The first failing call
// keeps its result code; later calls do nothing, so a chain of binds and a step
// needs one check at its end.
class Statement
{
public:
    Statement(StatementCache &cache, const char *sql) { m_rc = cache.lend(sql, m_stmt, m_entry); }
    ~Statement() { StatementCache::giveBack(m_stmt, m_entry); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_rc == SQLITE_OK || m_rc == SQLITE_ROW || m_rc == SQLITE_DONE; }

    Statement &bind(int index, qint64 value)
    {
        if (ok())
            m_rc = sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        if (ok())
            m_rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bindBlob(int index, const QByteArray &bytes)
    {
        // A zero-length blob is still a blob, not NULL.
        if (ok())
            m_rc = sqlite3_bind_blob(m_stmt, index, bytes.isEmpty() ? "" : bytes.constData(),
                                     int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // true while a row is there; check ok() afterwards for an error.
    bool next()
    {
        if (!ok())
            return false;
        m_rc = sqlite3_step(m_stmt);
        return m_rc == SQLITE_ROW;
    }
    bool run()
    {
        next();
        return m_rc == SQLITE_DONE || m_rc == SQLITE_ROW;
    }

    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray blob(int column) const
    {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(bytes, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    StatementCache::Entry *m_entry = nullptr; // null: a statement of its own
    int m_rc = SQLITE_ERROR;
};

} // namespace reg
