// The object context: its queue and perform blocks, the identity map, unsaved changes, fetches and
// saving in one transaction.
#include "platform/objectstore/context/ContextConfinementCheck.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/MergedChangeKeys.h"
#include "platform/objectstore/context/ContextLiveness.h"

#include "platform/objectstore/context/ManagedObjectContextChanges.h"
#include "platform/objectstore/context/WillSavePass.h"

#include "platform/foundation/UndoManager.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace platform {

namespace {

// Faults loaded together when one of a group fires: no smaller than any
// fetch batch size in use, so touching one object loads its whole batch.
constexpr qsizetype faultBatchSize = 1000;

// Whether a row read for `id` is that object's (rows name the store; IDs
// made without one may not).
bool isRowOf(const RowSnapshot& row, const ManagedObjectID& id)
{
    // A temporary ID is compared whole. A permanent one is matched by entity name and primary key
    // alone, so an ID without a store identifier still finds its row.
    if (id.isTemporaryID())
        return row.objectID == id;
    return row.objectID.primaryKey() == id.primaryKey() && row.objectID.entityName() == id.entityName();
}

// Every type other than MainQueue gets a serial queue, so the blocks of one context run one after
// another in either case.
DispatchQueue queueFor(ManagedObjectContextConcurrencyType type)
{
    if (type == ManagedObjectContextConcurrencyType::MainQueue)
        return DispatchQueue::main();
    return DispatchQueue::serial(QStringLiteral("ManagedObjectContext"));
}

} // namespace

ManagedObjectContext::ManagedObjectContext(ManagedObjectContextConcurrencyType type)
    : m_liveness(makeContextLiveness(this))
    , m_type(type)
    , m_queue(queueFor(type))
    , m_pending(std::make_unique<detail::PendingChanges>())
    , m_center(&NotificationCenter::defaultCenter())
{
}

ManagedObjectContext::~ManagedObjectContext()
{
    // Liveness ends before the objects are touched, so a block still waiting in the queue can no
    // longer lock the context and is dropped.
    endContextLiveness(*m_liveness);
    // This walks m_objects rather than m_registered because objects that were discarded earlier
    // are still owned here. The objects are destroyed after this body, and their destructors then
    // find a null context instead of one that is half gone.
    for (const auto& object : m_objects)
        object->m_context = nullptr;
}

void ManagedObjectContext::perform(std::function<void()> block)
{
    // The queued block pins the context while it runs, so a destruction on
    // another thread waits for it; a block whose context was destroyed
    // before it started is dropped.
    m_queue.async([ref = weakRef(), block = std::move(block)] {
        if (WeakRef::Lock context = ref.lock())
            context->runBlock(block);
    });
}

void ManagedObjectContext::performAndWait(const std::function<void()>& block)
{
    // The block is captured by reference and the context without a weak reference, which holds
    // only because the caller waits here until the block has run.
    m_queue.syncReentrant([this, &block] { runBlock(block); });
}

// Takes ownership for the life of the context: m_objects keeps the object even after it is
// unregistered, which is what keeps discarded pointers valid. The object's m_id must be set before
// the call, since it becomes the key in m_registered.
ManagedObject* ManagedObjectContext::registerObject(std::unique_ptr<ManagedObject> object)
{
    ManagedObject* raw = object.get();
    raw->m_context = this;
    m_registered.insert(raw->m_id, raw);
    m_objects.push_back(std::move(object));
    return raw;
}

void ManagedObjectContext::unregister(ManagedObject* object)
{
    // This costs a pass over all registered objects even for one object, so several that leave
    // together should go through unregisterObjects in one set.
    unregisterObjects(QSet<ManagedObject*> { object });
}

void ManagedObjectContext::unregisterObjects(const QSet<ManagedObject*>& objects)
{
    // With an undo manager the discarded inserts keep their values, since an undo may register
    // them again.
    unregisterObjects(objects, m_undoManager != nullptr);
}

void ManagedObjectContext::unregisterObjects(const QSet<ManagedObject*>& objects, bool keepValues)
{
    if (objects.isEmpty())
        return;
    const auto gone = [&objects](ManagedObject* o) { return objects.contains(o); };
    // Registered objects must not keep pointing at them: one pass over the
    // context however many objects leave it.
    for (ManagedObject* other : std::as_const(m_registered)) {
        if (objects.contains(other))
            continue;
        // The pointers are erased directly and not through unlink, so the objects that stay record
        // no change for a partner that left the context.
        for (auto it = other->m_toOne.begin(); it != other->m_toOne.end();) {
            if (objects.contains(it.value()))
                it = other->m_toOne.erase(it);
            else
                ++it;
        }
        for (QList<ManagedObject*>& members : other->m_toMany)
            members.removeIf(gone);
        for (QList<ManagedObject*>& members : other->m_unloadedAdded)
            members.removeIf(gone);
        for (QSet<ManagedObject*>& members : other->m_unloadedRemoved)
            members.removeIf(gone);
    }
    m_inserted.removeIf([&](ManagedObject* o) {
        if (!gone(o))
            return false;
        unlistedInserted(o);
        return true;
    });
    m_deleted.removeIf(gone);
    for (ManagedObject* object : objects) {
        m_registered.remove(object->m_id);
        m_changed.remove(object);
        object->m_context = nullptr;
        // Only the relationships are emptied here. The attribute values stay for now, because the
        // event that reports the discard comes later and its observers may still read them.
        object->m_toOne.clear();
        object->m_toMany.clear();
        object->m_unloadedAdded.clear();
        object->m_unloadedRemoved.clear();
        // m_inserted stays set on an object that left; isInserted() answers false for it because
        // the context is null. The flag picks out the objects that were not saved, whose values
        // releaseDiscardedInserts gives back later. Other objects keep their last values.
        if (!keepValues && object->m_inserted)
            m_discardedInserts.push_back(object);
    }
}

