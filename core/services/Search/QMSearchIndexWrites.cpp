// Writing the index: entry rows, metadata rows, compaction, and the change
// notification after each successful write.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexStatement.h"
#include "core/services/Search/QMSearchTextPacking.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/sql/SQLiteConnection.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Entry rows are addressed by the id found for their exact identifier; the
// rows' triggers keep the term lists in step.
constexpr const char* kSearchEntryUpdateSQL
    = "UPDATE entry_rows SET packed_text = qm_pack_text(?), modified_date = ?, address = ? WHERE id = ?;";
constexpr const char* kSearchEntryInsertSQL
    = "INSERT INTO entry_rows(entry_id, packed_text, address, modified_date) VALUES(?, qm_pack_text(?), ?, ?);";
constexpr const char* kSearchEntryDeleteSQL = "DELETE FROM entry_rows WHERE id = ?";
constexpr const char* kSearchEntryCountSQL = "SELECT count(*) FROM entry_rows";
constexpr const char* kSearchMetadataFindSQL = "SELECT data FROM metadata WHERE metadata_id = ?";
constexpr const char* kSearchMetadataInsertSQL = "INSERT INTO metadata(metadata_id, data, type) VALUES(?, ?, ?);";
constexpr const char* kSearchMetadataDeleteSQL = "DELETE FROM metadata WHERE metadata_id = ?";

// Seconds since 1970 as stored in modified_date; NULL for no date.
QVariant searchIndexDateValue(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QVariant();
    return double(date->toMSecsSinceEpoch()) / 1000.0;
}

