// Grouping PDF book entries by calendar month or document, with statistics computed elsewhere and
// delivered on the main queue.
#include "core/services/Books/QMEntryGroup.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QTimeZone>

#include <algorithm>
#include <map>

namespace {

// Sorts entries into month groups and attaches statistics to a group on request. makeGroups()
// files each entry under the month of its own time zone, orders the months by their start on the
// device, then sorts each month and appends it to the all-entries group. This function supplies
// the start used for that order, undoing the era and year conversion made there; an impossible
// date gives an invalid result. withStats() computes on the data context's queue, then stores and
// delivers on the main queue.
QDateTime startOfMonthOnDevice(const QMEntryGroup::MonthKey& key)
{
    const QDate first(key.era == 0 ? 1 - key.year : key.year, key.month, 1);
    if (!first.isValid())
        return {};
    return first.startOfDay(QTimeZone::systemTimeZone());
}

QDateTime distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

QMEntryGroup::Groups QMEntryGroup::makeGroups(const QList<QMEntry*>& entries)
{
    // The map is ordered by era, year and month, and the later stable sort falls back on that
    // order when two starts are equal.
    std::map<MonthKey, std::shared_ptr<QMEntryGroup>> byMonth;
    for (QMEntry* entry : entries) {
        if (!entry)
            continue;
        const QDateTime created = entry->creationDate();
        if (!created.isValid())
            continue;
        const QTimeZone entryZone = entry->timeZone();
        // An entry created on 1 April at 02:00 UTC in a zone five hours behind belongs to 31
        // March, and so to the March group.
        const QDate day = created.toTimeZone(entryZone.isValid() ? entryZone : QTimeZone::systemTimeZone()).date();
        const MonthKey key { day.year() > 0 ? 1 : 0, day.year() > 0 ? day.year() : 1 - day.year(), day.month() };
        // A new key yields an empty pointer; since this is a reference, the group created below is
        // stored in the map.
        std::shared_ptr<QMEntryGroup>& group = byMonth[key];
        if (!group) {
            group = std::make_shared<QMEntryGroup>();
            group->m_dateComps = key;
        }
        group->m_entries.append(entry);
        group->m_entryIDs.append(entry->platform::ManagedObject::objectID());
        // Entries without a location add nothing, so positions in this list do not match those in
        // the entry list.
        if (QMLocation* location = entry->location())
            group->m_entryLocations.append(location->coordinate());
    }

    Groups groups;
    for (const auto& [key, group] : byMonth)
        groups.months.append(group);
    // Months begin where the device's calendar says (the keys came from each
    // entry's own zone).
    std::stable_sort(groups.months.begin(), groups.months.end(), [](const auto& a, const auto& b) {
        const QDateTime startA = startOfMonthOnDevice(*a->m_dateComps);
        const QDateTime startB = startOfMonthOnDevice(*b->m_dateComps);
        return (startA.isValid() ? startA : distantFuture()) < (startB.isValid() ? startB : distantFuture());
    });

    groups.allEntries = std::make_shared<QMEntryGroup>();
    for (const std::shared_ptr<QMEntryGroup>& month : groups.months) {
        // Read each date once; the sort must not touch the store per comparison.
        QList<std::pair<QDateTime, QMEntry*>> dated;
        for (QMEntry* entry : month->m_entries) {
            const QDateTime created = entry->creationDate();
            dated.append({ created.isValid() ? created : distantFuture(), entry });
        }
        std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Only the entries are reordered; identifiers and locations stay in the order added, so
        // the lists must not be paired by index.
        month->m_entries.clear();
        for (const auto& item : dated)
            month->m_entries.append(item.second);
        groups.allEntries->m_entries.append(month->m_entries);
        groups.allEntries->m_entryIDs.append(month->m_entryIDs);
        groups.allEntries->m_entryLocations.append(month->m_entryLocations);
    }
    return groups;
}

void QMEntryGroup::withStats(
    platform::ManagedObjectContext& dataContext, std::function<void(std::shared_ptr<QMBookStats>)> completion)
{
    if (m_stats) {
        platform::DispatchQueue::main().async([stats = m_stats, completion = std::move(completion)] {
            if (completion)
                completion(stats);
        });
        return;
    }
    // Holding the shared pointer keeps the group alive until delivery, so the group must itself be
    // owned by one.
    dataContext.perform([self = shared_from_this(), &dataContext, completion = std::move(completion)] {
        // Waiting mode makes the statistics final before they are handed to the main queue.
        auto stats = std::make_shared<QMBookStats>(dataContext, self->m_entryIDs, true);
        platform::DispatchQueue::main().async([self, stats, completion] {
            // Stored on the main queue, where the class is read. Requests made before this point
            // each compute their own statistics, and the last delivered stay.
            self->m_stats = stats;
            if (completion)
                completion(stats);
        });
    });
}