void ManagedObjectContext::releaseDiscardedInserts()
{
    for (ManagedObject* object : m_discardedInserts) {
        // An object that has a context again was registered anew after it was discarded, so its
        // values are in use and must stay.
        if (!object->m_context)
            object->releaseValues();
    }
    // Swapping with an empty vector also gives back the capacity, which clear() would keep after a
    // large discard.
    std::vector<ManagedObject*>().swap(m_discardedInserts);
}

// Looks the ID up as given: it makes no fault and does not fill in a missing store identifier as
// objectWithID does. Null means only that nothing is registered under this ID, not that the row is
// absent.
ManagedObject* ManagedObjectContext::objectRegisteredForID(const ManagedObjectID& objectID) const
{
    QM_CHECK_CONFINED("objectRegisteredForID");
    return m_registered.value(objectID);
}

ManagedObject* ManagedObjectContext::faultForID(
    const ManagedObjectID& id, const std::shared_ptr<QList<ManagedObjectID>>& group)
{
    // One look-up whether the object is known or not: a new key comes back
    // holding no object, and is taken out again if none can be made.
    ManagedObject*& registered = m_registered[id];
    if (registered)
        return registered;
    // Without a coordinator there is no model to find the entity in. A temporary ID names no
    // stored row, so a fault for one makes sense only with a parent context, which may hold the
    // inserted object.
    const EntityDescription* entity
        = !m_coordinator || (id.isTemporaryID() && !m_parent) ? nullptr : entityForFault(id.entityName());
    if (!entity || entity->isAbstract()) {
        m_registered.remove(id);
        return nullptr;
    }
    // `registered` refers to a slot inside m_registered, so nothing between the look-up and the
    // assignment below may add or remove entries. A factory or constructor that registered objects
    // here would leave the reference dangling.
    std::unique_ptr<ManagedObject> object = ManagedObject::makeForEntity(entity);
    object->m_id = id;
    object->m_fault = true;
    // Only a newly made fault takes the group. An object that was already registered returned
    // above and keeps the group it had.
    object->m_faultGroup = group;
    object->m_context = this;
    registered = object.get();
    m_objects.push_back(std::move(object));
    return registered;
}

// Remembers the last entity found, because faults tend to be made in runs of one entity, such as
// the members of a relationship. The caller must have checked that m_coordinator is set.
const EntityDescription* ManagedObjectContext::entityForFault(const QString& name)
{
    // IDs made by one store share their name's text, so the check is
    // usually a pointer comparison.
    if (m_faultEntity && (name.isSharedWith(m_faultEntityName) || name == m_faultEntityName))
        return m_faultEntity;
    const EntityDescription* entity = m_coordinator->managedObjectModel().entityNamed(name);
    // Only a name that was found is remembered; an unknown one is looked up again and leaves the
    // remembered entity in place.
    if (entity) {
        m_faultEntityName = name;
        m_faultEntity = entity;
    }
    return entity;
}

// Returns the registered object or a new fault without asking the store whether the row exists. A
// missing row shows only when the fault fires; existingObjectWithID checks at once.
ManagedObject* ManagedObjectContext::objectWithID(const ManagedObjectID& objectID)
{
    QM_CHECK_CONFINED("objectWithID");
    if (!objectID.isValid())
        return nullptr;
    ManagedObjectID id = objectID;
    // IDs made without a store name the only store; register them as the
    // store hands them out so each object has one entry.
    if (m_coordinator && !id.isTemporaryID() && id.storeIdentifier().isEmpty()) {
        const QList<std::shared_ptr<PersistentStore>> stores = m_coordinator->persistentStores();
        // With two or more stores the right one cannot be told from the ID, so it is then
        // registered as it came.
        if (stores.size() == 1)
            id = ManagedObjectID::permanent(id.entityName(), id.primaryKey(), stores.first()->identifier());
    }
    return faultForID(id, nullptr);
}

