#pragma once
// Snapshots the coordinator has read or written, keyed by object ID and
// version, so a context faulting an object at a version it already knows
// needs no query. Bounded (least recently stored entries go first);
// thread-safe.

#include "platform/objectstore/store/RowSnapshot.h"

#include <QHash>

#include <list>
#include <mutex>
#include <optional>

namespace platform {

class RowCache {
public:
    explicit RowCache(qsizetype capacity = 20000) : m_capacity(capacity) {}

    // Replaces any older version of the same object.
    void store(const RowSnapshot& snapshot);
    // Only a snapshot of exactly `version`.
    std::optional<RowSnapshot> snapshot(const ManagedObjectID& id, qint64 version) const;
    void remove(const ManagedObjectID& id);
    void clear();
    qsizetype size() const;

private:
    struct Entry {
        RowSnapshot snapshot;
        std::list<ManagedObjectID>::iterator position;
    };
    qsizetype m_capacity;
    mutable std::mutex m_mutex;
    QHash<ManagedObjectID, Entry> m_entries;
    std::list<ManagedObjectID> m_order; // oldest first
};

} // namespace platform
