#include "QMCore/Search/QMSearchIndex.h"

#include "QMCore/Logging/QMLog.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/TemporaryFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <functional>

namespace {

// Both statements take their values as parameters only.
constexpr const char* kEntriesQuery =
    "SELECT entry_id FROM entries WHERE text MATCH ? OR entry_id MATCH ? OR address MATCH ? ;";
constexpr const char* kMetadataQuery = "SELECT data, type FROM metadata WHERE data MATCH ?;";
constexpr const char* kSchema =
    "CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts5(text, entry_id, address);"
    "CREATE VIRTUAL TABLE IF NOT EXISTS metadata USING fts5(data, type);";

QMError sqliteError(sqlite3* db, int code, const QString& what)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return QMError(QMSearchIndexErrorDomain, code,
                   { { QMLocalizedDescriptionKey, QStringLiteral("%1: %2").arg(what, message) } });
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

bool bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// Prepares `sql`, binds `values` in order and calls `row` for each result
// row. False when any step fails.
bool run(sqlite3* db, const char* sql, const QStringList& values, const std::function<void(sqlite3_stmt*)>& row,
         QString* errorMessage)
{
    Statement statement;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i)
        rc = bindText(statement.handle, i + 1, values.at(i)) ? SQLITE_OK : SQLITE_ERROR;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
            if (row)
                row(statement.handle);
        }
    }
    if (rc == SQLITE_DONE || rc == SQLITE_OK)
        return true;
    if (errorMessage)
        *errorMessage = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

// An index file is current when both tables are FTS5 tables with the columns
// this code writes and its user_version is the schema version.
bool tableIsCurrent(sqlite3* db, const char* table, const QStringList& columns, QString* errorMessage)
{
    QString sql;
    if (!run(db, "SELECT sql FROM sqlite_master WHERE name = ?;", { QString::fromLatin1(table) },
             [&](sqlite3_stmt* statement) { sql = columnText(statement, 0); }, errorMessage))
        return false;
    if (!sql.contains(QLatin1String("fts5"), Qt::CaseInsensitive))
        return false;
    QStringList found;
    if (!run(db, QStringLiteral("PRAGMA table_info(%1);").arg(QLatin1String(table)).toUtf8().constData(), {},
             [&](sqlite3_stmt* statement) { found.append(columnText(statement, 1)); }, errorMessage))
        return false;
    return found == columns;
}

int userVersion(sqlite3* db)
{
    int version = 0;
    run(db, "PRAGMA user_version;", {}, [&](sqlite3_stmt* statement) { version = sqlite3_column_int(statement, 0); },
        nullptr);
    return version;
}

struct Connection {
    sqlite3* handle = nullptr;
    ~Connection() { sqlite3_close_v2(handle); }
};

} // namespace

QMSearchIndex::QMSearchIndex(sqlite3* db, const QString& path) : m_db(db), m_path(path) { }

QMSearchIndex::~QMSearchIndex()
{
    sqlite3_close_v2(m_db);
}

QMResult<std::unique_ptr<QMSearchIndex>> QMSearchIndex::openAtPath(const QString& path)
{
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory)) {
        return QMError(QMSearchIndexErrorDomain, SQLITE_CANTOPEN,
                       { { QMLocalizedDescriptionKey, QStringLiteral("Cannot create directory %1").arg(directory) } });
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        QMError error = sqliteError(db, rc, QStringLiteral("Cannot open search index"));
        sqlite3_close_v2(db);
        return error;
    }
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return QMError(QMSearchIndexErrorDomain, SQLITE_ERROR,
                       { { QMLocalizedDescriptionKey, QStringLiteral("Cannot create search tables: %1").arg(text) } });
    }
    return std::unique_ptr<QMSearchIndex>(new QMSearchIndex(db, path));
}

QStringList QMSearchIndex::uuidsForSearchString(const QString& searchString)
{
    QStringList uuids;
    QString message;
    const bool ok = run(
        m_db, kEntriesQuery, { searchString, searchString, searchString },
        [&](sqlite3_stmt* statement) { uuids.append(columnText(statement, 0)); }, &message);
    if (!ok) {
        m_hadError = true;
        QMLogError("Search index entry query failed: %@", message);
        return {};
    }
    return uuids;
}

QList<QMSearchMetadataResult> QMSearchIndex::metadataForSearchString(const QString& searchString)
{
    QList<QMSearchMetadataResult> results;
    QString message;
    const bool ok = run(
        m_db, kMetadataQuery, { searchString },
        [&](sqlite3_stmt* statement) { results.append({ columnText(statement, 0), columnText(statement, 1) }); },
        &message);
    if (!ok) {
        QMLogError("Search index metadata query failed: %@", message);
        return {};
    }
    return results;
}

