// Saving a context: willSave passes, deny-rule validation, permanent IDs,
// one SaveRequest, and the bookkeeping and notifications after success.

#include "platform/objectstore/context/ContextConfinementCheck.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ContextEventHold.h"
#include "platform/objectstore/context/WillSavePass.h"
#include "platform/objectstore/context/WillSaveChanges.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/context/ContextSaveRefusal.h"
#include "platform/objectstore/context/ManagedObjectContextChanges.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <atomic>
#include <optional>
#include <utility>

namespace platform {

namespace {

QList<ManagedObjectID> idsOf(const QList<ManagedObject*>& objects)
{
    QList<ManagedObjectID> ids;
    ids.reserve(objects.size());
    for (const ManagedObject* o : objects)
        ids.append(o->objectID());
    return ids;
}

// Whether the store keeps `r`'s members itself (a join table) rather than
// through a to-one foreign key of each member.
bool storedBySource(const RelationshipDescription* r)
{
    return !r->inverseRelationship() || r->inverseRelationship()->isToMany();
}

} // namespace

QMStatus ManagedObjectContext::runWillSave()
{
    // The first pass asks every changed object; a later one only those the
    // pass before it changed (an import's thousands of entries are not asked
    // again because one journal's willSave changed it).
    detail::WillSavePasses passes(this);
    for (int pass = 0; pass < maximumWillSavePasses; ++pass) {
        if (pass > 0)
            passes.nextPass();
        const auto asked = [&](const ManagedObject* o) { return pass == 0 || passes.changedInLastPass(o); };
        const quint64 before = m_changeCount;
        QList<ManagedObject*> objects;
        for (ManagedObject* o : std::as_const(m_inserted)) {
            if (asked(o))
                objects.append(o);
        }
        for (ManagedObject* o : std::as_const(m_changed)) {
            if (asked(o) && o->hasChanges())
                objects.append(o);
        }
        for (ManagedObject* o : std::as_const(m_deleted)) {
            if (asked(o))
                objects.append(o);
        }
        for (ManagedObject* o : objects) {
            if (o->m_context != this)
                continue;
            passes.setAsking(o);
            o->willSave();
        }
        passes.setAsking(nullptr);
        if (m_changeCount == before)
            return {};
    }
    return objectStoreError(ObjectStoreErrorCode(ObjectStoreWillSaveLoopError),
        QStringLiteral("willSave kept changing objects for %1 passes").arg(maximumWillSavePasses));
}

QMStatus ManagedObjectContext::validateDeletions() const
{
    for (ManagedObject* o : m_deleted) {
        for (const RelationshipDescription* r : o->m_entity->relationships()) {
            if (r->deleteRule() != DeleteRule::Deny)
                continue;
            QList<ManagedObject*> related;
            if (r->isToMany())
                related = o->members(r);
            else if (ManagedObject* target = o->m_toOne.value(r->name()))
                related.append(target);
            for (ManagedObject* other : related) {
                if (other->m_deleted)
                    continue;
                QVariantMap info {
                    { QMLocalizedDescriptionKey,
                        QStringLiteral("%1 cannot be deleted while \"%2\" is not empty")
                            .arg(o->m_id.description(), r->name()) },
                    { ObjectStoreEntityNameKey, o->m_entity->name() },
                    { ObjectStorePropertyNameKey, r->name() },
                };
                return QMError(QMCocoaErrorDomain, NSValidationRelationshipDeniedDeleteError, info);
            }
        }
    }
    return {};
}

void ManagedObjectContext::rekey(ManagedObject* object, const ManagedObjectID& id)
{
    m_registered.remove(object->m_id);
    object->m_id = id;
    m_registered.insert(id, object);
}

// Inserted objects keep their temporary IDs until the store has saved
// them: the keys are allocated in the save's own transaction.
void ManagedObjectContext::adoptPermanentIDs(const QHash<ManagedObjectID, ManagedObjectID>& permanentIDs)
{
    for (ManagedObject* o : m_inserted) {
        if (const auto it = permanentIDs.constFind(o->m_id); it != permanentIDs.constEnd())
            rekey(o, *it);
    }
}

// The committed values' relationships, the same for both roads in: to-ones
// by their targets' IDs as they stand now, to-manys as the sets of IDs kept
// beside the values (never a slot of them).
void ManagedObjectContext::commitRelationships(ManagedObject* object, PropertyValues&& committed)
{
    const std::shared_ptr<const PropertyKeys>& keys = object->m_entity->propertyKeys();
    const qsizetype attributeCount = object->m_entity->attributes().size();
    const QList<const RelationshipDescription*>& relationships = object->m_entity->relationships();
    for (qsizetype i = 0; i < relationships.size(); ++i) {
        const RelationshipDescription* r = relationships.at(i);
        const qsizetype slot = attributeCount + i;
        if (r->isToMany()) {
            if (committed.isPresentAt(slot))
                committed.remove(r->name());
            if (object->m_toMany.contains(r->name()))
                object->m_committedToMany.insert(r->name(), idsOf(object->m_toMany.value(r->name())));
        } else if (ManagedObject* target = object->m_toOne.valueForSlot(keys, slot)) {
            committed.setAt(slot, QVariant::fromValue(target->m_id));
        } else {
            committed.setAt(slot, QVariant());
        }
    }
    object->m_committed = std::move(committed);
}

// The same for an object just inserted into the store, from the row the
// save wrote for it (taken, not copied): that row holds the stored
// attributes as the object does and its to-ones by their IDs before the
// save; the transient attributes and the to-ones' permanent IDs are put
// in here.
void ManagedObjectContext::markCommittedFromRow(ManagedObject* object, PropertyValues&& row)
{
    const std::shared_ptr<const PropertyKeys>& keys = object->m_entity->propertyKeys();
    if (row.propertyKeys() != keys) {
        markCommitted(object);
        return;
    }
    object->m_inserted = false;
    object->m_unloadedAdded.clear();
    object->m_unloadedRemoved.clear();
    PropertyValues committed = std::move(row);
    committed.reserveSlots();
    const QList<const AttributeDescription*>& attributes = object->m_entity->attributes();
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes.at(i)->isTransient())
            committed.setAt(i, object->m_values.valueForSlot(keys, i));
    }
    commitRelationships(object, std::move(committed));
}

