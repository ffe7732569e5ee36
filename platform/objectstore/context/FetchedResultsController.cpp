// The fetch, the grouping into sections and the lookups of live results;
// following changes is in FetchedResultsChanges.cpp.

#include "platform/objectstore/context/FetchedResultsController.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/SortOrder.h"
#include "platform/objectstore/model/AttributeDescription.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/predicate/PredicateEvaluator.h"

#include <algorithm>

namespace platform {

// Stores the request and adjusts it, but reads nothing: the entity lookup, the first fetch and the
// observer all wait for performFetch().
FetchedResultsController::FetchedResultsController(
    FetchRequest request, ManagedObjectContext* context, QString sectionNameKeyPath, QString cacheName)
    : m_request(std::move(request))
    , m_context(context)
    , m_sectionNameKeyPath(std::move(sectionNameKeyPath))
    , m_cacheName(std::move(cacheName))
{
    // A batch size of 0 would load every result row at once, so an unset or negative size gets the
    // default. fetchSections() still puts 0 on its own copy when it needs every section name.
    if (m_request.fetchBatchSize <= 0)
        m_request.fetchBatchSize = defaultFetchBatchSize;
    // Objects are what the controller lists, whatever the request asked for.
    m_request.resultType = FetchRequestResultType::ManagedObjects;
}

// The observer's callback captures `this`, so it is let go here, while the members that
// objectsDidChange() uses still exist.
FetchedResultsController::~FetchedResultsController()
{
    // Waits for a notification being delivered on another thread.
    m_observer.reset();
}

// Turns the section from a window over shared rows into a list of its own, although it is const.
// To read a single row, objectAtIndex() avoids making the others.
const QList<ManagedObject*>& FetchedResultsSectionInfo::objects() const
{
    makeObjects();
    return m_objects;
}

ManagedObject* FetchedResultsSectionInfo::objectAtIndex(qint64 index) const
{
    // While m_rows is set the section is only a window of the fetch's rows: index 3 in a section
    // whose m_firstRow is 10 reads row 13. Afterwards m_objects answers alone. An index outside
    // the section gives null in both forms.
    if (m_rows)
        return index >= 0 && index < m_rowCount ? m_rows->objectAt(m_firstRow + index) : nullptr;
    return index >= 0 && index < m_objects.size() ? m_objects.at(index) : nullptr;
}

void FetchedResultsSectionInfo::makeObjects() const
{
    // A null m_rows marks a section that already owns its objects, so a second call changes
    // nothing and keeps whatever was placed into m_objects since.
    if (!m_rows)
        return;
    m_objects = m_rows->objects(m_firstRow, m_rowCount);
    // Holders of the rows (lists shown before this change) keep them.
    m_rows.reset();
}

void FetchedResultsController::makeObjects() const
{
    for (const Section& section : m_sections)
        section->makeObjects();
}

bool FetchedResultsController::hasRowsToMake() const
{
    return std::any_of(m_sections.begin(), m_sections.end(), [](const Section& s) { return s->m_rows != nullptr; });
}

// Tries the reading by place first and falls back to fetching the objects themselves. The fallback
// ignores `firstRows` and reads the whole list. The new sections are returned rather than stored,
// so a caller can compare them with m_sections or keep the old ones on an error.
QMResult<QList<FetchedResultsController::Section>> FetchedResultsController::fetchSections(qsizetype firstRows)
{
    ++m_statistics.fetches;
    // Set again only by fetchSectionsByPlace(), when it leaves rows unread; after the fallback
    // nothing is left to read.
    m_firstRows.reset();
    if (std::optional<QList<Section>> sections = fetchSectionsByPlace(firstRows))
        return std::move(*sections);
    FetchRequest request = m_request;
    // Sections need every object's section key at once: every row now, in
    // one query rather than one per batch.
    if (!m_sectionNameKeyPath.isEmpty())
        request.fetchBatchSize = 0;
    QMResult<FetchRequestResult> result = m_context->executeFetchRequest(request);
    if (!result)
        return result.error();
    return sectionsFor(result->objects);
}

// True when one store can give the IDs in order with the section name beside each. That name must
// be a stored string attribute of the entity itself. A request's own limit or offset rules it out
// because readIDsByPlace() uses the limit for the first rows, and a request for loaded values does
// because these rows start as IDs.
bool FetchedResultsController::storeListsByPlace() const
{
    // Without sections a batched fetch does the same.
    if (!m_entity || m_sectionNameKeyPath.isEmpty() || m_context->parentContext() || m_request.fetchLimit > 0
        || m_request.fetchOffset > 0 || !m_request.returnsObjectsAsFaults)
        return false;
    if (const PersistentStoreCoordinator* coordinator = m_context->persistentStoreCoordinator();
        !coordinator || coordinator->persistentStores().size() != 1)
        return false;
    const AttributeDescription* attribute = m_entity->attributeNamed(m_sectionNameKeyPath);
    return attribute && !attribute->isTransient() && attribute->attributeType() == AttributeType::String;
}

// A limit of 0 or less reads every match. No value means the store could not answer in this form,
// and the callers then fetch objects instead.
std::optional<FetchedResultsController::PlacedIDs> FetchedResultsController::readIDsByPlace(qsizetype limit) const
{
    // One query for the IDs in sort order with each row's section key
    // beside it.
    FetchRequest idRequest = m_request;
    idRequest.resultType = FetchRequestResultType::ManagedObjectIDs;
    idRequest.textBesideIDs = m_sectionNameKeyPath;
    // Needed for the names: the texts beside the IDs stay empty when pending changes answer the
    // fetch.
    idRequest.includesPendingChanges = false;
    // In the list's order from its index: the first rows come without every
    // match sorted first.
    idRequest.readsInSortOrder = true;
    idRequest.fetchLimit = int(std::max<qsizetype>(limit, 0));
    QMResult<FetchRequestResult> ids = m_context->executeFetchRequest(idRequest);
    // Names and IDs are matched by position from here on, so a result without exactly one text per
    // ID is turned down. An empty result passes and gives no sections.
    if (!ids || ids->textsBesideIDs.size() != ids->objectIDs.size())
        return std::nullopt;
    return PlacedIDs { std::move(ids->objectIDs), std::move(ids->textsBesideIDs) };
}

// Cuts the rows into sections wherever the name changes, making no objects. Names A, A, B give A
// with first row 0 and count 2, then B with first row 2 and count 1; names A, B, A give no value.
std::optional<QList<FetchedResultsController::Section>> FetchedResultsController::sectionsOfRuns(
    const QStringList& keys, const std::shared_ptr<FetchedRows>& rows)
{
    QList<Section> sections;
    QSet<QString> seen;
    qsizetype first = 0;
    // Runs one step past the last key so that the final run is closed too. With no keys that
    // single step adds nothing.
    for (qsizetype i = 0; i <= keys.size(); ++i) {
        // Null and "" are one name (QString compares them equal), as
        // sectionNameOf reads them.
        if (i < keys.size() && i > first && keys.at(i) == keys.at(first))
            continue;
        if (i > first) {
            const QString& name = keys.at(first);
            // A name in two places: the key does not group what the sort
            // keeps together, so every object's key is read instead.
            if (seen.contains(name))
                return std::nullopt;
            seen.insert(name);
            auto section = std::make_shared<FetchedResultsSectionInfo>(name);
            // Every section of one fetch shares the same rows; indexPathForObject() relies on this
            // to search them only once.
            section->m_rows = rows;
            section->m_firstRow = first;
            section->m_rowCount = i - first;
            sections.append(std::move(section));
        }
        first = i;
    }
    return sections;
}

// No value is not an error; it tells fetchSections() to fetch the objects. With `firstRows` 50, 51
// IDs are asked for: if 51 come, the last is dropped and m_firstRows records that readRest() has
// work left; if 50 or fewer come, the list is complete.
std::optional<QList<FetchedResultsController::Section>> FetchedResultsController::fetchSectionsByPlace(
    qsizetype firstRows)
{
    // The store answers for the context only when nothing here is unsaved.
    if (m_context->hasChanges() || !storeListsByPlace())
        return std::nullopt;
    // One row more than asked for tells whether any are left.
    std::optional<PlacedIDs> placed = readIDsByPlace(firstRows > 0 ? firstRows + 1 : 0);
    if (!placed)
        return std::nullopt;
    const bool restLeft = firstRows > 0 && placed->ids.size() > firstRows;
    if (restLeft) {
        placed->ids.resize(firstRows);
        placed->keys.resize(firstRows);
    }
    const auto rows = std::make_shared<FetchedRows>(m_context, std::move(placed->ids), m_request.fetchBatchSize);
    std::optional<QList<Section>> sections = sectionsOfRuns(placed->keys, rows);
    // Checked before m_firstRows is set, so that the fallback, which reads everything, is not
    // taken for a partial list.
    if (!sections)
        return std::nullopt;
    if (restLeft)
        m_firstRows = rows;
    // The first batch loaded now: the list's first screen.
    rows->loadFirstBatch();
    return sections;
}

// Tells whether the full read starts with exactly the rows already shown, so that their places
// still hold. Sections A with 3 and B with 2 are kept when the full read gives A 3, B 7, C 4, but
// not when it gives A 4.
bool FetchedResultsController::keepsFirstRows(const PlacedIDs& all, const QList<Section>& sections) const
{
    // These size checks also keep the indexing in both loops below within range.
    if (!m_firstRows || all.ids.size() < m_firstRows->size() || sections.size() < m_sections.size())
        return false;
    for (qsizetype i = 0; i < m_firstRows->size(); ++i) {
        if (all.ids.at(i) != m_firstRows->idAt(i))
            return false;
    }
    // The same IDs under the same names: every section read first but the
    // last is whole, and the last may go on.
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const FetchedResultsSectionInfo& before = *m_sections.at(s);
        const FetchedResultsSectionInfo& after = *sections.at(s);
        const bool last = s + 1 == m_sections.size();
        if (before.m_name != after.m_name || before.m_firstRow != after.m_firstRow
            || (last ? after.m_rowCount < before.numberOfObjects() : after.m_rowCount != before.numberOfObjects()))
            return false;
    }
    return true;
}

