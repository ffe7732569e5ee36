// The engine's completion observers: making and arming them for a caller, and feeding them what the
// engine does.
#include "core/sync/Sync/Engine/QMSyncCompletionObservers.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

std::shared_ptr<QMSyncCompletionObservers> QMSyncCompletionObservers::create(
    std::function<int()> engineOperationCount, std::shared_ptr<QMClock> clock)
{
    return std::shared_ptr<QMSyncCompletionObservers>(
        new QMSyncCompletionObservers(std::move(engineOperationCount), std::move(clock)));
}

QMSyncCompletionObservers::QMSyncCompletionObservers(
    std::function<int()> engineOperationCount, std::shared_ptr<QMClock> clock)
    : m_engineOperationCount(std::move(engineOperationCount))
    , m_clock(clock ? std::move(clock) : QMClock::system())
{
}

std::shared_ptr<QMSyncCompletionHelper> QMSyncCompletionObservers::makeObserver(Completion completion)
{
    auto observer = QMSyncCompletionHelper::create(weak_from_this(), m_clock);
    observer->setTimeoutDuration(QMSyncCompletionHelper::defaultTimeoutDuration);
    if (completion)
        observer->addCallback(std::move(completion));
    return observer;
}

void QMSyncCompletionObservers::armFromCaller(const std::shared_ptr<QMSyncCompletionHelper>& observer)
{
    platform::OperationQueue* caller = platform::OperationQueue::current();
    observer->setCallingQueue(caller ? caller->executor() : platform::Executor());
    platform::DispatchQueue::main().async([observer] { observer->start(); });
}

void QMSyncCompletionObservers::trackCompletion(const std::function<void()>& action, Completion completion)
{
    std::shared_ptr<QMSyncCompletionHelper> observer = makeObserver(std::move(completion));
    std::shared_ptr<QMSyncCompletionHelper> outer;
    {
        std::lock_guard lock(m_lock);
        m_pullCompletionHelpers.push_back(observer);
        outer = std::exchange(m_activePullCompletionObserver, observer);
    }
    // Armed before the action runs: work that ends while the action is
    // still running then completes the armed observer, as the main queue
    // runs the arming first.
    armFromCaller(observer);
    if (action)
        action();
    std::lock_guard lock(m_lock);
    // A nested request restores the observer of the request around it.
    if (m_activePullCompletionObserver == observer)
        m_activePullCompletionObserver = std::move(outer);
}

void QMSyncCompletionObservers::observeNextSyncCompletion(Completion completion)
{
    if (m_engineOperationCount() < 1) {
        if (completion)
            completion(QMSyncCompletionHelperStatus::noData);
        return;
    }
    std::shared_ptr<QMSyncCompletionHelper> observer = makeObserver(std::move(completion));
    observer->observe(QMSyncCompletionHelperType::Overall);
    {
        std::lock_guard lock(m_lock);
        m_pullCompletionHelpers.push_back(observer);
    }
    armFromCaller(observer);
}

void QMSyncCompletionObservers::observeActive(QMSyncCompletionHelperType type)
{
    std::shared_ptr<QMSyncCompletionHelper> active = activePullCompletionObserver();
    if (active)
        active->observe(type);
}

void QMSyncCompletionObservers::recordOnEveryObserver(const QMSyncCompletionHelperEvent& event)
{
    // Recorded outside the lock: an observer that completes at once tells
    // this object from the main queue, never from within this call.
    for (const std::shared_ptr<QMSyncCompletionHelper>& observer : pullCompletionHelpers())
        observer->record(event);
}

void QMSyncCompletionObservers::notePullReceivedData()
{
    recordOnEveryObserver(QMSyncCompletionHelperEvent::receivedData());
}

void QMSyncCompletionObservers::notePullError(const QMError& error)
{
    recordOnEveryObserver(QMSyncCompletionHelperEvent::receivedError(error));
}

void QMSyncCompletionObservers::completePullHelpers(QMSyncCompletionHelperType finished)
{
    recordOnEveryObserver(QMSyncCompletionHelperEvent::finished(finished));
}

void QMSyncCompletionObservers::completionHelperDidFinish(QMSyncCompletionHelper& helper)
{
    std::shared_ptr<QMSyncCompletionHelper> removed;
    std::lock_guard lock(m_lock);
    for (auto it = m_pullCompletionHelpers.begin(); it != m_pullCompletionHelpers.end(); ++it) {
        if (it->get() == &helper) {
            // Released after the lock: the helper may be the last owner of
            // itself while it calls here.
            removed = std::move(*it);
            m_pullCompletionHelpers.erase(it);
            break;
        }
    }
}

std::vector<std::shared_ptr<QMSyncCompletionHelper>> QMSyncCompletionObservers::pullCompletionHelpers() const
{
    std::lock_guard lock(m_lock);
    return m_pullCompletionHelpers;
}

std::shared_ptr<QMSyncCompletionHelper> QMSyncCompletionObservers::activePullCompletionObserver() const
{
    std::lock_guard lock(m_lock);
    return m_activePullCompletionObserver;
}
