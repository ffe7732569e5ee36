// An entry list's selection of entries, a day or an on-this-day date, kept valid through deletions
// and moves.
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/Store/QMChangeNotification.h"
#include "core/sync/Sync/QMNetServices.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>

// Stores either a set of entries or a date, and passes every change on to observers. Selecting
// calls lead to setSelected, which maps entries into the list's context, and on to storeSelected,
// which stores, notifies and then updates the activity. A child hands reads and writes to its
// parent and hears of changes through an observer it registers there. The selection has to be
// attached to a list before observers can be registered. From then on, notifications of the list's
// context reach objectsDidChange, which removes entries that no longer belong.
std::shared_ptr<QMFilteredEntriesSelection> QMFilteredEntriesSelection::create()
{
    return std::shared_ptr<QMFilteredEntriesSelection>(new QMFilteredEntriesSelection());
}

std::shared_ptr<QMFilteredEntriesSelection> QMFilteredEntriesSelection::createChild(
    const std::shared_ptr<QMFilteredEntriesSelection>& parent)
{
    // The parent has to be attached to a list by now, since observeSelectionChange otherwise
    // registers nothing and the child is not told of changes. The block holds the child weakly:
    // the child owns its parent, so a strong capture would form a cycle and neither would be
    // freed.
    std::shared_ptr<QMFilteredEntriesSelection> child(new QMFilteredEntriesSelection());
    child->m_parent = parent;
    if (parent) {
        const std::weak_ptr<QMFilteredEntriesSelection> weakChild = child;
        child->m_parentObserver = parent->observeSelectionChange([weakChild] {
            if (const auto selection = weakChild.lock())
                selection->notifyObserverSelectionChanged();
        });
    }
    return child;
}

QMFilteredEntriesSelection::~QMFilteredEntriesSelection()
{
    // The parent can outlive this child, so the relay block is taken out of its observer list
    // rather than left there to do nothing.
    m_contextObserver.reset();
    if (m_parent && m_parentObserver)
        m_parent->removeSelectionChangeObserver(m_parentObserver);
}

std::shared_ptr<QMFilteredEntriesSelection> QMFilteredEntriesSelection::selectionForFilter(
    const QMFilteredEntriesResultsController& list)
{
    return std::dynamic_pointer_cast<QMFilteredEntriesSelection>(list.servicePluginWithIdentifier(identifierString()));
}

// ---- Plug-in ----

void QMFilteredEntriesSelection::servicePluginAddedToFilter(QMFilteredEntriesResultsController& list)
{
    // Attaching starts a fresh set of observers.
    m_observers = QList<std::shared_ptr<QMFilteredEntriesObserver>>();
    setFilter(&list);
}

void QMFilteredEntriesSelection::processedPendingChangesForFilter(QMFilteredEntriesResultsController& list)
{
    // Returns at once while the same list is still alive; otherwise this moves the context
    // subscription to the new list.
    setFilter(&list);
}

void QMFilteredEntriesSelection::setFilter(QMFilteredEntriesResultsController* list)
{
    // A matching address is not enough, because a new list can be allocated where a destroyed one
    // was. The expired weak pointer exposes that case and forces a new subscription.
    if (list == m_filterObject && (list == nullptr || !m_filter.expired()))
        return;
    m_contextObserver.reset();
    m_filterObject = list;
    m_filter = list ? list->weak_from_this() : std::weak_ptr<QMFilteredEntriesResultsController>();
    if (!list || !list->context())
        return;
    // Held weakly so that the notification center does not keep the selection alive.
    const std::weak_ptr<QMFilteredEntriesSelection> weakSelf = weak_from_this();
    m_contextObserver
        = list->context()->notificationCenter().addObserver(platform::ManagedObjectContextObjectsDidChangeNotification,
            list->context(), {}, [weakSelf](const platform::Notification& notification) {
                if (const auto selection = weakSelf.lock())
                    selection->objectsDidChange(notification);
            });
}