QMResult<ManagedObject*> ManagedObjectContext::existingObjectWithID(const ManagedObjectID& objectID)
{
    QM_CHECK_CONFINED("existingObjectWithID");
    const auto missing = [&] {
        return persistentStoreError(
            NSManagedObjectReferentialIntegrityError, QStringLiteral("%1 does not exist").arg(objectID.description()));
    };
    ManagedObject* object = objectWithID(objectID);
    // An object marked deleted counts as missing even though its row is still stored until the
    // deletion is saved.
    if (!object || object->m_deleted)
        return missing();
    // Inserted and loaded objects are answered from memory, without checking that the row is still
    // there.
    if (object->m_inserted || !object->m_fault)
        return object;
    // Only this object's row is read. The others of its fault group stay faults, unlike when
    // fulfillFault loads it.
    QMResult<QList<RowSnapshot>> rows = rowsFor({ object->m_id });
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return missing();
    applySnapshot(object, rows->first(), false);
    object->awakeFromFetch();
    return object;
}

// Keeps the order and the duplicates of `ids`, and leaves out those that are invalid, deleted or
// without a row. The faults among them are loaded in batches, so 2500 faults take three queries of
// 1000, 1000 and 500 rows.
QList<ManagedObject*> ManagedObjectContext::existingObjectsWithIDs(const QList<ManagedObjectID>& ids)
{
    QM_CHECK_CONFINED("existingObjectsWithIDs");
    QList<ManagedObject*> objects;
    QList<ManagedObject*> faults;
    for (const ManagedObjectID& id : ids) {
        ManagedObject* object = objectWithID(id);
        if (!object || object->m_deleted)
            continue;
        objects.append(object);
        if (object->m_fault && !object->m_inserted)
            faults.append(object);
    }
    QSet<ManagedObject*> missing;
    QList<ManagedObject*> loaded;
    for (qsizetype first = 0; first < faults.size(); first += faultBatchSize) {
        const QList<ManagedObject*> batch = faults.mid(first, faultBatchSize);
        QList<ManagedObjectID> batchIDs;
        batchIDs.reserve(batch.size());
        for (ManagedObject* o : batch)
            batchIDs.append(o->m_id);
        QMResult<QList<RowSnapshot>> rows = rowsFor(batchIDs);
        if (!rows) {
            qWarning().noquote() << "could not load" << batchIDs.size() << "rows:" << rows.error().description();
            // A failed query drops the objects of its own batch from the result; the loop goes on
            // with the next batch.
            missing.unite(QSet<ManagedObject*>(batch.begin(), batch.end()));
            continue;
        }
        // Rows come back in the order asked for, without missing ones.
        qsizetype next = 0;
        for (ManagedObject* o : batch) {
            // Objects and rows are walked side by side. For objects A, B, C and rows A, C, A takes
            // the first row, B does not match row C and is missing, and C then takes it, since
            // `next` moved only on a match.
            if (next < rows->size() && isRowOf(rows->at(next), o->m_id)) {
                if (o->m_fault) {
                    applySnapshot(o, rows->at(next), false);
                    loaded.append(o);
                }
                ++next;
            } else if (o->m_fault) {
                missing.insert(o);
            }
        }
    }
    // The callbacks wait until the rows of all batches are in place, so one that reads another
    // object of the list finds its values instead of firing a fault.
    for (ManagedObject* o : std::as_const(loaded))
        o->awakeFromFetch();
    if (!missing.isEmpty())
        objects.removeIf([&](ManagedObject* o) { return missing.contains(o); });
    return objects;
}

void ManagedObjectContext::refaultUnchangedObjects(const QList<ManagedObject*>& objects)
{
    QM_CHECK_CONFINED("refaultUnchangedObjects");
    for (ManagedObject* object : objects) {
        // turnIntoFault drops unsaved state without asking, so objects with changes are passed
        // over here. The look-up in m_registered also passes over an object that is no longer the
        // one registered for its ID.
        if (!object || object->m_context != this || object->m_fault || object->m_inserted || object->m_deleted
            || object->hasChanges() || m_registered.value(object->m_id) != object)
            continue;
        turnIntoFault(object);
        // Read again alone when touched: a group it was made in (a to-many
        // read, a fetch) would bring back the others it let go of too.
        object->m_faultGroup.reset();
    }
}

