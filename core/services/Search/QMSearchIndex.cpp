// The index file: where it lives, its schema and version, opening and
// closing. Writes are in QMSearchIndexWrites.cpp, searches in
// QMSearchIndexQueries.cpp.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexEntryTables.h"
#include "core/services/Search/QMSearchIndexedText.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Process/PrivateFolders.h"
#include "platform/foundation/Files/FolderMove.h"
#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

QMError searchIndexSQLiteError(sqlite3* db, const QString& context)
{
    return platform::SQLiteConnection::errorFor(db, db ? sqlite3_extended_errcode(db) : SQLITE_ERROR, context);
}

// The excerpts' scratch table lives in memory. Each batch of writes ends
// its journal by truncating it instead of deleting it, which spares the
// folder a change at every commit; as safe as deleting it.
void configureSearchConnection(platform::SQLiteConnection& connection)
{
    (void)connection.execute(QStringLiteral("PRAGMA temp_store = MEMORY; PRAGMA journal_mode = TRUNCATE"));
}

// Opens a connection with the tokenizer registered, or fails with an error
// that says why (including an SQLite without the FTS features it needs).
QMResult<std::shared_ptr<platform::SQLiteConnection>> openSearchConnection(const QString& path)
{
    if (const QString missing = QMSearchIndexMissingSQLiteFeature(); !missing.isEmpty())
        return QMError::withDescription(kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed, missing);
    QMResult<std::unique_ptr<platform::SQLiteConnection>> opened = platform::SQLiteConnection::open(path);
    if (!opened)
        return opened.error();
    std::shared_ptr<platform::SQLiteConnection> connection = std::move(opened).value();
    if (registerQMSQLiteTokenizer(connection->handle()) != SQLITE_OK)
        return searchIndexSQLiteError(
            connection->handle(), QStringLiteral("registering the search tokenizer (two-argument fts3_tokenizer)"));
    if (registerQMSearchIndexedText(connection->handle()) != SQLITE_OK)
        return searchIndexSQLiteError(connection->handle(), QStringLiteral("registering the search text functions"));
    configureSearchConnection(*connection);
    return connection;
}

bool runSearchIndexSQL(sqlite3* db, const QString& sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Whether the file holds the entries in a form only a new file from the
// store replaces (QMSearchIndexEntryTables.h).
bool fileHasOlderEntryForm(const QString& path)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool older = opened && searchEntriesNeedTheStore(db);
    sqlite3_close(db);
    return older;
}

} // namespace

QMSearchIndex::QMSearchIndex(const QString& indexFileURL)
    : m_indexFileURL(indexFileURL)
{
    Q_ASSERT_X(
        QDir::isAbsolutePath(indexFileURL), "QMSearchIndex", "Invalid parameter not satisfying: [fileURL isFileURL]");
}

QMSearchIndex::QMSearchIndex(std::shared_ptr<platform::SQLiteConnection> database, const QString& indexFileURL)
    : m_indexFileURL(indexFileURL)
    , m_db(std::move(database))
{
    if (m_db) {
        registerQMSQLiteTokenizer(m_db->handle());
        registerQMSearchIndexedText(m_db->handle());
        configureSearchConnection(*m_db);
    }
}

QMSearchIndex::~QMSearchIndex()
{
    (void)closeAndReturnError();
}

QString QMSearchIndex::description() const
{
    return QStringLiteral("<QMSearchIndex: 0x%1> (path:%2)").arg(quintptr(this), 0, 16).arg(m_indexFileURL);
}

