#pragma once
// The full-text index of entries: an SQLite database apart from the object
// store with the entries' tables (QMSearchIndexEntryTables.h: one row per
// entry with identifier, the digest of its search text, place address,
// modification date and the entry's own date, and their FTS4 term lists;
// the texts themselves stay in the store) and the FTS3 table "metadata"
// (one row per tag, journal or place name and attachment identifier).
// Every connection registers the index's own tokenizer
// (QMSearchTokenizer.h) and its text functions (QMSearchIndexedText.h).
//
// Not thread-safe: use an index on one thread at a time, normally inside
// QMSearchIndexQueue::inSearchIndex. Every value, the match text included,
// reaches SQLite as a bound parameter. Each write is its own transaction and,
// when it succeeded, posts kQMSearchIndexDidChangeNotification on the
// default centre, on the writing thread.

#include "qmcoreservices_export.h"
#include "core/services/Search/QMSearchMetadataResult.h"

#include "platform/foundation/QMError.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>

namespace platform {
class SQLiteConnection;
class SQLiteStatement;
} // namespace platform

enum QMSearchIndexErrorCode : int;
inline const QMErrorDomainOf<QMSearchIndexErrorCode> kQMSearchIndexDomain = QStringLiteral("kQMSearchIndexDomain");
enum QMSearchIndexErrorCode : int {
    // A rebuild failed without a more specific error.
    QMSearchIndexErrorRebuildFailed = 0,
    // The file did not exist and was created empty: it needs a full rebuild.
    QMSearchIndexErrorCreatedEmpty = 1,
    // A rebuild was cancelled.
    QMSearchIndexErrorRebuildCancelled = 2,
};

// Posted after every successful write; the object is the writing index.
// The fewest entry writes mergeTermListsIfGrown merges after.
inline constexpr qint64 QMSearchIndexMergeMinimumWrites = 1000;

inline const QString kQMSearchIndexDidChangeNotification = QStringLiteral("kQMSearchIndexDidChangeNotification");
inline const QString kQMSearchIndexChangeTypeKey = QStringLiteral("kQMSearchIndexChangeTypeKey");
inline const QString kQMSearchIndexChangeTypeInsert = QStringLiteral("kQMSearchIndexChangeTypeInsert");
inline const QString kQMSearchIndexChangeTypeUpdate = QStringLiteral("kQMSearchIndexChangeTypeUpdate");
inline const QString kQMSearchIndexChangeTypeDelete = QStringLiteral("kQMSearchIndexChangeTypeDelete");
// Entry changes: the entry identifier. Metadata changes: the row's key.
inline const QString kQMSearchIndexChangeUUIDKey = QStringLiteral("kQMSearchIndexChangeUUIDKey");
inline const QString kQMSearchIndexChangeMetadataKey = QStringLiteral("kQMSearchIndexChangeMetadataKey");

// Marks each matched run of a snippet (value true).
inline const QString QMSearchHighlightAttributeName = QStringLiteral("QMSearchHighlight");

// One entry found by resultsForSearchString.
struct QMSearchResult {
    QString uuid;
    platform::AttributedString snippet;
};

// One entry's snippet: its text without markers and the UTF-16 ranges of
// the matched runs in it.
struct QMSearchSnippet {
    QString text;
    QList<platform::TextRange> highlights;
};

// The texts of entries as the store holds them now (QMSearchMaintainer::
// searchTextForEntry), by identifier: what excerpts are made from.
using QMSearchEntryTexts = QHash<QString, QString>;
// Reads the texts of the entries named, leaving out those it cannot find.
using QMSearchEntryTextSource = std::function<QMSearchEntryTexts(const QStringList& entryIDs)>;

class QMCORESERVICES_EXPORT QMSearchIndex {
public:
    // An index on the file, not yet open.
    explicit QMSearchIndex(const QString& indexFileURL);
    // An index over a connection opened elsewhere (a QMSearchIndexQueue's);
    // registers the tokenizer on it. `indexFileURL` is that connection's file.
    QMSearchIndex(std::shared_ptr<platform::SQLiteConnection> database, const QString& indexFileURL);
    // Closes the index.
    ~QMSearchIndex();
    QMSearchIndex(const QMSearchIndex&) = delete;
    QMSearchIndex& operator=(const QMSearchIndex&) = delete;

    // "<application support of this process>/indexes/fts.db". The folder is
    // created on every call; a failure is logged ("Unable to create indexes
    // directory %@ : %@") and the path is returned all the same.
    static QString defaultSearchIndexURL();
    // The options after the columns of the metadata table's CREATE statement
    // (and of the entries' one in files before version 2):
    // "tokenize=qmsqlite_tokenizer, prefix="2,4"" (FTS3 reads the second as
    // one more column, "prefix", which existing files carry and nothing uses).
    static QString paramString();

