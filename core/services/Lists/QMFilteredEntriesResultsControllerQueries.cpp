// Positions, sections and entries of a list; each query fetches first when
// the list has no results yet.

#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsControllerSections.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// The result controller is used without a null check, here and in the queries below, so
// fetchIfNeeded must come first: the pointer is null before the first query and after a criteria
// change.
QMFetchedResultsItem QMFilteredEntriesResultsController::objectAtPosition(const QMResultPosition& position)
{
    fetchIfNeeded();
    return m_resultController->objectAtPosition(position);
}

std::optional<QMResultPosition> QMFilteredEntriesResultsController::positionOfObject(const QMFetchedResultsItem& item)
{
    fetchIfNeeded();
    return m_resultController->positionOfObject(item);
}

// `index` counts from 0 over the rows; `includeSections` decides whether section rows are counted
// too, so an index is only meaningful with the flag it was obtained with.
std::optional<QMResultPosition> QMFilteredEntriesResultsController::positionForResultIndex(
    qint64 index, bool includeSections)
{
    fetchIfNeeded();
    return m_resultController->positionForResultIndex(index, includeSections);
}

qint64 QMFilteredEntriesResultsController::countOfResultsWithSections(bool withSections)
{
    fetchIfNeeded();
    return m_resultController->countOfResultsWithSections(withSections);
}

QList<QMFetchedResultsItem> QMFilteredEntriesResultsController::resultsWithSections(bool withSections)
{
    fetchIfNeeded();
    return m_resultController->resultsWithSections(withSections);
}

QList<QMFetchedResultsRun> QMFilteredEntriesResultsController::resultRunsWithSections(bool withSections)
{
    fetchIfNeeded();
    return m_resultController->resultRunsWithSections(withSections);
}

std::shared_ptr<QMFetchedResultsSection> QMFilteredEntriesResultsController::sectionAtIndex(qint64 index)
{
    fetchIfNeeded();
    return m_resultController->sectionAtIndex(index);
}

QList<std::shared_ptr<QMFetchedResultsSection>> QMFilteredEntriesResultsController::sections()
{
    fetchIfNeeded();
    return m_resultController->sections();
}

std::shared_ptr<QMFetchedResultsSection> QMFilteredEntriesResultsController::sectionForKey(const QVariant& sectionKey)
{
    // Tested before fetchIfNeeded, so that a lookup that cannot succeed does not cost a fetch.
    if (sectionKey.isNull())
        return nullptr;
    fetchIfNeeded();
    return m_resultController->sectionForKey(sectionKey);
}

std::shared_ptr<QMFetchedResultsSection> QMFilteredEntriesResultsController::sectionForDate(const QDateTime& date)
{
    // An invalid date needs no test of its own here: it ends at the null-key test of
    // sectionForKey.
    return sectionForKey(QMEntryMonthSectionKeyForDate(date));
}

void QMFilteredEntriesResultsController::fetchInsertedObjectsFromExternalChange()
{
    // Without a result controller there is nothing to bring up to date, as the next query fetches
    // anew.
    if (m_resultController)
        m_resultController->fetchInsertedObjectsFromExternalChange();
}

// Rows dated 1, 5 and 9 March, oldest first, asked for 6 March: the bisection stops at index 2 (9
// March) in both directions. `after` keeps it, while `before` steps back to index 1 (5 March).
std::optional<QMResultPosition> QMFilteredEntriesResultsController::positionOfEntryForDate(
    const QDateTime& date, QMEntryDateDirection direction)
{
    fetchIfNeeded();
    QMFetchedResultsController& results = *m_resultController;
    // Turns a bare row index into a sorting date, loading just the entry at that row. A row that
    // yields no entry gives an invalid date.
    const auto sortingDateAt = [&results](qsizetype index) {
        // Section rows are left out here, in the count and in the final lookup. All three must
        // agree, or the index found would point at another row.
        const std::optional<QMResultPosition> position = results.positionForResultIndex(index, false);
        QMEntry* entry = position ? dynamic_cast<QMEntry*>(results.objectAtPosition(*position).object()) : nullptr;
        return entry ? entry->normalizedGMTDate() : QDateTime();
    };
    // The direction of the results shown, which a pending criteria change
    // may not have reached yet.
    const bool ascending = (m_currentResultCriteria ? m_currentResultCriteria : m_criteria)->sortAscending();
    const std::optional<qsizetype> index
        = QMIndexOfEntryNearDate(results.countOfResultsWithSections(false), sortingDateAt, date, direction, ascending);
    // None also when the step leaves the list: `before` 28 February in a list starting on 1 March
    // would need index -1.
    if (!index)
        return std::nullopt;
    return results.positionForResultIndex(*index, false);
}

