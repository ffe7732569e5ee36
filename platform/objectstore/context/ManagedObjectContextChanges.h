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
bool sameMembers(
    const RelationshipDescription* relationship, const QList<ManagedObjectID>& a, const QList<ManagedObjectID>& b);

// One change, recorded before it was made, with what undoing it needs.
struct UndoRecord {
    enum Kind {
        Attribute, // `object`.`key` had `oldValue`
        ToOne, // `object`.`key` pointed at `other` (null for none)
        Added, // `other` joined the to-many `object`.`key` (it was at `index`, -1: absent)
        Removed, // `other` left the to-many `object`.`key`, where it was at `index`
        Inserted, // `object` was inserted
        Deleted, // `object` was deleted
        Reinserted // `object` came back after a deletion (an undo of it)
    };
    Kind kind = Attribute;
    ManagedObject* object = nullptr;
    QString key;
    QVariant oldValue;
    ManagedObject* other = nullptr;
    qsizetype index = -1;
};

// The members an unordered to-many relationship gained and lost since the
// event began, net: a member added and removed again is in neither. Kept in
// place of a copy of the members, which would cost a pass over them for
// every event that touches a large relationship (a journal's entries).
struct MemberDelta {
    QSet<ManagedObject*> added;
    QSet<ManagedObject*> removed;

    bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
    void note(ManagedObject* member, bool joined)
    {
        QSet<ManagedObject*>& undone = joined ? removed : added;
        if (!undone.remove(member))
            (joined ? added : removed).insert(member);
    }
};

// Stands, among the old values, for a key whose change is kept as a
// MemberDelta.
struct MembersTrackedByDelta {
    bool operator==(const MembersTrackedByDelta&) const { return true; }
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
    // (ManagedObject::currentPropertyValue form), unknownOldValue() for a
    // to-many relationship that was not loaded, or MembersTrackedByDelta
    // for a loaded unordered to-many, whose change is in memberDeltas.
    QHash<ManagedObject*, QHash<QString, QVariant>> oldValues;
    QHash<ManagedObject*, QHash<QString, MemberDelta>> memberDeltas;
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

// Records that `member` joined (or left) `object`'s to-many `key`, when the
// event tracks that key by a MemberDelta.
inline void noteMembership(
    PendingChanges& event, ManagedObject* object, const QString& key, ManagedObject* member, bool joined)
{
    if (event.memberDeltas.isEmpty())
        return;
    const auto deltas = event.memberDeltas.find(object);
    if (deltas == event.memberDeltas.end())
        return;
    if (const auto delta = deltas->find(key); delta != deltas->end())
        delta->note(member, joined);
}

} // namespace detail
} // namespace platform

Q_DECLARE_METATYPE(platform::detail::UnknownOldValue)
Q_DECLARE_METATYPE(platform::detail::MembersTrackedByDelta)