void FetchedResultsController::forgetPlaces()
{
    // Emptied at once, since it points into the sections being replaced and is read without a
    // validity flag. The other two caches are only marked stale and are rebuilt before their next
    // use.
    m_sectionOf.clear();
    m_membersIndexed = false;
    m_locationsValid = false;
    m_byIDValid = false;
}

// Completes a list of which performFetch() read only the first rows, and does nothing when no rows
// are left. If the fetch fails, m_firstRows and the sections stay as they were, so a later call
// can try again.
QMStatus FetchedResultsController::readRest()
{
    QMStatus status;
    m_context->performAndWait([&] {
        if (!m_firstRows)
            return;
        ++m_statistics.fetches;
        // From the store alone, as the first rows were: changes made here
        // since are placed on top, as they are heard of.
        std::optional<PlacedIDs> all = storeListsByPlace() ? readIDsByPlace(0) : std::nullopt;
        std::shared_ptr<FetchedRows> rows;
        std::optional<QList<Section>> sections;
        if (all) {
            // The IDs are copied, not moved, because keepsFirstRows() still compares them below.
            rows = std::make_shared<FetchedRows>(m_context, all->ids, m_request.fetchBatchSize);
            sections = sectionsOfRuns(all->keys, rows);
        }
        const bool kept = sections && keepsFirstRows(*all, *sections);
        // Reached when the store cannot list by place or a name turned up in two places, which the
        // first rows alone may not have shown. `kept` is then false, and the delegate is told so.
        if (!sections) {
            FetchRequest request = m_request;
            request.fetchBatchSize = 0;
            QMResult<FetchRequestResult> result = m_context->executeFetchRequest(request);
            if (!result) {
                status = result.error();
                return;
            }
            sections = sectionsFor(result->objects);
        }
        if (kept) {
            // Has to come before m_firstRows is released below, as it takes from those rows.
            rows->takeMadeObjects(*m_firstRows);
            // The sections shown stay the same objects, now over every row.
            for (qsizetype s = 0; s < m_sections.size(); ++s) {
                const Section& shown = m_sections.at(s);
                // A shown section may have made its own objects already. They are dropped here
                // because the section becomes a window over the full rows again.
                shown->m_objects.clear();
                shown->m_rows = rows;
                shown->m_firstRow = sections->at(s)->m_firstRow;
                shown->m_rowCount = sections->at(s)->m_rowCount;
                (*sections)[s] = shown;
            }
        }
        m_firstRows.reset();
        m_sections = std::move(*sections);
        forgetPlaces();
        // Told last, when the sections are in place and the old lookups forgotten, so the delegate
        // can query the controller from the call.
        if (m_delegate)
            m_delegate->controllerDidReadRest(*this, kept);
    });
    return status;
}

