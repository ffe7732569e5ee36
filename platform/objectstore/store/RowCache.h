#pragma once
// Snapshots the coordinator has fetched or faulted, keyed by object ID, so
// a fault of a row read while the store has not changed since needs no
// query. Bounded: when it grows past its capacity the least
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
    // The snapshot of `id` whatever its version; only current while the
    // store's data version has not changed (see noteDataVersion).
    std::optional<RowSnapshot> latest(const ManagedObjectID& id) const;
    // Records the data version (PRAGMA data_version) of the store named
    // `storeIdentifier` seen before a read; a value other than the last one
    // drops every row of that store, since another connection committed.
    void noteDataVersion(const QString& storeIdentifier, qint64 dataVersion);
    void remove(const ManagedObjectID& id);
    void clear();
    qsizetype size() const;

private:
    struct Entry {
        RowSnapshot snapshot;
        quint64 stamp = 0; // when stored; larger is newer, 0 for a new entry
    };
    void storeLocked(const RowSnapshot& snapshot);
    void evictOldestLocked();

    qsizetype m_capacity;
    mutable std::mutex m_mutex;
    QHash<ManagedObjectID, Entry> m_entries;
    QHash<QString, qint64> m_dataVersions;
    quint64 m_clock = 0;
};

} // namespace platform
