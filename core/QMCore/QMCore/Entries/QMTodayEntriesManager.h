#pragma once
// The cached lists of today's and on-this-day entries. Stand-in until the
// entry-lists layer keeps real lists: it only counts the clears, so that
// code which must drop the caches (every entry save) can be checked, and
// answers the on-this-day entries with a fresh fetch.
//
// Thread-safe.

#include <QDateTime>
#include <QList>
#include <QtGlobal>

class QMEntry;
namespace platform {
class ManagedObjectContext;
}

class QMTodayEntriesManager {
public:
    QMTodayEntriesManager() = delete;

    // Drops the cached today and on-this-day lists.
    static void clearCache();
    // How many times clearCache ran in this process.
    static quint64 cacheClearCount();

    // The entries of visible on-this-day journals written on the month and
    // day of `date` (system calendar) in any year, newest first; empty when
    // the fetch fails. Call on the context's queue.
    static QList<QMEntry*> allEntriesFromAllYearsOnDay(platform::ManagedObjectContext& context, const QDateTime& date);
};
