#include "platform/objectstore/store/RowCache.h"

namespace platform {

void RowCache::store(const RowSnapshot& snapshot)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(snapshot.objectID); it != m_entries.end()) {
        // Replaced in place and made the newest, without rehashing.
        it->snapshot = snapshot;
        m_order.splice(m_order.end(), m_order, it->position);
        return;
    }
    m_order.push_back(snapshot.objectID);
    m_entries.insert(snapshot.objectID, Entry{snapshot, std::prev(m_order.end())});
    while (m_entries.size() > m_capacity) {
        m_entries.remove(m_order.front());
        m_order.pop_front();
    }
}

std::optional<RowSnapshot> RowCache::snapshot(const ManagedObjectID& id, qint64 version) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || it->snapshot.version != version)
        return std::nullopt;
    return it->snapshot;
}

void RowCache::remove(const ManagedObjectID& id)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_entries.find(id); it != m_entries.end()) {
        m_order.erase(it->position);
        m_entries.erase(it);
    }
}

void RowCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_order.clear();
}

qsizetype RowCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace platform
