// The persistent-history tables' statements and the queries that fetch and delete transactions and
// changes.
#include "platform/objectstore/store/HistoryTables.h"

#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/objectstore/predicate/PredicateEvaluator.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/history/HistoryTombstone.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/RowReader.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

#include <optional>

namespace platform {

namespace HistoryTables {

// Creates and upgrades the SQLite tables that hold persistent history, and answers fetch and
// delete requests on them. A transaction row owns its change rows through a cascading foreign key,
// so deleting the transaction removes them too. The delete functions also raise a purge mark in
// Z_HISTORYSTATE; fetch starts after that mark and refuses tokens below it, so both sides depend
// on that one number. Stores from before tombstones lack a column, so code that reads or rewrites
// tombstones asks for it first. Errors go straight back, and undoing a half-done change is left to
// the caller's transaction.
QStringList schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS Z_TRANSACTION (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "Z_TIMESTAMP INTEGER NOT NULL, Z_AUTHOR TEXT, Z_BUNDLEID TEXT, Z_PROCESSID INTEGER, "
                       "Z_CONTEXTNAME TEXT, Z_ORIGIN TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS Z_TRANSACTION_Z_TIMESTAMP ON Z_TRANSACTION (Z_TIMESTAMP)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS Z_CHANGE (Z_PK INTEGER PRIMARY KEY, "
                       "Z_TRANSACTIONID INTEGER NOT NULL REFERENCES Z_TRANSACTION (Z_PK) ON DELETE CASCADE, "
                       "Z_CHANGETYPE INTEGER NOT NULL, Z_ENTITY INTEGER NOT NULL, Z_ENTITYPK INTEGER NOT NULL, "
                       "Z_COLUMNS TEXT, Z_TOMBSTONE TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS Z_CHANGE_Z_TRANSACTIONID ON Z_CHANGE (Z_TRANSACTIONID)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Z_HISTORYSTATE (Z_KEY INTEGER PRIMARY KEY, Z_PURGED INTEGER NOT NULL)"),
    };
}

// Has to be kept in step with schemaStatements by hand. hasCurrentLayout compares a store with
// this list, so a table created there but not named here would let an older store pass as current
// and go without it.
QStringList schemaObjectNames()
{
    return { QStringLiteral("Z_TRANSACTION"), QStringLiteral("Z_TRANSACTION_Z_TIMESTAMP"), QStringLiteral("Z_CHANGE"),
        QStringLiteral("Z_CHANGE_Z_TRANSACTIONID"), QStringLiteral("Z_HISTORYSTATE") };
}

namespace {

// Stores written before tombstones were kept lack the column.
QMResult<bool> hasTombstoneColumn(StoreConnection& connection)
{
    return connection.sqlite().hasTable(QStringLiteral("Z_CHANGE"), QStringLiteral("Z_TOMBSTONE"));
}

} // namespace

QMResult<bool> hasCurrentLayout(StoreConnection& connection)
{
    // The whole schema list is a few dozen rows; reading it needs a simpler
    // statement than matching the names in SQL.
    QMResult<QList<QVariantList>> names = connection.query(QStringLiteral("SELECT name FROM sqlite_master"));
    if (!names)
        return names.error();
    QSet<QString> present;
    for (const QVariantList& row : std::as_const(*names))
        present.insert(row.first().toString());
    // One absent name is enough to answer false. The column check comes after the loop, when
    // Z_CHANGE is known to exist.
    for (const QString& name : schemaObjectNames()) {
        if (!present.contains(name))
            return false;
    }
    return hasTombstoneColumn(connection);
}

QMStatus createOrUpgrade(StoreConnection& connection)
{
    // IF NOT EXISTS leaves a table that is already there untouched, old columns included. That is
    // why the tombstone column needs its own check after this loop.
    for (const QString& statement : schemaStatements()) {
        if (QMStatus s = connection.sqlite().execute(statement); !s)
            return s;
    }
    QMResult<bool> current = hasTombstoneColumn(connection);
    if (!current)
        return current.error();
    // True for a table just created above, since its statement already has the column. Adding the
    // column a second time would fail, because SQLite has no IF NOT EXISTS for columns.
    if (*current)
        return {};
    // Adding a nullable column rewrites no rows: the history already there
    // stays, its changes without tombstones.
    return connection.sqlite().execute(QStringLiteral("ALTER TABLE Z_CHANGE ADD COLUMN Z_TOMBSTONE TEXT"));
}