void QMFilteredEntriesSelection::controllerAppliedChangesForFilter(
    const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController&)
{
    // For a child this is the parent's selection, so entries are matched by pointer against what
    // the parent stored.
    const QSet<QMEntry*> current = selected();
    QList<QMFetchedResultsChange> concerning;
    for (const QMFetchedResultsChange& change : changes) {
        if (change.isSection)
            continue;
        if (auto* entry = dynamic_cast<QMEntry*>(change.object.object()); entry && current.contains(entry))
            concerning.append(change);
    }
    // The notification goes out only when a selected entry is among the changes, and it carries
    // just those records.
    if (!concerning.isEmpty()) {
        platform::NotificationCenter::defaultCenter().post(QMFilteredEntriesSelectionObjectsChangedNotification, this,
            { { QMFilteredEntriesSelectionObjectChangesKey, QVariant::fromValue(concerning) } });
    }
    // Runs for each batch, even one that touched no selected entry, so an entryChange block can't
    // take its call as proof that the selection was affected.
    notifyObservers(QMFilteredEntriesObserverType::entryChange);
}

// ---- Selecting ----

void QMFilteredEntriesSelection::selectEntry(QMEntry* entry)
{
    // Clearing a date that was set notifies on its own, before the entries are stored. Observers
    // can therefore run twice for one call and see the state in between.
    setOnThisDayDate(std::nullopt);
    setDayViewDate(std::nullopt);
    setSelectedByCheckingEqualityWithSet(entry ? QSet<QMEntry*> { entry } : QSet<QMEntry*>(), false);
}

void QMFilteredEntriesSelection::selectEntries(const QList<QMEntry*>& entries, bool requestOldestFirst)
{
    setOnThisDayDate(std::nullopt);
    setDayViewDate(std::nullopt);
    QSet<QMEntry*> set(entries.begin(), entries.end());
    // Later code dereferences the selected entries without a null check, so null must not get into
    // the set. Duplicates in the list have already collapsed.
    set.remove(nullptr);
    setSelectedByCheckingEqualityWithSet(set, requestOldestFirst);
}

void QMFilteredEntriesSelection::setSelectedByCheckingEqualityWithSet(
    const QSet<QMEntry*>& entries, bool requestOldestFirst)
{
    // Compared before the flag is overwritten below; afterwards the difference would be lost.
    const bool flagChanged = requestOldestFirst != oldestFirstRequested();
    if (m_parent)
        m_parent->m_oldestFirstRequested = requestOldestFirst;
    else
        m_oldestFirstRequested = requestOldestFirst;
    // Order means nothing for a single entry. Selecting {A, B} again with the flag going from
    // false to true notifies, while selecting {A} again that way only stores the flag.
    if (entries != selected() || (entries.size() > 1 && flagChanged))
        setSelected(entries);
}

void QMFilteredEntriesSelection::selectEntriesForOnThisDay(const QList<QMEntry*>& entries, const QMWallClockDate& date)
{
    setDayViewDate(std::nullopt);
    // The date has to be set before the entries, because a new date empties the selection. In the
    // other order the entries would be lost.
    setOnThisDayDate(date);
    setSelected(QSet<QMEntry*>(entries.begin(), entries.end()));
}

void QMFilteredEntriesSelection::setOnThisDayDate(const std::optional<QMWallClockDate>& date)
{
    if (m_parent) {
        m_parent->setOnThisDayDate(date);
        return;
    }
    // An equal value ends here, which makes clearing a date that is not set silent.
    if (date == m_onThisDayDate)
        return;
    m_onThisDayDate = date;
    // The other date and the entries are cleared directly rather than through their setters, so a
    // single notification covers the whole switch. Clearing the date leaves the entries as they
    // are.
    if (date) {
        m_dayViewDate.reset();
        m_selected.clear();
    }
    notifyObserverSelectionChanged();
}

