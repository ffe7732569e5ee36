// Following the context's change events: which fetched objects leave, stay
// or arrive, placing the changed ones by binary search on the sort keys,
// and the delegate's change cycle.

#include "platform/objectstore/context/FetchedResultsController.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/MergedChangeKeys.h"
#include "platform/objectstore/context/RelationshipPaths.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/RelationshipDescription.h"

#include <algorithm>

namespace platform {

namespace {

QList<ManagedObjectID> frcIDsUnder(const Notification& notification, const QString& key)
{
    QList<ManagedObjectID> ids;
    for (const QVariant& v : notification.userInfo.value(key).toList())
        ids.append(v.value<ManagedObjectID>());
    return ids;
}

// The longest run of `values` that ascends, as a mask.
QList<bool> frcLongestAscendingRun(const QList<qint64>& values)
{
    QList<qsizetype> tails; // index into values of the smallest tail of each length
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), values.at(i), [&](qsizetype t, qint64 v) { return values.at(t) < v; });
        const qsizetype length = at - tails.begin();
        previous[i] = length > 0 ? tails.at(length - 1) : -1;
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<bool> kept(values.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        kept[i] = true;
    return kept;
}

// `objects` in ID order.
QList<ManagedObject*> frcSortedByID(const QSet<ManagedObject*>& objects)
{
    QList<ManagedObject*> sorted(objects.begin(), objects.end());
    std::sort(
        sorted.begin(), sorted.end(), [](ManagedObject* a, ManagedObject* b) { return a->objectID() < b->objectID(); });
    return sorted;
}

// `objects` in their order, each at its first place only.
QList<ManagedObject*> frcWithoutRepeats(const QList<ManagedObject*>& objects)
{
    QList<ManagedObject*> once;
    QSet<ManagedObject*> seen;
    for (ManagedObject* o : objects) {
        if (!seen.contains(o)) {
            seen.insert(o);
            once.append(o);
        }
    }
    return once;
}

// Turns objects read only to be placed back into faults, and takes their
// rows out of the coordinator's row cache as well: it would otherwise keep
// the newest rows of a long import, up to its bounds, after the list let
// go of them.
void letGoOfRows(ManagedObjectContext& context, const QList<ManagedObject*>& objects)
{
    context.refaultUnchangedObjects(objects);
    PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator || context.parentContext())
        return;
    QList<ManagedObjectID> ids;
    ids.reserve(objects.size());
    for (ManagedObject* o : objects) {
        if (o && o->isFault() && o->managedObjectContext() == &context)
            ids.append(o->objectID());
    }
    coordinator->forgetCachedRows(ids);
}

} // namespace

void FetchedResultsController::objectsDidChange(const Notification& notification)
{
    if (!m_performed)
        return;
    const bool tellsNothing = std::all_of(notification.userInfo.constBegin(), notification.userInfo.constEnd(),
        [](const QVariant& ids) { return ids.toList().isEmpty(); });
    // A change is placed among every row: the rest first, when still to read.
    if (m_firstRows && !tellsNothing)
        (void)readRest();
    const bool rowsWereIDs = hasRowsToMake();
    if (rowsWereIDs && tellsNothing)
        return;
    // Every row's object from here on (indexMembers makes them): changes
    // are placed among objects.
    if (!m_membersIndexed)
        indexMembers();
    QList<ManagedObjectID> deletedIDs = frcIDsUnder(notification, NSDeletedObjectsKey);
    QList<ManagedObjectID> updatedUnregistered;
    if (rowsWereIDs) {
        // Rows that were IDs had no object for a merge to refresh or remove.
        deletedIDs.append(ofFetchedEntity(frcIDsUnder(notification, MergedUnregisteredDeletedIDsKey)));
        updatedUnregistered = ofFetchedEntity(frcIDsUnder(notification, MergedUnregisteredUpdatedIDsKey));
    }
    QSet<ManagedObject*> removed = removedByChange(deletedIDs);

    // Objects inserted elsewhere and merged are read here only to be
    // checked and placed: their rows load together, and their values go
    // again once placed, so that a long run of merged saves (an import)
    // does not leave every new row's values in this context.
    const QList<ManagedObject*> loadedToPlace = loadMergedInsertions(frcIDsUnder(notification, NSInsertedObjectsKey));
    const struct LetGo {
        ManagedObjectContext* context;
        const QList<ManagedObject*>& objects;
        QList<ManagedObject*>& readToPlace;
        ~LetGo()
        {
            letGoOfRows(*context, objects);
            letGoOfRows(*context, readToPlace);
            readToPlace.clear();
        }
    } letGo { m_context, loadedToPlace, m_faultsReadToPlace };
    QList<ManagedObject*> related;
    QList<ManagedObject*> changed = changedObjects(notification, updatedUnregistered, related);
    QSet<ManagedObject*> reached;
    if (!related.isEmpty() && !addObjectsReachingChanges(related, reached)) {
        QSet<ManagedObject*> updated(changed.begin(), changed.end());
        refetchAndCompare(updated.unite(reached));
        return;
    }
    changed.append(frcSortedByID(reached));
    placeChanged(frcWithoutRepeats(changed), std::move(removed));
}