QMStatus renameTombstoneKeys(StoreConnection& connection, int entityNumber, const QHash<QString, QString>& names)
{
    QMResult<bool> present = hasTombstoneColumn(connection);
    if (!present)
        return present.error();
    if (!*present)
        return {};
    // The rows are read into a list before the first update, so no open cursor runs over the table
    // while it is being changed.
    QMResult<QList<QVariantList>> rows = connection.query(
        QStringLiteral("SELECT Z_PK, Z_TOMBSTONE FROM Z_CHANGE WHERE Z_ENTITY = ?1 AND Z_TOMBSTONE IS NOT NULL"),
        { entityNumber });
    if (!rows)
        return rows.error();
    for (const QVariantList& row : *rows) {
        const QString renamed = HistoryTombstone::renamedKeys(row.at(1).toString(), names);
        // An empty result means no kept value survived the renaming. It is stored as NULL, the
        // same mark a delete without a tombstone has, so the row also drops out of the query above
        // next time.
        QMResult<qint64> updated
            = connection.run(QStringLiteral("UPDATE Z_CHANGE SET Z_TOMBSTONE = ?2 WHERE Z_PK = ?1"),
                { row.at(0), renamed.isEmpty() ? QVariant() : QVariant(renamed) });
        if (!updated)
            return updated.error();
    }
    return {};
}

QMResult<qint64> lastTransactionNumber(StoreConnection& connection)
{
    // SQLite keeps the highest number ever given to an AUTOINCREMENT table in sqlite_sequence, and
    // deleting rows does not lower it. After transactions 1 to 5 are recorded and purged this
    // still gives 5, where the maximum of Z_PK would give nothing.
    QMResult<QList<QVariantList>> rows
        = connection.query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Z_TRANSACTION'"));
    if (!rows)
        return rows.error();
    // The sequence row appears with the first insert, so no row means that nothing was recorded
    // yet.
    return rows->isEmpty() ? 0 : rows->first().first().toLongLong();
}

namespace {

QMResult<qint64> purgedUpTo(StoreConnection& connection)
{
    QMResult<QList<QVariantList>> rows
        = connection.query(QStringLiteral("SELECT Z_PURGED FROM Z_HISTORYSTATE WHERE Z_KEY = 1"));
    if (!rows)
        return rows.error();
    // Without a state row the answer is 0. Transaction numbers start at 1, so a fetch from 0
    // leaves nothing out.
    return rows->isEmpty() ? 0 : rows->first().first().toLongLong();
}

// The keys of a compact array of strings without escapes, as the recorder
// writes property names; nullopt for anything else.
std::optional<QStringList> plainKeyList(QStringView text)
{
    // A backslash anywhere gives the text up to the JSON parser, because the scan below would take
    // an escaped quote for the end of a key.
    if (text.size() < 2 || text.front() != u'[' || text.back() != u']' || text.contains(u'\\'))
        return std::nullopt;
    QStringList keys;
    qsizetype i = 1;
    const qsizetype end = text.size() - 1;
    // For ["name","age"] the scan starts at 1, finds the closing quote at 6 and takes "name",
    // steps over the comma at 7, takes "age" and stops at the closing bracket at 13. For [] the
    // loop does not run and the list is empty.
    while (i < end) {
        if (!keys.isEmpty()) {
            if (text.at(i) != u',')
                return std::nullopt;
            ++i;
        }
        // Refuses a trailing comma, where the index has reached the closing bracket, and also
        // blanks and values that are not strings.
        if (i >= end || text.at(i) != u'"')
            return std::nullopt;
        const qsizetype close = text.indexOf(u'"', i + 1);
        if (close < 0 || close >= end)
            return std::nullopt;
        keys.append(text.mid(i + 1, close - i - 1).toString());
        i = close + 1;
    }
    return keys;
}

// Tries the cheap scan first and parses as JSON what that scan refuses. Text that does not parse
// or is no array gives an empty list, so a damaged column costs the key names but does not fail
// the fetch.
QStringList keysFromJSON(const QString& text)
{
    if (std::optional<QStringList> plain = plainKeyList(text))
        return *plain;
    QStringList keys;
    const QMResult<nlohmann::json> list = qm_ParseJSON(text.toUtf8());
    if (!list || !list->is_array())
        return keys;
    // An element that is no string becomes a null string, so the other keys keep their positions.
    for (const nlohmann::json& key : *list)
        keys.append(key.is_string() ? QString::fromStdString(key.get_ref<const std::string&>()) : QString());
    return keys;
}

// A TEXT column; null stays a null string.
QString textOf(const SQLiteStatement& row, int column)
{
    return row.columnType(column) == SQLiteStatement::ColumnType::Null ? QString() : row.columnText(column);
}

} // namespace