// Loads the values of a fault together with up to 999 other faults of its group. It leaves
// `object` loaded or empty, but no longer a fault, so the read or write that called it can go on.
void ManagedObjectContext::fulfillFault(ManagedObject* object)
{
    QM_CHECK_CONFINED("fire a fault");
    // The object and the faults after it in its group (then those before
    // it), so objects touched in group order load a batch at a time.
    QList<ManagedObject*> batch { object };
    if (const std::shared_ptr<QList<ManagedObjectID>> group = object->m_faultGroup) {
        const qsizetype size = group->size();
        // indexOf gives -1 when the object is not in its group, and the walk then starts at the
        // front.
        const qsizetype at = std::max<qsizetype>(group->indexOf(object->m_id), 0);
        // The walk wraps round the end of the group. With 2500 faults and the object at 2000, it
        // takes 2001 to 2499 and then 0 to 499, which with the object itself makes 1000.
        for (qsizetype n = 0; n < size && batch.size() < faultBatchSize; ++n) {
            // IDs whose objects have left the context find nothing and are skipped, so the group
            // need not be kept up to date.
            ManagedObject* other = m_registered.value(group->at((at + n) % size));
            if (other && other != object && other->m_fault)
                batch.append(other);
        }
    }
    QList<ManagedObjectID> ids;
    ids.reserve(batch.size());
    for (ManagedObject* o : std::as_const(batch))
        ids.append(o->m_id);
    QMResult<QList<RowSnapshot>> rows = rowsFor(ids);
    QList<ManagedObject*> loaded;
    if (!rows) {
        qWarning().noquote() << "could not load" << object->m_id.description() << ":" << rows.error().description();
    } else if (batch.size() == 1) {
        if (!rows->isEmpty() && isRowOf(rows->first(), object->m_id)) {
            applySnapshot(object, rows->first(), false);
            loaded.append(object);
        }
    } else {
        // Rows come back in the order asked for, without missing ones.
        qsizetype next = 0;
        for (ManagedObject* o : std::as_const(batch)) {
            if (next >= rows->size())
                break;
            // An object without a row is passed over and `next` stays, so the row is compared with
            // the next object.
            if (!isRowOf(rows->at(next), o->m_id))
                continue;
            if (o->m_fault) {
                applySnapshot(o, rows->at(next), false);
                loaded.append(o);
            }
            ++next;
        }
    }
    if (object->m_fault) {
        // The row is gone: the object reads as empty rather than failing.
        qWarning().noquote() << "fault for" << object->m_id.description() << "names no row";
        // Clearing the flag keeps each later read from asking the store again. Only the object
        // that was touched is settled this way; others of the batch without a row stay faults and
        // are tried when they are touched themselves.
        object->m_fault = false;
    }
    // Called after all rows are applied, so a callback may read other objects of the batch without
    // a further query.
    for (ManagedObject* o : loaded)
        o->awakeFromFetch();
}

// Makes `snapshot` the saved state of the object and loads its values from it. With keepChanges,
// the properties changed here are laid over the new values again, so they still count as unsaved.
void ManagedObjectContext::applySnapshot(ManagedObject* object, const RowSnapshot& snapshot, bool keepChanges)
{
    const EntityDescription* entity = object->m_entity;
    // Must be taken before anything below changes: changedValues compares against m_committed,
    // which is about to be replaced. It gives relationships as IDs, so the pointers are kept apart
    // in the copies that follow.
    const QVariantMap local = keepChanges ? object->changedValues() : QVariantMap();
    // Copies share storage with the object until it changes below.
    const PropertyValues localValues = keepChanges ? object->m_values : PropertyValues();
    const KeyedValues<ManagedObject*> localToOne = keepChanges ? object->m_toOne : KeyedValues<ManagedObject*>();
    const RelationshipLists<QList<ManagedObject*>> localToMany
        = keepChanges ? object->m_toMany : RelationshipLists<QList<ManagedObject*>>();

    object->m_fault = false;
    object->m_version = snapshot.version;
    ++object->m_valueChanges;
    object->m_committed = snapshot.values;
    object->m_toOne.clear();
    object->m_toMany.clear();
    object->m_committedToMany.clear();
    // When changes are kept, partners linked or unlinked on a relationship that is not loaded are
    // unsaved changes too, and must stay until it loads and they are folded in.
    if (!keepChanges) {
        object->m_unloadedAdded.clear();
        object->m_unloadedRemoved.clear();
    }
    const std::shared_ptr<const PropertyKeys>& keys = entity->propertyKeys();
    const QList<const AttributeDescription*>& attributes = entity->attributes();
    if (object->m_values.isEmpty()) {
        // Shared with the snapshot rather than copied key by key; its to-one
        // entries are never read from here (relationships are looked up first).
        object->m_values = snapshot.values;
    } else {
        // An object that already holds values is filled slot by slot, so that its transient
        // attributes, which are not taken from the row, keep their values.
        for (qsizetype i = 0; i < attributes.size(); ++i) {
            if (!attributes.at(i)->isTransient())
                object->m_values.setForSlot(keys, i, snapshot.values.valueForSlot(keys, i));
        }
    }
    const QList<const RelationshipDescription*>& relationships = entity->relationships();
    for (qsizetype i = 0; i < relationships.size(); ++i) {
        if (relationships.at(i)->isToMany())
            continue;
        // Relationship slots follow those of the attributes: with 5 attributes, the relationship
        // at index 2 has slot 7.
        const qsizetype slot = attributes.size() + i;
        const ManagedObjectID id = snapshot.values.valueForSlot(keys, slot).value<ManagedObjectID>();
        // The target is made a fault outside any group, so this reads no further row. An invalid
        // ID leaves the slot without an entry, which reads as null.
        if (ManagedObject* target = id.isValid() ? faultForID(id, nullptr) : nullptr)
            object->m_toOne.setForSlot(keys, slot, target);
    }
    for (auto it = local.begin(); it != local.end(); ++it) {
        const RelationshipDescription* r = entity->relationshipNamed(it.key());
        if (!r) {
            object->m_values.insert(it.key(), localValues.value(it.key()));
        } else if (!r->isToMany()) {
            // A null here is itself a change: the relationship was cleared locally, so the target
            // just set from the row has to go again.
            if (ManagedObject* target = localToOne.value(it.key()))
                object->m_toOne.insert(it.key(), target);
            else
                object->m_toOne.remove(it.key());
        } else {
            // The saved members are read again because m_committedToMany was cleared above, and
            // without them the kept list would have nothing to be compared with.
            QMResult<QList<ManagedObjectID>> saved = destinationIDs(object->m_id, r->name());
            object->m_committedToMany.insert(r->name(), saved.valueOr({}));
            object->m_toMany.insert(r->name(), localToMany.value(it.key()));
        }
    }
}

