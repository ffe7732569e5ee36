// Writing the index: entry rows, metadata rows, compaction, and the change
// notification after each successful write.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexStatement.h"
#include "core/services/Search/QMSearchIndexedText.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/sql/SQLiteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

// Entry rows are addressed by the id found for their exact identifier; the
// term lists are written beside them, under the same id.
constexpr const char* kSearchEntryInsertSQL
    = "INSERT INTO entry_rows(entry_id, text_digest, address, modified_date, entry_date) VALUES(?, ?, ?, ?, ?);";
// The entry_id column is not touched: a row that keeps its id keeps its identifier.
constexpr const char* kSearchEntryUpdateSQL
    = "UPDATE entry_rows SET text_digest = ?, address = ?, modified_date = ?, entry_date = ? WHERE id = ?;";
// For an entry whose words and address are unchanged; the digest and the term lists stay as they
// are.
constexpr const char* kSearchEntryDatesUpdateSQL
    = "UPDATE entry_rows SET modified_date = ?, entry_date = ? WHERE id = ?;";
constexpr const char* kSearchEntryDeleteSQL = "DELETE FROM entry_rows WHERE id = ?";
// OR IGNORE makes retiring an id that is already listed a success, not a constraint error.
constexpr const char* kSearchEntryRetireSQL = "INSERT OR IGNORE INTO retired_rows(id) VALUES(?)";
// FTS reads the row's old words through entry_texts, its text the one lent.
constexpr const char* kSearchWordsDeleteSQL = "DELETE FROM entries WHERE docid = ?";
// The docid is the id of the row in entry_rows, which ties the words to their entry.
constexpr const char* kSearchWordsInsertSQL
    = "INSERT INTO entries(docid, text, entry_id, address, modified_date) VALUES(?, ?, ?, ?, ?);";
constexpr const char* kSearchEntryCountSQL = "SELECT count(*) FROM entry_rows";
constexpr const char* kSearchRetiredCountSQL = "SELECT count(*) FROM retired_rows";
constexpr const char* kSearchMetadataKeysSQL = "SELECT metadata_id FROM metadata";
// SQLite changes this value when another connection commits to the file, but not for commits of
// this connection.
constexpr const char* kSearchDataVersionSQL = "PRAGMA data_version";
constexpr const char* kSearchMetadataInsertSQL = "INSERT INTO metadata(metadata_id, data, type) VALUES(?, ?, ?);";
constexpr const char* kSearchMetadataDeleteSQL = "DELETE FROM metadata WHERE metadata_id = ?";

// Seconds since 1970 as stored in modified_date; NULL for no date.
QVariant searchIndexDateValue(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QVariant();
    // Milliseconds stay as the fraction: 1500 ms becomes 1.5. Equal times give equal doubles,
    // which the comparison in updateEntryWithID relies on.
    return double(date->toMSecsSinceEpoch()) / 1000.0;
}