void ManagedObjectContext::markCommitted(ManagedObject* object)
{
    object->m_inserted = false;
    object->m_unloadedAdded.clear();
    object->m_unloadedRemoved.clear();
    // Built slot by slot on the entity's table, without name lookups; values
    // on that table already are taken in one piece, each attribute they lack
    // then set empty.
    const std::shared_ptr<const PropertyKeys>& keys = object->m_entity->propertyKeys();
    const QList<const AttributeDescription*>& attributes = object->m_entity->attributes();
    const bool sameTable = object->m_values.propertyKeys() == keys;
    PropertyValues committed = sameTable ? object->m_values : PropertyValues(keys);
    committed.reserveSlots();
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (!sameTable)
            committed.setAt(i, object->m_values.valueForSlot(keys, i));
        else if (!committed.isPresentAt(i))
            committed.setAt(i, QVariant());
    }
    commitRelationships(object, std::move(committed));
}

QMStatus ManagedObjectContext::resolveConflicts(const QMError& conflict)
{
    if (m_mergePolicy == MergePolicy::None || m_mergePolicy == MergePolicy::Error)
        return conflict;
    const QVariantList ids = conflict.userInfo().value(ConflictingObjectIDsKey).toList();
    const QVariantList snapshots = conflict.userInfo().value(ConflictingSnapshotsKey).toList();
    if (ids.isEmpty())
        return conflict;

    // Checked first so that a conflict the policy cannot resolve leaves
    // every object as it was.
    QList<std::pair<ManagedObject*, std::optional<RowSnapshot>>> conflicts;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        ManagedObject* object = m_registered.value(ids.at(i).value<ManagedObjectID>());
        if (!object)
            return conflict;
        std::optional<RowSnapshot> row;
        if (i < snapshots.size() && snapshots.at(i).isValid())
            row = snapshots.at(i).value<RowSnapshot>();
        // Changed here, deleted in the store: no row is left to merge into.
        if (!row && !object->m_deleted && m_mergePolicy != MergePolicy::Rollback)
            return conflict;
        conflicts.append({ object, row });
    }

    QSet<ManagedObject*> gone;
    for (const auto& [object, row] : conflicts) {
        if (!row) {
            noteRefreshed(object, false);
            gone.insert(object);
            continue;
        }
        if (m_mergePolicy == MergePolicy::Rollback) {
            const detail::KeyValueRefreshScope observed(object);
            if (object->m_deleted) {
                object->m_deleted = false;
                m_deleted.removeAll(object);
            }
            turnIntoFault(object);
            noteRefreshed(object, false);
            object->awakeFromSnapshotEvents(ManagedObject::SnapshotEventRollback);
            continue;
        }
        object->m_version = row->version;
        if (object->m_deleted)
            continue; // the deletion goes through under every other policy
        if (m_mergePolicy == MergePolicy::Overwrite) {
            // Against the stored row, every property that differs from the
            // object's state counts as changed and is written.
            for (auto it = row->values.begin(); it != row->values.end(); ++it)
                object->m_committed.insert(it.key(), it.value());
            continue;
        }
        const detail::KeyValueRefreshScope observed(object);
        if (m_mergePolicy == MergePolicy::MergeByPropertyStoreTrump) {
            const QVariantMap changes = object->changedValues();
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (!row->values.contains(it.key())
                    || row->values.value(it.key()) == object->m_committed.value(it.key()))
                    continue; // not a stored attribute or to-one, or unchanged in the store
                QVariant stored = row->values.value(it.key());
                if (object->m_entity->relationshipNamed(it.key())) {
                    const ManagedObjectID target = stored.value<ManagedObjectID>();
                    stored
                        = QVariant::fromValue<ManagedObject*>(target.isValid() ? faultForID(target, nullptr) : nullptr);
                }
                object->setPrimitiveValueForKey(it.key(), stored);
            }
        }
        applySnapshot(object, *row, true);
        noteRefreshed(object, true);
        object->awakeFromSnapshotEvents(ManagedObject::SnapshotEventRefresh);
    }
    unregisterObjects(gone);
    return {};
}