// Drops the values and all unsaved changes without recording them; callers check or report what is
// lost. m_deleted is left alone, so a caller that brings back a deleted object clears it itself.
// The fault group stays too, so firing may load others along with it.
void ManagedObjectContext::turnIntoFault(ManagedObject* object)
{
    // Released, not cleared: a cleared list keeps its room, and one shared
    // with the row it was read from takes new room of the same size.
    object->m_values.release();
    // Anything an entity class worked out from the old values is outdated from here on, even if
    // the row later turns out to hold the same ones.
    ++object->m_valueChanges;
    object->m_toOne.release();
    object->m_toMany.release();
    object->m_committed.release();
    object->m_committedToMany.release();
    object->m_unloadedAdded.release();
    object->m_unloadedRemoved.release();
    object->m_fault = true;
    // This alters m_changed, so a caller must not be iterating over that set; rollback works on a
    // copy.
    m_changed.remove(object);
    object->didTurnIntoFault();
}

QList<ManagedObject*> ManagedObjectContext::loadToMany(
    ManagedObject* object, const RelationshipDescription* relationship)
{
    // An object with a temporary ID and no parent context has nothing stored anywhere, so it has
    // no saved members.
    if (!m_coordinator || (object->m_id.isTemporaryID() && !m_parent))
        return {};
    QMResult<QList<ManagedObjectID>> ids = destinationIDs(object->m_id, relationship->name());
    if (!ids) {
        qWarning().noquote() << "could not load" << relationship->name() << "of" << object->m_id.description() << ":"
                             << ids.error().description();
        return {};
    }
    // The new faults share one group, so reading a value of the first member loads the others with
    // it rather than one by one.
    auto group = std::make_shared<QList<ManagedObjectID>>(*ids);
    QList<ManagedObject*> members;
    for (const ManagedObjectID& id : *ids) {
        // Members deleted in this context but not yet saved are still in the store's list, so they
        // are left out here.
        if (ManagedObject* member = faultForID(id, group); member && !member->m_deleted)
            members.append(member);
    }
    return members;
}

// Loads one to-many relationship for many objects with one query for the member IDs, where
// loadToMany would need one for each object. The members come as faults, and objects that do not
// qualify are skipped.
QMStatus ManagedObjectContext::loadToManyOfObjects(const QList<ManagedObject*>& objects, const QString& relationship)
{
    QM_CHECK_CONFINED("loadToManyOfObjects");
    // A context with a parent loads nothing ahead; the members are then read object by object when
    // they are asked for.
    if (!m_coordinator || m_parent)
        return {};
    QList<ManagedObject*> unloaded;
    QList<ManagedObjectID> sources;
    for (ManagedObject* object : objects) {
        if (!object || object->m_context != this || object->m_inserted || object->m_deleted
            || object->m_id.isTemporaryID())
            continue;
        const RelationshipDescription* r = object->m_entity->relationshipNamed(relationship);
        if (!r || !r->isToMany())
            continue;
        // The object's own row has to come first. Firing the fault later would go through
        // applySnapshot, which clears m_toMany, and the members adopted below would be lost.
        object->fireFault();
        if (!object->isUnloadedToMany(r))
            continue;
        unloaded.append(object);
        sources.append(object->m_id);
    }
    if (unloaded.isEmpty())
        return {};
    const StoreReadScope scope(m_readsOnSideConnection);
    QMResult<QHash<ManagedObjectID, QList<ManagedObjectID>>> members
        = m_coordinator->destinationObjectIDsOfSources(sources, relationship);
    if (!members)
        return members.error();
    // One fault group for every member (each once: a member of a
    // many-to-many may belong to several of the objects).
    auto group = std::make_shared<QList<ManagedObjectID>>();
    QSet<ManagedObjectID> grouped;
    for (const QList<ManagedObjectID>& ids : std::as_const(*members)) {
        for (const ManagedObjectID& id : ids) {
            if (!grouped.contains(id)) {
                grouped.insert(id);
                group->append(id);
            }
        }
    }
    for (ManagedObject* object : std::as_const(unloaded)) {
        QList<ManagedObject*> loaded;
        // An object without members is not in the result and gets an empty list. That is adopted
        // as well, so the relationship counts as loaded and is not asked for again.
        for (const ManagedObjectID& id : members->value(object->m_id)) {
            if (ManagedObject* member = faultForID(id, group); member && !member->m_deleted)
                loaded.append(member);
        }
        object->adoptLoadedMembers(object->m_entity->relationshipNamed(relationship), std::move(loaded));
    }
    return {};
}