void QMFilteredEntriesSelection::setDayViewDate(const std::optional<QMWallClockDate>& date)
{
    if (m_parent) {
        m_parent->setDayViewDate(date);
        return;
    }
    if (date == m_dayViewDate)
        return;
    m_dayViewDate = date;
    // The same exclusion as for the on-this-day date: a day replaces both the other date and the
    // entries.
    if (date) {
        m_onThisDayDate.reset();
        m_selected.clear();
    }
    notifyObserverSelectionChanged();
}

void QMFilteredEntriesSelection::clearAllSelection()
{
    setDayViewDate(std::nullopt);
    setOnThisDayDate(std::nullopt);
    // There is no equality check on this path, so observers are told even when nothing was
    // selected before.
    setSelected({});
}

void QMFilteredEntriesSelection::setSelected(const QSet<QMEntry*>& entries)
{
    if (m_parent) {
        m_parent->setSelected(entries);
        return;
    }
    // With no live list the entries are stored as given. With one, each is replaced by its
    // counterpart in the list's context, so three entries of which one has no counterpart leave
    // two selected.
    const auto list = filter();
    QSet<QMEntry*> mapped;
    for (QMEntry* entry : entries) {
        QMEntry* own = list ? list->entryFromMyContextForEntry(entry, false) : entry;
        if (own)
            mapped.insert(own);
    }
    storeSelected(mapped);
}

void QMFilteredEntriesSelection::storeSelected(const QSet<QMEntry*>& entries)
{
    // Stored before notifying, so that blocks reading selected() get the new set. The activity
    // comes last and reads m_selected, which also covers a block that selected something else
    // meanwhile.
    m_selected = entries;
    notifyObserverSelectionChanged();
    updateActivityForSelection();
}

// ---- Reading ----

QSet<QMEntry*> QMFilteredEntriesSelection::selected() const
{
    return m_parent ? m_parent->selected() : m_selected;
}

bool QMFilteredEntriesSelection::oldestFirstRequested() const
{
    return m_parent ? m_parent->oldestFirstRequested() : m_oldestFirstRequested;
}

std::optional<QMWallClockDate> QMFilteredEntriesSelection::onThisDayDate() const
{
    return m_parent ? m_parent->onThisDayDate() : m_onThisDayDate;
}

std::optional<QMWallClockDate> QMFilteredEntriesSelection::dayViewDate() const
{
    return m_parent ? m_parent->dayViewDate() : m_dayViewDate;
}

namespace {

// The entry's index among the list's results; an entry without a place
// counts as index 0.
qint64 qmResultIndexOf(QMFilteredEntriesResultsController* list, QMEntry* entry)
{
    if (!list)
        return 0;
    const auto position = list->positionOfObject(QMFetchedResultsItem(entry));
    return position && position->resultIndex() != QMNotFound ? position->resultIndex() : 0;
}

// The smallest and largest result index among the selected entries that
// have a place in the list.
std::optional<std::pair<qint64, qint64>> qmSelectedIndexRange(
    QMFilteredEntriesResultsController& list, const QSet<QMEntry*>& entries)
{
    // Stays empty when no selected entry has a place in the list. Indexes 7 and 3 plus an entry
    // without a place give (3, 7), so the next entry is looked up at 8 and the previous one at 2.
    std::optional<std::pair<qint64, qint64>> range;
    for (QMEntry* entry : entries) {
        const auto position = list.positionOfObject(QMFetchedResultsItem(entry));
        if (!position || position->resultIndex() == QMNotFound)
            continue;
        const qint64 index = position->resultIndex();
        if (!range)
            range = std::make_pair(index, index);
        else
            range = std::make_pair(std::min(range->first, index), std::max(range->second, index));
    }
    return range;
}

QMEntry* qmEntryAtResultIndex(QMFilteredEntriesResultsController& list, qint64 index)
{
    const auto position = list.positionForResultIndex(index, false);
    if (!position)
        return nullptr;
    // The cast gives null when the object at that position is not an entry.
    return dynamic_cast<QMEntry*>(list.objectAtPosition(*position).object());
}

} // namespace

