// An entry list's photo count: counted once per criteria, then kept current from every batch of
// changes.
#include "core/services/Lists/QMFilteredEntriesPhotoCounter.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

// Keeps a running photo total for one list without recounting it at each change. The first read
// walks all entries and remembers each one's count; later batches adjust the total by the
// difference from the remembered count. The m_createdBaseStats flag decides which path applies:
// while it is false, batches are ignored and the next read counts afresh.
std::shared_ptr<QMFilteredEntriesPhotoCounter> QMFilteredEntriesPhotoCounter::photoCounterForFilter(
    const QMFilteredEntriesResultsController& list)
{
    return std::dynamic_pointer_cast<QMFilteredEntriesPhotoCounter>(
        list.servicePluginWithIdentifier(identifierString()));
}

void QMFilteredEntriesPhotoCounter::servicePluginAddedToFilter(QMFilteredEntriesResultsController& list)
{
    m_filter = list.weak_from_this();
}

void QMFilteredEntriesPhotoCounter::processedPendingChangesForFilter(QMFilteredEntriesResultsController&)
{
    m_createdBaseStats = false;
}

quint64 QMFilteredEntriesPhotoCounter::photoCountTotal()
{
    if (!m_createdBaseStats)
        createTheBaseStats();
    return m_photoCountTotal;
}

void QMFilteredEntriesPhotoCounter::createTheBaseStats()
{
    m_photoCountMap.clear();
    m_photoCountTotal = 0;
    const auto list = m_filter.lock();
    // With the list gone the total stays 0 and the flag stays false, so a later read tries again.
    if (!list)
        return;
    for (const QMFetchedResultsItem& item : list->resultsWithSections(false)) {
        auto* entry = dynamic_cast<QMEntry*>(item.object());
        if (!entry)
            continue;
        const quint64 count = quint64(entry->photos().size());
        m_photoCountMap.insert(entry, count);
        m_photoCountTotal += count;
    }
    m_createdBaseStats = true;
}

void QMFilteredEntriesPhotoCounter::controllerAppliedChangesForFilter(
    const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController&)
{
    // Nothing is lost by skipping the batch: the first count reads the list as it stands then.
    if (!m_createdBaseStats)
        return;
    for (const QMFetchedResultsChange& change : changes) {
        if (change.isSection)
            continue;
        auto* entry = dynamic_cast<QMEntry*>(change.object.object());
        if (!entry)
            continue;
        // An entry not seen before counts as 0. With a total of 10, an entry going from 3 to 5
        // photos makes it 12, and deleting that entry then makes it 7.
        const quint64 old = m_photoCountMap.value(entry, 0);
        quint64 now = 0;
        if (change.type == QMFetchedResultsChangeDelete) {
            m_photoCountMap.remove(entry);
        } else {
            now = quint64(entry->photos().size());
            m_photoCountMap.insert(entry, now);
        }
        // Never below zero, whatever the map held.
        if (now >= old)
            m_photoCountTotal += now - old;
        else
            m_photoCountTotal = old - now > m_photoCountTotal ? 0 : m_photoCountTotal - (old - now);
    }
}
