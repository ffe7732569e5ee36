#pragma once
// One use of a statement the index keeps prepared: reset when the use ends,
// so a half-read query does not hold its read lock on the file.

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <sqlite3.h>

class QMSearchIndexStatement {
public:
    explicit QMSearchIndexStatement(platform::SQLiteStatement* statement)
        : m_statement(statement)
    {
    }
    ~QMSearchIndexStatement()
    {
        if (m_statement)
            sqlite3_reset(m_statement->handle());
    }
    QMSearchIndexStatement(const QMSearchIndexStatement&) = delete;
    QMSearchIndexStatement& operator=(const QMSearchIndexStatement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    platform::SQLiteStatement* operator->() const { return m_statement; }
    platform::SQLiteStatement& operator*() const { return *m_statement; }

private:
    platform::SQLiteStatement* m_statement;
};
