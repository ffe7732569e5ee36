#include "platform/objectstore/store/RowCache.h"

#include <algorithm>
#include <vector>

namespace platform {

quint64 RowCache::generationLocked(const QString& storeIdentifier) const
{
    const auto it = m_stores.constFind(storeIdentifier);
    return it == m_stores.constEnd() ? 0 : it->generation;
}

void RowCache::storeLocked(const RowSnapshot& snapshot, quint64 generation)
{
    // One look-up: a new key comes back as an entry never stamped.
    Entry& entry = m_entries[snapshot.objectID];
    entry.generation = generation;
    if (entry.stamp == 0) {
        entry.snapshot = snapshot;
        entry.stamp = ++m_clock;
        if (m_entries.size() > m_capacity)
            evictOldestLocked();
        return;
    }
    // The key already names the object: only the row's state changes (a
    // refetch of the same rows, the common case, copies no ID).
    entry.snapshot.version = snapshot.version;
    entry.snapshot.values = snapshot.values;
    entry.stamp = ++m_clock;
}

void RowCache::evictOldestLocked()
{
    // Keeps the newest three quarters of the capacity, so the next eviction
    // is a quarter of the capacity of stores away.
    const qsizetype keep = m_capacity - m_capacity / 4;
    std::vector<quint64> stamps;
    stamps.reserve(m_entries.size());
    for (const Entry& e : std::as_const(m_entries))
        stamps.push_back(e.stamp);
    const auto cut = stamps.end() - keep;
    std::nth_element(stamps.begin(), cut, stamps.end());
    const quint64 oldestKept = *cut; // stamps are unique
    m_entries.removeIf([oldestKept](const auto& it) { return it.value().stamp < oldestKept; });
}

void RowCache::store(const RowSnapshot& snapshot)
{
    std::lock_guard lock(m_mutex);
    storeLocked(snapshot, generationLocked(snapshot.objectID.storeIdentifier()));
}

void RowCache::store(const QList<RowSnapshot>& snapshots)
{
    std::lock_guard lock(m_mutex);
    // Grown once for the batch rather than rehashed step by step (reserve
    // rehashes even when the room is there, so only when it is not).
    const qsizetype wanted = std::min(m_capacity + 1, m_entries.size() + snapshots.size());
    if (m_entries.capacity() < wanted)
        m_entries.reserve(wanted);
    // A read's rows are of one store: its generation is looked up once.
    const QString* storeID = nullptr;
    quint64 generation = 0;
    for (const RowSnapshot& snapshot : snapshots) {
        if (!storeID || *storeID != snapshot.objectID.storeIdentifier()) {
            storeID = &snapshot.objectID.storeIdentifier();
            generation = generationLocked(*storeID);
        }
        storeLocked(snapshot, generation);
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

std::optional<RowSnapshot> RowCache::latest(const ManagedObjectID& id) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || it->generation != generationLocked(id.storeIdentifier()))
        return std::nullopt;
    return it->snapshot;
}

bool RowCache::holdsCurrentLocked(const ManagedObjectID& id) const
{
    const auto it = m_entries.constFind(id);
    return it != m_entries.constEnd() && it->generation == generationLocked(id.storeIdentifier());
}

bool RowCache::holdsCurrent(const QList<ManagedObjectID>& ids) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(ids.begin(), ids.end(), [this](const ManagedObjectID& id) { return holdsCurrentLocked(id); });
}

bool RowCache::holdsCurrent(const ManagedObjectID& id) const
{
    std::lock_guard lock(m_mutex);
    return holdsCurrentLocked(id);
}

void RowCache::noteDataVersion(const QString& storeIdentifier, qint64 dataVersion)
{
    std::lock_guard lock(m_mutex);
    const auto known = m_stores.find(storeIdentifier);
    if (known == m_stores.end()) {
        // The first version seen: rows stored before it (none, as the
        // coordinator notes before it reads) are not to be trusted.
        m_stores.insert(storeIdentifier, {dataVersion, 1});
        return;
    }
    if (known->dataVersion == dataVersion)
        return;
    known->dataVersion = dataVersion;
    ++known->generation;
}

void RowCache::remove(const ManagedObjectID& id)
{
    std::lock_guard lock(m_mutex);
    m_entries.remove(id);
}

void RowCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_stores.clear();
}

qsizetype RowCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace platform
