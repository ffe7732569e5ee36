// What reaches the maintainer: the saves of every context on its
// coordinator, and the transactions of other processes that history replay
// merged (those post no save here).

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/History/QMHistoryReplay.h"
#include "core/services/Search/QMSearchMaintainerState.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextMarks.h"

#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/store/SaveNotification.h"

void QMSearchMaintainer::State::startObserving()
{
    if (maintaining.exchange(true))
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<State> weak = weak_from_this();
    willSaveObserver = center.addObserver(platform::ManagedObjectContextWillSaveNotification, nullptr, {},
        [weak](const platform::Notification& notification) {
            if (std::shared_ptr<State> self = weak.lock())
                self->contextWillSave(notification);
        });
    didSaveObserver = center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
        [weak](const platform::Notification& notification) {
            if (std::shared_ptr<State> self = weak.lock())
                self->contextDidSave(notification);
        });
    historyObserver = center.addObserver(QMHistoryReplayDidMergeTransactionsNotification, &coordinator, {},
        [weak](const platform::Notification& notification) {
            if (std::shared_ptr<State> self = weak.lock())
                self->historyDidMerge(notification);
        });
}

void QMSearchMaintainer::State::stopObserving()
{
    willSaveObserver.reset();
    didSaveObserver.reset();
    historyObserver.reset();
    maintaining = false;
    std::lock_guard lock(mutex);
    deletionsBySavingContext.clear();
    savedBodiesBySavingContext.clear();
}

// A child context's save only hands its changes to its parent (which may
// still discard them); the parent's save is the one that reaches the store.
bool QMSearchMaintainer::State::savesToCoordinator(platform::ManagedObjectContext* context) const
{
    return context && !context->parentContext() && context->persistentStoreCoordinator() == &coordinator;
}

std::optional<QMSearchKind> QMSearchMaintainer::State::kindOfEntity(const QString& entityName) const
{
    const platform::ManagedObjectModel& model = coordinator.managedObjectModel();
    const platform::EntityDescription* entity = model.entityNamed(entityName);
    if (!entity)
        return std::nullopt;
    for (QMSearchKind kind : QMPersistentSearchIndexRequestKindAllCases()) {
        if (entity->isKindOfEntity(model.entityNamed(QMSearchIndexedKindInfo(kind).entityName)))
            return kind;
    }
    return std::nullopt;
}

namespace {

// The body `entry` had when it was last saved: the body its index row was
// written with. Its values are shared, not copied.
QMSearchSavedBody savedBodyOf(platform::ManagedObject& entry)
{
    const QVariantMap saved
        = entry.committedValuesForKeys({ QMEntryAttributes::markdownText(), QMEntryAttributes::richTextJSON() });
    return { saved.value(QMEntryAttributes::markdownText()).toString(),
        saved.value(QMEntryAttributes::richTextJSON()).toString() };
}

bool bodyChanged(const platform::ManagedObject& entry)
{
    return entry.hasChangedValueForKey(QMEntryAttributes::markdownText())
        || entry.hasChangedValueForKey(QMEntryAttributes::richTextJSON());
}

} // namespace

// A did-save names deleted objects by ID only, and by then they have left
// their context: what their index rows were written with is read here, on
// the saving context's queue, just before the save; so are the bodies the
// changed entries had, which the store no longer holds once it is saved.
void QMSearchMaintainer::State::contextWillSave(const platform::Notification& notification)
{
    platform::ManagedObjectContext* context = managedObjectContext(notification);
    if (!savesToCoordinator(context))
        return;
    QHash<platform::ManagedObjectID, QString> deletions;
    QHash<platform::ManagedObjectID, QMSearchSavedBody> bodies;
    for (platform::ManagedObject* object : context->deletedObjects()) {
        const std::optional<QMSearchKind> kind = kindOfEntity(object->objectID().entityName());
        if (!kind)
            continue;
        const QString value = object->valueForKey(QMSearchIndexedKindInfo(*kind).identifyingAttribute).toString();
        if (value.isEmpty())
            continue;
        deletions.insert(object->objectID(), value);
        if (*kind == QMSearchKind::Entry && !object->isInserted())
            bodies.insert(object->objectID(), savedBodyOf(*object));
    }
    for (platform::ManagedObject* object : context->updatedObjects()) {
        if (object->isInserted() || !bodyChanged(*object)
            || kindOfEntity(object->objectID().entityName()) != QMSearchKind::Entry)
            continue;
        bodies.insert(object->objectID(), savedBodyOf(*object));
    }
    std::lock_guard lock(mutex);
    if (deletions.isEmpty())
        deletionsBySavingContext.remove(context);
    else
        deletionsBySavingContext.insert(context, deletions);
    if (bodies.isEmpty())
        savedBodiesBySavingContext.remove(context);
    else
        savedBodiesBySavingContext.insert(context, bodies);
}

