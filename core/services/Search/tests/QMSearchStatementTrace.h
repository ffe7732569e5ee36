#pragma once
// Records the statements a search index's connection runs, to tell which
// searches read the entries' term lists.

#include <QString>
#include <QStringList>

#include <mutex>

#include <sqlite3.h>

class QMSearchStatementTrace {
public:
    // Make and end it where the connection is used (on its queue).
    explicit QMSearchStatementTrace(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &QMSearchStatementTrace::traced, this);
    }
    ~QMSearchStatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    QMSearchStatementTrace(const QMSearchStatementTrace&) = delete;
    QMSearchStatementTrace& operator=(const QMSearchStatementTrace&) = delete;

    // How many statements run so far matched against the entries' term lists.
    int termListReads() const
    {
        std::lock_guard lock(m_mutex);
        int reads = 0;
        for (const QString& sql : m_sql)
            reads += sql.contains(QLatin1String("FROM entries WHERE")) ? 1 : 0;
        return reads;
    }
    // The statements run so far, in their order.
    QStringList sql() const
    {
        std::lock_guard lock(m_mutex);
        return m_sql;
    }
    int statements() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_sql.size());
    }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* trace = static_cast<QMSearchStatementTrace*>(self);
        std::lock_guard lock(trace->m_mutex);
        trace->m_sql.append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
        return 0;
    }

    sqlite3* m_db;
    mutable std::mutex m_mutex;
    QStringList m_sql;
};
