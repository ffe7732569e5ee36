#pragma once
// A number read straight from a store file (a count, a PRAGMA), by a
// connection of its own, for tests that check what the file holds.

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QString>

namespace storetest {

// The first column of the first row `sql` gives on the file; -1 when it
// cannot be read.
inline qint64 numberInStoreFile(const QString& path, const QString& sql)
{
    auto db = platform::SQLiteConnection::open(path, platform::SQLiteConnection::OpenMode::ReadOnly);
    if (!db.ok())
        return -1;
    auto statement = (*db)->prepare(sql);
    if (!statement.ok())
        return -1;
    QMResult<bool> row = statement->step();
    if (!row.ok() || !*row)
        return -1;
    return statement->columnInt64(0);
}

} // namespace storetest