void QMSearchMaintainer::State::contextDidSave(const platform::Notification& notification)
{
    platform::ManagedObjectContext* context = managedObjectContext(notification);
    if (!savesToCoordinator(context))
        return;
    QHash<platform::ManagedObjectID, QString> deletions;
    QHash<platform::ManagedObjectID, QMSearchSavedBody> bodies;
    {
        std::lock_guard lock(mutex);
        deletions = deletionsBySavingContext.take(context);
        bodies = savedBodiesBySavingContext.take(context);
    }
    QMSearchChangeSet changes;
    QMSearchSavedBodies& entryBodies = changes[size_t(QMSearchKind::Entry)].savedBodies;
    for (const platform::ManagedObjectID& id : updatedObjectIDs(notification) + insertedObjectIDs(notification)) {
        if (const std::optional<QMSearchKind> kind = kindOfEntity(id.entityName())) {
            changes[size_t(*kind)].modified.insert(id);
            if (const auto body = bodies.constFind(id); body != bodies.constEnd())
                entryBodies.modified.insert(id, *body);
        }
    }
    for (const platform::ManagedObjectID& id : deletedObjectIDs(notification)) {
        const std::optional<QMSearchKind> kind = kindOfEntity(id.entityName());
        const auto value = deletions.constFind(id);
        if (!kind || value == deletions.constEnd())
            continue;
        changes[size_t(*kind)].deleted.insert(*value);
        if (const auto body = bodies.constFind(id); body != bodies.constEnd())
            entryBodies.deleted.insert(*value, *body);
    }
    // Generated sample journals are not meant to be found.
    if (isRandomJournalGenerationContext(*context))
        changes[size_t(QMSearchKind::Entry)] = {};
    scheduleChanges(changes);
}

// Each transaction on its own, in order: an object deleted by one and one
// written under the same value by a later one must end up indexed.
void QMSearchMaintainer::State::historyDidMerge(const platform::Notification& notification)
{
    for (const platform::PersistentHistoryTransaction& transaction : QMHistoryReplayMergedTransactions(notification)) {
        QMSearchChangeSet changes;
        for (const platform::PersistentHistoryChange& change : transaction.changes) {
            const std::optional<QMSearchKind> kind = kindOfEntity(change.changedObjectID.entityName());
            if (!kind)
                continue;
            if (change.changeType != platform::PersistentHistoryChangeType::Delete) {
                changes[size_t(*kind)].modified.insert(change.changedObjectID);
                continue;
            }
            const QString value
                = change.tombstone.value(QMSearchIndexedKindInfo(*kind).identifyingAttribute).toString();
            if (!value.isEmpty())
                changes[size_t(*kind)].deleted.insert(value);
        }
        scheduleChanges(changes);
    }
}

void QMSearchMaintainer::State::scheduleChanges(const QMSearchChangeSet& changes)
{
    for (QMSearchKind kind : QMPersistentSearchIndexRequestKindAllCases()) {
        const QMSearchKindChanges& share = changes[size_t(kind)];
        if (!share.isEmpty())
            schedule(kind, share.modified, share.deleted, share.savedBodies);
    }
}