QList<QMEntry*> QMFilteredEntriesSelection::selectedInResultOrder() const
{
    const auto list = filter();
    QList<std::pair<qint64, QMEntry*>> indexed;
    for (QMEntry* entry : selected())
        indexed.append({ qmResultIndexOf(list.get(), entry), entry });
    // Entries without a place sort as index 0, so indexes 5, 2 and none come out as none, 2, 5.
    // Ties keep the set's iteration order, which is not defined.
    std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QMEntry*> result;
    for (const auto& [index, entry] : indexed)
        result.append(entry);
    return result;
}

QList<QMEntry*> QMFilteredEntriesSelection::selectedInRequestedOrder() const
{
    if (!oldestFirstRequested())
        return selectedInResultOrder();
    const QSet<QMEntry*> entries = selected();
    // Sorting by date needs no list, so this order also works after the list is gone.
    QList<QMEntry*> result(entries.begin(), entries.end());
    std::stable_sort(
        result.begin(), result.end(), [](QMEntry* a, QMEntry* b) { return a->creationDate() < b->creationDate(); });
    return result;
}

QMEntry* QMFilteredEntriesSelection::nextEntryAfterSelection() const
{
    const auto list = filter();
    if (!list)
        return nullptr;
    const auto range = qmSelectedIndexRange(*list, selected());
    // With a selection reaching index 7, a count of 8 means there is no next entry, while a count
    // of 9 gives the one at index 8. Gaps inside the selection are not considered.
    if (!range || range->second + 1 >= list->countOfResultsWithSections(false))
        return nullptr;
    return qmEntryAtResultIndex(*list, range->second + 1);
}

QMEntry* QMFilteredEntriesSelection::previousEntryBeforeSelection() const
{
    const auto list = filter();
    if (!list)
        return nullptr;
    const auto range = qmSelectedIndexRange(*list, selected());
    if (!range || range->first == 0)
        return nullptr;
    return qmEntryAtResultIndex(*list, range->first - 1);
}

bool QMFilteredEntriesSelection::isTrashJournalSelected() const
{
    const auto list = filter();
    // Without a live list the answer is false, so the selection is then treated as one outside the
    // Trash.
    return list && list->criteria()->isTrashJournalSelected();
}

bool QMFilteredEntriesSelection::containsConcealedEntries() const
{
    const QSet<QMEntry*> entries = selected();
    return std::any_of(entries.begin(), entries.end(), [](QMEntry* entry) {
        QMJournal* journal = entry->journal();
        // An entry without a journal counts as not concealed.
        return journal && journal->concealValue();
    });
}

QSet<QMEntry*> QMFilteredEntriesSelection::filterEntries(const QSet<QMEntry*>& entries, bool inTrashJournal)
{
    QSet<QMEntry*> result;
    for (QMEntry* entry : entries) {
        if (entry->inTrashJournal() == inTrashJournal)
            result.insert(entry);
    }
    return result;
}

// ---- Observers ----

std::shared_ptr<QMFilteredEntriesObserver> QMFilteredEntriesSelection::observeSelectionChange(
    std::function<void()> block)
{
    return addObserver(QMFilteredEntriesObserverType::selectionChange, std::move(block));
}

std::shared_ptr<QMFilteredEntriesObserver> QMFilteredEntriesSelection::observeEntryChange(std::function<void()> block)
{
    return addObserver(QMFilteredEntriesObserverType::entryChange, std::move(block));
}

std::shared_ptr<QMFilteredEntriesObserver> QMFilteredEntriesSelection::addObserver(
    QMFilteredEntriesObserverType type, std::function<void()> block)
{
    // Observers belong to an attached selection; attaching starts afresh.
    if (!m_observers)
        return nullptr;
    // The selection holds the observer strongly, so dropping the returned pointer does not
    // unregister it. The pointer is what removeSelectionChangeObserver needs, and that call serves
    // observers of both types.
    auto observer = std::make_shared<QMFilteredEntriesObserver>(type, weak_from_this(), std::move(block));
    m_observers->append(observer);
    return observer;
}

