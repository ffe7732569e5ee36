// Change events: what changed since the last processPendingChanges, the
// objects-did-change notification that reports it, and the values an object
// changed in the current event.

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ContextConfinementCheck.h"
#include "platform/objectstore/context/ContextEventHold.h"
#include "platform/objectstore/context/ContextLiveness.h"
#include "platform/objectstore/context/ManagedObjectContextChanges.h"

#include "platform/foundation/UndoManager.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/value/ValueIdentity.h"
#include "platform/objectstore/value/Values.h"

#include <QDebug>

namespace platform {

namespace {

// Observers that keep changing objects in response to the notification get
// this many further events before the context stops posting for the call.
constexpr int maximumEventPasses = 100;

// Marks a key whose old value was not read because its to-many relationship was still unloaded.
// The marker is told apart by its type, so an ordinary null or empty value is not mistaken for it.
QVariant unknownOldValue()
{
    return QVariant::fromValue(detail::UnknownOldValue {});
}

bool isUnknown(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<detail::UnknownOldValue>();
}

// Marks an unordered to-many key for which no old member list was copied. The answer to whether it
// changed then comes from the event's memberDeltas instead of a comparison of two values.
bool isTrackedByDelta(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<detail::MembersTrackedByDelta>();
}

// Whether a key tracked by a member delta changed in the event. A list
// faulted out since it was tracked lost its delta's ground: changed.
bool deltaShowsChange(const detail::PendingChanges& event, ManagedObject* object, const QString& key, bool unloaded)
{
    if (unloaded)
        return true;
    // A missing delta counts as a change, so doubt leads to a report. Only a delta that is present
    // and empty says the members are what they were.
    const auto deltas = event.memberDeltas.constFind(object);
    if (deltas == event.memberDeltas.constEnd())
        return true;
    const auto delta = deltas->constFind(key);
    return delta == deltas->constEnd() || !delta->isEmpty();
}

// A value that is not a list converts to an empty one, so a null QVariant and an empty
// relationship give the same IDs.
QList<ManagedObjectID> memberIDsOf(const QVariant& value)
{
    const QVariantList list = value.toList();
    QList<ManagedObjectID> ids;
    ids.reserve(list.size());
    for (const QVariant& v : list)
        ids.append(v.value<ManagedObjectID>());
    return ids;
}

// Order matters for everything except unordered to-many relationships. A null r, as for an
// attribute key, goes to the plain value comparison.
bool sameValue(const RelationshipDescription* r, const QVariant& a, const QVariant& b)
{
    if (r && r->isToMany() && !r->isOrdered())
        return detail::sameMembers(r, memberIDsOf(a), memberIDsOf(b));
    return valuesAreIdentical(a, b);
}

} // namespace

// Calls may nest: each raises m_performDepth, and only the return to depth 0 ends the event. With
// a block run inside another the depth goes 1, 2, 1, 0, so the changes of both are reported
// together.
void ManagedObjectContext::runBlock(const std::function<void()>& block)
{
    // A block may destroy its own context; nothing here touches it then.
    const std::shared_ptr<ContextLiveness> liveness = m_liveness;
    // The flag is read once so that the exchange here and the store at the end stay paired. The
    // outer thread is restored only after processPendingChanges, whose confinement check thus
    // still sees this thread as the performing one.
    const bool noteThread = QM_CONFINEMENT_CHECKS_ON();
    const int outerThread = noteThread ? m_performingThread.exchange(confinementThreadID()) : 0;
    ++m_performDepth;
    block();
    if (!contextIsAlive(*liveness))
        return;
    if (--m_performDepth == 0)
        processPendingChanges();
    if (noteThread)
        m_performingThread.store(outerThread);
}

// Queues one end of event for a main queue context, however many changes ask for it. Inside
// runBlock nothing is queued, since the outermost block processes the changes itself. The weak
// reference lets the context go away before the queued call runs.
void ManagedObjectContext::scheduleEventEnd()
{
    if (m_type != ManagedObjectContextConcurrencyType::MainQueue || m_performDepth > 0 || m_eventEndScheduled)
        return;
    m_eventEndScheduled = true;
    DispatchQueue::main().async([ref = weakRef()] {
        if (ManagedObjectContext::WeakRef::Lock context = ref.lock()) {
            // Cleared before processing, so that changes made from then on can queue another end
            // of event.
            context->m_eventEndScheduled = false;
            context->processPendingChanges();
        }
    });
}

// Must run before the change, as it captures the value still in place. Only the first call per key
// in an event stores anything: for a value going 1, 2, 3 the old value stays 1. Inserted objects
// are skipped because they are reported as inserted, not updated.
void ManagedObjectContext::noteWillChangeKey(ManagedObject* object, const QString& key)
{
    if (!object || object->m_context != this || m_pending->insertedSet.contains(object))
        return;
    auto it = m_pending->oldValues.find(object);
    if (it == m_pending->oldValues.end()) {
        it = m_pending->oldValues.insert(object, {});
        m_pending->changedOrder.append(object);
        scheduleEventEnd();
    }
    if (it->contains(key))
        return;
    const RelationshipDescription* r = object->m_entity->relationshipNamed(key);
    const bool unloaded = r && r->isToMany() && object->isUnloadedToMany(r);
    // The unloaded case is tested first, so the current value of such a relationship is not asked
    // for just to note it. Its key then counts as changed whatever members it ends up with.
    if (unloaded) {
        it->insert(key, unknownOldValue());
    } else if (r && r->isToMany() && !r->isOrdered()) {
        it->insert(key, QVariant::fromValue(detail::MembersTrackedByDelta {}));
        // The delta starts out empty, which reads as unchanged until members are entered in it.
        m_pending->memberDeltas[object].insert(key, {});
    } else {
        it->insert(key, object->currentPropertyValue(key));
    }
}

// The undo record is made on each call, while the old value for the notification is kept only from
// the first one in the event.
void ManagedObjectContext::noteWillSetAttribute(ManagedObject* object, const QString& key)
{
    noteWillChangeKey(object, key);
    if (m_undoManager)
        recordUndo({ detail::UndoRecord::Attribute, object, key, object->m_values.value(key), nullptr, -1 });
}

// Notes every object whose values the link will alter, not only the two ends: a to-one end that is
// already taken also changes its former partner. It has to run before the link is made, while
// m_toOne still holds those partners.
void ManagedObjectContext::noteWillLink(
    ManagedObject* a, const RelationshipDescription* r, ManagedObject* b, qsizetype index)
{
    (void)index;
    const RelationshipDescription* inverse = r->inverseRelationship();
    noteWillChangeKey(a, r->name());
    if (inverse)
        noteWillChangeKey(b, inverse->name());
    if (!r->isToMany()) {
        // Example: an employee's to-one department goes from A to B. Here a is the employee, b is
        // B and old is A, whose inverse loses the employee and so is noted too.
        if (ManagedObject* old = a->m_toOne.value(r->name()); old && old != b && inverse)
            noteWillChangeKey(old, inverse->name());
    }
    if (inverse && !inverse->isToMany()) {
        // The same move seen from the other side: B gains an employee whose to-one inverse still
        // points to A, so A is the previous owner and its r changes.
        if (ManagedObject* previous = b->m_toOne.value(inverse->name()); previous && previous != a)
            noteWillChangeKey(previous, r->name());
    }
    if (!m_undoManager)
        return;
    if (r->isToMany())
        recordUndo({ detail::UndoRecord::Added, a, r->name(), {}, b, a->members(r).indexOf(b) });
    else
        recordUndo({ detail::UndoRecord::ToOne, a, r->name(), {}, a->m_toOne.value(r->name()), -1 });
}

// Runs before the members are taken apart, so that indexOf still finds the position b held, which
// the undo record keeps.
void ManagedObjectContext::noteWillUnlink(ManagedObject* a, const RelationshipDescription* r, ManagedObject* b)
{
    noteWillChangeKey(a, r->name());
    if (const RelationshipDescription* inverse = r->inverseRelationship())
        noteWillChangeKey(b, inverse->name());
    if (!m_undoManager)
        return;
    if (r->isToMany())
        recordUndo({ detail::UndoRecord::Removed, a, r->name(), {}, b, a->members(r).indexOf(b) });
    else
        recordUndo({ detail::UndoRecord::ToOne, a, r->name(), {}, b, -1 });
}

// Old values noted earlier in the event are dropped, as an object in insertedSet is not to be
// listed as updated as well. Adding it twice has no effect on the inserted list.
void ManagedObjectContext::noteInserted(ManagedObject* object, bool recordForUndo)
{
    if (!m_pending->insertedSet.contains(object)) {
        m_pending->inserted.append(object);
        m_pending->insertedSet.insert(object);
    }
    // The order lists exactly the objects with old values.
    if (m_pending->oldValues.remove(object))
        m_pending->changedOrder.removeAll(object);
    m_pending->memberDeltas.remove(object);
    if (recordForUndo && m_undoManager)
        recordUndo({ detail::UndoRecord::Inserted, object, {}, {}, nullptr, -1 });
    scheduleEventEnd();
}

void ManagedObjectContext::noteWillDelete(ManagedObject* object)
{
    if (m_pending->insertedSet.remove(object)) {
        // Inserted and deleted within the event: neither is reported.
        m_pending->inserted.removeAll(object);
        // Remembered so that processPendingChanges can drop the undo records that name this
        // object.
        m_pending->discarded.insert(object);
    } else {
        // The ID is stored, not the pointer, so the report does not need the object itself later.
        m_pending->deleted.append(object->m_id);
    }
    // The order lists exactly the objects with old values.
    if (m_pending->oldValues.remove(object))
        m_pending->changedOrder.removeAll(object);
    m_pending->memberDeltas.remove(object);
    m_pending->refreshed.removeAll(object);
    scheduleEventEnd();
}

// Without kept changes the noted old values no longer have anything to be compared with and are
// dropped. The object is listed as refreshed only if its changes were kept and m_merging is not
// set.
void ManagedObjectContext::noteRefreshed(ManagedObject* object, bool keptChanges)
{
    if (!keptChanges) {
        m_pending->oldValues.remove(object);
        m_pending->memberDeltas.remove(object);
        m_pending->changedOrder.removeAll(object);
    }
    if (m_merging || !keptChanges)
        return;
    if (!m_pending->refreshed.contains(object))
        m_pending->refreshed.append(object);
    scheduleEventEnd();
}

// Replaces the whole event, so nothing gathered so far is posted, and empties the undo manager
// along with it.
void ManagedObjectContext::discardPendingChanges()
{
    m_pending = std::make_unique<detail::PendingChanges>();
    if (m_undoManager)
        m_undoManager->removeAllActions();
}

// Judges the net effect, not whether a setter ran: an attribute set from 5 to 7 and back to 5 is
// no change. One changed key is enough to return true.
bool ManagedObjectContext::hasCurrentEventChanges(ManagedObject* object, const detail::PendingChanges& event) const
{
    const auto it = event.oldValues.constFind(object);
    if (it == event.oldValues.constEnd())
        return false;
    for (auto key = it->constBegin(); key != it->constEnd(); ++key) {
        if (isUnknown(key.value()))
            return true;
        if (isTrackedByDelta(key.value())) {
            const RelationshipDescription* r = object->m_entity->relationshipNamed(key.key());
            if (deltaShowsChange(event, object, key.key(), r && object->isUnloadedToMany(r)))
                return true;
            continue;
        }
        if (!sameValue(
                object->m_entity->relationshipNamed(key.key()), key.value(), object->currentPropertyValue(key.key())))
            return true;
    }
    return false;
}

// Gives the current values of the changed keys, not the old ones. While observers are being
// notified it answers from the event being posted, because m_pending has by then been replaced by
// the next one.
QVariantMap ManagedObjectContext::changedValuesForCurrentEvent(ManagedObject* object)
{
    const detail::PendingChanges& event = m_posting ? *m_posting : *m_pending;
    if (event.insertedSet.contains(object))
        return object->changedValues();
    const auto it = event.oldValues.constFind(object);
    if (it == event.oldValues.constEnd())
        return {};
    // Iterating over a copy keeps the loop valid even if loading members below alters the event's
    // table.
    const QHash<QString, QVariant> oldValues = *it;
    QVariantMap changes;
    for (auto key = oldValues.constBegin(); key != oldValues.constEnd(); ++key) {
        const RelationshipDescription* r = object->m_entity->relationshipNamed(key.key());
        // Has to be read before members(r) is called, since loading the members would hide that
        // the relationship was unloaded.
        const bool unloaded = r && r->isToMany() && object->isUnloadedToMany(r);
        if (r && r->isToMany())
            object->members(r); // the current members, also of a relationship changed unloaded
        const QVariant now = object->currentPropertyValue(key.key());
        const bool changed = isTrackedByDelta(key.value()) ? deltaShowsChange(event, object, key.key(), unloaded)
                                                           : isUnknown(key.value()) || !sameValue(r, key.value(), now);
        if (changed)
            changes.insert(key.key(), now);
    }
    return changes;
}

// Turns the pending changes into notifications, one per pass, until observers leave nothing new
// behind or the pass limit is reached. It returns at once while a notification is being posted or
// the context's events are held, and the changes then stay pending.
void ManagedObjectContext::processPendingChanges()
{
    QM_CHECK_CONFINED("processPendingChanges");
    if (m_posting)
        return; // changes made by observers form the next event
    if (detail::eventsHeld(this))
        return;
    for (int pass = 0; pass < maximumEventPasses && !m_pending->isEmpty(); ++pass) {
        // The event is swapped out before anything is computed or posted, so changes made by
        // observers collect in a fresh one and are handled by the next pass.
        std::unique_ptr<detail::PendingChanges> event
            = std::exchange(m_pending, std::make_unique<detail::PendingChanges>());

        QList<ManagedObjectID> inserted;
        for (ManagedObject* o : std::as_const(event->inserted)) {
            if (o->m_context == this && !o->m_deleted)
                inserted.append(o->m_id);
        }
        QList<ManagedObjectID> updated;
        for (ManagedObject* o : std::as_const(event->changedOrder)) {
            // An object can be noted and still end up with its old values, so the comparison is
            // made here, at the end of the event.
            if (o->m_context == this && !o->m_deleted && hasCurrentEventChanges(o, *event))
                updated.append(o->m_id);
        }
        QList<ManagedObjectID> refreshed;
        for (ManagedObject* o : std::as_const(event->refreshed)) {
            if (o->m_context == this)
                refreshed.append(o->m_id);
        }

        if (m_undoManager && !event->undoRecords.empty()) {
            // Objects inserted and discarded within the event leave no trace.
            std::erase_if(event->undoRecords, [&](const detail::UndoRecord& record) {
                return event->discarded.contains(record.object) || event->discarded.contains(record.other);
            });
            if (!event->undoRecords.empty())
                registerUndoForEvent(std::move(event->undoRecords));
        }

        QVariantMap info;
        const auto put = [&info](const QString& key, const QList<ManagedObjectID>& ids) {
            if (!ids.isEmpty())
                info.insert(key, detail::variantIDs(ids));
        };
        put(NSInsertedObjectsKey, inserted);
        put(NSUpdatedObjectsKey, updated);
        put(NSDeletedObjectsKey, event->deleted);
        put(NSRefreshedObjectsKey, refreshed);
        // Changes that cancel out post nothing, though the pass still counts towards the limit and
        // undo was already registered above.
        if (info.isEmpty())
            continue;
        // Points into the local event, so it is valid only during the post and is reset right
        // after. While set, it also makes nested calls of processPendingChanges return.
        m_posting = event.get();
        m_center->post(ManagedObjectContextObjectsDidChangeNotification, this, info);
        m_posting = nullptr;
    }
    if (!m_pending->isEmpty())
        qWarning().noquote() << "objects-did-change observers kept changing objects of" << m_name
                             << "; the rest is reported with the next event";
    // Their event is out: what discarded inserts held can go.
    releaseDiscardedInserts();
}

} // namespace platform