// The objects one save hands the store, and the request made of them.
struct ManagedObjectContext::SaveBatch {
    QList<ManagedObject*> inserted;
    QList<ManagedObject*> updated;
    QList<ManagedObject*> deleted;
    QList<ManagedObject*> touched; // every changed object, including those changed back
    SaveRequest request;
};

void ManagedObjectContext::addRelationshipChange(
    SaveRequest& request, ManagedObject* o, const RelationshipDescription* r, const QList<ManagedObjectID>& before)
{
    const QList<ManagedObjectID> now = idsOf(o->m_toMany.value(r->name()));
    RelationshipChange change { o->m_id, r->name(), {}, {}, {} };
    if (storedBySource(r) && before.isEmpty()) {
        change.added = now; // a new object's members, or a relationship filled anew
    } else if (storedBySource(r)) {
        // Looked up in sets: both sides may hold thousands.
        const QSet<ManagedObjectID> beforeSet(before.begin(), before.end());
        const QSet<ManagedObjectID> nowSet(now.begin(), now.end());
        for (const ManagedObjectID& id : now) {
            if (!beforeSet.contains(id))
                change.added.append(id);
        }
        for (const ManagedObjectID& id : before) {
            if (!nowSet.contains(id))
                change.removed.append(id);
        }
    }
    if (r->isOrdered())
        change.orderedMembers = now;
    if (!change.added.isEmpty() || !change.removed.isEmpty() || !change.orderedMembers.isEmpty())
        request.relationshipChanges.append(std::move(change));
}

void ManagedObjectContext::addInsertedRow(SaveRequest& request, ManagedObject* o)
{
    const std::shared_ptr<const PropertyKeys>& keys = o->m_entity->propertyKeys();
    // Values on the entity's table are taken in one piece (one copy when
    // the to-ones are set below, not one per slot); every stored attribute
    // is present, set empty where the object has none, and nothing else is.
    const bool sameTable = o->m_values.propertyKeys() == keys;
    RowSnapshot row { o->m_id, 0, sameTable ? o->m_values : PropertyValues(keys) };
    if (!sameTable)
        row.values.reserveSlots();
    const QList<const AttributeDescription*>& attributes = o->m_entity->attributes();
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes.at(i)->isTransient()) {
            if (sameTable && row.values.isPresentAt(i))
                row.values.remove(attributes.at(i)->name());
        } else if (!sameTable) {
            row.values.setAt(i, o->m_values.valueForSlot(keys, i));
        } else if (!row.values.isPresentAt(i)) {
            row.values.setAt(i, QVariant());
        }
    }
    const QList<const RelationshipDescription*>& relationships = o->m_entity->relationships();
    for (qsizetype i = 0; i < relationships.size(); ++i) {
        const RelationshipDescription* r = relationships.at(i);
        if (r->isToMany()) {
            if (row.values.isPresentAt(attributes.size() + i))
                row.values.remove(r->name());
            if (o->m_toMany.contains(r->name()))
                addRelationshipChange(request, o, r, {});
        } else {
            ManagedObject* target = o->m_toOne.valueForSlot(keys, attributes.size() + i);
            row.values.setAt(attributes.size() + i, target ? QVariant::fromValue(target->m_id) : QVariant());
        }
    }
    request.inserted.append(row);
}

