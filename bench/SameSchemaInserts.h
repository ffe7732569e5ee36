#pragma once
// The stored format's own limit for an import: the rows an import wrote to
// one table, inserted again into a new file with the same table and the same
// indexes, by prepared SQLite statements in one transaction (WAL,
// synchronous=FULL, as the store writes).

#include <QByteArray>
#include <QString>

#include <vector>

struct SameSchemaRows {
    // CREATE TABLE and CREATE INDEX statements, the table first.
    std::vector<QByteArray> schema;
    QByteArray insertSQL;
    struct Value {
        int type = 0; // an SQLite storage class
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    // Row after row, each `columns` values.
    std::vector<Value> values;
    int columns = 0;
    qint64 rowCount() const { return columns ? qint64(values.size()) / columns : 0; }
};

// The last `rows` rows (by primary key) of `table` in the SQLite file at
// `storePath`, with the table's schema; empty when it cannot be read.
SameSchemaRows readLastRows(const QString& storePath, const char* table, int rows);

// Makes `targetPath` anew with the schema and inserts the rows; the number
// of rows inserted (-1 on an error).
qint64 insertIntoSameSchema(const QString& targetPath, const SameSchemaRows& rows);