// Works in two passes: the transactions in range are read and filtered first, then the changes of
// those that remain are read in one query and handed out by transaction number. Both come in
// ascending key order. A request without token, date or upper bound gets the history after the
// purge mark.
QMResult<QList<PersistentHistoryTransaction>> fetch(
    PersistentStore& store, StoreConnection& connection, const PersistentHistoryChangeRequest& request)
{
    const QString storeID = store.identifier();
    // A transaction deleted in part is passed over by every fetch.
    QMResult<qint64> purged = purgedUpTo(connection);
    if (!purged)
        return purged.error();
    qint64 after = *purged;
    if (request.token) {
        // A token equal to the mark is still good, since it asks for what follows. With a mark of
        // 7, token 7 reads from 8 on, while token 6 would silently miss 7 and is refused as
        // expired.
        if (request.token->transactionNumber() < *purged) {
            QMError error = persistentStoreError(NSPersistentHistoryTokenExpiredError,
                QStringLiteral("History after %1 was deleted in part.").arg(request.token->description()),
                store.path());
            return error;
        }
        after = request.token->transactionNumber();
    }
    const qint64 upTo = request.upToToken ? request.upToToken->transactionNumber() : std::numeric_limits<qint64>::max();
    // Bounds the request leaves out become the ends of the 64-bit range, so one statement serves
    // the possible combinations. The date is exclusive: a transaction stamped with exactly that
    // millisecond is not returned.
    const qint64 since = request.date ? request.date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    QMResult<QList<QVariantList>> rows = connection.query(
        QStringLiteral("SELECT Z_PK, Z_TIMESTAMP, Z_AUTHOR, Z_BUNDLEID, Z_PROCESSID, Z_CONTEXTNAME FROM Z_TRANSACTION "
                       "WHERE Z_PK > ?1 AND Z_PK <= ?2 AND Z_TIMESTAMP > ?3 ORDER BY Z_PK"),
        { after, upTo, since });
    if (!rows)
        return rows.error();

    QList<PersistentHistoryTransaction> transactions;
    QHash<qint64, qsizetype> indexByNumber;
    QList<qint64> numbers;
    for (const QVariantList& row : *rows) {
        PersistentHistoryTransaction t;
        t.transactionNumber = row.at(0).toLongLong();
        t.token = PersistentHistoryToken(storeID, t.transactionNumber);
        t.storeID = storeID;
        t.timestamp = QDateTime::fromMSecsSinceEpoch(row.at(1).toLongLong(), Qt::UTC);
        t.author = row.at(2).toString();
        t.bundleID = row.at(3).toString();
        t.processID = row.at(4).toLongLong();
        t.contextName = row.at(5).toString();
        // The predicate runs before the changes are loaded, so it sees the transaction with an
        // empty change list. Transactions it turns down cost no change rows.
        if (request.fetchPredicate && !PredicateEvaluator::evaluate(*request.fetchPredicate, t))
            continue;
        // Positions are kept instead of pointers, because the list may move its elements as it
        // grows.
        indexByNumber.insert(t.transactionNumber, transactions.size());
        numbers.append(t.transactionNumber);
        transactions.append(std::move(t));
    }
    if (numbers.isEmpty())
        return transactions;

    // A store opened read-only is not upgraded: its changes may predate
    // tombstones.
    QMResult<bool> tombstones = hasTombstoneColumn(connection);
    if (!tombstones)
        return tombstones.error();
    // Read column by column: a save's worth of changes is thousands of rows.
    QMStatus read = connection.forEachRow(
        QStringLiteral("SELECT Z_PK, Z_TRANSACTIONID, Z_CHANGETYPE, Z_ENTITY, Z_ENTITYPK, Z_COLUMNS, %1 FROM Z_CHANGE "
                       "WHERE Z_TRANSACTIONID IN (SELECT value FROM json_each(?1)) ORDER BY Z_PK")
            .arg(*tombstones ? QStringLiteral("Z_TOMBSTONE") : QStringLiteral("NULL")),
        { keyListParameter(numbers) }, [&](const SQLiteStatement& row) -> QMStatus {
            const EntityDescription* entity = store.mapping().entityForNumber(static_cast<int>(row.columnInt64(3)));
            const qint64 type = row.columnInt64(2);
            // The type is checked before the cast below, so the enum cannot take a value outside
            // insert, update and delete. A change skipped here leaves its transaction in the
            // result, possibly with no changes at all.
            if (!entity || type < 0 || type > 2)
                return {}; // an entity this model no longer has
            PersistentHistoryChange change;
            change.changeID = row.columnInt64(0);
            change.changedObjectID = ManagedObjectID::permanent(entity->name(), row.columnInt64(4), storeID);
            change.changeType = static_cast<PersistentHistoryChangeType>(type);
            if (change.changeType == PersistentHistoryChangeType::Update)
                change.updatedProperties = keysFromJSON(textOf(row, 5));
            else if (change.changeType == PersistentHistoryChangeType::Delete)
                change.tombstone = HistoryTombstone::decode(textOf(row, 6), *entity);
            // The statement asks just for the numbers collected above, so the look-up finds its
            // transaction and does not fall back to position 0.
            transactions[indexByNumber.value(row.columnInt64(1))].changes.append(std::move(change));
            return {};
        });
    if (!read)
        return read.error();
    return transactions;
}