void ManagedObjectContext::objectDidChange(ManagedObject* object)
{
    ++m_changeCount;
    detail::noteChangedInWillSavePass(this, object);
    // Inserted and deleted objects have lists of their own. m_changed only collects candidates: an
    // object set back to its saved value stays in it, which is why hasChanges and updatedObjects
    // ask isUpdated().
    if (!object->m_inserted && !object->m_deleted)
        m_changed.insert(object);
}

ManagedObject* ManagedObjectContext::insertNewObjectForEntityForName(const QString& entityName)
{
    return insertNewObject(entityName, true);
}

// Makes an object with a temporary ID and registers it as inserted. `defaults` and `awake` can be
// turned off for a caller that supplies the values itself. Null is returned without a coordinator
// and for an unknown or abstract entity.
ManagedObject* ManagedObjectContext::insertNewObject(const QString& entityName, bool awake, bool defaults)
{
    QM_CHECK_CONFINED("insert an object");
    if (!m_coordinator)
        return nullptr;
    const EntityDescription* entity = m_coordinator->managedObjectModel().entityNamed(entityName);
    if (!entity || entity->isAbstract())
        return nullptr;
    std::unique_ptr<ManagedObject> object = ManagedObject::makeForEntity(entity);
    object->m_id = ManagedObjectID::temporary(entity->name());
    object->m_inserted = true;
    const QList<const AttributeDescription*>& attributes = entity->attributes();
    for (qsizetype i = 0; defaults && i < attributes.size(); ++i) {
        // Defaults go straight into m_values while the object has no context yet, so they are not
        // reported as changes of single keys.
        if (attributes.at(i)->defaultValue().isValid())
            object->m_values.setForSlot(entity->propertyKeys(), i, attributes.at(i)->defaultValue());
    }
    ManagedObject* raw = registerObject(std::move(object));
    listInserted(raw);
    ++m_changeCount;
    detail::noteChangedInWillSavePass(this, raw);
    noteInserted(raw, true);
    // Called last, when the object is registered, listed and noted as inserted, so the callback
    // can set values and link it to other objects.
    if (awake)
        raw->awakeFromInsert();
    return raw;
}

void ManagedObjectContext::deleteObject(ManagedObject* object)
{
    QM_CHECK_CONFINED("deleteObject");
    // The test of m_deleted also ends cascades that lead back to an object already being deleted.
    if (!object || object->m_context != this || object->m_deleted)
        return;
    // The values must be loaded before the delete rules apply, because those read m_toOne directly
    // and would find nothing in a fault.
    object->fireFault();
    noteWillDelete(object);
    // Set before the delete rules run, so that a cascade from A to B and back to A stops at the
    // check above instead of recursing without end.
    object->m_deleted = true;
    ++m_changeCount;
    detail::noteChangedInWillSavePass(this, object);
    object->prepareForDeletion();
    applyDeleteRules(object);
    // Recorded last so that undoing brings the object back before its
    // relationships.
    if (m_undoManager)
        recordUndo({ detail::UndoRecord::Deleted, object, {}, {}, nullptr, -1 });
    // An insert that was not saved has no row to delete, so it leaves the context at once and does
    // not appear in deletedObjects().
    if (object->m_inserted) {
        unregister(object);
        return;
    }
    m_changed.remove(object);
    // Cascaded objects finish their own deleteObject first. If A cascades to B and both are saved,
    // the list holds B before A.
    m_deleted.append(object);
}

void ManagedObjectContext::applyDeleteRules(ManagedObject* object)
{
    for (const RelationshipDescription* r : object->m_entity->relationships()) {
        // Under the other delete rules the relationship is left as it is here.
        if (r->deleteRule() != DeleteRule::Nullify && r->deleteRule() != DeleteRule::Cascade)
            continue;
        // A copy is needed, as unlink below takes members out of the very list that members()
        // refers to.
        QList<ManagedObject*> related;
        if (r->isToMany())
            related = object->members(r);
        else if (ManagedObject* target = object->m_toOne.value(r->name()))
            related.append(target);
        for (ManagedObject* other : related) {
            // The link goes before the cascade, so the related object no longer refers to this one
            // when its own delete rules run.
            ManagedObject::unlink(object, r, other);
            if (r->deleteRule() == DeleteRule::Cascade)
                deleteObject(other);
        }
    }
}