void QMFilteredEntriesSelection::removeSelectionChangeObserver(
    const std::shared_ptr<QMFilteredEntriesObserver>& observer)
{
    if (m_observers)
        m_observers->removeAll(observer);
}

void QMFilteredEntriesSelection::notifyObserverSelectionChanged()
{
    notifyObservers(QMFilteredEntriesObserverType::selectionChange);
}

void QMFilteredEntriesSelection::notifyObservers(QMFilteredEntriesObserverType type)
{
    if (!m_observers)
        return;
    // Blocks may add or remove observers.
    const auto observers = *m_observers;
    // The loop runs over a copy: an observer removed by an earlier block is still called in this
    // pass, and one just added waits for the next.
    for (const auto& observer : observers) {
        if (observer->type() == type)
            observer->call();
    }
}

// ---- Keeping the selection valid ----

void QMFilteredEntriesSelection::objectsDidChange(const platform::Notification& notification)
{
    // A child stores no entries of its own; the parent prunes the shared set through its own
    // list's context.
    if (m_parent)
        return;
    if (m_selected.isEmpty())
        return;
    const QList<platform::ManagedObjectID> deletedIDs = deletedObjectIDs(notification);
    const QSet<platform::ManagedObjectID> deleted(deletedIDs.begin(), deletedIDs.end());
    const QSet<platform::ManagedObject*> updated = updatedManagedObjects(notification);
    QSet<QMEntry*> remaining;
    bool touched = false;
    for (QMEntry* entry : std::as_const(m_selected)) {
        // An entry deleted by a save has already left its context.
        const bool gone = deleted.contains(entry->objectID()) || !entry->managedObjectContext() || entry->isDeleted();
        // Updates count as well as deletions, because an update may have moved the entry into or
        // out of the Trash.
        if (gone || updated.contains(entry))
            touched = true;
        if (!gone)
            remaining.insert(entry);
    }
    // Changes to unselected objects stop here, before any Trash check.
    if (!touched)
        return;
    // A Trash list keeps only trashed entries and other lists only the rest. If A and B are
    // selected in a journal and B moves to the Trash, {A} remains and observers are told; a plain
    // edit of B leaves the set equal and silent.
    remaining = filterEntries(remaining, isTrashJournalSelected());
    if (remaining != m_selected)
        storeSelected(remaining);
}

// ---- Viewing activity ----

bool QMFilteredEntriesSelection::syncEnabled() const
{
    // A replaced check takes precedence, and the shared services are then not consulted. Without
    // either, sync counts as off.
    if (m_syncEnabled)
        return m_syncEnabled();
    const auto services = QMNetServices::s();
    return services && services->syncEnabled();
}

void QMFilteredEntriesSelection::updateActivityForSelection()
{
    // An existing activity is only marked here, even when the selection became empty or sync went
    // off. Its content is brought up to date in userActivityWillSave, so a run of selection
    // changes costs one refresh.
    if (m_activity) {
        m_activityNeedsSave = true;
    } else if (syncEnabled() && !m_selected.isEmpty()) {
        m_activity = QMEntry::activityForViewingWithEntries(QList<QMEntry*>(m_selected.begin(), m_selected.end()));
        m_activityNeedsSave = false;
    }
}

void QMFilteredEntriesSelection::userActivityWillSave()
{
    if (!m_activity)
        return;
    m_activityNeedsSave = false;
    // Dropping the activity lets the next non-empty selection create a new one, provided sync is
    // on then.
    if (m_selected.isEmpty()) {
        m_activity.reset();
        return;
    }
    QMEntry::updateActivity(*m_activity, QList<QMEntry*>(m_selected.begin(), m_selected.end()));
}