namespace {

// Raises the purge mark and does not lower it: with 9 stored, noting 4 leaves 9. A lower mark
// would let tokens through whose history is gone.
QMStatus notePurgedUpTo(StoreConnection& connection, qint64 highest)
{
    // Nothing was deleted, so no row is written and older tokens stay valid.
    if (highest <= 0)
        return {};
    QMResult<qint64> noted = connection.run(
        QStringLiteral("INSERT INTO Z_HISTORYSTATE (Z_KEY, Z_PURGED) VALUES (1, ?1) "
                       "ON CONFLICT (Z_KEY) DO UPDATE SET Z_PURGED = max(Z_PURGED, excluded.Z_PURGED)"),
        { highest });
    if (!noted)
        return noted.error();
    return {};
}

} // namespace

// The request must carry a token or a date; without a token the date is read unchecked. The token
// bound is inclusive and the date bound exclusive. RETURNING gives the count and the highest
// number removed from a single statement.
QMResult<qint64> deleteHistory(StoreConnection& connection, const PersistentHistoryChangeRequest& request)
{
    QMResult<QList<QVariantList>> deleted = request.token
        ? connection.query(QStringLiteral("DELETE FROM Z_TRANSACTION WHERE Z_PK <= ?1 RETURNING Z_PK"),
            { request.token->transactionNumber() })
        : connection.query(QStringLiteral("DELETE FROM Z_TRANSACTION WHERE Z_TIMESTAMP < ?1 RETURNING Z_PK"),
            { request.date->toMSecsSinceEpoch() });
    if (!deleted)
        return deleted.error();
    // With a date the highest number is not known beforehand, so it is taken from the rows
    // actually deleted.
    qint64 highest = 0;
    for (const QVariantList& row : *deleted)
        highest = std::max(highest, row.first().toLongLong());
    if (QMStatus noted = notePurgedUpTo(connection, highest); !noted)
        return noted.error();
    return deleted->size();
}

// Expects a limit of at least 1. With a limit of 100 and two transactions of 60 changes, the 100th
// change belongs to the second: it loses 40 changes and keeps 20, the first goes completely, and
// the purge mark becomes 2. The next call finds fewer than 100 changes and finishes.
QMResult<HistoryBatch> deleteHistoryBatch(StoreConnection& connection, qint64 upTo, qint64 changeLimit)
{
    // The transaction holding the batch's last change, in the order of the
    // transaction index; none when fewer changes are left.
    QMResult<QList<QVariantList>> last
        = connection.query(QStringLiteral("SELECT Z_TRANSACTIONID FROM Z_CHANGE WHERE Z_TRANSACTIONID <= ?1 "
                                          "ORDER BY Z_TRANSACTIONID, Z_PK LIMIT 1 OFFSET ?2"),
            { upTo, changeLimit - 1 });
    if (!last)
        return last.error();
    HistoryBatch batch;
    // The remaining changes fit in one batch, so whole transactions are deleted, including those
    // that had no changes. If exactly the limit is left, the query still finds a row and it takes
    // one more call to finish.
    if (last->isEmpty()) {
        QMResult<qint64> deleted = deleteHistory(connection,
            PersistentHistoryChangeRequest::deleteHistoryBeforeToken(PersistentHistoryToken(QString(), upTo)));
        if (!deleted)
            return deleted.error();
        batch.deletedTransactions = *deleted;
        batch.finished = true;
        return batch;
    }
    // This transaction keeps its row even when the batch took its last change; a later call
    // removes it.
    const qint64 partial = last->first().first().toLongLong();
    QMResult<qint64> changes = connection.run(
        QStringLiteral("DELETE FROM Z_CHANGE WHERE Z_PK IN (SELECT Z_PK FROM Z_CHANGE WHERE Z_TRANSACTIONID <= ?1 "
                       "ORDER BY Z_TRANSACTIONID, Z_PK LIMIT ?2)"),
        { partial, changeLimit });
    if (!changes)
        return changes.error();
    // Those before it have no change left.
    QMResult<qint64> transactions
        = connection.run(QStringLiteral("DELETE FROM Z_TRANSACTION WHERE Z_PK < ?1"), { partial });
    if (!transactions)
        return transactions.error();
    // The mark covers the partly emptied transaction too, so fetch passes over it instead of
    // returning it with some of its changes gone.
    if (QMStatus noted = notePurgedUpTo(connection, partial); !noted)
        return noted.error();
    batch.deletedTransactions = *transactions;
    return batch;
}

} // namespace HistoryTables

} // namespace platform