void ManagedObjectContext::addUpdatedRow(SaveRequest& request, ManagedObject* o)
{
    const QVariantMap changes = o->changedValues();
    RowUpdate update { o->m_id, o->m_version, {} };
    bool stored = false;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (const AttributeDescription* a = o->m_entity->attributeNamed(it.key())) {
            if (!a->isTransient()) {
                update.changedValues.insert(it.key(), it.value());
                stored = true;
            }
        } else if (const RelationshipDescription* r = o->m_entity->relationshipNamed(it.key())) {
            stored = true;
            if (r->isToMany()) {
                addRelationshipChange(request, o, r, o->m_committedToMany.value(r->name()));
                request.changedToManyKeys[o->m_id].append(it.key());
            } else {
                update.changedValues.insert(it.key(), it.value());
            }
        }
    }
    // A to-many changed only through its inverse while never loaded
    // here (an entry moved to a journal whose entries were not read)
    // is still a change of this object: other contexts merging the
    // save must hear of it, or their loaded members go stale.
    QStringList unloadedKeys;
    const auto addUnloadedKeys = [&](const auto& lists) {
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            if (!it->isEmpty() && !unloadedKeys.contains(it.key()))
                unloadedKeys.append(it.key());
        }
    };
    addUnloadedKeys(o->m_unloadedAdded);
    addUnloadedKeys(o->m_unloadedRemoved);
    if (stored) {
        for (const QString& key : std::as_const(unloadedKeys)) {
            QStringList& keys = request.changedToManyKeys[o->m_id];
            if (!keys.contains(key))
                keys.append(key);
        }
        request.updated.append(update);
    } else if (!unloadedKeys.isEmpty()) {
        request.inverseChangedToManyKeys.insert(o->m_id, unloadedKeys);
    }
}

void ManagedObjectContext::buildSaveRequest(SaveBatch& batch)
{
    batch.inserted = m_inserted;
    batch.updated = updatedObjects();
    batch.deleted = m_deleted;
    batch.touched = m_changed.values();
    batch.request = SaveRequest();
    for (ManagedObject* o : batch.inserted)
        addInsertedRow(batch.request, o);
    for (ManagedObject* o : batch.updated)
        addUpdatedRow(batch.request, o);
    for (ManagedObject* o : batch.deleted)
        batch.request.deleted.append({ o->m_id, o->m_version });
    batch.request.valuesAreCanonical = true;
    batch.request.transactionAuthor = m_transactionAuthor;
    batch.request.contextName = m_name;
}

QMResult<SaveResult> ManagedObjectContext::executeSaveMergingConflicts(SaveBatch& batch)
{
    // Resolving a conflict changes objects: the request is built afresh
    // for every attempt.
    for (int attempt = 1;; ++attempt) {
        buildSaveRequest(batch);
        QMResult<SaveResult> result = m_coordinator->executeSave(batch.request);
        if (result)
            return result;
        if (!result.error().is(QMCocoaErrorDomain, NSManagedObjectMergeError) || attempt >= maximumMergeAttempts)
            return result.error();
        if (QMStatus resolved = resolveConflicts(result.error()); !resolved)
            return resolved.error();
    }
}

void ManagedObjectContext::commitSavedObjects(SaveBatch& batch, const SaveResult& result)
{
    adoptPermanentIDs(result.permanentIDs);
    // The request holds one row per inserted object, in their order.
    QList<RowSnapshot>& rows = batch.request.inserted;
    const bool rowPerObject = rows.size() == batch.inserted.size();
    for (qsizetype i = 0; i < batch.inserted.size(); ++i) {
        ManagedObject* o = batch.inserted.at(i);
        o->m_version = result.versions.value(o->m_id, o->m_version);
        RowSnapshot* row = rowPerObject ? &rows[i] : nullptr;
        if (row && result.permanentIDs.value(row->objectID, row->objectID) == o->m_id)
            markCommittedFromRow(o, std::move(row->values));
        else
            markCommitted(o);
    }
    // Every updated object is among the touched ones, marked below; so are
    // the inserted ones, marked already (marking copies all of an object's
    // values).
    for (ManagedObject* o : batch.updated)
        o->m_version = result.versions.value(o->m_id, o->m_version);
    const QSet<ManagedObject*> inserted(batch.inserted.cbegin(), batch.inserted.cend());
    for (ManagedObject* o : batch.touched) {
        if (o->m_context == this && !o->m_deleted && !inserted.contains(o))
            markCommitted(o);
    }
    clearInserted();
    m_changed.clear();
    unregisterObjects(QSet<ManagedObject*>(batch.deleted.begin(), batch.deleted.end()));
    m_deleted.clear();

    for (ManagedObject* o : batch.inserted + batch.updated + batch.deleted)
        o->didSave();
}

