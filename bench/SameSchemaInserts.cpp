// Reading an import's rows with their table's schema and inserting them again
// into a file of that schema (SameSchemaInserts.h).
#include "SameSchemaInserts.h"

#include <sqlite3.h>

#include <QFile>

// Copies the newest rows of one SQLite table into memory and replays them into a fresh database
// file. The reader gathers the schema statements, a ready INSERT text and one flat list of values;
// the writer creates the schema, then binds those values in the same column order. The two share
// only the SameSchemaRows struct. A source that cannot be opened leaves the schema empty, which
// the writer answers with -1.
SameSchemaRows readLastRows(const QString& storePath, const char* table, int rows)
{
    SameSchemaRows read;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed on this path too.
        sqlite3_close(db);
        return read;
    }
    sqlite3_stmt* schema = nullptr;
    // type = 'index' is 0 for the table and 1 for an index, so the table sorts first. Automatic
    // indexes have no SQL and come back with CREATE TABLE.
    sqlite3_prepare_v2(db,
        "SELECT sql FROM sqlite_schema WHERE tbl_name = ?1 AND sql IS NOT NULL ORDER BY type = 'index', name", -1,
        &schema, nullptr);
    sqlite3_bind_text(schema, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(schema) == SQLITE_ROW)
        read.schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
    sqlite3_finalize(schema);

    // The inner query takes the highest keys, the outer one restores ascending order: of keys 1 to
    // 10, three rows give 8, 9, 10.
    const QByteArray select = QByteArray("SELECT * FROM (SELECT * FROM ") + table + " ORDER BY Z_PK DESC LIMIT "
        + QByteArray::number(rows) + ") ORDER BY Z_PK";
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, select.constData(), -1, &query, nullptr) == SQLITE_OK) {
        read.columns = sqlite3_column_count(query);
        QByteArray names, places;
        for (int c = 0; c < read.columns; ++c) {
            names += QByteArray(c ? ", " : "") + sqlite3_column_name(query, c);
            places += QByteArray(c ? ", ?" : "?");
        }
        read.insertSQL = QByteArray("INSERT INTO ") + table + " (" + names + ") VALUES (" + places + ")";
        while (sqlite3_step(query) == SQLITE_ROW) {
            for (int c = 0; c < read.columns; ++c) {
                SameSchemaRows::Value value;
                // SQLite types each value, not each column, so the class is kept per value.
                value.type = sqlite3_column_type(query, c);
                if (value.type == SQLITE_INTEGER)
                    value.integer = sqlite3_column_int64(query, c);
                else if (value.type == SQLITE_FLOAT)
                    value.real = sqlite3_column_double(query, c);
                else if (value.type != SQLITE_NULL)
                    value.bytes = QByteArray(
                        static_cast<const char*>(sqlite3_column_blob(query, c)), sqlite3_column_bytes(query, c));
                read.values.push_back(std::move(value));
            }
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return read;
}

qint64 insertIntoSameSchema(const QString& targetPath, const SameSchemaRows& rows)
{
    QFile::remove(targetPath);
    QFile::remove(targetPath + QStringLiteral("-wal"));
    QFile::remove(targetPath + QStringLiteral("-shm"));
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(targetPath).constData(), &db) != SQLITE_OK || rows.schema.empty()) {
        sqlite3_close(db);
        return -1;
    }
    // The page size must be set before WAL mode and before the first table is written; afterwards
    // it would not take effect.
    bool ok = sqlite3_exec(db, "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr,
                  nullptr, nullptr)
        == SQLITE_OK;
    for (const QByteArray& statement : rows.schema)
        ok = ok && sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, rows.insertSQL.constData(), -1, &insert, nullptr) == SQLITE_OK;
    qint64 inserted = 0;
    ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (qint64 row = 0; ok && row < rows.rowCount(); ++row) {
        for (int c = 0; c < rows.columns; ++c) {
            // With 5 columns, row 2 and column 3 is value 13. Parameters count from 1, hence c + 1
            // below. SQLITE_STATIC makes no copy, as `rows` outlives the statement.
            const SameSchemaRows::Value& value = rows.values[size_t(row * rows.columns + c)];
            if (value.type == SQLITE_INTEGER)
                sqlite3_bind_int64(insert, c + 1, value.integer);
            else if (value.type == SQLITE_FLOAT)
                sqlite3_bind_double(insert, c + 1, value.real);
            else if (value.type == SQLITE_TEXT)
                sqlite3_bind_text(insert, c + 1, value.bytes.constData(), int(value.bytes.size()), SQLITE_STATIC);
            else if (value.type == SQLITE_BLOB)
                sqlite3_bind_blob(insert, c + 1, value.bytes.constData(), int(value.bytes.size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(insert, c + 1);
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        // A stepped statement must be reset before it takes new bindings.
        sqlite3_reset(insert);
        inserted += ok ? 1 : 0;
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Finalizing comes before closing, which an open statement would block. After a failure COMMIT
    // was skipped, so closing rolls the rows back.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok ? inserted : -1;
}