QList<ManagedObjectID> FetchedResultsController::ofFetchedEntity(const QList<ManagedObjectID>& ids) const
{
    QList<ManagedObjectID> listed;
    for (const ManagedObjectID& id : ids) {
        if (isOfFetchedEntity(id.entityName()))
            listed.append(id);
    }
    return listed;
}

QSet<ManagedObject*> FetchedResultsController::removedByChange(const QList<ManagedObjectID>& deletedIDs)
{
    QSet<ManagedObject*> removed;
    for (const ManagedObjectID& id : deletedIDs) {
        ManagedObject* o = m_context->objectRegisteredForID(id);
        // Objects removed by a merge or discarded unsaved inserts are no
        // longer registered.
        if (!o || !m_sectionOf.contains(o))
            o = listedObjectWithID(id);
        if (o)
            removed.insert(o);
    }
    return removed;
}

QList<ManagedObject*> FetchedResultsController::changedObjects(
    const Notification& notification, const QList<ManagedObjectID>& updatedUnregistered, QList<ManagedObject*>& related)
{
    QList<ManagedObject*> changed;
    for (const ManagedObjectID& id : updatedUnregistered) {
        // Made a fault with the rows: it reads the saved values when checked.
        if (ManagedObject* o = m_context->objectRegisteredForID(id); o && m_sectionOf.contains(o))
            changed.append(o);
    }
    for (const QString& key : { NSInsertedObjectsKey, NSUpdatedObjectsKey, NSRefreshedObjectsKey }) {
        for (const ManagedObjectID& id : frcIDsUnder(notification, key)) {
            ManagedObject* o = m_context->objectRegisteredForID(id);
            // A merged insertion whose row is gone stays a fault: nothing to list.
            if (!o || !o->entity() || (key == NSInsertedObjectsKey && o->isFault()))
                continue;
            if (isOfFetchedEntity(o->entity()->name()))
                changed.append(o);
            else if (key == NSUpdatedObjectsKey)
                related.append(o);
        }
    }
    return changed;
}

void FetchedResultsController::placeChanged(const QList<ManagedObject*>& candidates, QSet<ManagedObject*> removed)
{
    QList<ManagedObject*> staying;
    QList<ManagedObject*> added;
    for (ManagedObject* o : candidates) {
        if (removed.contains(o))
            continue;
        const bool listed = m_sectionOf.contains(o);
        const bool matching = matches(o);
        if (listed && !matching)
            removed.insert(o);
        else if (listed)
            staying.append(o);
        else if (matching)
            added.append(o);
    }
    if (removed.isEmpty() && staying.isEmpty() && added.isEmpty())
        return;
    applyIncrementally(removed, staying, added);
}