// May be called again to fetch anew; the observer is added only once. On failure the error is
// returned and m_sections keeps the earlier results.
QMStatus FetchedResultsController::performFetch()
{
    QMStatus status;
    m_context->performAndWait([&] {
        // Looked up before fetching, because storeListsByPlace() refuses to work without the
        // entity.
        if (const PersistentStoreCoordinator* coordinator = m_context->persistentStoreCoordinator())
            m_entity = coordinator->managedObjectModel().entityNamed(m_request.entityName);
        QMResult<QList<Section>> sections = fetchSections(m_firstRowsToRead);
        if (!sections) {
            status = sections.error();
            return;
        }
        m_sections = std::move(*sections);
        // Indexed when the first change needs it, not for the first screen.
        forgetPlaces();
        // Until this is set, objectsDidChange() ignores every notification.
        m_performed = true;
        if (!m_observer.isValid())
            m_observer = m_context->notificationCenter().addObserver(ManagedObjectContextObjectsDidChangeNotification,
                m_context, {}, [this](const Notification& notification) { objectsDidChange(notification); });
    });
    return status;
}

// Sections come in the order their names first appear, and an object whose name appeared earlier
// joins that section: names A, B, A give A with two objects and B with one.
QList<FetchedResultsController::Section> FetchedResultsController::sectionsFor(
    const QList<ManagedObject*>& objects) const
{
    QList<Section> sections;
    QHash<QString, FetchedResultsSectionInfo*> byName;
    for (ManagedObject* o : objects) {
        const QString name = sectionNameOf(o);
        // Objects of one section come one after another.
        FetchedResultsSectionInfo* section
            = !sections.isEmpty() && sections.last()->m_name == name ? sections.last().get() : byName.value(name);
        if (!section) {
            sections.append(std::make_shared<FetchedResultsSectionInfo>(name));
            section = sections.last().get();
            byName.insert(name, section);
        }
        section->m_objects.append(o);
    }
    return sections;
}