QMStatus QMSearchIndex::addEntry(const QString& text, const QString& entryID, const QString& address)
{
    QString message;
    if (!run(m_db, "INSERT INTO entries (text, entry_id, address) VALUES (?, ?, ?);", { text, entryID, address },
             {}, &message))
        return QMError(QMSearchIndexErrorDomain, SQLITE_ERROR, { { QMLocalizedDescriptionKey, message } });
    return {};
}

QMStatus QMSearchIndex::addMetadata(const QString& data, const QString& type)
{
    QString message;
    if (!run(m_db, "INSERT INTO metadata (data, type) VALUES (?, ?);", { data, type }, {}, &message))
        return QMError(QMSearchIndexErrorDomain, SQLITE_ERROR, { { QMLocalizedDescriptionKey, message } });
    return {};
}

QString QMSearchIndex::defaultSearchIndexURL()
{
    QString support;
    const QMResult<QString> directory = platform::Container::processDirectory(
        platform::UserDefaults::standardDomainName(), platform::ProcessDirectory::ApplicationSupport, true);
    if (directory) {
        support = *directory;
    } else {
        QMLogError("Unable to create indexes directory %@ : %@", QStringLiteral("Application Support"),
                   directory.error().description());
        const QMResult<QString> temporary = platform::TemporaryFiles::root();
        support = temporary ? *temporary : QDir::tempPath();
    }
    const QString indexes = QDir(support).filePath(QStringLiteral("indexes"));
    if (!QDir().mkpath(indexes))
        QMLogError("Unable to create indexes directory %@ : %@", indexes, QStringLiteral("mkpath failed"));
    return QDir(indexes).filePath(QStringLiteral("fts.db"));
}

QMStatus QMSearchIndex::prepareIndexAtFileURL(const QString& path)
{
    const bool existed = QFileInfo::exists(path);
    if (!existed)
        QMLogInfo("Search Index does not exist.");
    QDir().mkpath(QFileInfo(path).absolutePath());

    Connection db;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        QMError error = sqliteError(db.handle, rc, QStringLiteral("Cannot open search index"));
        QMLogError("Failed to open search DB at path %@ - %@", path, error.localizedDescription());
        return error;
    }

    QString message;
    if (existed) {
        const bool current =
            tableIsCurrent(db.handle, "entries", { QStringLiteral("text"), QStringLiteral("entry_id"), QStringLiteral("address") },
                           &message)
            && tableIsCurrent(db.handle, "metadata", { QStringLiteral("data"), QStringLiteral("type") }, &message)
            && userVersion(db.handle) == QMSearchIndexSchemaVersion;
        if (!current) {
            if (message.isEmpty())
                message = QStringLiteral("outdated search index");
            return QMError(QMSearchIndexErrorDomain, SQLITE_ERROR,
                           { { QMLocalizedDescriptionKey, QStringLiteral("%1: %2").arg(path, message) } });
        }
    }

    const QByteArray schema = QByteArray("BEGIN;") + kSchema
        + QByteArray("PRAGMA user_version = ") + QByteArray::number(QMSearchIndexSchemaVersion) + ";COMMIT;";
    char* errorText = nullptr;
    if (sqlite3_exec(db.handle, schema.constData(), nullptr, nullptr, &errorText) != SQLITE_OK) {
        message = QString::fromUtf8(errorText ? errorText : "unknown error");
        sqlite3_free(errorText);
        QMLogError("Failed to create schema for search DB at path %@ - %@", path, message);
        if (!sqlite3_get_autocommit(db.handle))
            sqlite3_exec(db.handle, "ROLLBACK;", nullptr, nullptr, nullptr);
        return QMError(QMSearchIndexErrorDomain, SQLITE_ERROR, { { QMLocalizedDescriptionKey, message } });
    }
    if (!existed)
        return QMError(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty);
    return {};
}

QMStatus QMSearchIndex::optimize()
{
    QString message;
    if (!run(m_db, "INSERT INTO entries(entries) VALUES('optimize');", {}, {}, &message)
        || !run(m_db, "INSERT INTO metadata(metadata) VALUES('optimize');", {}, {}, &message))
        return QMError(QMSearchIndexErrorDomain, SQLITE_ERROR, { { QMLocalizedDescriptionKey, message } });
    return {};
}