bool ManagedObjectContext::hasChanges() const
{
    QM_CHECK_CONFINED("hasChanges");
    if (!m_inserted.isEmpty() || !m_deleted.isEmpty())
        return true;
    for (ManagedObject* o : m_changed) {
        if (o->isUpdated())
            return true;
    }
    return false;
}

QList<ManagedObject*> ManagedObjectContext::insertedObjects() const
{
    QM_CHECK_CONFINED("insertedObjects");
    return m_inserted;
}

QList<ManagedObject*> ManagedObjectContext::updatedObjects() const
{
    QM_CHECK_CONFINED("updatedObjects");
    QList<ManagedObject*> updated;
    for (ManagedObject* o : m_changed) {
        if (o->isUpdated())
            updated.append(o);
    }
    // m_changed has no order of its own; sorting by ID gives callers the same order each time for
    // the same objects.
    std::sort(updated.begin(), updated.end(),
        [](const ManagedObject* a, const ManagedObject* b) { return a->m_id < b->m_id; });
    return updated;
}

QList<ManagedObject*> ManagedObjectContext::deletedObjects() const
{
    QM_CHECK_CONFINED("deletedObjects");
    return m_deleted;
}

QList<ManagedObject*> ManagedObjectContext::registeredObjects() const
{
    QM_CHECK_CONFINED("registeredObjects");
    return m_registered.values();
}

void ManagedObjectContext::rollback()
{
    QM_CHECK_CONFINED("rollback");
    // Both lists are copied first, since turnIntoFault and unregisterObjects take entries out of
    // the originals while these are walked.
    const QList<ManagedObject*> inserted = m_inserted;
    QList<ManagedObject*> touched = m_changed.values();
    touched += m_deleted;
    for (ManagedObject* o : touched) {
        o->m_deleted = false;
        turnIntoFault(o);
    }
    // A second loop, so that a callback that looks at other objects finds them all rolled back and
    // none still holding discarded values.
    for (ManagedObject* o : touched)
        o->awakeFromSnapshotEvents(ManagedObject::SnapshotEventRollback);
    m_deleted.clear();
    m_changed.clear();
    // Nothing brings them back: the undo manager's actions go too.
    unregisterObjects(QSet<ManagedObject*>(inserted.begin(), inserted.end()), false);
    ++m_changeCount;
    // This has to come before m_pending is filled below, or the report of the rollback itself
    // would be thrown away with the old changes.
    discardPendingChanges();
    // Lists and tables that showed the discarded inserts or the changed
    // values follow: the inserts are gone, the rest reads its saved values.
    for (ManagedObject* o : inserted)
        m_pending->deleted.append(o->m_id);
    for (ManagedObject* o : std::as_const(touched)) {
        // Callbacks have run in between, so an object is reported only if it is still in this
        // context and not listed already.
        if (o->m_context == this && !m_pending->refreshed.contains(o))
            m_pending->refreshed.append(o);
    }
    if (!m_pending->isEmpty())
        scheduleEventEnd();
}

void ManagedObjectContext::reset()
{
    QM_CHECK_CONFINED("reset");
    // Nothing brings unsaved inserts back: the undo manager's actions go too.
    for (ManagedObject* o : std::as_const(m_registered)) {
        o->m_context = nullptr;
        o->m_toOne.clear();
        o->m_toMany.clear();
        o->m_unloadedAdded.clear();
        o->m_unloadedRemoved.clear();
        if (o->m_inserted)
            m_discardedInserts.push_back(o);
    }
    m_registered.clear();
    clearInserted();
    m_changed.clear();
    m_deleted.clear();
    ++m_changeCount;
    discardPendingChanges();
}

// Unlike reset, this frees the objects themselves, so any ManagedObject pointer taken from this
// context before the call is dangling afterwards.
void ManagedObjectContext::resetDestroyingObjects()
{
    QM_CHECK_CONFINED("resetDestroyingObjects");
    Q_ASSERT_X(!m_posting, "resetDestroyingObjects", "observers of the event still read its objects");
    reset();
    // Discarded inserts are among them; the event that would release their
    // values was discarded with the pending changes.
    std::vector<ManagedObject*>().swap(m_discardedInserts);
    std::vector<std::unique_ptr<ManagedObject>>().swap(m_objects);
    QHash<ManagedObjectID, ManagedObject*>().swap(m_registered);
}