    // Makes the file a current index: creates it with its schema when missing
    // (then fails with QMSearchIndexErrorCreatedEmpty of kQMSearchIndexDomain:
    // usable but empty, it needs a full rebuild); moves the entries of an
    // older file into the current tables, re-tokenized, and compacts it. A file made with
    // another tokenizer, or unreadable, fails with another error; the caller
    // deletes it and prepares again. The connection is closed on return.
    static QMStatus prepareIndexAtFileURL(const QString& indexFileURL);
    // True when the file cannot be opened, its entries table was not made with
    // this tokenizer, or its user_version is not QMSearchIndexFileVersion.
    static bool databaseAtURLIsOutdated(const QString& indexFileURL);
    // Deletes the file (errors ignored); a new, unopened index on the path.
    static std::unique_ptr<QMSearchIndex> discardAndRecreateDatabaseAtPath(const QString& path);

    const QString& indexFileURL() const { return m_indexFileURL; }
    bool isOpen() const { return m_db != nullptr; }
    // The open connection, or null.
    platform::SQLiteConnection* database() const { return m_db.get(); }
    // "QMSearchIndex(0x…) (path:<file>)".
    QString description() const;

    // Opens the file (creating it when missing) and registers the tokenizer;
    // succeeds at once when already open.
    QMStatus openAndReturnError();
    // Lets go of the connection (an index over a queue's connection leaves it
    // to the queue). Succeeds when not open.
    QMStatus closeAndReturnError();
    // "PRAGMA user_version"; 0 when it cannot be read.
    int usedTokenizerVersion();

    // --- Entry rows. `entryID` and `entryText` must not be null.
    // Writes the entry's row unless one with an equal modification date is
    // stored: Update when a row exists, else Insert. A row whose text and
    // address are the ones stored keeps its words: only its dates change,
    // and nothing is tokenized. A null address or a
    // missing date is stored as NULL. A row's old words are removed by the
    // text it was written with: `previousText` (the entry's text as last
    // saved, when the caller knows it) or `entryText`, whichever the row's
    // digest names; when neither does, the row is retired and the entry
    // written under a new one (QMSearchIndexEntryTables.h). `entryDate` is
    // the entry's own date, which entryIDsNewestFirst lists by (NULL when
    // missing).
    bool updateEntryWithID(const QString& entryID, const QString& entryText, const QString& entryAddress,
        const std::optional<QDateTime>& lastModified, QMError* error = nullptr,
        const std::optional<QString>& previousText = std::nullopt,
        const std::optional<QDateTime>& entryDate = std::nullopt);
    // Every entry row: identifier → modification date as stored (seconds
    // since 1970 as a double, or an invalid value for none).
    QMResult<QHash<QString, QVariant>> entryModificationDates();
    // Deletes the entry's row, its words by `previousText` when that is the
    // text it was written with, else retiring it; succeeds and notifies also
    // when there was none.
    bool deleteEntryWithID(
        const QString& entryID, QMError* error = nullptr, const std::optional<QString>& previousText = std::nullopt);
    // Rows retired since the file was made, whose words the term lists still
    // hold; and whether they come to so many that the index should be made
    // again from the store (a quarter of the live rows, and at least
    // QMSearchIndexMergeMinimumWrites).
    qint64 retiredRowCount();
    bool holdsManyRetiredRows();

    // --- Metadata rows, keyed "<data>_<type>".
    static QString metadataIDWithMetadata(const QString& data, const QString& type);
    // Adds the row unless its key is stored. Empty data or type: logged,
    // false, no error value.
    bool updateMetadata(const QString& data, const QString& type, QMError* error = nullptr);
    bool deleteMetadata(const QString& data, const QString& type, QMError* error = nullptr);

