#include "QMCore/Entries/QMTodayEntriesManager.h"

#include <atomic>

namespace {
std::atomic<quint64> clearCount{0};
}

void QMTodayEntriesManager::clearCache()
{
    clearCount.fetch_add(1, std::memory_order_relaxed);
}

quint64 QMTodayEntriesManager::cacheClearCount()
{
    return clearCount.load(std::memory_order_relaxed);
}