int FetchedResultsController::compareWithListed(ManagedObject* a, ManagedObject* b)
{
    for (ManagedObject* o : { a, b }) {
        if (o->isFault() && !o->isInserted())
            m_faultsReadToPlace.append(o);
    }
    return compare(a, b);
}

QList<ManagedObject*> FetchedResultsController::loadMergedInsertions(const QList<ManagedObjectID>& inserted)
{
    QList<ManagedObjectID> toLoad;
    for (const ManagedObjectID& id : inserted) {
        if (!isOfFetchedEntity(id.entityName()))
            continue;
        ManagedObject* o = m_context->objectRegisteredForID(id);
        if (!o || (o->isFault() && !o->isInserted()))
            toLoad.append(id);
    }
    if (toLoad.isEmpty())
        return {};
    return m_context->existingObjectsWithIDs(toLoad);
}

bool FetchedResultsController::addObjectsReachingChanges(
    const QList<ManagedObject*>& related, QSet<ManagedObject*>& candidates) const
{
    QStringList keyPaths;
    for (const SortDescriptor& sort : m_request.sortDescriptors)
        keyPaths.append(sort.key);
    if (!m_sectionNameKeyPath.isEmpty())
        keyPaths.append(m_sectionNameKeyPath);
    const QList<RelationshipChain> chains = relationshipChains(m_request.predicate, keyPaths, m_entity);
    if (chains.isEmpty())
        return true;
    // A related object whose only changes are the members of relationships
    // leading back to the fetched objects changes nothing they read: those
    // objects report their own side of the change.
    QList<ManagedObject*> relevant;
    for (ManagedObject* o : related) {
        QSet<QString> backKeys;
        bool onChain = false;
        for (const RelationshipChain& chain : chains) {
            for (const RelationshipDescription* step : chain) {
                if (step->destinationEntity() && o->entity()->isKindOfEntity(step->destinationEntity())) {
                    onChain = true;
                    if (const RelationshipDescription* inverse = step->inverseRelationship())
                        backKeys.insert(inverse->name());
                }
            }
        }
        if (!onChain)
            continue;
        const QStringList changedKeys = o->changedValuesForCurrentEvent().keys();
        if (changedKeys.isEmpty() || std::any_of(changedKeys.begin(), changedKeys.end(), [&](const QString& k) {
                return !backKeys.contains(k);
            }))
            relevant.append(o);
    }
    if (relevant.isEmpty())
        return true;
    const std::optional<QSet<ManagedObject*>> reaching = objectsReaching(chains, relevant);
    if (!reaching)
        return false;
    for (ManagedObject* o : *reaching) {
        if (o->entity() && isOfFetchedEntity(o->entity()->name()))
            candidates.insert(o);
    }
    return true;
}

