#pragma once
// Collects the changed rows of one write transaction and records them as a
// history transaction inside it; after the commit, wakes the other
// coordinators of the store file.
//
// A store records a transaction row when it was opened with
// NSPersistentHistoryTrackingKey or with
// NSPersistentStoreRemoteChangeNotificationPostOptionKey (the row is what the
// wake-up compares), and the changed objects only with the former.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/history/PersistentHistoryTransaction.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

class EntityDescription;
class PersistentStore;
class StoreConnection;

class PLATFORM_OBJECTSTORE_TESTING_EXPORT HistoryRecorder {
public:
    HistoryRecorder(PersistentStore& store, StoreConnection& connection);

    bool recordsTransactions() const { return m_transactions; }
    bool recordsChanges() const { return m_changes; }

    // Notes one changed row (by entity number and primary key). Later notes
    // of the same row merge into the first: an insert stays an insert, a
    // delete wins, update keys accumulate.
    void note(int entityNumber, qint64 primaryKey, PersistentHistoryChangeType type, const QStringList& keys = {});

    // Call before `keys` (rows of the concrete `entity`) are deleted, in the
    // same write transaction: reads the values of the entity's attributes
    // that preserve their value in history on deletion, which write() keeps
    // with the rows' delete changes. Does nothing when the store records no
    // changes or the entity has no such attributes.
    QMStatus keepDeletedValues(const EntityDescription* entity, const QList<qint64>& keys);

    // Writes the transaction (when anything was noted, or `always`) inside
    // the caller's write transaction; its token, or nothing when the store
    // records no transactions or nothing was noted.
    QMResult<std::optional<PersistentHistoryToken>> write(const QString& author, const QString& contextName = {});

    // Call after the commit of a transaction write() recorded: touches the
    // wake-up file beside a file store.
    void announce() const;

    // The identity of this process's writer for `store` (Z_ORIGIN).
    static QString originOf(const PersistentStore& store);
    // The bundle identifier recorded for this process.
    static QString processBundleIdentifier();

private:
    // The Z_CHANGE rows of every noted row, in transaction `transaction`.
    QMStatus writeChanges(qint64 transaction);

    struct Entry {
        int entity = 0;
        qint64 pk = 0;
        PersistentHistoryChangeType type = PersistentHistoryChangeType::Insert;
        // Changed keys of an update, each once; a row's list is short
        // (its entity's properties), so a linear look-up is the cheapest.
        QStringList keys;
    };

    PersistentStore& m_store;
    StoreConnection& m_connection;
    bool m_transactions = false;
    bool m_changes = false;
    QList<Entry> m_entries;
    QHash<QPair<int, qint64>, qsizetype> m_index;
    // Storage values kept by keepDeletedValues, by entity number and key.
    QHash<QPair<int, qint64>, QVariantMap> m_deletedValues;
    qint64 m_written = 0;
};

} // namespace platform
