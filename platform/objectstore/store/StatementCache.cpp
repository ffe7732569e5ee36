// Prepared statements kept per connection by SQL text, lent out and reset on return, extras
// prepared afresh.
#include "platform/objectstore/store/StatementCache.h"

#include <algorithm>
#include <utility>

namespace platform {

StatementLease::StatementLease(StatementLease&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_lent(std::exchange(other.m_lent, nullptr))
    , m_owned(std::move(other.m_owned))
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

StatementCache::Statements::value_type* StatementCache::entryFor(const QString& sql)
{
    // Shared text is the same text: the key keeps it alive, so it cannot
    // have been freed and reused for another string.
    for (int i = 0; i < m_recentSize; ++i) {
        if (m_recent[i]->first.constData() == sql.constData() && m_recent[i]->first.size() == sql.size()) {
            std::rotate(m_recent, m_recent + i, m_recent + i + 1);
            return m_recent[0];
        }
    }
    const auto found = m_statements.find(sql);
    if (found == m_statements.end())
        return nullptr;
    Statements::value_type* entry = &*found;
    // Newest first; an entry already listed (found through other text)
    // moves up instead of taking a second place.
    int at = 0;
    while (at < m_recentSize && m_recent[at] != entry)
        ++at;
    if (at == m_recentSize) {
        m_recentSize = std::min(m_recentSize + 1, recentCount);
        at = m_recentSize - 1;
    }
    std::move_backward(m_recent, m_recent + at, m_recent + at + 1);
    m_recent[0] = entry;
    return entry;
}

QMResult<StatementLease> StatementCache::borrow(const QString& sql)
{
    StatementLease lease;
    Statements::value_type* found = entryFor(sql);
    if (found && !found->second.lent) {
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
    if (!found && m_statements.size() < std::size_t(m_capacity)) {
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
    m_recentSize = 0;
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->second.lent)
            ++it;
        else
            it = m_statements.erase(it);
    }
}

} // namespace platform
