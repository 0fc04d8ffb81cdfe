#include "platform/registry/StatementCache.h"

#include <QtGlobal>

#include <string_view>

namespace reg {

void StatementCache::setConnection(sqlite3 *db)
{
    clear();
    m_db = db;
}

void StatementCache::clear()
{
    for (auto &[sql, entry] : m_entries) {
        Q_ASSERT(!entry.lent);
        sqlite3_finalize(entry.stmt);
    }
    m_entries.clear();
}

int StatementCache::lend(const char *sql, sqlite3_stmt *&stmt, Entry *&entry)
{
    const auto found = m_entries.find(std::string_view(sql));
    if (found != m_entries.end() && !found->second.lent) {
        found->second.lent = true;
        stmt = found->second.stmt;
        entry = &found->second;
        return SQLITE_OK;
    }
    if (found != m_entries.end())
        return sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // A statement that failed to prepare is not kept: the next use tries again.
    if (rc == SQLITE_OK && stmt)
        entry = &m_entries.emplace(sql, Entry{stmt, true}).first->second;
    return rc;
}

void StatementCache::giveBack(sqlite3_stmt *stmt, Entry *entry)
{
    if (!entry) {
        sqlite3_finalize(stmt);
        return;
    }
    // Resetting ends the statement's read of the store (outside a
    // transaction, its read transaction); the bound copies are freed.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    entry->lent = false;
}

} // namespace reg
