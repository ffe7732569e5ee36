#pragma once
// Prepared statements kept per connection, keyed by their SQL text, so a
// query run many times (faulting, saving) is parsed once.
//
// borrow() hands out a statement for exclusive use; when the lease ends the
// statement is reset, its bindings cleared, and it is free again. Cached
// statements stay where they are while lent, so a lease gives its
// statement back without looking it up again. A statement already lent out
// (the same SQL used twice at once), or one beyond the cache's capacity, is
// prepared afresh and finalized after use. Not thread-safe: a cache belongs
// to one connection, which is used by one thread at a time.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace platform {

class StatementCache;

class PLATFORM_OBJECTSTORE_EXPORT StatementLease {
public:
    StatementLease() = default;
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&& other) noexcept;
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    ~StatementLease();

    SQLiteStatement& operator*() { return *m_statement; }
    SQLiteStatement* operator->() { return m_statement; }

private:
    friend class StatementCache;
    void release();
    SQLiteStatement* m_statement = nullptr;
    // Set for a cached statement: its entry's "lent" mark.
    bool* m_lent = nullptr;
    // Set for a statement of this lease alone.
    std::unique_ptr<SQLiteStatement> m_owned;
};

class PLATFORM_OBJECTSTORE_EXPORT StatementCache {
public:
    explicit StatementCache(SQLiteConnection& connection, int capacity = 128)
        : m_connection(connection)
        , m_capacity(capacity)
    {
    }

    QMResult<StatementLease> borrow(const QString& sql);

    // Statements prepared so far (cache misses), for tests and diagnostics.
    qint64 prepareCount() const { return m_prepareCount; }
    // Drops every statement not lent out.
    void clear();

private:
    struct Entry {
        std::unique_ptr<SQLiteStatement> statement;
        bool lent = false;
    };
    struct TextHash {
        std::size_t operator()(const QString& text) const { return qHash(text); }
    };

    using Statements = std::unordered_map<QString, Entry, TextHash>;
    // The entry for `sql`, or null. Callers that run one statement many
    // times pass the same string, which is found without hashing it.
    Statements::value_type* entryFor(const QString& sql);

    SQLiteConnection& m_connection;
    int m_capacity;
    qint64 m_prepareCount = 0;
    // Node-based, so entries (and their "lent" marks) never move.
    Statements m_statements;
    // The entries looked up last, newest first (elements of a node-based
    // map keep their address when it rehashes).
    static constexpr int recentCount = 4;
    Statements::value_type* m_recent[recentCount] = {};
    int m_recentSize = 0;
};

} // namespace platform
