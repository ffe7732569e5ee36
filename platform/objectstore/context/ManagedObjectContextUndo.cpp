// Undo of change events: recording the inverse of each change, registering
// an event's records as one undo action, and re-applying them.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ManagedObjectContextChanges.h"
#include "platform/objectstore/context/WillSavePass.h"

#include "platform/foundation/UndoManager.h"
#include "platform/objectstore/model/EntityDescription.h"

namespace platform {

void ManagedObjectContext::setUndoManager(UndoManager* undoManager)
{
    m_undoManager = undoManager;
    if (!undoManager)
        m_pending->undoRecords.clear();
}

void ManagedObjectContext::recordUndo(detail::UndoRecord record)
{
    m_pending->undoRecords.push_back(std::move(record));
    scheduleEventEnd();
}

void ManagedObjectContext::registerUndoForEvent(std::vector<detail::UndoRecord> records)
{
    // The manager may outlive the context: the action checks it still exists.
    m_undoManager->registerUndo([ref = weakRef(), records = std::move(records)] {
        if (ManagedObjectContext::WeakRef::Lock context = ref.lock()) {
            context->applyUndoRecords(records);
            // The re-applied values form an event of their own, whose
            // inverse the manager files as the redo (or the next undo).
            context->processPendingChanges();
        }
    });
}

void ManagedObjectContext::applyUndoRecords(const std::vector<detail::UndoRecord>& records)
{
    const auto here = [this](const ManagedObject* o) { return o && o->m_context == this; };
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const detail::UndoRecord& record = *it;
        ManagedObject* o = record.object;
        switch (record.kind) {
        case detail::UndoRecord::Attribute:
            if (here(o))
                o->setValueForKey(record.key, record.oldValue);
            break;
        case detail::UndoRecord::ToOne:
            if (here(o) && (!record.other || here(record.other)))
                o->setValueForKey(record.key, QVariant::fromValue(record.other));
            break;
        case detail::UndoRecord::Added:
            if (here(o) && here(record.other)) {
                if (record.index < 0)
                    o->removeObject(record.key, record.other);
                else
                    o->insertObject(record.key, record.other, record.index);
            }
            break;
        case detail::UndoRecord::Removed:
            if (here(o) && here(record.other)) {
                const RelationshipDescription* r = o->m_entity->relationshipNamed(record.key);
                o->insertObject(record.key, record.other, r && r->isOrdered() ? record.index : -1);
            }
            break;
        case detail::UndoRecord::Inserted:
        case detail::UndoRecord::Reinserted:
            if (here(o))
                deleteObject(o);
            break;
        case detail::UndoRecord::Deleted:
            reinsertObject(o);
            break;
        }
    }
}

// Brings a deleted object back: in place while its deletion is unsaved,
// else (discarded insert, or a deletion already saved) as a new insert that
// keeps its attribute values. Relationships come back from the records that
// follow in the undo.
void ManagedObjectContext::reinsertObject(ManagedObject* object)
{
    if (!object || !object->m_entity)
        return;
    if (object->m_context == this) {
        if (!object->m_deleted)
            return;
        if (m_undoManager)
            recordUndo({ detail::UndoRecord::Reinserted, object, {}, {}, nullptr, -1 });
        object->m_deleted = false;
        m_deleted.removeAll(object);
        ++m_changeCount;
        detail::noteChangedInWillSavePass(this, object);
        m_changed.insert(object);
        noteInserted(object, false);
        return;
    }
    if (object->m_context)
        return;
    if (m_undoManager)
        recordUndo({ detail::UndoRecord::Reinserted, object, {}, {}, nullptr, -1 });
    if (!object->m_id.isTemporaryID() || m_registered.contains(object->m_id))
        object->m_id = ManagedObjectID::temporary(object->m_entity->name());
    object->m_context = this;
    object->m_inserted = true;
    object->m_deleted = false;
    object->m_fault = false;
    object->m_version = 0;
    object->m_committed.clear();
    object->m_committedToMany.clear();
    object->m_faultGroup.reset();
    m_registered.insert(object->m_id, object);
    listInserted(object);
    ++m_changeCount;
    detail::noteChangedInWillSavePass(this, object);
    noteInserted(object, false);
}

} // namespace platform
