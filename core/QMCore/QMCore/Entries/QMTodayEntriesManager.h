#pragma once
// The cached lists of today's and on-this-day entries. Stand-in until the
// entry-lists layer keeps real lists: it only counts the clears, so that
// code which must drop the caches (every entry save) can be checked.
//
// Thread-safe.

#include <QtGlobal>

class QMTodayEntriesManager {
public:
    QMTodayEntriesManager() = delete;

    // Drops the cached today and on-this-day lists.
    static void clearCache();
    // How many times clearCache ran in this process.
    static quint64 cacheClearCount();
};