void ManagedObjectContext::refreshObject(ManagedObject* object, bool mergeChanges)
{
    QM_CHECK_CONFINED("refreshObject");
    // An unsaved insert has no row to read, and a fault will read the current row anyway when it
    // fires.
    if (!object || object->m_context != this || object->m_inserted || object->m_fault)
        return;
    const detail::KeyValueRefreshScope observed(object);
    // No query is made on this path: the object becomes a fault and reads its row when next
    // touched. Without mergeChanges this also discards its unsaved changes.
    if (!mergeChanges || !object->hasChanges()) {
        // Reached only without mergeChanges, since a deleted object counts as changed. Refreshing
        // then takes the deletion back.
        if (object->m_deleted) {
            object->m_deleted = false;
            m_deleted.removeAll(object);
        }
        turnIntoFault(object);
        noteRefreshed(object, mergeChanges);
        if (mergeChanges)
            object->awakeFromSnapshotEvents(ManagedObject::SnapshotEventRefresh);
        return;
    }
    QMResult<QList<RowSnapshot>> rows = rowsFor({ object->m_id });
    // If the row cannot be read or is gone, the object keeps its values and changes as they are.
    if (!rows || rows->isEmpty())
        return;
    if (object->m_deleted) {
        // A deletion outlasts the merge: only the version of the newer row is taken over, and the
        // object stays in m_deleted.
        object->m_version = rows->first().version;
        return;
    }
    applySnapshot(object, rows->first(), true);
    noteRefreshed(object, true);
    object->awakeFromSnapshotEvents(ManagedObject::SnapshotEventRefresh);
}

void ManagedObjectContext::refreshAllObjects()
{
    QM_CHECK_CONFINED("refreshAllObjects");
    // values() gives a copy, which is needed because applySnapshot may register faults for new
    // to-one targets and so alter m_registered during the loop.
    for (ManagedObject* o : m_registered.values())
        refreshObject(o, true);
}

void ManagedObjectContext::mergeChangesFromContextDidSaveNotification(const Notification& notification)
{
    QM_CHECK_CONFINED("mergeChangesFromContextDidSaveNotification");
    if (notification.object == this)
        return;
    // This context's own changes are told first, in their own event: an
    // observer of the merge (live results placing objects by their values)
    // must not meet values changed here that no event has reported yet.
    processPendingChanges();
    const auto ids = [&](const QString& key) {
        QList<ManagedObjectID> list;
        for (const QVariant& v : notification.userInfo.value(key).toList())
            list.append(v.value<ManagedObjectID>());
        return list;
    };
    QVariantList removed;
    QVariantList refreshed;
    // Told apart so that live results listing rows as IDs see them.
    QVariantList deletedUnregistered;
    QVariantList updatedUnregistered;
    QSet<ManagedObject*> deletedHere;
    for (const ManagedObjectID& id : ids(NSDeletedObjectsKey)) {
        if (ManagedObject* o = m_registered.value(id)) {
            deletedHere.insert(o);
            removed.append(QVariant::fromValue(id));
        } else {
            deletedUnregistered.append(QVariant::fromValue(id));
        }
    }
    // Noted while the objects are still registered; unregistering them next clears their context
    // and relationships.
    for (ManagedObject* o : std::as_const(deletedHere))
        noteRefreshed(o, false);
    unregisterObjects(deletedHere);
    m_merging = true;
    for (const ManagedObjectID& id : ids(NSUpdatedObjectsKey)) {
        if (ManagedObject* o = m_registered.value(id)) {
            refreshObject(o, true);
            // Reported even if refreshObject had nothing to do because the object was a fault,
            // since observers may still show what they read from it earlier.
            refreshed.append(QVariant::fromValue(id));
        } else {
            updatedUnregistered.append(QVariant::fromValue(id));
        }
    }
    m_merging = false;
    // Objects the refresh turned into faults load together on first use.
    auto refreshedFaults = std::make_shared<QList<ManagedObjectID>>();
    for (const ManagedObjectID& id : ids(NSUpdatedObjectsKey)) {
        // Objects that kept local changes were loaded again by the refresh and are not faults, so
        // they stay out of the group.
        if (ManagedObject* o = m_registered.value(id); o && o->m_fault) {
            refreshedFaults->append(o->m_id);
            // All of them share this one list while it is still growing, so the first object sees
            // the IDs added after it as well. It replaces any group the object had before.
            o->m_faultGroup = refreshedFaults;
        }
    }
    // Inserted objects are found by ID and by fetches from now on; they are
    // reported (not registered) so live results can take them in. Objects
    // whose relationships gained them are among the updated ones.
    const QVariantList inserted = notification.userInfo.value(NSInsertedObjectsKey).toList();
    if (!removed.isEmpty() || !refreshed.isEmpty() || !inserted.isEmpty() || !deletedUnregistered.isEmpty()
        || !updatedUnregistered.isEmpty()) {
        // The refreshed and deleted keys are present even when their lists are empty; the other
        // three are added only when they hold something.
        QVariantMap info { { NSRefreshedObjectsKey, refreshed }, { NSDeletedObjectsKey, removed } };
        if (!inserted.isEmpty())
            info.insert(NSInsertedObjectsKey, inserted);
        if (!deletedUnregistered.isEmpty())
            info.insert(MergedUnregisteredDeletedIDsKey, deletedUnregistered);
        if (!updatedUnregistered.isEmpty())
            info.insert(MergedUnregisteredUpdatedIDsKey, updatedUnregistered);
        m_center->post(ManagedObjectContextObjectsDidChangeNotification, this, info);
    }
}

} // namespace platform
