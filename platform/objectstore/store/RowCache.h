#pragma once
// Snapshots the coordinator has read or written, keyed by object ID and
// version, so a context faulting an object at a version it already knows
// needs no query. Bounded: when it grows past its capacity the least
// recently stored quarter goes at once (amortized O(1) per store, no
// per-entry bookkeeping nodes); thread-safe.

#include "platform/objectstore/store/RowSnapshot.h"

#include <QHash>
#include <QList>

#include <mutex>
#include <optional>

namespace platform {

class RowCache {
public:
    explicit RowCache(qsizetype capacity = 20000) : m_capacity(capacity < 4 ? 4 : capacity) {}

    // Replaces any older version of the same object.
    void store(const RowSnapshot& snapshot);
    // Every row of one read, under one lock.
    void store(const QList<RowSnapshot>& snapshots);
    // Only a snapshot of exactly `version`.
    std::optional<RowSnapshot> snapshot(const ManagedObjectID& id, qint64 version) const;
    void remove(const ManagedObjectID& id);
    void clear();
    qsizetype size() const;

private:
    struct Entry {
        RowSnapshot snapshot;
        quint64 stamp; // when stored; larger is newer
    };
    void storeLocked(const RowSnapshot& snapshot);
    void evictOldestLocked();

    qsizetype m_capacity;
    mutable std::mutex m_mutex;
    QHash<ManagedObjectID, Entry> m_entries;
    quint64 m_clock = 0;
};

} // namespace platform
