#pragma once
// The changes of one save, applied by the store in one transaction.

#include "platform/objectstore/history/PersistentHistoryToken.h"
#include "platform/objectstore/store/RowSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct RowUpdate {
    ManagedObjectID objectID;
    // The Z_OPT the context read; the update fails when the row has moved on.
    qint64 expectedVersion = 0;
    // Only the changed properties (attributes and to-one relationships).
    QHash<QString, QVariant> changedValues;
};

struct RowDeletion {
    ManagedObjectID objectID;
    qint64 expectedVersion = 0;
};

// Members added to or removed from a to-many relationship whose storage is
// not a to-one foreign key of the member (many-to-many, or without inverse),
// and the positions of an ordered relationship. To-many relationships kept
// by the inverse foreign key change through the members' to-one values; an
// ordered one of that kind takes its positions from `orderedMembers`.
struct RelationshipChange {
    ManagedObjectID source;
    QString relationship;
    QList<ManagedObjectID> added;
    QList<ManagedObjectID> removed;
    // Ordered relationships: the complete member list in order after the
    // save (positions are rewritten from it); empty to leave positions alone.
    QList<ManagedObjectID> orderedMembers;
};

struct SaveRequest {
    // Snapshots of new rows; temporary IDs get a primary key in the save.
    QList<RowSnapshot> inserted;
    QList<RowUpdate> updated;
    QList<RowDeletion> deleted;
    QList<RelationshipChange> relationshipChanges;
    // Recorded with the save's history transaction (see HistoryRecorder.h).
    QString transactionAuthor = {};
    QString contextName = {};
    // Updated objects whose to-many relationships changed, and those
    // relationships' names (only for their history record: the rows change
    // through relationshipChanges or the members' to-one values).
    QHash<ManagedObjectID, QStringList> changedToManyKeys = {};
    // Saved objects whose to-many relationships changed only through the
    // inverse to-one of their members, while never loaded in the saving
    // context: their rows do not change (so neither do their versions), but
    // the history records them with those relationships' names, so contexts
    // holding the members loaded take the change in.
    QHash<ManagedObjectID, QStringList> inverseChangedToManyKeys = {};
    // Every attribute value is already in its attribute's canonical form
    // (a context's objects convert each value when it is set): the store
    // encodes the values without converting them again.
    bool valuesAreCanonical = false;
};

struct SaveResult {
    // Temporary ID -> permanent ID, for inserted rows that had temporary IDs.
    QHash<ManagedObjectID, ManagedObjectID> permanentIDs;
    // The Z_OPT each inserted or updated row has now (by permanent ID).
    QHash<ManagedObjectID, qint64> versions;
    // The store's history token after this save, when it recorded a
    // history transaction.
    std::optional<PersistentHistoryToken> historyToken = std::nullopt;
};

} // namespace platform