void ManagedObjectContext::postDidSave(const SaveBatch& batch, const SaveResult& result)
{
    QVariantMap info {
        { NSInsertedObjectsKey, detail::variantIDs(idsOf(batch.inserted)) },
        { NSUpdatedObjectsKey, detail::variantIDs(idsOf(batch.updated)) },
        { NSDeletedObjectsKey, detail::variantIDs(idsOf(batch.deleted)) },
    };
    if (result.historyToken)
        info.insert(NSPersistentHistoryTokenKey, QVariant::fromValue(*result.historyToken));
    m_center->post(ManagedObjectContextDidSaveNotification, this, info);
}

QMStatus ManagedObjectContext::announceAndRunWillSave()
{
    static std::atomic<quint64> saves = 0;
    m_saveSerial = ++saves;
    m_center->post(ManagedObjectContextWillSaveNotification, this);
    // One event for all that willSave changes (ContextEventHold.h).
    QMStatus willSave;
    {
        const detail::ContextEventHold hold(this);
        willSave = runWillSave();
    }
    processPendingChanges();
    return willSave;
}

QMStatus ManagedObjectContext::save()
{
    QM_CHECK_CONFINED("save");
    if (runSaveRefusal(*this))
        return {};
    if (!m_coordinator)
        return objectStoreError(SQLiteError, QStringLiteral("the context has no store coordinator"));
    // A save to the store holds its coordinator until what it wrote is
    // committed here, so a coordinator going away on another thread waits
    // for it (not for the did-save observers, which may wait for that
    // thread); one already gone leaves nothing to write to. A child writes
    // only to its parent.
    PersistentStoreCoordinator::WeakRef::Pin coordinator;
    if (!m_parent) {
        coordinator = m_coordinatorRef.lock();
        if (!coordinator)
            return objectStoreError(SQLiteError, QStringLiteral("the context's store coordinator has gone"));
    }
    processPendingChanges();
    if (!hasChanges())
        return {};
    if (QMStatus willSave = announceAndRunWillSave(); !willSave)
        return willSave;
    if (m_parent)
        return pushToParent();
    if (QMStatus s = validateDeletions(); !s)
        return s;

    SaveBatch batch;
    QMResult<SaveResult> result = executeSaveMergingConflicts(batch);
    if (!result)
        return result.error();
    commitSavedObjects(batch, *result);
    coordinator = {};
    postDidSave(batch, *result);
    return {};
}

} // namespace platform

namespace platform::detail {

namespace {
// The innermost passes running on this thread (a willSave may save another
// context, whose passes then nest).
thread_local WillSavePasses* currentPasses = nullptr;
} // namespace

WillSavePasses::WillSavePasses(const ManagedObjectContext* context)
    : m_context(context)
    , m_outer(currentPasses)
{
    currentPasses = this;
}

WillSavePasses::~WillSavePasses()
{
    currentPasses = m_outer;
}

void WillSavePasses::nextPass()
{
    m_lastChanged = std::move(m_changed);
    m_lastChangedByOthers = std::move(m_changedByOthers);
    m_changed.clear();
    m_changedByOthers.clear();
}

const WillSavePasses* WillSavePasses::running(const ManagedObjectContext* context)
{
    for (const WillSavePasses* passes = currentPasses; passes; passes = passes->m_outer) {
        if (passes->m_context == context)
            return passes;
    }
    return nullptr;
}

void noteChangedInWillSavePass(const ManagedObjectContext* context, ManagedObject* object)
{
    for (WillSavePasses* passes = currentPasses; passes; passes = passes->m_outer) {
        if (passes->m_context == context) {
            passes->m_changed.insert(object);
            if (object != passes->m_asking)
                passes->m_changedByOthers.insert(object);
            return;
        }
    }
}

} // namespace platform::detail

namespace platform {

bool willSaveChangedOnlyItselfInLastPass(const ManagedObject& object)
{
    const detail::WillSavePasses* passes = detail::WillSavePasses::running(object.managedObjectContext());
    return passes && passes->changedInLastPassOnlyByItself(&object);
}

} // namespace platform
