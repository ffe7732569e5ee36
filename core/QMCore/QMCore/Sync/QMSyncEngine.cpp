#include "QMCore/Sync/QMSyncEngine.h"

namespace {

template <typename Callback, typename... Args> void callNow(const Callback& callback, Args... args)
{
    if (callback)
        callback(args...);
}

} // namespace

QMStatus QMSyncEngine::start() { return {}; }

void QMSyncEngine::stop() { }

void QMSyncEngine::syncJournalsNowAndWait(bool /*forceSync*/, std::function<void(bool success)> completion)
{
    // No journal updater is installed, so its queue is already empty.
    callNow(completion, true);
}

void QMSyncEngine::syncJournalsNow(bool /*forceSync*/) { }

void QMSyncEngine::syncJournalsNow(bool /*forceSync*/, StatusCallback completion) { callNow(completion, QMSyncStatusNoNewData); }

void QMSyncEngine::syncEntriesNow(const std::optional<QString>& /*journalID*/, const std::optional<QString>& /*cursor*/)
{
}

void QMSyncEngine::addOperation(std::function<void()> block) { callNow(block); }

void QMSyncEngine::trackCompletion(std::function<void()> action, StatusCallback completion)
{
    callNow(action);
    callNow(completion, QMSyncStatusNoNewData);
}

void QMSyncEngine::processPendingSyncRequestsNow(std::function<void()> completion) { callNow(completion); }

std::shared_ptr<QMNSProgress> QMSyncEngine::requestMedia(const QMNSMediaDownloadClientRequest& /*request*/)
{
    return nullptr;
}

void QMSyncEngine::observeNextSyncCompletion(StatusCallback callback) { callNow(callback, QMSyncStatusNoNewData); }

void QMSyncEngine::handleEventsForBackgroundURLSession(const QString& /*identifier*/, std::function<void()> completion)
{
    callNow(completion);
}

void QMSyncEngine::enqueueEntryFetch(const QString& /*journalID*/, const QString& /*entryID*/,
    std::function<void()> completion, QueuePriority /*priority*/, bool /*forceDropLocalState*/)
{
    callNow(completion);
}
