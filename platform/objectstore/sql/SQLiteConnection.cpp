// The thin SQLite layer: a connection with the store's functions, prepared statements binding and
// reading values, and errors.
#include "platform/objectstore/sql/SQLiteConnection.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/sql/SQLFunctions.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

// Answers from SQLite's own schema lookup, so a missing table or column is an ordinary false and
// just a schema that cannot be read becomes an error. An empty `column` asks about the table
// alone.
QMResult<bool> SQLiteConnection::hasTable(const QString& table, const QString& column)
{
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    // A null column name makes SQLite check only that the table exists; "" would be looked up as a
    // column. The trailing null out-pointers skip the column's type, collation and flags.
    const int rc = sqlite3_table_column_metadata(m_db, "main", tableName.constData(),
        column.isEmpty() ? nullptr : columnName.constData(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    // SQLITE_ERROR is "no such table or column"; a schema that cannot be
    // read gives its own code.
    if (rc == SQLITE_ERROR)
        return false;
    return errorFor(m_db, rc, QStringLiteral("reading the schema"));
}

// The text comes from the connection's most recent failure, so this must run before another SQLite
// call on the same handle replaces it. `code` is stored in the user info under
// ObjectStoreSQLiteCodeKey, so callers can test the number rather than the text.
QMError SQLiteConnection::errorFor(sqlite3* db, int code, const QString& context)
{
    // Without a handle there is no stored message, so the generic text for the code is used.
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    QMError error = objectStoreError(SQLiteError, QStringLiteral("%1: %2").arg(context, detail));
    error.userInfo().insert(ObjectStoreSQLiteCodeKey, code);
    return error;
}

// The source is left with null pointers, so its destructor finalizes nothing and the statement
// keeps a single owner.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_db(std::exchange(other.m_db, nullptr))
{
}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept
{
    // The statement held so far is finalized before the new one is taken. Without the self check,
    // assigning an object to itself would finalize the statement it is about to keep.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement()
{
    // SQLite ignores a null statement here, which covers default-constructed and moved-from
    // objects.
    sqlite3_finalize(m_statement);
}

// The variant's exact type picks the SQLite call. An invalid variant binds NULL, while a variant
// holding a null QString binds '', unlike bindTextOrNull(). Types outside the list, such as an
// unsigned 64-bit integer, are refused with an error instead of being converted.
QMStatus SQLiteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    case QMetaType::LongLong:
        // The case has already fixed the stored type, so the value can be read in place without a
        // conversion.
        rc = sqlite3_bind_int64(m_statement, index, *static_cast<const qlonglong*>(value.constData()));
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        // These types all fit a signed 64-bit integer; a bool is stored as 0 or 1.
        rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::QString: {
        // An empty string must stay TEXT '' (a null data pointer would bind NULL).
        const QByteArray utf8 = static_cast<const QString*>(value.constData())->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because
        // `utf8` dies at the end of this case. The size counts bytes, not characters.
        rc = sqlite3_bind_text64(m_statement, index, utf8.isNull() ? "" : utf8.constData(),
            static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // A null array is bound as a zero-length BLOB too, so this case never yields NULL.
        rc = sqlite3_bind_blob64(m_statement, index, bytes.isNull() ? "" : bytes.constData(),
            static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        return objectStoreError(SQLiteError,
            QStringLiteral("cannot bind a value of type %1 to parameter %2")
                .arg(QString::fromLatin1(value.metaType().name()))
                .arg(index));
    }
    // Covers the failures SQLite reports for each case above, such as an index outside the
    // statement's parameters or a statement that has been stepped and not yet reset.
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("binding parameter %1").arg(index));
    return {};
}

QMStatus SQLiteStatement::bindInt64(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("binding parameter %1").arg(index));
    return {};
}

// SQLite turns a NaN into NULL when it is bound.
QMStatus SQLiteStatement::bindDouble(int index, double value)
{
    const int rc = sqlite3_bind_double(m_statement, index, value);
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("binding parameter %1").arg(index));
    return {};
}

QMStatus SQLiteStatement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_statement, index);
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("binding parameter %1").arg(index));
    return {};
}

QMStatus SQLiteStatement::bindTextOrNull(int index, const QString& text)
{
    // isNull(), not isEmpty(): QString() becomes NULL, while QString("") goes on to be bound as
    // ''.
    if (text.isNull())
        return bindNull(index);
    const QByteArray utf8 = text.toUtf8();
    const int rc = sqlite3_bind_text64(m_statement, index, utf8.isNull() ? "" : utf8.constData(),
        static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("binding parameter %1").arg(index));
    return {};
}