// A changed object keeps its row while it stays in its section and in
// order with its nearest unchanged neighbours and the changed objects
// between them; otherwise it moves.
QSet<ManagedObject*> FetchedResultsController::objectsThatMove(const QList<ManagedObject*>& ordered,
    const QSet<ManagedObject*>& removed, const QSet<ManagedObject*>& stayingSet,
    const QHash<ManagedObject*, Location>& oldLocations) const
{
    QSet<ManagedObject*> moving;
    for (ManagedObject* o : ordered) {
        if (sectionNameOf(o) != oldLocations[o].section->name())
            moving.insert(o);
    }
    const auto isUnchanged = [&](ManagedObject* o) { return !removed.contains(o) && !stayingSet.contains(o); };
    for (qsizetype first = 0; first < ordered.size();) {
        const Location& start = oldLocations[ordered.at(first)];
        const QList<ManagedObject*>& objects = start.section->m_objects;
        // The run of changed objects with no unchanged one between them.
        qsizetype last = first;
        qsizetype item = start.item;
        while (last + 1 < ordered.size()) {
            const Location& next = oldLocations[ordered.at(last + 1)];
            if (next.section != start.section)
                break;
            bool gap = false;
            for (qsizetype i = item + 1; i < next.item && !gap; ++i)
                gap = isUnchanged(objects.at(i));
            if (gap)
                break;
            ++last;
            item = next.item;
        }
        QList<ManagedObject*> run;
        qsizetype before = start.item - 1;
        while (before >= 0 && !isUnchanged(objects.at(before)))
            --before;
        if (before >= 0)
            run.append(objects.at(before));
        for (qsizetype i = first; i <= last; ++i) {
            if (!moving.contains(ordered.at(i)))
                run.append(ordered.at(i));
        }
        qsizetype after = item + 1;
        while (after < objects.size() && !isUnchanged(objects.at(after)))
            ++after;
        if (after < objects.size())
            run.append(objects.at(after));
        bool inOrder = true;
        for (qsizetype i = 0; i + 1 < run.size() && inOrder; ++i)
            inOrder = compare(run.at(i), run.at(i + 1)) <= 0;
        if (!inOrder)
            for (qsizetype i = first; i <= last; ++i)
                moving.insert(ordered.at(i));
        first = last + 1;
    }
    return moving;
}

// `placing` put into the sections in sort order, new sections made for
// them, emptied ones dropped, and the sections put in order.
void FetchedResultsController::placeInSections(QList<ManagedObject*> placing)
{
    std::stable_sort(
        placing.begin(), placing.end(), [&](ManagedObject* a, ManagedObject* b) { return compare(a, b) < 0; });
    QHash<QString, FetchedResultsSectionInfo*> byName;
    for (const Section& section : std::as_const(m_sections))
        byName.insert(section->name(), section.get());
    for (ManagedObject* o : std::as_const(placing)) {
        const QString name = sectionNameOf(o);
        FetchedResultsSectionInfo* section = byName.value(name);
        if (!section) {
            // Put in order below, once every section holds its objects.
            m_sections.append(std::make_shared<FetchedResultsSectionInfo>(name));
            section = m_sections.last().get();
            byName.insert(name, section);
        }
        QList<ManagedObject*>& objects = section->m_objects;
        const auto place = std::upper_bound(objects.begin(), objects.end(), o,
            [&](ManagedObject* a, ManagedObject* listed) { return compareWithListed(a, listed) < 0; });
        objects.insert(place, o);
        m_sectionOf.insert(o, section);
        noteListed(o);
    }
    m_sections.removeIf([](const Section& section) { return section->m_objects.isEmpty(); });
    // Sections stand in the order of their objects. A new section cannot
    // be placed while it is made: a section emptied of the objects that
    // move may fill again after it, and would then stand on the wrong
    // side of it. Sections kept through the change keep their order (the
    // section key groups what the sort order keeps together).
    if (!m_request.sortDescriptors.isEmpty())
        std::stable_sort(m_sections.begin(), m_sections.end(), [&](const Section& a, const Section& b) {
            return compareWithListed(a->m_objects.first(), b->m_objects.first()) < 0;
        });
}