namespace platform {

QVariantMap ManagedObject::changedValuesForCurrentEvent()
{
    QM_CHECK_CONFINED_TO(m_context, "changedValuesForCurrentEvent");
    if (!m_context || !m_entity)
        return {};
    // Fired before the context compares, so that the comparison reads loaded values.
    fireFault();
    return m_context->changedValuesForCurrentEvent(this);
}

} // namespace platform

namespace platform::detail {

QVariantList variantIDs(const QList<ManagedObjectID>& ids)
{
    QVariantList list;
    list.reserve(ids.size());
    for (const ManagedObjectID& id : ids)
        list.append(QVariant::fromValue(id));
    return list;
}

bool sameMembers(
    const RelationshipDescription* relationship, const QList<ManagedObjectID>& a, const QList<ManagedObjectID>& b)
{
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    // The lists are known to differ at this point, and for an ordered relationship a different
    // order is already a difference.
    if (relationship->isOrdered())
        return false;
    // The same members in another order: counted, so that lists holding an
    // ID twice compare as the multisets they are.
    QHash<ManagedObjectID, qsizetype> counts;
    counts.reserve(b.size());
    for (const ManagedObjectID& id : b)
        ++counts[id];
    // Each ID in a uses up one count from b. With a = 1, 1, 2 and b = 1, 2, 2 the count of 1 falls
    // to 0 at the first 1, and the second 1 returns false. As the sizes are equal, no leftover
    // check is needed.
    for (const ManagedObjectID& id : a) {
        const auto it = counts.find(id);
        if (it == counts.end() || *it == 0)
            return false;
        --*it;
    }
    return true;
}

} // namespace platform::detail

namespace platform::detail {

namespace {
// The contexts whose events are held on this thread (saves may nest).
thread_local QList<const ManagedObjectContext*> heldContexts;
} // namespace

// Sees only holds taken on the calling thread, as the list is thread local.
bool eventsHeld(const ManagedObjectContext* context)
{
    return !heldContexts.isEmpty() && heldContexts.contains(context);
}

ContextEventHold::ContextEventHold(const ManagedObjectContext* context)
    : m_context(context)
{
    heldContexts.append(context);
}

ContextEventHold::~ContextEventHold()
{
    // Removes a single entry, so with two nested holds on one context the end of the inner one
    // leaves it held. Releasing a hold does not process the changes; that waits for the next
    // processPendingChanges.
    heldContexts.removeOne(m_context);
}

} // namespace platform::detail
