// Reading which stored objects, by kind, a context notification concerns.
#include "core/model/Store/QMChangeNotification.h"

#include "platform/objectstore/model/EntityDescription.h"

using platform::ManagedObject;
using platform::ManagedObjectContext;
using platform::ManagedObjectID;
using platform::Notification;

namespace {

// One entry under a key: an object, or an ID still to be resolved.
struct Listed {
    // Null when the notification listed only an ID. objectsUnder then has to look the object up,
    // while idsUnder never needs it.
    ManagedObject* object = nullptr;
    // Filled in for both forms, so idsUnder can read it without asking whether an object or an ID
    // was listed.
    ManagedObjectID id;
};

// Brings both list forms a key may hold into one, in the order listed. Duplicates are kept here;
// objectsUnder and idsUnder each remove them in their own way.
QList<Listed> listedUnder(const Notification& notification, const QString& key)
{
    QList<Listed> listed;
    const QVariant value = notification.userInfo.value(key);
    if (!value.isValid())
        return listed;
    // The exact type is compared as well, because being convertible does not tell what the variant
    // really holds.
    if (value.canConvert<QList<ManagedObject*>>() && value.metaType() == QMetaType::fromType<QList<ManagedObject*>>()) {
        for (ManagedObject* object : value.value<QList<ManagedObject*>>()) {
            if (object)
                listed.append({ object, object->objectID() });
        }
        return listed;
    }
    // Only a real QVariantList goes on. A QStringList, for example, would also convert through
    // toList(), but it reads as empty here.
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return listed;
    for (const QVariant& element : value.toList()) {
        // Each element is judged by its own type, so one list may mix objects and IDs. Null
        // objects, invalid IDs and elements of other types are skipped without ending the loop.
        if (element.metaType() == QMetaType::fromType<ManagedObject*>()) {
            if (ManagedObject* object = element.value<ManagedObject*>())
                listed.append({ object, object->objectID() });
        } else if (element.metaType() == QMetaType::fromType<ManagedObjectID>()) {
            const ManagedObjectID id = element.value<ManagedObjectID>();
            if (id.isValid())
                listed.append({ nullptr, id });
        }
    }
    return listed;
}

// Listed objects are taken as they are, and only bare IDs go through the sending context. The set
// has no order and holds an object once, even when it is listed both directly and by ID.
QSet<ManagedObject*> objectsUnder(const Notification& notification, const QString& key)
{
    QSet<ManagedObject*> objects;
    ManagedObjectContext* context = nullptr;
    // A separate flag is needed because null is also a possible outcome of the lookup. The context
    // is looked up at most once, and not at all when the key lists objects only.
    bool contextLooked = false;
    for (const Listed& entry : listedUnder(notification, key)) {
        if (entry.object) {
            objects.insert(entry.object);
            continue;
        }
        if (!contextLooked) {
            context = managedObjectContext(notification);
            contextLooked = true;
        }
        // Without a context this ID is dropped, but the loop goes on, since later entries may
        // still be objects.
        if (!context)
            continue;
        // An ID with no registered object adds nothing, so this set can be smaller than the list
        // idsUnder gives for the same key.
        if (ManagedObject* object = context->objectRegisteredForID(entry.id))
            objects.insert(object);
    }
    return objects;
}

// Walks the keys in the order given and keeps the first occurrence of each ID. With A, B under the
// first key and B, C under the second, the result is A, B, C.
QList<ManagedObjectID> idsUnder(const Notification& notification, const QStringList& keys)
{
    QList<ManagedObjectID> ids;
    // Kept beside the list because the list preserves the order, while the set answers quickly
    // whether an ID was already taken.
    QSet<ManagedObjectID> seen;
    for (const QString& key : keys) {
        for (const Listed& entry : listedUnder(notification, key)) {
            if (!seen.contains(entry.id)) {
                seen.insert(entry.id);
                ids.append(entry.id);
            }
        }
    }
    return ids;
}

// The order of the keys here decides the order of the IDs managedObjectIDs returns. The list is
// built on the first call and shared by later ones, hence the const reference.
const QStringList& allKeys()
{
    static const QStringList keys { platform::NSInsertedObjectsKey, platform::NSUpdatedObjectsKey,
        platform::NSDeletedObjectsKey, platform::NSRefreshedObjectsKey };
    return keys;
}

// Falls back to the name stored in the object's ID when the object has no entity description. The
// object must not be null.
QString entityNameOf(ManagedObject* object)
{
    return object->entity() ? object->entity()->name() : object->objectID().entityName();
}

} // namespace

