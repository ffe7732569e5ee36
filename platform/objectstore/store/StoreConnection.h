#pragma once
// One SQLite connection of a store with its statement cache and the lock
// that makes it usable from several threads (one at a time).
//
// Every connection runs with a 10 s busy timeout; those that can write also
// with foreign keys on and synchronous=FULL, so a commit that returned is on
// disk when the power goes (both settings only act on writes).

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/store/StatementCache.h"

#include <QList>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT StoreConnection {
public:
    static QMResult<std::unique_ptr<StoreConnection>> open(const QString& path, SQLiteConnection::OpenMode mode);

    SQLiteConnection& sqlite() { return *m_connection; }
    StatementCache& statements() { return m_statements; }
    std::mutex& mutex() { return m_mutex; }

    // Runs `sql` (cached) with `parameters`; rows as lists of storage values.
    QMResult<QList<QVariantList>> query(const QString& sql, const QVariantList& parameters = {});
    // Runs `sql` (cached) and hands each row to `row` as the statement
    // stands on it; stops at the first error `row` returns.
    QMStatus forEachRow(
        const QString& sql, const QVariantList& parameters, const std::function<QMStatus(const SQLiteStatement&)>& row);
    // The data version of the store as it stands now: changes whenever
    // another connection (of this or another process) commits to the
    // database. Costs a read transaction.
    QMResult<qint64> dataVersion();
    // The data version of the view this connection last read, while a
    // statement steps the one it reads now: the same counter as
    // dataVersion(), asked of SQLite's pager without a transaction.
    std::optional<qint64> dataVersionOfCurrentRead();
    // Runs a statement that returns no rows; the number of rows it changed.
    QMResult<qint64> run(const QString& sql, const QVariantList& parameters = {});
    // The same for a statement whose parameters are all integers (keys,
    // positions), bound without QVariants: the writer runs many per save.
    QMResult<qint64> runWithIntegers(const QString& sql, std::initializer_list<qint64> parameters);
    // The rows the last statement that finished changed.
    qint64 changedRows() const;
    // Moves every page of the write-ahead log into the store file and
    // empties the log, unless another connection (of this process or
    // another) reads or writes the store at this moment: then the log stays
    // as it is, for the connection that closes last. Never waits for the
    // others. The caller holds mutex().
    QMStatus truncateWriteAheadLogUnlessInUse();

    static constexpr int kBusyTimeoutMilliseconds = 10000;

private:
    explicit StoreConnection(std::unique_ptr<SQLiteConnection> connection)
        : m_connection(std::move(connection))
        , m_statements(*m_connection)
    {
    }
    std::unique_ptr<SQLiteConnection> m_connection;
    StatementCache m_statements;
    std::mutex m_mutex;
    // Kept apart from the statement cache: asked before most reads.
    std::optional<SQLiteStatement> m_dataVersion;
};

// A write transaction (BEGIN IMMEDIATE) that rolls back unless committed.
class PLATFORM_OBJECTSTORE_EXPORT WriteTransaction {
public:
    explicit WriteTransaction(StoreConnection& connection)
        : m_connection(connection)
    {
    }
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    QMStatus begin();
    QMStatus commit();

private:
    StoreConnection& m_connection;
    bool m_open = false;
};

} // namespace platform
