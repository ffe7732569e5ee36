#pragma once
// Read-only accessors that tell an observer of a context notification which
// stored objects the notification concerns, by kind.
//
// The four object keys (platform::NSInsertedObjectsKey, NSUpdatedObjectsKey,
// NSDeletedObjectsKey and NSRefreshedObjectsKey) may hold a
// QVariantList whose elements are ManagedObject* or ManagedObjectID, or a
// QList<ManagedObject*>. The store's did-save and objects-did-change
// notifications carry object IDs; an ID is turned into the object registered
// for it in the notification's context. Objects a save or merge deleted are
// no longer registered when the notification is posted, so the object
// accessors cannot return them: the ID accessors (…ObjectIDs) cover every
// object of the notification.
//
// A missing user-information map, a missing key or a value of another type
// reads as empty. Resolving IDs reads the sending context, so the object
// accessors must run on that context's queue (an observer registered
// without an executor runs there); the ID accessors may run anywhere.

#include "qmcoremodel_export.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The sending context when the notification is one a context posts (will
// save, did save, objects did change) and names a sender; else null.
QMCOREMODEL_EXPORT platform::ManagedObjectContext* managedObjectContext(const platform::Notification& notification);

QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> insertedManagedObjects(const platform::Notification& notification);
QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> updatedManagedObjects(const platform::Notification& notification);
QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> deletedManagedObjects(const platform::Notification& notification);
QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> refreshedManagedObjects(const platform::Notification& notification);
// The union of the four sets; an object listed under several keys occurs once.
QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> managedObjects(const platform::Notification& notification);

// The IDs under each key (objects given as such contribute their ID), in the
// order listed, without duplicates.
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> insertedObjectIDs(const platform::Notification& notification);
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> updatedObjectIDs(const platform::Notification& notification);
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> deletedObjectIDs(const platform::Notification& notification);
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> refreshedObjectIDs(const platform::Notification& notification);
// Inserted, updated, deleted, refreshed, without duplicates.
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> managedObjectIDs(const platform::Notification& notification);

// Entity-based kind tests: an object (or ID) qualifies when its entity is
// the named one or one of its sub-entities. Without a model at hand (no
// sending context with a coordinator) only the exact entity name qualifies.
QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> managedObjectsOfEntity(
    const platform::Notification& notification, const QString& entityName);
// Objects whose entity is kind of at least one listed entity; an empty list
// gives the empty set.
QMCOREMODEL_EXPORT QSet<platform::ManagedObject*> managedObjectsOfEntities(
    const platform::Notification& notification, const QStringList& entityNames);
QMCOREMODEL_EXPORT bool containsManagedObjectsOfEntity(
    const platform::Notification& notification, const QString& entityName);
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> managedObjectIDsOfEntity(
    const platform::Notification& notification, const QString& entityName);

// Class-based kind tests over the object union: instances of T or of a
// subclass of T.
template <typename T> QSet<T*> managedObjectsOfType(const platform::Notification& notification)
{
    const QList<T*> typed = objectsAs<T>(managedObjects(notification));
    return QSet<T*>(typed.begin(), typed.end());
}

// Objects that are instances of at least one of Ts; with no Ts, the empty set.
template <typename... Ts>
QSet<platform::ManagedObject*> managedObjectsOfTypes(const platform::Notification& notification)
{
    QSet<platform::ManagedObject*> result;
    if constexpr (sizeof...(Ts) > 0) {
        for (platform::ManagedObject* object : managedObjects(notification)) {
            if ((dynamic_cast<Ts*>(object) || ...))
                result.insert(object);
        }
    }
    return result;
}

template <typename T> bool containsManagedObjectsOfType(const platform::Notification& notification)
{
    for (platform::ManagedObject* object : managedObjects(notification)) {
        if (dynamic_cast<T*>(object))
            return true;
    }
    return false;
}

// Whether `entity` (by name, through `context`'s model when there is one) is
// `kindName` or one of its sub-entities.
QMCOREMODEL_EXPORT bool QMEntityIsKindOf(
    const platform::ManagedObjectContext* context, const QString& entity, const QString& kindName);