    // --- Searches. `searchString` is an FTS match expression (see the
    // builders below); it must not be null, and the two entry searches need
    // an open index. A query that cannot be started sets indexHadError.
    // Identifiers of entries whose text, identifier or address matches.
    QStringList uuidsForSearchString(const QString& searchString);
    // The same identifiers, the entries' dates newest first. `undated`
    // tells whether a match was written without a date (they come last, in
    // no order). A search `stop` says is no longer wanted ends its read at
    // the next step (a hundred SQLite instructions, or a row) and returns
    // `stopped` with what it read so far.
    struct NewestFirst {
        QStringList entryIDs;
        bool undated = false;
        bool stopped = false;
    };
    NewestFirst entryIDsNewestFirst(const QString& searchString, const std::function<bool()>& stop = {});
    // The newest `limit` rows in the order entryIDsNewestFirst lists
    // matches (the entries' dates newest first, rows of one date by id),
    // read from the rows alone: no term list is read. `undated` tells
    // whether any row of the index, listed or not, has no date.
    struct ListedRow {
        QString entryID;
        QVariant textDigest; // QMSearchTextDigest of the text written, or null
        QVariant address; // as written, or null
    };
    struct NewestRows {
        QList<ListedRow> rows;
        bool undated = false;
    };
    NewestRows newestRows(qsizetype limit);
    // The work the entry searches of this index have read since it was
    // made: rows stepped and SQLite's progress ticks (a hundred
    // instructions each) while entryIDsNewestFirst reads.
    struct ReadCounts {
        qint64 rows = 0;
        qint64 ticks = 0;
    };
    ReadCounts readCounts() const { return m_readCounts; }
    // Statements this index has prepared since it was made; each is kept
    // for the life of the connection.
    qint64 preparedStatementCount() const { return m_preparedStatements; }
    // How many times the metadata keys were read from their table.
    qint64 metadataKeyReadCount() const { return m_metadataKeyReads; }
    // Entries whose text matches (and, from 5 UTF-16 units on, whose
    // identifier matches), newest modification first, each with a snippet
    // of its text from `texts` (none for an entry it does not give).
    QList<QMSearchResult> resultsForSearchString(const QString& searchString, const QMSearchEntryTextSource& texts);
    // Metadata rows whose data matches; empty on failure (no error flag).
    QList<QMSearchMetadataResult> metadataForSearchString(const QString& searchString);
    // About |snippetLength| tokens of the entry's text `entryText` around the
    // matches, without markers; `highlightRanges` (when given) receives the
    // UTF-16 ranges of the matched runs in the returned text. Empty when the
    // entry is not indexed or nothing matches.
    QString snippetForEntryID(const QString& entryID, const QString& entryText, const QString& searchString,
        QList<platform::TextRange>* highlightRanges = nullptr, int snippetLength = -15);
    // The snippets of several entries, as snippetForEntryID gives them, by
    // identifier; entries not indexed or not matching are left out. One walk
    // over the matches for them all, where snippetForEntryID walks them once
    // per entry (for a common word, thousands of rows each time).
    QHash<QString, QMSearchSnippet> snippetsForEntryIDs(
        const QMSearchEntryTexts& entryTexts, const QString& searchString, int snippetLength = -15);
    // An FTS snippet (markers "<_fts_match_>"/"</_fts_match_>") as text whose
    // matched runs carry QMSearchHighlight: blank lines dropped, Markdown
    // escapes removed, markers removed. Null gives empty text.
    static platform::AttributedString snippetFromResult(const QString& result);

    // Runs `writes` (calls of the writes above) in one transaction, so that
    // a batch of rows commits once and FTS writes the batch's words as one
    // segment. Fails when the transaction cannot begin or commit, or when a
    // write of the batch failed, and then none of the batch's rows stays.
    QMStatus performInTransaction(const std::function<void()>& writes);
    // Holds one transaction open across the batches that follow, until
    // commitHeldTransaction(): each batch joins it instead of committing on
    // its own, so the batches commit once and FTS writes their words as one
    // segment. A batch whose write fails rolls back everything held (and
    // holds no more). False when none could be begun; true when one is held.
    bool beginHeldTransaction();
    // Commits the held transaction; succeeds at once when none is held. A
    // failed commit rolls everything held back.
    QMStatus commitHeldTransaction();
    bool holdsTransaction() const { return m_held; }

    // Merges the FTS segments of the entries table, then VACUUM.
    bool optimizeAndReturnError(QMError* error = nullptr);
    // Merges the entries' term lists into one segment once the entries
    // written or removed through this index since its last merge come to a
    // quarter of its rows (and to QMSearchIndexMergeMinimumWrites): the many
    // small segments an import, a catch-up or the first indexing leave
    // behind each repeat their words, and a merge, a pass over all the term
    // lists, then costs about as much as those writes. Does nothing inside a
    // transaction. False when the merge failed.
    bool mergeTermListsIfGrown(QMError* error = nullptr);

    // Set when an entry search could not be run; never cleared.
    bool indexHadError() const { return m_indexHadError; }

