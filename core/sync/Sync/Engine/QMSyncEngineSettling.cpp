// When a pass is over: the engine's entry work has come to rest and what it
// applied is in the store. Callers waiting for a pass hear of its end only
// then, so a process that quits after a pass loses nothing it brought.

#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Engine/QMSyncEngineCore.h"
#include "core/sync/Sync/Operations/QMSyncEntryUploadRequest.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

// The change an upload sends, as its dirty check recorded it.
QString uploadChangeID(const QMNSEntryUploadRequest& request)
{
    return QMSyncEntryUploadRequestChangeID(request).value_or(QString());
}

} // namespace

void QMSyncEngineCore::whenSettled(std::function<void()> settled)
{
    if (!isRunning()) {
        afterStop(std::move(settled));
        return;
    }
    {
        std::lock_guard lock(m_settleLock);
        m_settleWaiters.push_back(std::move(settled));
    }
    scheduleSettleCheck();
}

std::function<void(QMSyncCompletionHelperStatus)> QMSyncEngineCore::afterSettling(
    std::function<void(QMSyncCompletionHelperStatus)> completion)
{
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    return [weak, completion = std::move(completion)](QMSyncCompletionHelperStatus status) {
        if (!completion)
            return;
        std::shared_ptr<QMSyncEngineCore> self = weak.lock();
        if (!self) {
            completion(status);
            return;
        }
        const std::function<void(std::function<void()>)> mainQueue = self->m_env.mainQueue;
        self->whenSettled([mainQueue, completion, status] { mainQueue([completion, status] { completion(status); }); });
    };
}

void QMSyncEngineCore::trackCompletion(
    const std::function<void()>& action, std::function<void(QMSyncCompletionHelperStatus)> completion)
{
    m_completionObservers->trackCompletion(action, afterSettling(std::move(completion)));
}

void QMSyncEngineCore::observeNextSyncCompletion(std::function<void(QMSyncCompletionHelperStatus)> completion)
{
    m_completionObservers->observeNextSyncCompletion(afterSettling(std::move(completion)));
}

void QMSyncEngineCore::noteUploadSubmitted(const QMNSEntryUploadRequest& request)
{
    std::lock_guard lock(m_settleLock);
    m_uploadsInFlight.insert(request.absoluteIdentifier(), &request);
    if (const QString changeID = uploadChangeID(request); !changeID.isEmpty())
        m_submittedChangeIDs.insert(request.absoluteIdentifier(), changeID);
}

bool QMSyncEngineCore::wasUploadSubmitted(const QMNSEntryUploadRequest& request) const
{
    const QString changeID = uploadChangeID(request);
    std::lock_guard lock(m_settleLock);
    return !changeID.isEmpty() && m_submittedChangeIDs.value(request.absoluteIdentifier()) == changeID;
}

void QMSyncEngineCore::noteUploadFailed(const QMNSEntryUploadRequest& request)
{
    std::lock_guard lock(m_settleLock);
    const auto found = m_submittedChangeIDs.find(request.absoluteIdentifier());
    if (found != m_submittedChangeIDs.end() && found.value() == uploadChangeID(request))
        m_submittedChangeIDs.erase(found);
}

void QMSyncEngineCore::noteUploadEnded(const QMNSEntryUploadRequest& request)
{
    {
        std::lock_guard lock(m_settleLock);
        // A later request for the same entry replaced this one: that one is
        // still under way.
        auto found = m_uploadsInFlight.find(request.absoluteIdentifier());
        if (found == m_uploadsInFlight.end() || found.value() != &request)
            return;
        m_uploadsInFlight.erase(found);
    }
    scheduleSettleCheck();
}

void QMSyncEngineCore::scheduleSettleCheck()
{
    {
        std::lock_guard lock(m_settleLock);
        if (m_settleWaiters.empty() || m_settleCheckQueued)
            return;
        m_settleCheckQueued = true;
    }
    // A suspended queue runs nothing: the work it holds is not under way,
    // and the check runs here.
    if (m_queue->isSuspended()) {
        checkSettled();
        return;
    }
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    std::shared_ptr<QMBlockOperation> check = QMBlockOperation::create([weak] {
        if (auto self = weak.lock())
            self->checkSettled();
    });
    check->setName(QStringLiteral("settleCheck"));
    m_queue->addOperation(check);
}

bool QMSyncEngineCore::queueHoldsOtherWork() const
{
    if (m_queue->isSuspended())
        return false;
    const platform::Operation* running = platform::Operation::current();
    for (const std::shared_ptr<platform::Operation>& operation : m_queue->operations()) {
        if (operation.get() != running && !operation->isFinished())
            return true;
    }
    return false;
}

bool QMSyncEngineCore::entryWorkInFlight() const
{
    {
        std::lock_guard lock(m_settleLock);
        if (!m_uploadsInFlight.isEmpty())
            return true;
    }
    // While sync is off the batches take nothing: nothing to wait for.
    return m_dirtyChecks->pendingCount() > 0 && !syncIsOff();
}

void QMSyncEngineCore::checkSettled()
{
    {
        std::lock_guard lock(m_settleLock);
        m_settleCheckQueued = false;
        if (m_settleWaiters.empty())
            return;
    }
    // A stop answers the waiters once it has let go of the store.
    if (!isRunning())
        return;
    // Behind the work queued meanwhile (page and reply advances, checks).
    if (queueHoldsOtherWork()) {
        scheduleSettleCheck();
        return;
    }
    // The end of an upload or the next dirty-check batch looks again.
    if (entryWorkInFlight())
        return;
    m_context->performAndWait([this] { flushContextSave(); });
    std::vector<std::function<void()>> settled;
    {
        std::lock_guard lock(m_settleLock);
        settled.swap(m_settleWaiters);
    }
    for (const std::function<void()>& waiter : settled)
        waiter();
}

void QMSyncEngineCore::flushContextSave()
{
    cancelThrottledSave(*m_context);
    saveIfPossible(*m_context);
}
