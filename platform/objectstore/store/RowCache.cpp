// The coordinator's row snapshots by object ID, reused while unchanged, bounded in rows and bytes
// with oldest-first eviction.
#include "platform/objectstore/store/RowCache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

quint64 RowCache::generationLocked(const QString& storeIdentifier) const
{
    const auto it = m_stores.constFind(storeIdentifier);
    return it == m_stores.constEnd() ? 0 : it->generation;
}

qsizetype RowCache::bytesOf(const RowSnapshot& snapshot)
{
    qsizetype bytes = qsizetype(sizeof(Entry)) + snapshot.values.size() * qsizetype(sizeof(QVariant) + sizeof(void*));
    for (const QVariant& value : snapshot.values) {
        if (value.metaType().id() == QMetaType::QString)
            bytes += static_cast<const QString*>(value.constData())->size() * qsizetype(sizeof(QChar));
        else if (value.metaType().id() == QMetaType::QByteArray)
            bytes += static_cast<const QByteArray*>(value.constData())->size();
    }
    return bytes;
}

void RowCache::storeLocked(const RowSnapshot& snapshot, quint64 generation)
{
    const qsizetype bytes = bytesOf(snapshot);
    // One look-up: a new key comes back as an entry never stamped.
    Entry& entry = m_entries[snapshot.objectID];
    entry.generation = generation;
    m_bytes += bytes - entry.bytes;
    entry.bytes = bytes;
    if (entry.stamp == 0) {
        entry.snapshot = snapshot;
        entry.stamp = ++m_clock;
    } else {
        // The key already names the object: only the row's state changes (a
        // refetch of the same rows, the common case, copies no ID).
        entry.snapshot.version = snapshot.version;
        entry.snapshot.values = snapshot.values;
        entry.stamp = ++m_clock;
    }
    if (m_entries.size() > m_capacity || m_bytes > m_byteCapacity)
        evictOldestLocked();
}

void RowCache::evictOldestLocked()
{
    // Keeps the newest rows within three quarters of both bounds (the
    // newest always), so the next eviction is a quarter of a bound away.
    const qsizetype keep = m_capacity - m_capacity / 4;
    const qsizetype keepBytes = m_byteCapacity - m_byteCapacity / 4;
    std::vector<std::pair<quint64, qsizetype>> stamps; // stamp, bytes
    stamps.reserve(m_entries.size());
    for (const Entry& e : std::as_const(m_entries))
        stamps.emplace_back(e.stamp, e.bytes);
    std::sort(stamps.begin(), stamps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    qsizetype kept = 0;
    qsizetype keptBytes = 0;
    while (kept < qsizetype(stamps.size()) && kept < keep
        && (kept == 0 || keptBytes + stamps[size_t(kept)].second <= keepBytes)) {
        keptBytes += stamps[size_t(kept)].second;
        ++kept;
    }
    const quint64 oldestKept = stamps[size_t(kept - 1)].first; // stamps are unique
    m_entries.removeIf([oldestKept](const auto& it) { return it.value().stamp < oldestKept; });
    m_bytes = keptBytes;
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
        m_stores.insert(storeIdentifier, { dataVersion, 1 });
        return;
    }
    if (known->dataVersion == dataVersion)
        return;
    known->dataVersion = dataVersion;
    ++known->generation;
}

void RowCache::remove(const QList<ManagedObjectID>& ids)
{
    std::lock_guard lock(m_mutex);
    for (const ManagedObjectID& id : ids) {
        const auto it = m_entries.constFind(id);
        if (it == m_entries.constEnd())
            continue;
        m_bytes -= it->bytes;
        m_entries.erase(it);
    }
}

void RowCache::remove(const ManagedObjectID& id)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return;
    m_bytes -= it->bytes;
    m_entries.erase(it);
}

void RowCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_stores.clear();
    m_bytes = 0;
}

qsizetype RowCache::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

qsizetype RowCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace platform