QString FetchedResultsController::sectionNameOf(ManagedObject* object) const
{
    if (m_sectionNameKeyPath.isEmpty())
        return QString();
    const QStringList keys = m_sectionNameKeyPath.split(QLatin1Char('.'));
    // Follows each key but the last to another object; a path of one key skips the loop. A null on
    // the way gives the null name, which counts as the same section as an empty one.
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        object = object->objectForKey(keys.at(i));
        if (!object)
            return QString();
    }
    // Computed keys may answer an empty optional, which reads as null.
    const QVariant value = object->valueForKey(keys.last());
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

bool FetchedResultsController::isOfFetchedEntity(const QString& entityName) const
{
    // Without a resolved entity only the exact name counts, and subentities are not recognised.
    if (!m_entity || !m_context->persistentStoreCoordinator())
        return entityName == m_request.entityName;
    const EntityDescription* entity
        = m_context->persistentStoreCoordinator()->managedObjectModel().entityNamed(entityName);
    return entity == m_entity || (m_request.includesSubentities && entity && entity->isKindOfEntity(m_entity));
}

// The request's test made in memory for one changed object, as placeChanged() needs it. Objects
// without a context, deleted ones and those of other entities are turned away before the predicate
// reads any value.
bool FetchedResultsController::matches(ManagedObject* object) const
{
    if (!object->managedObjectContext() || object->isDeleted() || !object->entity()
        || !isOfFetchedEntity(object->entity()->name()))
        return false;
    return !m_request.predicate
        || PredicateEvaluator::evaluate(
            *m_request.predicate, object->predicateSubject(), m_request.substitutionVariables);
}

// Keeps no note of the faults it reads, unlike compareWithListed(), which collects them so that
// their rows can be let go.
int FetchedResultsController::compare(ManagedObject* a, ManagedObject* b) const
{
    return compareBySortDescriptors(a, b, m_request.sortDescriptors);
}

// Rebuilt on demand, which makes every row's object. The reference is to the shared cache, so a
// caller that needs the places across a later change has to copy them.
const QHash<ManagedObject*, FetchedResultsController::Location>& FetchedResultsController::locations() const
{
    if (!m_locationsValid) {
        makeObjects();
        m_locations.clear();
        qsizetype count = 0;
        for (const Section& section : m_sections)
            count += section->m_objects.size();
        m_locations.reserve(count);
        for (qsizetype s = 0; s < m_sections.size(); ++s) {
            const QList<ManagedObject*>& objects = m_sections.at(s)->m_objects;
            for (qsizetype i = 0; i < objects.size(); ++i)
                m_locations.insert(objects.at(i), { m_sections.at(s).get(), s, i });
        }
        m_locationsValid = true;
    }
    return m_locations;
}

