#pragma once
// Prepared statements kept per connection, keyed by their SQL text, so a
// query run many times (faulting, saving) is parsed once.
//
// borrow() hands out a statement for exclusive use; when the lease ends the
// statement is reset, its bindings cleared, and it returns to the cache. A
// statement already lent out (the same SQL used twice at once) is prepared
// afresh and finalized after use. Not thread-safe: a cache belongs to one
// connection, which is used by one thread at a time.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QHash>
#include <QString>

#include <memory>

namespace platform {

class StatementCache;

class StatementLease {
public:
    StatementLease() = default;
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&& other) noexcept;
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    ~StatementLease();

    SQLiteStatement& operator*() { return *m_statement; }
    SQLiteStatement* operator->() { return m_statement.get(); }

private:
    friend class StatementCache;
    void release();
    StatementCache* m_cache = nullptr;
    QString m_sql;
    std::unique_ptr<SQLiteStatement> m_statement;
};

class StatementCache {
public:
    explicit StatementCache(SQLiteConnection& connection, int capacity = 128)
        : m_connection(connection), m_capacity(capacity)
    {
    }

    QMResult<StatementLease> borrow(const QString& sql);

    // Statements prepared so far (cache misses), for tests and diagnostics.
    qint64 prepareCount() const { return m_prepareCount; }
    // Drops every idle statement.
    void clear() { m_idle.clear(); }

private:
    friend class StatementLease;
    void giveBack(const QString& sql, std::unique_ptr<SQLiteStatement> statement);

    SQLiteConnection& m_connection;
    int m_capacity;
    qint64 m_prepareCount = 0;
    QHash<QString, std::shared_ptr<SQLiteStatement>> m_idle;
};

} // namespace platform