bool QMEntityIsKindOf(const ManagedObjectContext* context, const QString& entity, const QString& kindName)
{
    // Tested before the context is looked at, so an exact match holds even with a null context, no
    // coordinator, or a name the model does not have.
    if (entity == kindName)
        return true;
    if (!context || !context->persistentStoreCoordinator())
        return false;
    const platform::ManagedObjectModel& model = context->persistentStoreCoordinator()->managedObjectModel();
    // Either lookup may come back null for a name the model lacks; the test below then gives false
    // instead of following the pointer.
    const platform::EntityDescription* described = model.entityNamed(entity);
    const platform::EntityDescription* kind = model.entityNamed(kindName);
    // The direction matters: a sub-entity is a kind of its parent, but the parent is not a kind of
    // its sub-entity.
    return described && kind && described->isKindOfEntity(kind);
}

ManagedObjectContext* managedObjectContext(const Notification& notification)
{
    if (!notification.object)
        return nullptr;
    // Only contexts post these names, so the sender's type is known.
    if (notification.name != platform::ManagedObjectContextDidSaveNotification
        && notification.name != platform::ManagedObjectContextWillSaveNotification
        && notification.name != platform::ManagedObjectContextObjectsDidChangeNotification)
        return nullptr;
    // The sender is stored as an untyped pointer and this cast checks nothing at run time, so the
    // test of the name has to come first. Constness is dropped because callers look up registered
    // objects through the result.
    return const_cast<ManagedObjectContext*>(static_cast<const ManagedObjectContext*>(notification.object));
}

QSet<ManagedObject*> insertedManagedObjects(const Notification& notification)
{
    return objectsUnder(notification, platform::NSInsertedObjectsKey);
}

QSet<ManagedObject*> updatedManagedObjects(const Notification& notification)
{
    return objectsUnder(notification, platform::NSUpdatedObjectsKey);
}

QSet<ManagedObject*> deletedManagedObjects(const Notification& notification)
{
    return objectsUnder(notification, platform::NSDeletedObjectsKey);
}

QSet<ManagedObject*> refreshedManagedObjects(const Notification& notification)
{
    return objectsUnder(notification, platform::NSRefreshedObjectsKey);
}

QSet<ManagedObject*> managedObjects(const Notification& notification)
{
    // Each of the four calls reads its own key and resolves its own IDs. The union has no order;
    // managedObjectIDs is the one to use when order matters.
    QSet<ManagedObject*> all = insertedManagedObjects(notification);
    all.unite(updatedManagedObjects(notification));
    all.unite(deletedManagedObjects(notification));
    all.unite(refreshedManagedObjects(notification));
    return all;
}

QList<ManagedObjectID> insertedObjectIDs(const Notification& notification)
{
    return idsUnder(notification, { platform::NSInsertedObjectsKey });
}

QList<ManagedObjectID> updatedObjectIDs(const Notification& notification)
{
    return idsUnder(notification, { platform::NSUpdatedObjectsKey });
}

QList<ManagedObjectID> deletedObjectIDs(const Notification& notification)
{
    return idsUnder(notification, { platform::NSDeletedObjectsKey });
}

QList<ManagedObjectID> refreshedObjectIDs(const Notification& notification)
{
    return idsUnder(notification, { platform::NSRefreshedObjectsKey });
}

QList<ManagedObjectID> managedObjectIDs(const Notification& notification)
{
    return idsUnder(notification, allKeys());
}

QSet<ManagedObject*> managedObjectsOfEntities(const Notification& notification, const QStringList& entityNames)
{
    QSet<ManagedObject*> result;
    // Returns before any ID is resolved, so an empty list costs no lookup in the context.
    if (entityNames.isEmpty())
        return result;
    const ManagedObjectContext* context = managedObjectContext(notification);
    for (ManagedObject* object : managedObjects(notification)) {
        const QString entity = entityNameOf(object);
        for (const QString& kind : entityNames) {
            if (QMEntityIsKindOf(context, entity, kind)) {
                result.insert(object);
                // One matching name is enough, so the remaining names are not tested for this
                // object.
                break;
            }
        }
    }
    return result;
}

QSet<ManagedObject*> managedObjectsOfEntity(const Notification& notification, const QString& entityName)
{
    return managedObjectsOfEntities(notification, { entityName });
}

// Only objects that could be resolved count. A did-save that merely lists the ID of a deleted
// object of this entity gives false here, while managedObjectIDsOfEntity still returns that ID.
bool containsManagedObjectsOfEntity(const Notification& notification, const QString& entityName)
{
    const ManagedObjectContext* context = managedObjectContext(notification);
    for (ManagedObject* object : managedObjects(notification)) {
        if (QMEntityIsKindOf(context, entityNameOf(object), entityName))
            return true;
    }
    return false;
}

QList<ManagedObjectID> managedObjectIDsOfEntity(const Notification& notification, const QString& entityName)
{
    const ManagedObjectContext* context = managedObjectContext(notification);
    QList<ManagedObjectID> result;
    for (const ManagedObjectID& id : managedObjectIDs(notification)) {
        // The entity name is read from the ID itself, so no registered object is needed. The
        // context serves only to reach the model for the sub-entity test.
        if (QMEntityIsKindOf(context, id.entityName(), entityName))
            result.append(id);
    }
    return result;
}