// Null and empty stay distinct in the table: a null text is stored as NULL, an empty one as an
// empty string.
QVariant searchIndexTextValue(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// The message is not collected here. A caller that wants it must call lastError before running
// another command on the connection.
bool runSearchIndexCommand(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

// beginWrite, endWrite and rollBack use m_db without a check, so the public writes call this first
// and stop when it returns false.
bool QMSearchIndex::requireOpen(QMError* error) const
{
    if (m_db)
        return true;
    if (error)
        *error = QMError::withDescription(
            kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed, QStringLiteral("Search Index has NOT been opened."));
    return false;
}

bool QMSearchIndex::beginWrite()
{
    // Inside a batch every write is a part of its transaction: a savepoint
    // per write would have FTS write each one's words as a segment of its
    // own (it flushes its pending words at every savepoint), which the
    // merges then read again and again.
    if (m_inBatch)
        return true;
    // Outside a transaction, a savepoint opens one and its release commits. Inside a held
    // transaction it nests, and the release just joins the write to what is held.
    return runSearchIndexCommand(m_db->handle(), "SAVEPOINT search_write");
}

// Closes what beginWrite opened, and must be called only when that succeeded. True means the write
// stands so far: in a batch or a held transaction it is not yet committed. After one failure in a
// batch, the later writes of that batch report false too.
bool QMSearchIndex::endWrite(bool written)
{
    sqlite3* db = m_db->handle();
    if (m_inBatch) {
        // Half a write would leave a row without its words, or words
        // without their row: the batch goes back whole.
        m_batchFailed = m_batchFailed || !written;
        return written && !m_batchFailed;
    }
    if (written && runSearchIndexCommand(db, "RELEASE search_write"))
        return true;
    // The set of keys in memory may name rows that are about to go back, so it is read anew at the
    // next lookup.
    forgetMetadataKeys();
    // On some errors, such as a full disk, SQLite rolls the whole transaction back by itself and
    // the savepoint is gone with it. Otherwise ROLLBACK TO undoes the write but leaves the
    // savepoint open, and the release then removes it.
    if (!sqlite3_get_autocommit(db)) {
        runSearchIndexCommand(db, "ROLLBACK TO search_write");
        runSearchIndexCommand(db, "RELEASE search_write");
    }
    return false;
}

// Runs `sql` once for each list of values and stops at the first that fails; either all of them
// stay or none. Outside a batch, a failure undoes these rows alone; inside one, endWrite marks the
// whole batch as failed.
bool QMSearchIndex::writeInTransaction(
    const char* sql, const QList<QVariantList>& valueRows, const QString& context, QMError* error)
{
    if (!requireOpen(error))
        return false;
    // A transaction of its own, or a part of the one performInTransaction
    // holds open.
    bool written = beginWrite();
    const bool begun = written;
    for (const QVariantList& values : valueRows) {
        if (!written)
            break;
        QMSearchIndexStatement write(statement(sql, nullptr));
        written = write && write->bindAll(values) && write->step().ok();
    }
    // Read before endWrite, whose rollback commands would replace the connection's last error.
    if (error && !written)
        *error = lastError(context);
    // Nothing was opened, so there is nothing to release or roll back.
    if (!begun)
        return false;
    if (endWrite(written))
        return true;
    if (error && written)
        *error = lastError(context);
    return false;
}

// Runs `writes` as one batch. The block returns nothing: a failed write reaches this method
// through m_batchFailed, which endWrite sets. If the 7th of 200 writes fails, the other 199 go
// back with it. Within a held transaction no BEGIN is issued, as SQLite does not nest them.
QMStatus QMSearchIndex::performInTransaction(const std::function<void()>& writes)
{
    QMError error;
    if (!requireOpen(&error))
        return error;
    sqlite3* db = m_db->handle();
    if (!m_held && !runSearchIndexCommand(db, "BEGIN"))
        return lastError(QStringLiteral("beginning a batch of writes"));
    m_inBatch = true;
    m_batchFailed = false;
    writes();
    m_inBatch = false;
    if (m_batchFailed) {
        // With a held transaction this also undoes the earlier batches in it, since they share one
        // transaction. It is therefore no longer held, and the message says which of the two cases
        // it was.
        rollBack();
        const bool held = std::exchange(m_held, false);
        return QMError::withDescription(kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed,
            held ? QStringLiteral("A write of the batch failed; none of the rows written since the last commit stays.")
                 : QStringLiteral("A write of the batch failed; none of its rows stays."));
    }
    // The rows stay uncommitted until commitHeldTransaction.
    if (m_held)
        return {};
    return commitOrRollBack(QStringLiteral("committing a batch of writes"));
}

// Lets several performInTransaction batches share one commit. Calling it again while held is a
// success without effect; it refuses when the index is closed, during a batch, or when another
// transaction is open on the connection.
bool QMSearchIndex::beginHeldTransaction()
{
    if (m_held)
        return true;
    if (!m_db || m_inBatch || !sqlite3_get_autocommit(m_db->handle()))
        return false;
    m_held = runSearchIndexCommand(m_db->handle(), "BEGIN");
    return m_held;
}

QMStatus QMSearchIndex::commitHeldTransaction()
{
    // The flag goes down before the commit, so nothing counts as held afterwards, whether the
    // commit works or is rolled back. Without a held transaction this succeeds, so callers need
    // not ask first.
    if (!std::exchange(m_held, false) || !m_db)
        return {};
    return commitOrRollBack(QStringLiteral("committing the batches held together"));
}

QMStatus QMSearchIndex::commitOrRollBack(const QString& context)
{
    if (runSearchIndexCommand(m_db->handle(), "COMMIT"))
        return {};
    // A COMMIT can fail and leave the transaction open, for example when the file is busy, so it
    // is rolled back. The error is taken first, because the rollback would replace it.
    const QMError failure = lastError(context);
    rollBack();
    return failure;
}

void QMSearchIndex::rollBack()
{
    forgetMetadataKeys();
    // Autocommit being on means that no transaction is open any more, and a ROLLBACK would be an
    // error.
    if (!sqlite3_get_autocommit(m_db->handle()))
        runSearchIndexCommand(m_db->handle(), "ROLLBACK");
}

// Answers from a set of all metadata keys kept in memory, so that writing many tags or attachments
// does not cost a query of the table each time. The set is read again when there is none or when
// another connection has changed the file. This connection's own writes do not move the version,
// so updateMetadata and deleteMetadata must keep the set current.
QMResult<bool> QMSearchIndex::holdsMetadataKey(const QString& key)
{
    qint64 version = 0;
    {
        QMError failure;
        QMSearchIndexStatement asked(statement(kSearchDataVersionSQL, &failure));
        if (!asked)
            return failure;
        const QMResult<bool> row = asked->step();
        if (!row)
            return row.error();
        version = *row ? asked->columnInt64(0) : 0;
    }
    if (!m_metadataKeys || version != m_metadataKeysVersion) {
        QMError failure;
        QMSearchIndexStatement read(statement(kSearchMetadataKeysSQL, &failure));
        if (!read)
            return failure;
        // Filled apart and moved into place once complete: a read that fails halfway leaves the
        // old set and its version as they were.
        QSet<QString> keys;
        for (;;) {
            const QMResult<bool> row = read->step();
            if (!row)
                return row.error();
            if (!*row)
                break;
            keys.insert(read->columnText(0));
        }
        ++m_metadataKeyReads;
        m_metadataKeys = std::move(keys);
        m_metadataKeysVersion = version;
    }
    return m_metadataKeys->contains(key);
}

// Called once endWrite has accepted the write. Within a batch that is before the batch commits.
void QMSearchIndex::postChange(const QString& changeType, const QString& key, const QString& value)
{
    platform::NotificationCenter::defaultCenter().post(
        kQMSearchIndexDidChangeNotification, this, { { kQMSearchIndexChangeTypeKey, changeType }, { key, value } });
}

// Removing words from the index needs the exact text they were made from. Each candidate in
// `texts` is compared by digest with the one stored for the row, and the first match is used.
// Without a match, or for a row with no digest, the id is retired. Callers run this before they
// change or delete the row in entry_rows.
QMSearchIndex::RowRemoval QMSearchIndex::removeWordsOrRetire(
    const EntryRow& row, std::initializer_list<const QString*> texts)
{
    for (const QString* text : texts) {
        if (!text || row.textDigest.isNull())
            continue;
        // The digest is taken over UTF-8 bytes, as in updateEntryWithID when it was stored;
        // another encoding would not match.
        QByteArray utf8 = text->toUtf8();
        if (QMSearchTextDigest(utf8) != row.textDigest.toLongLong())
            continue;
        // Declared before the statement, so it is destroyed after it: the text stays lent until
        // the statement has been reset.
        QMSearchLentTexts lent;
        lent.lend(row.rowID, std::move(utf8));
        QMSearchIndexStatement words(statement(kSearchWordsDeleteSQL, nullptr));
        return words && words->bindAll({ row.rowID }) && words->step().ok() ? RowRemoval::WordsRemoved
                                                                            : RowRemoval::Failed;
    }
    // Its words stay under an id no row will have again.
    QMSearchIndexStatement retire(statement(kSearchEntryRetireSQL, nullptr));
    return retire && retire->bindAll({ row.rowID }) && retire->step().ok() ? RowRemoval::Retired : RowRemoval::Failed;
}

// Expects that no words are indexed under `rowID`: they have just been removed, or the id is new.
bool QMSearchIndex::writeTermLists(
    qint64 rowID, const QString& entryID, const QString& text, const QVariant& address, const QVariant& date)
{
    QMSearchIndexStatement words(statement(kSearchWordsInsertSQL, nullptr));
    return words && words->bindAll({ rowID, text, entryID, address, date }) && words->step().ok();
}

// Takes one of four ways. An entry with an unchanged modification date is left alone; one with the
// same words and address gets new dates only; one whose old words can be removed keeps its row and
// id; otherwise its row is deleted and a new one inserted, as for an entry not yet stored. Each
// write spans entry_rows and the term lists, so the steps sit between beginWrite and endWrite.
bool QMSearchIndex::updateEntryWithID(const QString& entryID, const QString& entryText, const QString& entryAddress,
    const std::optional<QDateTime>& lastModified, QMError* error, const std::optional<QString>& previousText,
    const std::optional<QDateTime>& entryDate)
{
    Q_ASSERT_X(!entryID.isNull(), "updateEntryWithID", "Invalid parameter not satisfying: entryID");
    Q_ASSERT_X(!entryText.isNull(), "updateEntryWithID", "Invalid parameter not satisfying: entryText");
    if (!requireOpen(error))
        return false;
    const QVariant date = searchIndexDateValue(lastModified);
    const QVariant listedDate = searchIndexDateValue(entryDate);

    const QMResult<QList<EntryRow>> rows = entryRows(entryID);
    if (!rows) {
        if (error)
            *error = rows.error();
        return false;
    }
    const bool stored = !rows->isEmpty();
    // Equal modification dates end the call before text, address or entryDate are looked at. A
    // missing date on either side does not count as equal.
    const QVariant storedDate = stored ? rows->first().modifiedDate : QVariant();
    // An unchanged entry costs a lookup, not a write.
    if (date.isValid() && stored && storedDate.isValid() && storedDate.toDouble() == date.toDouble())
        return true;

    sqlite3* db = m_db->handle();
    const QVariant address = searchIndexTextValue(entryAddress);
    const QVariant digest = QMSearchTextDigest(entryText.toUtf8());
    bool written = beginWrite();
    const bool begun = written;
    // A catch-up or an import touches entries whose words did not change:
    // their term lists stay, untokenized.
    const bool sameWords = stored && rows->size() == 1 && !rows->first().textDigest.isNull()
        && rows->first().textDigest.toLongLong() == digest.toLongLong()
        && rows->first().address.isNull() == address.isNull() && rows->first().address.toString() == address.toString();
    // No term lists are written on this way, so m_entryWritesSinceMerge does not grow.
    if (written && sameWords) {
        QMSearchIndexStatement update(statement(kSearchEntryDatesUpdateSQL, nullptr));
        written = update && update->bindAll({ date, listedDate, rows->first().rowID }) && update->step().ok();
        if (error && !written)
            *error = lastError(QStringLiteral("writing the entry %1").arg(entryID));
        if (begun && endWrite(written)) {
            postChange(kQMSearchIndexChangeTypeUpdate, kQMSearchIndexChangeUUIDKey, entryID);
            return true;
        }
        if (error && written)
            *error = lastError(QStringLiteral("writing the entry %1").arg(entryID));
        return false;
    }
    qint64 rowID = stored ? rows->first().rowID : 0;
    // The row keeps its id when its old words could be removed.
    bool kept = false;
    if (written && stored) {
        // The previous text is tried first, then the new one, which matches when the address
        // changed but the text did not.
        const RowRemoval removal
            = removeWordsOrRetire(rows->first(), { previousText ? &*previousText : nullptr, &entryText });
        kept = removal == RowRemoval::WordsRemoved;
        written = removal != RowRemoval::Failed;
        // The retired id must not be used again, since the old words are still indexed under it.
        // Its row goes, and the insert below makes a new one.
        if (written && !kept) {
            QMSearchIndexStatement remove(statement(kSearchEntryDeleteSQL, nullptr));
            written = remove && remove->bindAll({ rowID }) && remove->step().ok();
        }
    }
    if (written && kept) {
        QMSearchIndexStatement update(statement(kSearchEntryUpdateSQL, nullptr));
        written = update && update->bindAll({ digest, address, date, listedDate, rowID }) && update->step().ok();
    } else if (written) {
        QMSearchIndexStatement insert(statement(kSearchEntryInsertSQL, nullptr));
        written = insert && insert->bindAll({ entryID, digest, address, date, listedDate }) && insert->step().ok();
        // Read directly after the insert: writeTermLists inserts into another table and could
        // change the value.
        rowID = sqlite3_last_insert_rowid(db);
    }
    written = written && writeTermLists(rowID, entryID, entryText, address, date);
    if (error && !written)
        *error = lastError(QStringLiteral("writing the entry %1").arg(entryID));
    if (begun && endWrite(written)) {
        // Counts writes that added term lists; mergeTermListsIfGrown decides by this number.
        ++m_entryWritesSinceMerge;
        postChange(stored ? kQMSearchIndexChangeTypeUpdate : kQMSearchIndexChangeTypeInsert,
            kQMSearchIndexChangeUUIDKey, entryID);
        return true;
    }
    if (error && written)
        *error = lastError(QStringLiteral("writing the entry %1").arg(entryID));
    return false;
}

// Removes all rows found for the identifier. Without `previousText`, or with one that does not
// match the digest, their words stay in the index under retired ids. An identifier with no rows is
// a success too and still posts the change.
bool QMSearchIndex::deleteEntryWithID(
    const QString& entryID, QMError* error, const std::optional<QString>& previousText)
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
    bool removed = beginWrite();
    const bool begun = removed;
    for (const EntryRow& row : *rows) {
        if (!removed)
            break;
        removed = removeWordsOrRetire(row, { previousText ? &*previousText : nullptr }) != RowRemoval::Failed;
        QMSearchIndexStatement remove(statement(kSearchEntryDeleteSQL, nullptr));
        removed = removed && remove && remove->bindAll({ row.rowID }) && remove->step().ok();
    }
    if (error && !removed)
        *error = lastError(QStringLiteral("deleting the entry %1").arg(entryID));
    if (begun && endWrite(removed)) {
        m_entryWritesSinceMerge += rows->size();
        postChange(kQMSearchIndexChangeTypeDelete, kQMSearchIndexChangeUUIDKey, entryID);
        return true;
    }
    if (error && removed)
        *error = lastError(QStringLiteral("deleting the entry %1").arg(entryID));
    return false;
}

// A count that cannot be read is reported as 0, so holdsManyRetiredRows then sees no retired rows.
qint64 QMSearchIndex::retiredRowCount()
{
    QMSearchIndexStatement count(statement(kSearchRetiredCountSQL, nullptr));
    if (!count)
        return 0;
    const QMResult<bool> row = count->step();
    return row.ok() && *row ? count->columnInt64(0) : 0;
}

// True when the retired ids reach both the fixed minimum and a quarter of the entries. With 4000
// entries the second limit is 1000; below the minimum the entries are not counted at all.
bool QMSearchIndex::holdsManyRetiredRows()
{
    const qint64 retired = retiredRowCount();
    if (retired < QMSearchIndexMergeMinimumWrites)
        return false;
    QMSearchIndexStatement count(statement(kSearchEntryCountSQL, nullptr));
    if (!count)
        return false;
    const QMResult<bool> row = count->step();
    return row.ok() && *row && retired >= count->columnInt64(0) / 4;
}

QString QMSearchIndex::metadataIDWithMetadata(const QString& data, const QString& type)
{
    // Both values are filled in by one call, so a "%2" inside `data` stays as text. "Rome" with
    // type "x" gives "Rome_x".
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
    const QMResult<bool> held = holdsMetadataKey(key);
    if (!held) {
        if (error)
            *error = held.error();
        return false;
    }
    // A key already there is a success without a write or a notification.
    if (*held)
        return true;
    if (!writeInTransaction(
            kSearchMetadataInsertSQL, { key, data, type }, QStringLiteral("writing the metadata %1").arg(key), error))
        return false;
    // Added only after the write succeeded, so that the next lookup of the same key finds it
    // without reading the table.
    if (m_metadataKeys)
        m_metadataKeys->insert(key);
    postChange(kQMSearchIndexChangeTypeInsert, kQMSearchIndexChangeMetadataKey, key);
    return true;
}

// The key is not looked up first: deleting one that has no row succeeds and posts the change as
// well.
bool QMSearchIndex::deleteMetadata(const QString& data, const QString& type, QMError* error)
{
    const QString key = metadataIDWithMetadata(data, type);
    if (!writeInTransaction(
            kSearchMetadataDeleteSQL, { key }, QStringLiteral("deleting the metadata %1").arg(key), error))
        return false;
    if (m_metadataKeys)
        m_metadataKeys->remove(key);
    postChange(kQMSearchIndexChangeTypeDelete, kQMSearchIndexChangeMetadataKey, key);
    return true;
}

// Merges the term lists into one and then rewrites the file without its free pages. Batches still
// held are committed first, and a failure there ends the call before anything is merged.
bool QMSearchIndex::optimizeAndReturnError(QMError* error)
{
    if (!requireOpen(error))
        return false;
    sqlite3* db = m_db->handle();
    // VACUUM refuses to run inside a transaction or beside open statements.
    if (QMStatus committed = commitHeldTransaction(); !committed.ok()) {
        if (error)
            *error = committed.error();
        return false;
    }
    // The kept statements are given up for VACUUM; any use of them must have ended before this
    // call.
    finalizeStatements();
    runSearchIndexCommand(db, "BEGIN");
    const bool merged = runSearchIndexCommand(db, "INSERT INTO entries(entries) VALUES('optimize');");
    // Taken before the COMMIT, which would replace the error of a failed merge.
    const QMError mergeError = lastError(QStringLiteral("merging the search index"));
    runSearchIndexCommand(db, "COMMIT");
    if (merged && runSearchIndexCommand(db, "VACUUM;"))
        return true;
    if (error)
        *error = merged ? lastError(QStringLiteral("compacting the search index")) : mergeError;
    return false;
}

// Merges the term lists once the writes since the last merge reach a quarter of the entries. With
// 40000 entries, the first call past the minimum counts them and sets the mark to 10000; later
// calls return without counting until that many writes have come. True means that nothing failed,
// not that a merge took place. Inside an open transaction the merge is left to a later call.
bool QMSearchIndex::mergeTermListsIfGrown(QMError* error)
{
    if (!requireOpen(error))
        return false;
    sqlite3* db = m_db->handle();
    if (m_entryWritesSinceMerge < std::max(m_entryWritesBeforeMerge, QMSearchIndexMergeMinimumWrites)
        || !sqlite3_get_autocommit(db))
        return true;
    // The block ends the use of the counting statement, and with it its read, before the
    // transaction begins.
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
        // Reset only after the commit: a failed merge keeps the count, so the next call tries
        // again.
        m_entryWritesSinceMerge = 0;
        return true;
    }
    // The error is read before rollBack runs another command on the connection.
    if (error)
        *error = lastError(QStringLiteral("merging the search index"));
    rollBack();
    return false;
}