// "Before" follows list order: in a newest-first list of 9, 5 and 1 March, 6 March gives the entry
// of 9 March.
QMEntry* QMFilteredEntriesResultsController::entryBeforeSortingDate(const QDateTime& date)
{
    const std::optional<QMResultPosition> position = positionOfEntryBeforeDate(date);
    return position ? dynamic_cast<QMEntry*>(objectAtPosition(*position).object()) : nullptr;
}

// The mirror case: the same newest-first list gives the entry of 5 March for 6 March.
QMEntry* QMFilteredEntriesResultsController::entryAfterSortingDate(const QDateTime& date)
{
    const std::optional<QMResultPosition> position = positionOfEntryAfterDate(date);
    return position ? dynamic_cast<QMEntry*>(objectAtPosition(*position).object()) : nullptr;
}

QMEntry* QMFilteredEntriesResultsController::firstEntry()
{
    // The count is checked first, so that index 0 is never asked of an empty list.
    if (countOfResultsWithSections(false) == 0)
        return nullptr;
    return dynamic_cast<QMEntry*>(objectAtPosition(QMResultPosition::resultPositionWithResultIndex(0)).object());
}

// Uses the requested criteria and does not fetch; while a criteria change is pending, this order
// may differ from that of the rows shown.
int QMFilteredEntriesResultsController::orderingForEntry(QMEntry* first, QMEntry* second) const
{
    return m_criteria->orderingForEntry(first, second);
}

QMEntry* QMFilteredEntriesResultsController::entryFromMyContextForEntry(
    platform::ManagedObject* object, bool onlyLookupRegisteredObject)
{
    auto* entry = dynamic_cast<QMEntry*>(object);
    if (!entry)
        return nullptr;
    // An entry of this context is returned at once, without a fetch and without checking that the
    // list contains it.
    if (entry->managedObjectContext() == m_context)
        return entry;
    // Fetching first gives the entries of this list a chance to be registered in the context
    // before the lookup by ID.
    fetchIfNeeded();
    if (platform::ManagedObject* registered = m_context->objectRegisteredForID(entry->objectID()))
        return dynamic_cast<QMEntry*>(registered);
    // By default the search ends here, so no entry is loaded from the store just to answer the
    // question.
    if (onlyLookupRegisteredObject)
        return nullptr;
    const QMResult<platform::ManagedObject*> loaded = m_context->existingObjectWithID(entry->objectID());
    return loaded.ok() ? dynamic_cast<QMEntry*>(*loaded) : nullptr;
}

// Registered does not mean listed: an entry the context holds for another reason is returned even
// when the criteria exclude it. An object of another type under this ID gives null.
QMEntry* QMFilteredEntriesResultsController::entryFromMyResultContextForID(
    const std::optional<platform::ManagedObjectID>& objectID)
{
    if (!objectID)
        return nullptr;
    fetchIfNeeded();
    return dynamic_cast<QMEntry*>(m_context->objectRegisteredForID(*objectID));
}

// Touches only the requested criteria; the current results stay until a criteria change is
// processed.
void QMFilteredEntriesResultsController::updateSortByFromJournalsIfNeeded()
{
    m_criteria->updateSortByFromJournalsIfNeeded();
}
