#include "platform/objectstore/store/StatementCache.h"

#include <utility>

namespace platform {

StatementLease::StatementLease(StatementLease&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)), m_lent(std::exchange(other.m_lent, nullptr)),
      m_owned(std::move(other.m_owned))
{
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept
{
    if (this != &other) {
        release();
        m_statement = std::exchange(other.m_statement, nullptr);
        m_lent = std::exchange(other.m_lent, nullptr);
        m_owned = std::move(other.m_owned);
    }
    return *this;
}

StatementLease::~StatementLease()
{
    release();
}

void StatementLease::release()
{
    if (m_lent) {
        (void)m_statement->reset();
        *m_lent = false;
    }
    m_owned.reset(); // finalized
    m_statement = nullptr;
    m_lent = nullptr;
}

QMResult<StatementLease> StatementCache::borrow(const QString& sql)
{
    StatementLease lease;
    const auto found = m_statements.find(sql);
    if (found != m_statements.end() && !found->second.lent) {
        found->second.lent = true;
        lease.m_statement = found->second.statement.get();
        lease.m_lent = &found->second.lent;
        return lease;
    }
    QMResult<SQLiteStatement> prepared = m_connection.prepare(sql);
    if (!prepared)
        return prepared.error();
    ++m_prepareCount;
    auto statement = std::make_unique<SQLiteStatement>(std::move(*prepared));
    if (found == m_statements.end() && m_statements.size() < std::size_t(m_capacity)) {
        Entry& entry = m_statements[sql];
        entry.statement = std::move(statement);
        entry.lent = true;
        lease.m_statement = entry.statement.get();
        lease.m_lent = &entry.lent;
        return lease;
    }
    lease.m_statement = statement.get();
    lease.m_owned = std::move(statement);
    return lease;
}

void StatementCache::clear()
{
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->second.lent)
            ++it;
        else
            it = m_statements.erase(it);
    }
}

} // namespace platform
