#pragma once
// A thin layer over the SQLite C API: one connection, prepared statements
// that bind and read storage values (ValueCodec.h), errors as QMError.
// Every connection opened here has the object store's SQL functions
// (SQLFunctions.h) registered. A connection is used from one thread at a time.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT SQLiteStatement {
public:
    SQLiteStatement() = default;
    SQLiteStatement(sqlite3_stmt* statement, sqlite3* db)
        : m_statement(statement)
        , m_db(db)
    {
    }
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    // Binds a storage value (null, integer, bool, double, QString as TEXT,
    // QByteArray as BLOB) to parameter `index` (1-based).
    QMStatus bind(int index, const QVariant& value);
    // Typed binds for hot paths, without a QVariant in between.
    QMStatus bindInt64(int index, qint64 value);
    QMStatus bindDouble(int index, double value);
    QMStatus bindNull(int index);
    // TEXT (an empty string stays '' ), or NULL for a null string.
    QMStatus bindTextOrNull(int index, const QString& text);
    // Binds values[i] to parameter first + i.
    QMStatus bindAll(const QVariantList& values, int first = 1);
    // Binds the integers to ?1, ?2, … in order.
    QMStatus bindIntegers(std::initializer_list<qint64> values);

    // True when a row is available, false when done.
    QMResult<bool> step();
    QMStatus reset();

    int columnCount() const;
    // The column as a storage value.
    QVariant column(int index) const;
    qint64 columnInt64(int index) const;
    // Typed reads of the current row, without a QVariant in between.
    enum class ColumnType { Integer, Float, Text, Blob, Null };
    ColumnType columnType(int index) const;
    double columnDouble(int index) const;
    // TEXT as UTF-8; a BLOB as its bytes ("" rather than null when empty).
    QString columnText(int index) const;
    QByteArray columnBlob(int index) const;

    sqlite3_stmt* handle() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
    sqlite3* m_db = nullptr;
};

class PLATFORM_OBJECTSTORE_EXPORT SQLiteConnection {
public:
    enum class OpenMode {
        ReadWriteCreate,
        // Fails when the file does not exist.
        ReadWrite,
        // Never writes the database file.
        ReadOnly,
    };

    // `path` may be ":memory:" or an SQLite "file:" URI.
    static QMResult<std::unique_ptr<SQLiteConnection>> open(
        const QString& path, OpenMode mode = OpenMode::ReadWriteCreate);
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // Runs one or more statements without parameters.
    QMStatus execute(const QString& sql);
    QMResult<SQLiteStatement> prepare(const QString& sql);

    sqlite3* handle() const { return m_db; }

    // Whether the main database has table `table` (and in it `column`, when
    // given), from the schema SQLite keeps: nothing is compiled. Fails when
    // the schema cannot be read (not a database, damaged).
    QMResult<bool> hasTable(const QString& table, const QString& column = {});

    // An ObjectStoreErrorDomain/SQLiteError for the connection's last
    // failure, with `context` in the message.
    static QMError errorFor(sqlite3* db, int code, const QString& context);

private:
    explicit SQLiteConnection(sqlite3* db)
        : m_db(db)
    {
    }
    sqlite3* m_db = nullptr;
};

} // namespace platform