QString QMSearchIndex::defaultSearchIndexURL()
{
    // The index is made again from the store, so it lives with the caches;
    // one that an earlier version kept in the process's support folder moves
    // over at the first use.
    const QString bundle = platform::UserDefaults::standardDomainName();
    QMResult<QString> caches = platform::Container::processDirectory(bundle, platform::ProcessDirectory::Caches, true);
    if (!caches) {
        // Report it and name the file all the same; opening it fails later.
        QMLogError(
            "Unable to create indexes directory %@ : %@", QStringLiteral("Caches"), caches.error().description());
        caches = platform::Container::processDirectory(bundle, platform::ProcessDirectory::Caches, false);
    }
    const QString indexes = QDir(caches ? *caches : QString()).filePath(QStringLiteral("indexes"));
    const QMResult<QString> support
        = platform::Container::processDirectory(bundle, platform::ProcessDirectory::ApplicationSupport, false);
    if (support) {
        if (QMStatus moved = platform::moveFolderContents(QDir(*support).filePath(QStringLiteral("indexes")), indexes);
            !moved)
            QMLogError("Unable to move the search index to %@ : %@", indexes, moved.error().description());
    }
    if (!platform::makePrivateFolder(indexes).ok())
        QMLogError(
            "Unable to create indexes directory %@ : %@", indexes, QStringLiteral("the folder could not be made"));
    return QDir(indexes).filePath(QStringLiteral("fts.db"));
}

QString QMSearchIndex::paramString()
{
    return QStringList { QStringLiteral("tokenize=%1").arg(QLatin1String(QMSQLiteTokenizerName)),
        QStringLiteral("prefix=\"2,4\"") }
        .join(QStringLiteral(", "));
}

QMStatus QMSearchIndex::prepareIndexAtFileURL(const QString& indexFileURL)
{
    bool existed = QFileInfo::exists(indexFileURL);
    if (existed && fileHasOlderEntryForm(indexFileURL)) {
        // Made empty, the caller rebuilds it from the store in the background.
        QMLogWarn("Replacing the search index of an older form at %@", indexFileURL);
        QFile::remove(indexFileURL + QStringLiteral("-journal"));
        existed = !QFile::remove(indexFileURL);
    }
    if (!existed)
        QMLogInfo("Search Index does not exist.");
    (void)platform::makePrivateFolder(QFileInfo(indexFileURL).absolutePath());

    QMResult<std::shared_ptr<platform::SQLiteConnection>> opened = openSearchConnection(indexFileURL);
    if (!opened) {
        QMLogError("Failed to open search DB at path %@ - %@", indexFileURL, opened.error().description());
        return opened.error();
    }
    sqlite3* db = (*opened)->handle();
    auto fail = [&](const QString& context) -> QMStatus {
        QMError error = searchIndexSQLiteError(db, context);
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    };

    const bool outdated = existed && databaseAtURLIsOutdated(indexFileURL);
    if (outdated && !tableUsesTokenizer(db, QStringLiteral("entries")))
        return fail(QStringLiteral("the search index was made with another tokenizer"));
    // Both hold only while the file has no page yet. Merging the term lists'
    // segments frees pages that would otherwise stay in the file; rows of
    // packed text near 1 KB leave much of a 4 KB page unused.
    if (!existed && !runSearchIndexSQL(db, QStringLiteral("PRAGMA page_size = 16384; PRAGMA auto_vacuum = FULL;")))
        return fail(QStringLiteral("setting the search index's pages"));
    if (!runSearchIndexSQL(db, QStringLiteral("BEGIN")))
        return fail(QStringLiteral("starting the search index schema"));
    bool moved = false;
    if (outdated) {
        // Only the entries are searched by their tokens' forms; metadata keep theirs.
        if (searchEntriesAreOlderForm(db)) {
            QMLogWarn("Moving the search index's entries to the current form");
            if (!moveOlderSearchEntries(db))
                return fail(QStringLiteral("moving the search index's entries to the current form"));
            moved = true;
        } else {
            QMLogWarn("Attempting to rebuild search table with newer tokenizer");
            if (!upgradeSearchTable(db, QStringLiteral("entries")))
                return fail(QStringLiteral("re-tokenizing the search index"));
        }
    }

    const QString params = paramString();
    if (!createSearchEntryTables(db)
        || !runSearchIndexSQL(db,
            QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS metadata USING fts3(metadata_id, data, type, %1);")
                .arg(params))) {
        QMLogError("Failed to create schema for search DB at path %@ - %@", indexFileURL,
            QString::fromUtf8(sqlite3_errmsg(db)));
        return fail(QStringLiteral("creating the search index schema"));
    }
    runSearchIndexSQL(db, QStringLiteral("PRAGMA user_version = %1").arg(QMSearchIndexFileVersion));
    if (!runSearchIndexSQL(db, QStringLiteral("COMMIT")))
        return fail(QStringLiteral("committing the search index schema"));
    // The older form's copy of every text leaves free pages behind.
    if (moved && !runSearchIndexSQL(db, QStringLiteral("VACUUM")))
        QMLogWarn("Could not compact the search index after moving its entries");
    if (!existed)
        return QMError(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty);
    return {};
}

