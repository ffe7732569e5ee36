/*
 * Keeps one process-wide count of cache clears and answers the on-this-day question with a new
 * fetch on the caller's context each time. No list is held between calls, so a clear changes only
 * the number.
 */
#include "QMCore/Entries/QMTodayEntriesManager.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Entries/QMEntryQueries.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <atomic>

namespace {
std::atomic<quint64> clearCount{0};
}

void QMTodayEntriesManager::clearCache()
{
    // Relaxed order is enough: no other data is published through the counter, and atomic
    // increments are not lost.
    clearCount.fetch_add(1, std::memory_order_relaxed);
}

quint64 QMTodayEntriesManager::cacheClearCount()
{
    return clearCount.load(std::memory_order_relaxed);
}

QList<QMEntry*> QMTodayEntriesManager::allEntriesFromAllYearsOnDay(platform::ManagedObjectContext& context,
                                                                  const QDateTime& date)
{
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = QMEntryQueries::predicateForOnGregorianDayOfDate(date);
    request.sortDescriptors = { platform::SortDescriptor { QMEntryAttributes::creationDate(), false } };
    QList<QMEntry*> entries;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result.ok())
        return entries;
    for (platform::ManagedObject* object : result->objects) {
        // An object of another class fails the cast and is skipped, so the list holds no null
        // pointers.
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            entries.append(entry);
    }
    return entries;
}
