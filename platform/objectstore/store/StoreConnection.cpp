// A store's SQLite connection: its settings and lock, queries and row loops, data versions, and
// changed rows.
#include "platform/objectstore/store/StoreConnection.h"

#include "platform/objectstore/ObjectStoreError.h"

#include <sqlite3.h>

namespace platform {

QMResult<std::unique_ptr<StoreConnection>> StoreConnection::open(const QString& path, SQLiteConnection::OpenMode mode)
{
    QMResult<std::unique_ptr<SQLiteConnection>> opened = SQLiteConnection::open(path, mode);
    if (!opened)
        return opened.error();
    std::unique_ptr<StoreConnection> connection(new StoreConnection(std::move(*opened)));
    sqlite3_busy_timeout(connection->sqlite().handle(), kBusyTimeoutMilliseconds);
    if (mode == SQLiteConnection::OpenMode::ReadOnly)
        return connection;
    if (QMStatus s = connection->sqlite().execute(QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL"));
        !s)
        return s.error();
    return connection;
}

QMResult<QList<QVariantList>> StoreConnection::query(const QString& sql, const QVariantList& parameters)
{
    // The lease lasts until the method returns, so every exit, errors included, resets the
    // statement and frees its cache entry.
    QMResult<StatementLease> statement = m_statements.borrow(sql);
    if (!statement)
        return statement.error();
    if (QMStatus s = (*statement)->bindAll(parameters); !s)
        return s.error();
    // The whole result is gathered first, so the lease has ended by the time the caller sees the
    // rows. A step that fails midway drops the rows read so far and returns only the error.
    QList<QVariantList> rows;
    for (;;) {
        QMResult<bool> row = (*statement)->step();
        if (!row)
            return row.error();
        if (!*row)
            break;
        QVariantList values;
        const int columns = (*statement)->columnCount();
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append((*statement)->column(i));
        rows.append(std::move(values));
    }
    return rows;
}

QMStatus StoreConnection::forEachRow(
    const QString& sql, const QVariantList& parameters, const std::function<QMStatus(const SQLiteStatement&)>& row)
{
    QMResult<StatementLease> statement = m_statements.borrow(sql);
    if (!statement)
        return statement.error();
    if (QMStatus s = (*statement)->bindAll(parameters); !s)
        return s;
    // The statement stays lent while `row` runs, so a callback that runs the same SQL gets a
    // freshly prepared statement and does not disturb this loop. What `row` reads belongs to the
    // current row only, since the next step moves on. An empty result succeeds without calling
    // `row`.
    for (;;) {
        QMResult<bool> stepped = (*statement)->step();
        if (!stepped)
            return stepped.error();
        if (!*stepped)
            return {};
        if (QMStatus s = row(**statement); !s)
            return s;
    }
}

QMResult<qint64> StoreConnection::dataVersion()
{
    // Prepared on the first call and then kept. After a failed prepare the member stays empty, so
    // the next call tries again.
    if (!m_dataVersion) {
        QMResult<SQLiteStatement> prepared = m_connection->prepare(QStringLiteral("PRAGMA data_version"));
        if (!prepared)
            return prepared.error();
        m_dataVersion.emplace(std::move(*prepared));
    }
    // The pragma only opens a read transaction, so the pager sees any newer
    // commit; its counter is the one a read reports (see below).
    QMResult<bool> stepped = m_dataVersion->step();
    // Asked while the statement still stands on its row, before the reset lets its read go. Left
    // unreset, the statement could hold a read transaction open and keep the write-ahead log from
    // being emptied.
    const std::optional<qint64> version = stepped && *stepped ? dataVersionOfCurrentRead() : std::nullopt;
    (void)m_dataVersion->reset();
    if (!stepped)
        return stepped.error();
    if (!*stepped || !version)
        return objectStoreError(SQLiteError, QStringLiteral("the store's data version could not be read"));
    return *version;
}

std::optional<qint64> StoreConnection::dataVersionOfCurrentRead()
{
    unsigned int version = 0;
    if (sqlite3_file_control(m_connection->handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return qint64(version);
}

namespace {

// Steps a bound statement to its end; the rows it changed.
QMResult<qint64> stepToEnd(SQLiteStatement& statement, sqlite3* handle)
{
    for (;;) {
        QMResult<bool> row = statement.step();
        if (!row)
            return row.error();
        if (!*row)
            break;
    }
    // SQLite counts the rows of the last finished INSERT, UPDATE or DELETE, so the count is taken
    // only after the loop has reached the end. An UPDATE whose WHERE matches nothing gives 0,
    // which is no error here. Rows changed by triggers or foreign key actions are not included.
    return static_cast<qint64>(sqlite3_changes64(handle));
}

} // namespace

QMResult<qint64> StoreConnection::run(const QString& sql, const QVariantList& parameters)
{
    QMResult<StatementLease> statement = m_statements.borrow(sql);
    if (!statement)
        return statement.error();
    if (QMStatus s = (*statement)->bindAll(parameters); !s)
        return s.error();
    return stepToEnd(**statement, m_connection->handle());
}

QMResult<qint64> StoreConnection::runWithIntegers(const QString& sql, std::initializer_list<qint64> parameters)
{
    QMResult<StatementLease> statement = m_statements.borrow(sql);
    if (!statement)
        return statement.error();
    if (QMStatus s = (*statement)->bindIntegers(parameters); !s)
        return s.error();
    return stepToEnd(**statement, m_connection->handle());
}

qint64 StoreConnection::changedRows() const
{
    return static_cast<qint64>(sqlite3_changes64(m_connection->handle()));
}

WriteTransaction::~WriteTransaction()
{
    // True only between a BEGIN and a COMMIT that both succeeded, so nothing is rolled back for a
    // transaction that never began or is already committed.
    if (m_open)
        (void)m_connection.sqlite().execute(QStringLiteral("ROLLBACK"));
}

QMStatus WriteTransaction::begin()
{
    // IMMEDIATE takes the write lock at once: any wait for another writer happens here, before the
    // caller has changed a row, and not at its first write.
    if (QMStatus s = m_connection.sqlite().execute(QStringLiteral("BEGIN IMMEDIATE")); !s)
        return s;
    m_open = true;
    return {};
}

QMStatus WriteTransaction::commit()
{
    if (QMStatus s = m_connection.sqlite().execute(QStringLiteral("COMMIT")); !s)
        return s;
    // Cleared only after COMMIT succeeds. A failed commit leaves the mark set, so the destructor
    // still rolls back.
    m_open = false;
    return {};
}

QMStatus StoreConnection::truncateWriteAheadLogUnlessInUse()
{
    sqlite3* db = m_connection->handle();
    // With no timeout the checkpoint reports a busy store at once instead of waiting up to 10
    // seconds. The usual timeout is restored before the status is looked at, so it returns on
    // every outcome.
    sqlite3_busy_timeout(db, 0);
    const int status = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    // Busy: another connection is in the store; the log is its to finish.
    if (status == SQLITE_OK || status == SQLITE_BUSY || status == SQLITE_LOCKED)
        return {};
    return SQLiteConnection::errorFor(db, status, QStringLiteral("emptying the write-ahead log"));
}

} // namespace platform