QHash<ManagedObject*, FetchedResultsController::Location> FetchedResultsController::locate(
    const QList<ManagedObject*>& objects) const
{
    // Scanning a section for a pointer is cheap next to hashing every
    // listed object, until there are many to find.
    constexpr qsizetype scanLimit = 16;
    QHash<ManagedObject*, Location> found;
    // Up to 16 objects are looked for one by one; from 17 on, or when the cache is valid anyway,
    // the full table answers. Objects that are not listed are left out of the result.
    if (m_locationsValid || objects.size() > scanLimit) {
        for (ManagedObject* o : objects) {
            if (const auto it = locations().constFind(o); it != locations().constEnd())
                found.insert(o, *it);
        }
        return found;
    }
    // Relies on m_sectionOf and on sections that hold their objects, both of which indexMembers()
    // sets up before changes are placed.
    for (ManagedObject* o : objects) {
        FetchedResultsSectionInfo* section = m_sectionOf.value(o);
        if (!section)
            continue;
        qint64 sectionIndex = 0;
        while (sectionIndex < m_sections.size() && m_sections.at(sectionIndex).get() != section)
            ++sectionIndex;
        found.insert(o, { section, sectionIndex, section->m_objects.indexOf(o) });
    }
    return found;
}

// Has to run before changes are placed: whether an object counts as listed is read from
// m_sectionOf, which is empty after a fetch.
void FetchedResultsController::indexMembers()
{
    makeObjects();
    m_sectionOf.clear();
    for (const Section& section : std::as_const(m_sections)) {
        for (ManagedObject* o : std::as_const(section->m_objects))
            m_sectionOf.insert(o, section.get());
    }
    m_membersIndexed = true;
    m_locationsValid = false;
    m_byIDValid = false;
}

ManagedObject* FetchedResultsController::listedObjectWithID(const ManagedObjectID& id)
{
    // The second attempt rebuilds the table whatever the flag says, because an object listed under
    // a temporary ID gets a permanent one when saved, and the table would still hold it under the
    // old ID.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_byIDValid || attempt == 1) {
            m_byID.clear();
            m_byID.reserve(m_sectionOf.size());
            for (auto it = m_sectionOf.constBegin(); it != m_sectionOf.constEnd(); ++it)
                m_byID.insert(it.key()->objectID(), it.key());
            m_byIDValid = true;
        }
        ManagedObject* o = m_byID.value(id);
        if (o && o->objectID() == id && m_sectionOf.contains(o))
            return o;
        if (attempt == 0 && id.isTemporaryID())
            return nullptr; // temporary IDs do not change, so a rebuild finds nothing new
    }
    return nullptr;
}

void FetchedResultsController::noteListed(ManagedObject* object)
{
    // A stale table is left alone; the next lookup rebuilds it from m_sectionOf, which the callers
    // update as well.
    if (m_byIDValid)
        m_byID.insert(object->objectID(), object);
}

void FetchedResultsController::noteUnlisted(ManagedObject* object)
{
    if (m_byIDValid)
        m_byID.remove(object->objectID());
}

// Makes every object of the sections held now; rows still waiting for readRest() are not among
// them.
QList<ManagedObject*> FetchedResultsController::fetchedObjects() const
{
    QList<ManagedObject*> objects;
    for (const Section& section : m_sections)
        objects += section->objects();
    return objects;
}

ManagedObject* FetchedResultsController::objectAtIndexPath(const FetchedIndexPath& indexPath) const
{
    // A path is a section and an item in it. The item's range is checked by objectAtIndex().
    if (indexPath.size() != 2 || indexPath.at(0) < 0 || indexPath.at(0) >= m_sections.size())
        return nullptr;
    return m_sections.at(indexPath.at(0))->objectAtIndex(indexPath.at(1));
}

std::optional<FetchedIndexPath> FetchedResultsController::indexPathForObject(ManagedObject* object) const
{
    if (!m_locationsValid && hasRowsToMake()) {
        // Found among the IDs: asking for one row's place makes no row. The
        // sections of one fetch share its rows, which are asked once.
        const FetchedRows* rows = nullptr;
        // Stays -1 when the rows do not hold the object, which then falls in no section's range.
        qsizetype row = -1;
        for (qsizetype s = 0; s < m_sections.size(); ++s) {
            const FetchedResultsSectionInfo& section = *m_sections.at(s);
            if (!section.m_rows) {
                if (const qsizetype item = section.m_objects.indexOf(object); item >= 0)
                    return FetchedIndexPath { s, item };
                continue;
            }
            if (section.m_rows.get() != rows) {
                rows = section.m_rows.get();
                row = rows->indexOf(object, 0, rows->size());
            }
            // Turns a row of the whole list into an item of its section: row 12 in a section with
            // first row 10 and 5 rows is item 2.
            if (row >= section.m_firstRow && row < section.m_firstRow + section.m_rowCount)
                return FetchedIndexPath { s, row - section.m_firstRow };
        }
        return std::nullopt;
    }
    const auto it = locations().constFind(object);
    if (it == locations().constEnd())
        return std::nullopt;
    return FetchedIndexPath { it->sectionIndex, it->item };
}

} // namespace platform
