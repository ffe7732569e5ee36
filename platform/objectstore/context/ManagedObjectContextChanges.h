#pragma once
// The bookkeeping of a context's current change event: which objects were
// inserted, deleted, changed and refreshed since the last
// processPendingChanges, the value each changed property had when the event
// began, and, with an undo manager, the inverse of every change in order.
// Private to the context and its objects.

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform {

class ManagedObject;
class RelationshipDescription;

namespace detail {

// The IDs as a list of variants, the form notification user info carries.
QVariantList variantIDs(const QList<ManagedObjectID>& ids);

// Whether two member lists of `relationship` hold the same members: in the
// same order for an ordered relationship, in any order otherwise. Linear in
// the members (a to-many may hold thousands, and this runs on every check
// for changes).
bool sameMembers(const RelationshipDescription* relationship, const QList<ManagedObjectID>& a,
                 const QList<ManagedObjectID>& b);

// One change, recorded before it was made, with what undoing it needs.
struct UndoRecord {
    enum Kind {
        Attribute, // `object`.`key` had `oldValue`
        ToOne,     // `object`.`key` pointed at `other` (null for none)
        Added,     // `other` joined the to-many `object`.`key` (it was at `index`, -1: absent)
        Removed,   // `other` left the to-many `object`.`key`, where it was at `index`
        Inserted,  // `object` was inserted
        Deleted,   // `object` was deleted
        Reinserted // `object` came back after a deletion (an undo of it)
    };
    Kind kind = Attribute;
    ManagedObject* object = nullptr;
    QString key;
    QVariant oldValue;
    ManagedObject* other = nullptr;
    qsizetype index = -1;
};

struct PendingChanges {
    // In the order they happened.
    QList<ManagedObject*> inserted;
    QSet<ManagedObject*> insertedSet;
    // Inserted and deleted again within the event.
    QSet<ManagedObject*> discarded;
    QList<ManagedObjectID> deleted;
    QList<ManagedObject*> refreshed;
    // Per changed object: each changed key's value when the event began
    // (ManagedObject::currentPropertyValue form), or unknownOldValue() for a
    // to-many relationship that was not loaded.
    QHash<ManagedObject*, QHash<QString, QVariant>> oldValues;
    QList<ManagedObject*> changedOrder;
    std::vector<UndoRecord> undoRecords;

    bool isEmpty() const
    {
        return inserted.isEmpty() && deleted.isEmpty() && refreshed.isEmpty() && oldValues.isEmpty()
            && undoRecords.empty();
    }
};

// Stands for the unknown earlier members of a relationship that was not
// loaded when it changed: such a key always counts as changed.
struct UnknownOldValue {
    bool operator==(const UnknownOldValue&) const { return true; }
};

} // namespace detail
} // namespace platform

Q_DECLARE_METATYPE(platform::detail::UnknownOldValue)
