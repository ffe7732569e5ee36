// Fetching the entries written on the same month and day in other years.
#include "core/entities/Entries/Days/QMOnThisDayManager.h"

#include "core/entities/Entries/Days/QMTodayEntriesManager.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

QList<QMEntry*> QMOnThisDayManager::onThisDayEntries(
    const QDateTime& date, bool includingToday, platform::ManagedObjectContext& context, const QDateTime& now)
{
    QList<QMEntry*> entries;
    // Waits for the context's queue, so the list is filled before the return and callers need no
    // wait of their own.
    context.performAndWait([&] {
        QMTodayEntriesManager manager(context);
        // Only when date is today, judged against now, and includingToday is false does the second
        // query run.
        if (includingToday || !manager.calendar().isDateInToday(date, now))
            entries = manager.allEntriesFromAllYearsOnDay(date);
        else
            entries = manager.allEntriesForPastDayOfYearUpToDate(date);
    });
    return entries;
}
