#pragma once
// The manager's state that queued blocks may still reach after the manager
// is gone: `owner` is cleared by the manager's destructor (on the main
// queue), and every block checks it first.

#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace qm_prompt_requests {
// Twelve hours: the least time between two requests for the same thing.
inline constexpr qint64 throttleSeconds = 43200;
// A call that finds its request in flight runs again after this long.
inline constexpr double inFlightRetrySeconds = 2.0;
} // namespace qm_prompt_requests

struct QMSuggestedTemplateAndPromptManager::Shared {
    std::atomic<QMSuggestedTemplateAndPromptManager*> owner { nullptr };

    // Main queue only.
    QMPrompt* dailyPrompt = nullptr;
    QMap<int, std::function<void(QMPrompt*)>> observers;
    int nextObserverToken = 1;

    // Guards everything below.
    std::mutex mutex;
    bool isCurrentlyFetchingPrompt = false;
    // When the service last answered a request for each key.
    QHash<QString, QDateTime> fetchedIds;
    QHash<QString, QDateTime> fetchedDates;
    QStringList promptIDsCurrentlyFetching;
    QStringList promptDatesCurrentlyFetching;
};