    // --- Search-string builders.
    // Makes the word ending at `currentPos` (UTF-16) a prefix term ("yo" →
    // "yo*") when the cursor is at the end of the text or before white space.
    static QString stringByAppendingPrefixCharToCurrentTokenInSearchString(const QString& text, qsizetype currentPos);
    // Puts "*" after every run of non-space characters outside double quotes.
    static QString stringByAppendingPrefixCharToTokensInSearchString(const QString& text);

private:
    // A prepared statement for one of the index's fixed SQL texts, kept for
    // the life of the connection; reset before it is handed out.
    platform::SQLiteStatement* statement(const char* sql, QMError* error);
    QMError lastError(const QString& context) const;
    // False with the not-open error when there is no connection.
    bool requireOpen(QMError* error) const;
    // One write's transaction: a savepoint of its own outside a batch; in a
    // batch a part of it, whose failure takes the batch back. endWrite says
    // whether the write stands.
    bool beginWrite();
    bool endWrite(bool written);
    // Runs one write statement in a transaction of its own, once per list of
    // values; on failure rolls back and returns the connection's last error.
    bool writeInTransaction(
        const char* sql, const QList<QVariantList>& valueRows, const QString& context, QMError* error);
    bool writeInTransaction(const char* sql, const QVariantList& values, const QString& context, QMError* error)
    {
        return writeInTransaction(sql, QList<QVariantList> { values }, context, error);
    }
    struct EntryRow {
        qint64 rowID = 0;
        QVariant modifiedDate; // seconds since 1970, or null
        QVariant textDigest; // QMSearchTextDigest of the text written, or null
        QVariant address;
    };
    // The rows stored under exactly `entryID` (their ids are the term
    // lists' docids).
    QMResult<QList<EntryRow>> entryRows(const QString& entryID);
    // Removes a row's words when one of `texts` is the text it was written
    // with, else retires the row; inside the caller's savepoint. The row
    // itself stays in entry_rows.
    enum class RowRemoval { WordsRemoved, Retired, Failed };
    RowRemoval removeWordsOrRetire(const EntryRow& row, std::initializer_list<const QString*> texts);
    // Writes the words of a row already in entry_rows.
    bool writeTermLists(
        qint64 rowID, const QString& entryID, const QString& text, const QVariant& address, const QVariant& date);
    // One row of the excerpts asked for: its id, identifier, the text to
    // excerpt and the row's other columns.
    struct ExcerptRow {
        qint64 rowID = 0;
        QString entryID;
        QString text;
        QVariant address;
        QVariant modifiedDate;
        QVariant textDigest;
    };
    // The rows under the identifiers of `texts`, with the texts to excerpt.
    QList<ExcerptRow> excerptRows(const QMSearchEntryTexts& texts);
    // The raw FTS snippets of `rows` that match, by identifier (the lowest
    // row of an identifier stored twice): from the term lists for the rows
    // whose text is the one indexed, from a scratch table of their own for
    // the others. `withIdentifiers` matches the identifiers too, as the
    // results do from 5 units on.
    QHash<QString, QString> rawSnippets(
        const QList<ExcerptRow>& rows, const QString& searchString, int snippetLength, bool withIdentifiers);
    void postChange(const QString& changeType, const QString& key, const QString& value);
    void finalizeStatements();
    // Whether the metadata table holds a row under `key`. The table is full
    // text, with no index on its keys: a look-up there reads every row, so
    // the keys are read once and kept in step with this connection's writes
    // until another connection commits (the data version moves) or a
    // transaction of this one rolls back.
    QMResult<bool> holdsMetadataKey(const QString& key);
    void forgetMetadataKeys() { m_metadataKeys.reset(); }
    // Commits the open transaction; when that fails, rolls it back and
    // answers why (`context` saying what was being committed).
    QMStatus commitOrRollBack(const QString& context);
    // Takes back the open transaction, if any, with the metadata keys read in it.
    void rollBack();

    QString m_indexFileURL;
    std::shared_ptr<platform::SQLiteConnection> m_db;
    std::unordered_map<const char*, std::unique_ptr<platform::SQLiteStatement>> m_statements;
    bool m_indexHadError = false;
    ReadCounts m_readCounts;
    qint64 m_preparedStatements = 0;
    // Entry rows written or removed since the last merge of the term lists,
    // and how many more call for the next one.
    qint64 m_entryWritesSinceMerge = 0;
    qint64 m_entryWritesBeforeMerge = 0;
    // Inside performInTransaction, and whether a write of it failed.
    bool m_inBatch = false;
    bool m_batchFailed = false;
    // A transaction held open across batches (beginHeldTransaction).
    bool m_held = false;
    // The metadata keys (holdsMetadataKey), at the data version they were read at.
    std::optional<QSet<QString>> m_metadataKeys;
    qint64 m_metadataKeysVersion = 0;
    qint64 m_metadataKeyReads = 0;
};