bool QMSearchIndex::databaseAtURLIsOutdated(const QString& indexFileURL)
{
    QMSearchIndex index(indexFileURL);
    if (!index.openAndReturnError().ok())
        return true;
    const bool outdated = !tableUsesTokenizer(index.m_db->handle(), QStringLiteral("entries"))
        || index.usedTokenizerVersion() != QMSearchIndexFileVersion;
    (void)index.closeAndReturnError();
    return outdated;
}

std::unique_ptr<QMSearchIndex> QMSearchIndex::discardAndRecreateDatabaseAtPath(const QString& path)
{
    QFile::remove(path);
    return std::make_unique<QMSearchIndex>(path);
}

QMStatus QMSearchIndex::openAndReturnError()
{
    if (m_db)
        return {};
    QMResult<std::shared_ptr<platform::SQLiteConnection>> opened = openSearchConnection(m_indexFileURL);
    if (!opened) {
        QMLogWarn("Failed to open search DB at path %@ - %@", m_indexFileURL, opened.error());
        return opened.error();
    }
    m_db = std::move(opened).value();
    forgetMetadataKeys();
    return {};
}

QMStatus QMSearchIndex::closeAndReturnError()
{
    // What batches a transaction held is whole: it stays.
    QMStatus committed = commitHeldTransaction();
    // Statements go first: a connection with live statements stays open.
    finalizeStatements();
    forgetMetadataKeys();
    // SQLite closes the connection when its last holder lets go of it; with
    // no statement left that cannot fail.
    m_db.reset();
    return committed;
}

void QMSearchIndex::finalizeStatements()
{
    m_statements.clear();
}

int QMSearchIndex::usedTokenizerVersion()
{
    if (!m_db)
        return 0;
    QMResult<platform::SQLiteStatement> statement = m_db->prepare(QStringLiteral("PRAGMA user_version"));
    if (!statement)
        return 0;
    QMResult<bool> row = statement->step();
    return row.ok() && *row ? int(statement->columnInt64(0)) : 0;
}

platform::SQLiteStatement* QMSearchIndex::statement(const char* sql, QMError* error)
{
    if (!m_db) {
        if (error)
            *error = QMError::withDescription(kQMSearchIndexDomain, QMSearchIndexErrorRebuildFailed,
                QStringLiteral("Search Index has NOT been opened."));
        return nullptr;
    }
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        (void)found->second->reset();
        return found->second.get();
    }
    QMResult<platform::SQLiteStatement> prepared = m_db->prepare(QString::fromUtf8(sql));
    if (!prepared) {
        if (error)
            *error = prepared.error();
        return nullptr;
    }
    ++m_preparedStatements;
    auto kept = std::make_unique<platform::SQLiteStatement>(std::move(prepared).value());
    return m_statements.emplace(sql, std::move(kept)).first->second.get();
}

QMError QMSearchIndex::lastError(const QString& context) const
{
    return searchIndexSQLiteError(m_db ? m_db->handle() : nullptr, context);
}