void FetchedResultsController::applyIncrementally(
    const QSet<ManagedObject*>& removed, const QList<ManagedObject*>& staying, const QList<ManagedObject*>& added)
{
    const QList<Section> oldSections = m_sections;
    const QList<QList<ManagedObject*>> oldObjects = objectsOf(oldSections);
    const QHash<ManagedObject*, Location> oldLocations
        = locate(QList<ManagedObject*>(removed.begin(), removed.end()) + staying);
    const QSet<ManagedObject*> stayingSet(staying.begin(), staying.end());
    const auto byOldPlace = [&](ManagedObject* a, ManagedObject* b) {
        const Location& la = oldLocations[a];
        const Location& lb = oldLocations[b];
        return la.sectionIndex != lb.sectionIndex ? la.sectionIndex < lb.sectionIndex : la.item < lb.item;
    };
    QList<ManagedObject*> ordered = staying;
    std::sort(ordered.begin(), ordered.end(), byOldPlace);
    const QSet<ManagedObject*> moving = objectsThatMove(ordered, removed, stayingSet, oldLocations);

    // Take out what leaves or moves (from the end of each section, so the
    // other places stay valid), then place what arrives or moves.
    QList<ManagedObject*> leaving(removed.begin(), removed.end());
    leaving += QList<ManagedObject*>(moving.begin(), moving.end());
    std::sort(leaving.begin(), leaving.end(), [&](ManagedObject* a, ManagedObject* b) { return byOldPlace(b, a); });
    for (ManagedObject* o : std::as_const(leaving)) {
        const Location& place = oldLocations[o];
        place.section->m_objects.remove(place.item);
        m_sectionOf.remove(o);
        noteUnlisted(o);
    }
    QList<ManagedObject*> placing;
    for (ManagedObject* o : ordered) {
        if (moving.contains(o))
            placing.append(o);
    }
    placing += added;
    placeInSections(std::move(placing));
    m_locationsValid = false;
    ++m_statistics.incrementalChanges;

    QList<ManagedObject*> deleted(removed.begin(), removed.end());
    std::sort(deleted.begin(), deleted.end(), byOldPlace);
    QList<ManagedObject*> moved;
    QList<ManagedObject*> updated;
    for (ManagedObject* o : std::as_const(ordered))
        (moving.contains(o) ? moved : updated).append(o);
    report(oldSections, oldObjects, oldLocations, locate(ordered + added), deleted, moved, updated, added);
}

void FetchedResultsController::refetchAndCompare(const QSet<ManagedObject*>& updated)
{
    const QList<Section> oldSections = m_sections;
    const QList<QList<ManagedObject*>> oldObjects = objectsOf(oldSections);
    const QHash<ManagedObject*, Location> oldLocations = locations();
    const QList<ManagedObject*> oldOrder = fetchedObjects();
    QMResult<QList<Section>> sections = fetchSections();
    if (!sections)
        return; // the listed results stay as they were
    QList<ManagedObject*> newOrder;
    for (const Section& section : std::as_const(*sections)) {
        // Compared object by object with what was listed.
        section->makeObjects();
        newOrder += section->m_objects;
    }
    // A section that is still there stays the same object.
    QHash<QString, Section> previous;
    for (const Section& section : oldSections)
        previous.insert(section->name(), section);
    m_sections = std::move(*sections);
    for (Section& section : m_sections) {
        if (const Section kept = previous.value(section->name())) {
            kept->m_objects = std::move(section->m_objects);
            section = kept;
        }
    }
    indexMembers();
    const QHash<ManagedObject*, Location>& now = locations();

    QHash<ManagedObject*, qint64> oldFlat;
    QList<ManagedObject*> deleted;
    for (qsizetype i = 0; i < oldOrder.size(); ++i) {
        oldFlat.insert(oldOrder.at(i), i);
        if (!now.contains(oldOrder.at(i)))
            deleted.append(oldOrder.at(i));
    }
    // Objects listed before and after keep their rows when they are in the
    // longest run that kept its order and stayed in its section; the rest move.
    QList<ManagedObject*> common;
    QList<qint64> order;
    QList<ManagedObject*> inserted;
    for (ManagedObject* o : std::as_const(newOrder)) {
        if (oldFlat.contains(o)) {
            common.append(o);
            order.append(oldFlat.value(o));
        } else {
            inserted.append(o);
        }
    }
    const QList<bool> kept = frcLongestAscendingRun(order);
    QList<ManagedObject*> moved;
    QList<ManagedObject*> stayed;
    for (qsizetype i = 0; i < common.size(); ++i) {
        ManagedObject* o = common.at(i);
        if (!kept.at(i) || oldLocations[o].section->name() != now[o].section->name())
            moved.append(o);
        else if (updated.contains(o))
            stayed.append(o);
    }
    if (deleted.isEmpty() && moved.isEmpty() && stayed.isEmpty() && inserted.isEmpty())
        return;
    report(oldSections, oldObjects, oldLocations, now, deleted, moved, stayed, inserted);
}

