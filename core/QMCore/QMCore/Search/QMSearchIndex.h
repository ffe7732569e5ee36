#pragma once
// The full-text index of entries: an SQLite database with two FTS5 tables,
// "entries" (text, entry_id, address) and "metadata" (data, type).
//
// Placeholder for the search subsystem: it opens the database, adds rows and
// answers the two queries the entry search needs; keeping the index in step
// with the store is not done here.
//
// Not thread-safe: use it only inside QMSearchIndexQueue::inSearchIndex.
// Every value reaches SQLite as a bound parameter; the search text is an FTS5
// query (so "word*" matches prefixes). A query SQLite refuses (bad FTS5
// syntax, a broken database) answers an empty list.

#include "QMCore/Search/QMSearchMetadataResult.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

struct sqlite3;

inline const QString QMSearchIndexErrorDomain = QStringLiteral("QMSearchIndexErrorDomain");

// Outcomes of preparing and rebuilding the index file.
inline const QString kQMSearchIndexDomain = QStringLiteral("kQMSearchIndexDomain");
enum QMSearchIndexErrorCode : int {
    // A rebuild failed without a more specific error.
    QMSearchIndexErrorRebuildFailed = 0,
    // The file did not exist and was created empty: it needs a full rebuild.
    QMSearchIndexErrorCreatedEmpty = 1,
    // A rebuild was cancelled.
    QMSearchIndexErrorRebuildCancelled = 2,
};
// "PRAGMA user_version" of a current index file; a file with another value
// or without the expected tables is outdated.
inline constexpr int QMSearchIndexSchemaVersion = 1;

class QMSearchIndex {
public:
    // Opens (creating when missing) the database at `path`, its parent
    // directories and its tables. An error names SQLite's message.
    static QMResult<std::unique_ptr<QMSearchIndex>> openAtPath(const QString& path);
    ~QMSearchIndex();
    QMSearchIndex(const QMSearchIndex&) = delete;
    QMSearchIndex& operator=(const QMSearchIndex&) = delete;

    const QString& path() const { return m_path; }

    // "<application support of this process>/indexes/fts.db". The folder is
    // created on every call; a failure is logged ("Unable to create indexes
    // directory %@ : %@") and the path is returned all the same.
    static QString defaultSearchIndexURL();

    // Makes the file at `path` a current index: creates it with its schema
    // when missing (then fails with code QMSearchIndexErrorCreatedEmpty of
    // kQMSearchIndexDomain: the file is usable but empty), or checks an
    // existing one. An unreadable, foreign or outdated file fails with
    // another error; the caller deletes it and prepares again. The
    // connection used is closed before returning.
    static QMStatus prepareIndexAtFileURL(const QString& path);

    // Entry identifiers of the rows whose text, entry identifier or address
    // matches `searchString`, in result order. A failed query sets
    // hasHadError and answers an empty list.
    QStringList uuidsForSearchString(const QString& searchString);
    // The metadata rows whose data matches `searchString`, in result order;
    // empty when the query fails.
    QList<QMSearchMetadataResult> metadataForSearchString(const QString& searchString);

    // Adds a row to "entries" / "metadata".
    QMStatus addEntry(const QString& text, const QString& entryID, const QString& address);
    QMStatus addMetadata(const QString& data, const QString& type);

    // Compacts the index (FTS5 "optimize").
    QMStatus optimize();

    // Whether an entry query has failed since the index was opened.
    bool hasHadError() const { return m_hadError.load(); }

private:
    QMSearchIndex(sqlite3* db, const QString& path);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::atomic<bool> m_hadError{false};
};
