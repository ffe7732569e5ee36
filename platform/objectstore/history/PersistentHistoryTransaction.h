#pragma once
// What a store's persistent history holds: one transaction per save (or
// batch request) with the objects it inserted, updated or deleted.

#include "platform_objectstore_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/PersistentHistoryToken.h"
#include "platform/objectstore/predicate/PredicateSubject.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {

enum class PersistentHistoryChangeType { Insert = 0, Update = 1, Delete = 2 };

struct PersistentHistoryChange {
    qint64 changeID = 0;
    // A permanent ID of the transaction's store.
    ManagedObjectID changedObjectID;
    PersistentHistoryChangeType changeType = PersistentHistoryChangeType::Insert;
    // Updates: the attributes and relationships whose stored value changed
    // (sorted). Empty for inserts and deletes.
    QStringList updatedProperties;
    // Deletes: the stored values (as before the delete) of the deleted
    // object's attributes that preserve their value in history on deletion,
    // by attribute name, in the canonical form of value/Values.h. Lets a
    // reader of another process's deletes learn what the object was (its
    // identifier, its name). Empty for inserts and updates, and when nothing
    // was kept.
    QVariantMap tombstone;
};

// A transaction is a PredicateSubject without entity, so history fetches can
// filter with predicates over the keys of HistoryConstants.h: "author",
// "bundleID", "contextName" (strings), "processID" (integer) and "timestamp"
// (date).
class PLATFORM_OBJECTSTORE_EXPORT PersistentHistoryTransaction : public PredicateSubject {
public:
    qint64 transactionNumber = 0;
    PersistentHistoryToken token;
    QString storeID;
    QDateTime timestamp;
    // The saving context's transactionAuthor; empty when it had none.
    QString author;
    // The main bundle's identifier of the writing process, else its name.
    QString bundleID;
    qint64 processID = 0;
    QString contextName;
    QList<PersistentHistoryChange> changes;

    // A did-save-like notification (ManagedObjectContextDidSaveNotification,
    // no sender) listing the changed objects' IDs under the inserted, updated
    // and deleted keys, for mergeChangesFromContextDidSaveNotification.
    Notification objectIDNotification() const;

    const EntityDescription* entity() const override { return nullptr; }
    ManagedObjectID objectID() const override { return {}; }
    SubjectValue valueForKey(const QString& key) const override;
};

} // namespace platform