QList<QList<ManagedObject*>> FetchedResultsController::objectsOf(const QList<Section>& sections)
{
    QList<QList<ManagedObject*>> objects;
    for (const Section& section : sections)
        objects.append(section->m_objects);
    return objects;
}

void FetchedResultsController::report(const QList<Section>& oldSections, const QList<QList<ManagedObject*>>& oldObjects,
    const QHash<ManagedObject*, Location>& oldLocations, const QHash<ManagedObject*, Location>& newLocationsNow,
    const QList<ManagedObject*>& deleted, const QList<ManagedObject*>& moved, const QList<ManagedObject*>& updated,
    const QList<ManagedObject*>& inserted)
{
    FetchedResultsControllerDelegate* delegate = m_delegate;
    if (!delegate)
        return;
    // A copy: the location cache is rebuilt while the old sections are shown.
    const QHash<ManagedObject*, Location> newLocations = newLocationsNow;
    QSet<FetchedResultsSectionInfo*> before;
    for (const Section& section : oldSections)
        before.insert(section.get());
    QSet<FetchedResultsSectionInfo*> after;
    for (const Section& section : std::as_const(m_sections))
        after.insert(section.get());
    const auto pathIn = [](const QHash<ManagedObject*, Location>& places, ManagedObject* o) {
        const auto it = places.constFind(o);
        return it == places.constEnd()
            ? std::optional<FetchedIndexPath>()
            : std::optional<FetchedIndexPath>(FetchedIndexPath { it->sectionIndex, it->item });
    };
    const auto oldPath = [&](ManagedObject* o) { return pathIn(oldLocations, o); };
    const auto newPath = [&](ManagedObject* o) { return pathIn(newLocations, o); };
    // Until the changes are told, the delegate sees the sections as they
    // were (a section kept through the change is changed in place).
    const QList<Section> newSections = m_sections;
    QHash<FetchedResultsSectionInfo*, QList<ManagedObject*>> newObjects;
    for (const Section& section : oldSections + newSections)
        newObjects.insert(section.get(), section->m_objects);
    m_sections = oldSections;
    for (qsizetype s = 0; s < oldSections.size() && s < oldObjects.size(); ++s)
        oldSections.at(s)->m_objects = oldObjects.at(s);
    m_locationsValid = false;
    delegate->controllerWillChangeContent(*this);
    m_sections = newSections;
    for (auto it = newObjects.constBegin(); it != newObjects.constEnd(); ++it)
        it.key()->m_objects = it.value();
    m_locationsValid = false;
    for (qsizetype s = 0; s < oldSections.size(); ++s) {
        if (!after.contains(oldSections.at(s).get()))
            delegate->controllerDidChangeSection(*this, oldSections.at(s), s, FetchedResultsChangeType::Delete);
    }
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        if (!before.contains(m_sections.at(s).get()))
            delegate->controllerDidChangeSection(*this, m_sections.at(s), s, FetchedResultsChangeType::Insert);
    }
    for (ManagedObject* o : deleted)
        delegate->controllerDidChangeObject(*this, o, oldPath(o), FetchedResultsChangeType::Delete, std::nullopt);
    for (ManagedObject* o : moved)
        delegate->controllerDidChangeObject(*this, o, oldPath(o), FetchedResultsChangeType::Move, newPath(o));
    for (ManagedObject* o : updated)
        delegate->controllerDidChangeObject(*this, o, oldPath(o), FetchedResultsChangeType::Update, newPath(o));
    for (ManagedObject* o : inserted)
        delegate->controllerDidChangeObject(*this, o, std::nullopt, FetchedResultsChangeType::Insert, newPath(o));
    delegate->controllerDidChangeContent(*this);
}

} // namespace platform
