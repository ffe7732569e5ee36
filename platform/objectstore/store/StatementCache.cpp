#include "platform/objectstore/store/StatementCache.h"

#include <utility>

namespace platform {

StatementLease::StatementLease(StatementLease&& other) noexcept
    : m_cache(std::exchange(other.m_cache, nullptr)), m_sql(std::move(other.m_sql)),
      m_statement(std::move(other.m_statement))
{
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept
{
    if (this != &other) {
        release();
        m_cache = std::exchange(other.m_cache, nullptr);
        m_sql = std::move(other.m_sql);
        m_statement = std::move(other.m_statement);
    }
    return *this;
}

StatementLease::~StatementLease()
{
    release();
}

void StatementLease::release()
{
    if (m_cache && m_statement)
        m_cache->giveBack(m_sql, std::move(m_statement));
    m_statement.reset();
    m_cache = nullptr;
}

QMResult<StatementLease> StatementCache::borrow(const QString& sql)
{
    StatementLease lease;
    lease.m_cache = this;
    lease.m_sql = sql;
    if (auto it = m_idle.find(sql); it != m_idle.end()) {
        // The shared_ptr only exists to keep QHash copyable; it is never shared.
        lease.m_statement = std::make_unique<SQLiteStatement>(std::move(**it));
        m_idle.erase(it);
        return lease;
    }
    QMResult<SQLiteStatement> prepared = m_connection.prepare(sql);
    if (!prepared)
        return prepared.error();
    ++m_prepareCount;
    lease.m_statement = std::make_unique<SQLiteStatement>(std::move(*prepared));
    return lease;
}

void StatementCache::giveBack(const QString& sql, std::unique_ptr<SQLiteStatement> statement)
{
    (void)statement->reset();
    if (m_idle.contains(sql) || m_idle.size() >= m_capacity)
        return; // finalized by the unique_ptr
    m_idle.insert(sql, std::make_shared<SQLiteStatement>(std::move(*statement)));
}

} // namespace platform
