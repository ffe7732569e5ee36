#pragma once
// Snapshots the coordinator has fetched or faulted, keyed by object ID, so
// a fault of a row read while the store has not changed since needs no
// query, and a row read again after some other commit is not decoded again
// when its Z_OPT is the one cached. That relies on every writer raising a
// row's Z_OPT whenever it changes the row, as the store's own writer and
// batch requests do. Bounded in rows and in the bytes their values hold
// (long texts would otherwise make a full cache of rows hundreds of
// megabytes): when it grows past either, the least recently stored rows go
// until a quarter is free (amortized, no per-entry bookkeeping nodes);
// thread-safe.

#include "platform_objectstore_export.h"
#include "platform/objectstore/store/RowSnapshot.h"

#include <QHash>
#include <QList>

#include <mutex>
#include <optional>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT RowCache {
public:
    explicit RowCache(qsizetype capacity = 20000, qsizetype byteCapacity = 64 * 1024 * 1024)
        : m_capacity(capacity < 4 ? 4 : capacity)
        , m_byteCapacity(byteCapacity)
    {
    }

    // Replaces any older version of the same object.
    void store(const RowSnapshot& snapshot);
    // Every row of one read, under one lock.
    void store(const QList<RowSnapshot>& snapshots);
    // Only a snapshot of exactly `version`, however old its store's data.
    std::optional<RowSnapshot> snapshot(const ManagedObjectID& id, qint64 version) const;
    // The snapshot of `id` whatever its version, but only one stored since
    // its store's data version last changed (see noteDataVersion): any
    // older one may have been saved over.
    std::optional<RowSnapshot> latest(const ManagedObjectID& id) const;
    // Whether latest() would answer any of `ids` if their store's data
    // version has not changed since it was last noted: when not, a reader
    // need not ask for the data version before it reads them.
    bool holdsCurrent(const QList<ManagedObjectID>& ids) const;
    bool holdsCurrent(const ManagedObjectID& id) const;
    // Records the data version (PRAGMA data_version) of the store named
    // `storeIdentifier` seen before a read. A value other than the last one
    // means another connection committed: that store's rows stay, for
    // snapshot(), but latest() answers none of them until stored again.
    void noteDataVersion(const QString& storeIdentifier, qint64 dataVersion);
    void remove(const ManagedObjectID& id);
    // Every one of `ids`, under one lock.
    void remove(const QList<ManagedObjectID>& ids);
    void clear();
    qsizetype size() const;
    // What the cached rows' values hold, as counted against the byte bound.
    qsizetype bytes() const;
    // The bytes `snapshot` counts for: a slot per value, and the text and
    // bytes a value holds beyond its slot.
    static qsizetype bytesOf(const RowSnapshot& snapshot);

private:
    struct Entry {
        RowSnapshot snapshot;
        quint64 stamp = 0; // when stored; larger is newer, 0 for a new entry
        quint64 generation = 0; // its store's generation when stored
        qsizetype bytes = 0;
    };
    // What is known of one store's data: the last data version seen, and
    // how many times it has changed.
    struct StoreData {
        qint64 dataVersion = 0;
        quint64 generation = 0;
    };
    void storeLocked(const RowSnapshot& snapshot, quint64 generation);
    quint64 generationLocked(const QString& storeIdentifier) const;
    bool holdsCurrentLocked(const ManagedObjectID& id) const;
    void evictOldestLocked();

    qsizetype m_capacity;
    qsizetype m_byteCapacity;
    qsizetype m_bytes = 0;
    mutable std::mutex m_mutex;
    QHash<ManagedObjectID, Entry> m_entries;
    QHash<QString, StoreData> m_stores;
    quint64 m_clock = 0;
};

} // namespace platform