QVariant searchIndexTextValue(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

bool runSearchIndexCommand(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

bool QMSearchIndex::requireOpen(QMError* error) const
{
    if (m_db)
        return true;
    if (error)
        *error = QMError::withDescription(
            kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed, QStringLiteral("Search Index has NOT been opened."));
    return false;
}

bool QMSearchIndex::writeInTransaction(
    const char* sql, const QList<QVariantList>& valueRows, const QString& context, QMError* error)
{
    if (!requireOpen(error))
        return false;
    sqlite3* db = m_db->handle();
    // A savepoint: a transaction of its own, or a part of the one
    // performInTransaction holds open.
    bool written = runSearchIndexCommand(db, "SAVEPOINT search_write");
    const bool begun = written;
    for (const QVariantList& values : valueRows) {
        if (!written)
            break;
        QMSearchIndexStatement write(statement(sql, nullptr));
        written = write && write->bindAll(values) && write->step().ok();
    }
    if (written && runSearchIndexCommand(db, "RELEASE search_write"))
        return true;
    if (error)
        *error = lastError(context);
    if (begun && !sqlite3_get_autocommit(db)) {
        runSearchIndexCommand(db, "ROLLBACK TO search_write");
        runSearchIndexCommand(db, "RELEASE search_write");
    }
    return false;
}

QMStatus QMSearchIndex::performInTransaction(const std::function<void()>& writes)
{
    QMError error;
    if (!requireOpen(&error))
        return error;
    sqlite3* db = m_db->handle();
    if (!runSearchIndexCommand(db, "BEGIN"))
        return lastError(QStringLiteral("beginning a batch of writes"));
    writes();
    if (runSearchIndexCommand(db, "COMMIT"))
        return {};
    const QMError failure = lastError(QStringLiteral("committing a batch of writes"));
    if (!sqlite3_get_autocommit(db))
        runSearchIndexCommand(db, "ROLLBACK");
    // A dictionary made in the batch went with it.
    m_hasTextDictionary = false;
    return failure;
}

void QMSearchIndex::postChange(const QString& changeType, const QString& key, const QString& value)
{
    platform::NotificationCenter::defaultCenter().post(
        kQMSearchIndexDidChangeNotification, this, { { kQMSearchIndexChangeTypeKey, changeType }, { key, value } });
}

bool QMSearchIndex::updateEntryWithID(const QString& entryID, const QString& entryText, const QString& entryAddress,
    const std::optional<QDateTime>& lastModified, QMError* error)
{
    Q_ASSERT_X(!entryID.isNull(), "updateEntryWithID", "Invalid parameter not satisfying: entryID");
    Q_ASSERT_X(!entryText.isNull(), "updateEntryWithID", "Invalid parameter not satisfying: entryText");
    if (!requireOpen(error))
        return false;
    const QVariant date = searchIndexDateValue(lastModified);

    const QMResult<QList<EntryRow>> rows = entryRows(entryID);
    if (!rows) {
        if (error)
            *error = rows.error();
        return false;
    }
    const bool stored = !rows->isEmpty();
    const QVariant storedDate = stored ? rows->first().modifiedDate : QVariant();
    // An unchanged entry costs a lookup, not a write.
    if (date.isValid() && stored && storedDate.isValid() && storedDate.toDouble() == date.toDouble())
        return true;

    const QString context = QStringLiteral("writing the entry %1").arg(entryID);
    const bool written = stored
        ? writeInTransaction(kSearchEntryUpdateSQL,
            { entryText, date, searchIndexTextValue(entryAddress), rows->first().rowID }, context, error)
        : writeInTransaction(
            kSearchEntryInsertSQL, { entryID, entryText, searchIndexTextValue(entryAddress), date }, context, error);
    if (!written)
        return false;
    // The texts written from here on are packed with it.
    if (!m_hasTextDictionary)
        m_hasTextDictionary = QMSearchMakeTextDictionaryIfDue(m_db->handle());
    ++m_entryWritesSinceMerge;
    postChange(
        stored ? kQMSearchIndexChangeTypeUpdate : kQMSearchIndexChangeTypeInsert, kQMSearchIndexChangeUUIDKey, entryID);
    return true;
}

bool QMSearchIndex::deleteEntryWithID(const QString& entryID, QMError* error)
{
    Q_ASSERT_X(!entryID.isNull(), "deleteEntryWithID", "Invalid parameter not satisfying: entryID");
    if (!requireOpen(error))
        return false;
    const QMResult<QList<EntryRow>> rows = entryRows(entryID);
    if (!rows) {
        if (error)
            *error = rows.error();
        return false;
    }
    QList<QVariantList> rowIDs;
    for (const EntryRow& row : *rows)
        rowIDs.append(QVariantList { row.rowID });
    if (!writeInTransaction(kSearchEntryDeleteSQL, rowIDs, QStringLiteral("deleting the entry %1").arg(entryID), error))
        return false;
    m_entryWritesSinceMerge += rowIDs.size();
    postChange(kQMSearchIndexChangeTypeDelete, kQMSearchIndexChangeUUIDKey, entryID);
    return true;
}

QString QMSearchIndex::metadataIDWithMetadata(const QString& data, const QString& type)
{
    return QStringLiteral("%1_%2").arg(data, type);
}

bool QMSearchIndex::updateMetadata(const QString& data, const QString& type, QMError* error)
{
    if (data.isEmpty() || type.isEmpty()) {
        QMLogError("Missing metadata or type when updating metadata in search index. Type: %@", type);
        return false;
    }
    if (!requireOpen(error))
        return false;
    const QString key = metadataIDWithMetadata(data, type);
    {
        QMSearchIndexStatement find(statement(kSearchMetadataFindSQL, error));
        if (!find)
            return false;
        QMResult<bool> row = find->bind(1, key) ? find->step() : QMResult<bool>(lastError(key));
        if (!row) {
            if (error)
                *error = row.error();
            return false;
        }
        if (*row)
            return true;
    }
    if (!writeInTransaction(
            kSearchMetadataInsertSQL, { key, data, type }, QStringLiteral("writing the metadata %1").arg(key), error))
        return false;
    postChange(kQMSearchIndexChangeTypeInsert, kQMSearchIndexChangeMetadataKey, key);
    return true;
}

bool QMSearchIndex::deleteMetadata(const QString& data, const QString& type, QMError* error)
{
    const QString key = metadataIDWithMetadata(data, type);
    if (!writeInTransaction(
            kSearchMetadataDeleteSQL, { key }, QStringLiteral("deleting the metadata %1").arg(key), error))
        return false;
    postChange(kQMSearchIndexChangeTypeDelete, kQMSearchIndexChangeMetadataKey, key);
    return true;
}

bool QMSearchIndex::optimizeAndReturnError(QMError* error)
{
    if (!requireOpen(error))
        return false;
    sqlite3* db = m_db->handle();
    // VACUUM refuses to run beside open statements.
    finalizeStatements();
    runSearchIndexCommand(db, "BEGIN");
    const bool merged = runSearchIndexCommand(db, "INSERT INTO entries(entries) VALUES('optimize');");
    const QMError mergeError = lastError(QStringLiteral("merging the search index"));
    runSearchIndexCommand(db, "COMMIT");
    if (merged && runSearchIndexCommand(db, "VACUUM;"))
        return true;
    if (error)
        *error = merged ? lastError(QStringLiteral("compacting the search index")) : mergeError;
    return false;
}

bool QMSearchIndex::mergeTermListsIfGrown(QMError* error)
{
    if (!requireOpen(error))
        return false;
    sqlite3* db = m_db->handle();
    if (m_entryWritesSinceMerge < std::max(m_entryWritesBeforeMerge, QMSearchIndexMergeMinimumWrites)
        || !sqlite3_get_autocommit(db))
        return true;
    qint64 rows = 0;
    {
        QMSearchIndexStatement count(statement(kSearchEntryCountSQL, error));
        if (!count)
            return false;
        const QMResult<bool> row = count->step();
        if (!row || !*row) {
            if (error)
                *error = row ? lastError(QStringLiteral("counting the search index's entries")) : row.error();
            return false;
        }
        rows = count->columnInt64(0);
    }
    // The rows grow by no more than the writes: counted again only once
    // that many more have come.
    m_entryWritesBeforeMerge = rows / 4;
    if (m_entryWritesSinceMerge < m_entryWritesBeforeMerge)
        return true;
    if (!runSearchIndexCommand(db, "BEGIN")) {
        if (error)
            *error = lastError(QStringLiteral("beginning the merge of the search index"));
        return false;
    }
    if (runSearchIndexCommand(db, "INSERT INTO entries(entries) VALUES('optimize');")
        && runSearchIndexCommand(db, "COMMIT")) {
        m_entryWritesSinceMerge = 0;
        return true;
    }
    if (error)
        *error = lastError(QStringLiteral("merging the search index"));
    if (!sqlite3_get_autocommit(db))
        runSearchIndexCommand(db, "ROLLBACK");
    return false;
}