// Stops at the first failure and leaves the earlier parameters bound. With first = 3, two values
// go to ?3 and ?4.
QMStatus SQLiteStatement::bindAll(const QVariantList& values, int first)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (QMStatus s = bind(first + static_cast<int>(i), values.at(i)); !s)
            return s;
    }
    return {};
}

QMStatus SQLiteStatement::bindIntegers(std::initializer_list<qint64> values)
{
    int index = 1;
    for (const qint64 value : values) {
        if (QMStatus s = bindInt64(index++, value); !s)
            return s;
    }
    return {};
}

// Any code other than a row or the end becomes an error, including a busy database or a broken
// constraint. The column readers are meaningful only after this has returned true.
QMResult<bool> SQLiteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("running statement"));
}

QMStatus SQLiteStatement::reset()
{
    // sqlite3_reset() repeats the error of the last step, which step() has already reported, so
    // its result is not checked here.
    sqlite3_reset(m_statement);
    // Resetting alone keeps the old bindings. Clearing them makes a parameter that is not bound
    // again read as NULL rather than as the previous run's value.
    const int rc = sqlite3_clear_bindings(m_statement);
    if (rc != SQLITE_OK)
        return SQLiteConnection::errorFor(m_db, rc, QStringLiteral("resetting statement"));
    return {};
}

int SQLiteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QVariant SQLiteStatement::column(int index) const
{
    // The type is asked before the value is read, because a converting read leaves SQLite's answer
    // about the type undefined.
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_statement, index));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, index));
    case SQLITE_TEXT: {
        // The text is fetched before its size, so the byte count belongs to the UTF-8 form.
        // QString then makes its own copy, which outlives the next step.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, index));
        const int size = sqlite3_column_bytes(m_statement, index);
        // SQLite gives a null pointer for an empty BLOB. Returning a non-null empty array keeps it
        // apart from a NULL column, which gives an invalid QVariant.
        return QVariant(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return QVariant();
    }
}

// A NULL column reads as 0; columnType() tells the two apart.
qint64 SQLiteStatement::columnInt64(int index) const
{
    return sqlite3_column_int64(m_statement, index);
}

SQLiteStatement::ColumnType SQLiteStatement::columnType(int index) const
{
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Float;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

double SQLiteStatement::columnDouble(int index) const
{
    return sqlite3_column_double(m_statement, index);
}

QString SQLiteStatement::columnText(int index) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index));
}

QByteArray SQLiteStatement::columnBlob(int index) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, index));
    const int size = sqlite3_column_bytes(m_statement, index);
    // A NULL column also has size 0 and so reads like an empty BLOB; ask columnType() first where
    // the difference matters.
    return size > 0 ? QByteArray(data, size) : QByteArray("");
}

QMResult<std::unique_ptr<SQLiteConnection>> SQLiteConnection::open(const QString& path, OpenMode mode)
{
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so callers must keep to one thread
    // at a time. The URI flag makes "file:" names work.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    // A new database holds the user's words: made 0600 before SQLite sees it
    // (an empty file is an empty database), and its journals take its mode.
    if (mode == OpenMode::ReadWriteCreate && path.startsWith(QLatin1Char('/'))) {
        // O_EXCL makes this fail for an existing file, which keeps its content and mode. The
        // failure is not reported here: if the path is really unusable, the SQLite open below
        // gives the error.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is read from it
        // first, then the handle is closed.
        QMError error = errorFor(db, rc, QStringLiteral("opening %1").arg(path));
        sqlite3_close_v2(db);
        return error;
    }
    // Ownership passes to the object before the functions are registered, so a failed registration
    // closes the database through the destructor.
    std::unique_ptr<SQLiteConnection> connection(new SQLiteConnection(db));
    if (QMStatus s = registerObjectStoreFunctions(db); !s)
        return s.error();
    return connection;
}

SQLiteConnection::~SQLiteConnection()
{
    // With close_v2, SQLite puts off the real close until the remaining statements are finalized,
    // so a SQLiteStatement may still be destroyed after its connection.
    sqlite3_close_v2(m_db);
}

QMStatus SQLiteConnection::execute(const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // The separate message is dropped because errorFor() reads the text from the connection.
    // Statements that ran before the failing one keep their effect unless a transaction is rolled
    // back.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return errorFor(m_db, rc, QStringLiteral("executing SQL"));
    return {};
}

// Compiles the first statement in `sql` only; the null tail pointer means that text after it is
// ignored. The returned object finalizes the statement and also keeps the raw connection pointer
// for its error messages.
QMResult<SQLiteStatement> SQLiteConnection::prepare(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()), 0, &statement, nullptr);
    if (rc != SQLITE_OK)
        return errorFor(m_db, rc, QStringLiteral("preparing statement"));
    return SQLiteStatement(statement, m_db);
}

} // namespace platform
