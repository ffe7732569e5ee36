// The one-shot sync completion tracker: observed parts, callbacks and their queue, the 28 s time-
// out, and one report.
#include "core/sync/Sync/Engine/QMSyncCompletionHelper.h"

#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"

// Gathers what a sync pass reports and turns it into one status for the callbacks and then the
// delegate. There are two ways to the end: record() queues finish() on the main queue once the
// observed types have finished, or the timer leads through timeout() to reportTimeout() on the
// calling queue. m_timer doubles as the armed flag; whichever path clears it under the lock does
// the reporting, and the other finds it null and returns. The helper must be owned by a
// shared_ptr, as it is here, because the queued blocks take references to it.
std::shared_ptr<QMSyncCompletionHelper> QMSyncCompletionHelper::create(
    std::weak_ptr<QMSyncCompletionHelperDelegate> delegate, std::shared_ptr<QMClock> clock)
{
    return std::shared_ptr<QMSyncCompletionHelper>(new QMSyncCompletionHelper(std::move(delegate), std::move(clock)));
}

QMSyncCompletionHelper::QMSyncCompletionHelper(
    std::weak_ptr<QMSyncCompletionHelperDelegate> delegate, std::shared_ptr<QMClock> clock)
    : m_delegate(std::move(delegate))
    , m_clock(clock ? std::move(clock) : QMClock::system())
{
}

void QMSyncCompletionHelper::observe(QMSyncCompletionHelperType type)
{
    std::lock_guard lock(m_lock);
    m_observedTypes.insert(type);
}

void QMSyncCompletionHelper::addCallback(Callback callback)
{
    std::lock_guard lock(m_lock);
    m_callbackBlocks.push_back(std::move(callback));
}

void QMSyncCompletionHelper::setCallingQueue(platform::Executor queue)
{
    std::lock_guard lock(m_lock);
    m_callingQueue = std::move(queue);
}

double QMSyncCompletionHelper::timeoutDuration() const
{
    std::lock_guard lock(m_lock);
    return m_timeoutDuration;
}

void QMSyncCompletionHelper::setTimeoutDuration(double seconds)
{
    std::lock_guard lock(m_lock);
    m_timeoutDuration = seconds;
}

void QMSyncCompletionHelper::start()
{
    // The helper owns the timer, so a strong reference in the timer's block would form a cycle and
    // keep both alive.
    std::weak_ptr<QMSyncCompletionHelper> weakSelf = weak_from_this();
    std::unique_ptr<QMClockTimer> timer = m_clock->makeTimer([weakSelf] {
        // The clock fires on a thread of its choosing; the time-out belongs
        // to the main queue, where finish() runs too.
        platform::DispatchQueue::main().async([weakSelf] {
            if (auto self = weakSelf.lock())
                self->timeout();
        });
    });
    std::lock_guard lock(m_lock);
    // m_started stays true after the report, whereas m_timer does not, so a finished helper can't
    // be armed again. The timer made above is then simply dropped.
    if (m_started)
        return;
    m_started = true;
    // The duration is read here once: 28.0 becomes 28,000 ms from now, and setTimeoutDuration()
    // after this point changes nothing for the running timer.
    const QDateTime fireDate = m_clock->now().addMSecs(qint64(m_timeoutDuration * 1000.0));
    m_timer = std::move(timer);
    m_timer->setFireDate(fireDate);
}

void QMSyncCompletionHelper::record(const QMSyncCompletionHelperEvent& event)
{
    bool allFinished = false;
    {
        std::lock_guard lock(m_lock);
        switch (event.kind()) {
        case QMSyncCompletionHelperEvent::Kind::finished:
            // Ignoring types nobody observed keeps the finished set a subset of the observed one,
            // which is what lets the test below compare sizes alone. With Journal and EntryPull
            // observed, Journal gives 1 of 2, Overall is ignored, and EntryPull gives 2 of 2.
            if (event.type() && m_observedTypes.count(*event.type()))
                m_finishedTypes.insert(*event.type());
            break;
        case QMSyncCompletionHelperEvent::Kind::receivedData:
            m_receivedData = true;
            break;
        case QMSyncCompletionHelperEvent::Kind::receivedError:
            m_pullError = event.error();
            break;
        }
        // Holds for later events too, and for any event when nothing is observed (0 of 0), so
        // finish() may be queued more than once; the armed check there lets one report through.
        allFinished = m_observedTypes.size() == m_finishedTypes.size();
    }
    if (!allFinished)
        return;
    // The strong reference keeps the helper alive until the queued finish() has run.
    std::shared_ptr<QMSyncCompletionHelper> self = shared_from_this();
    platform::DispatchQueue::main().async([self] { self->finish(); });
}

void QMSyncCompletionHelper::finish()
{
    std::vector<Callback> callbacks;
    QMSyncCompletionHelperStatus status = QMSyncCompletionHelperStatus::noData;
    {
        std::lock_guard lock(m_lock);
        if (!m_timer)
            return;
        m_timer->cancel();
        m_timer.reset();
        // Data is tested first, so a pass that brought data and also an error counts as newData.
        if (m_receivedData)
            status = QMSyncCompletionHelperStatus::newData;
        else if (m_pullError)
            status = QMSyncCompletionHelperStatus::failed;
        callbacks = m_callbackBlocks;
    }
    for (const Callback& callback : callbacks)
        callback(status);
    tellDelegate();
}

void QMSyncCompletionHelper::timeout()
{
    platform::Executor callingQueue;
    {
        std::lock_guard lock(m_lock);
        // finish() may have run between the clock's shot and this block.
        if (!m_timer)
            return;
        // Disarming here, before the report moves to another queue, makes a finish() that runs in
        // the meantime return without reporting.
        m_timer.reset();
        callingQueue = m_callingQueue;
    }
    std::shared_ptr<QMSyncCompletionHelper> self = shared_from_this();
    // A request from a thread without an operation queue still hears of
    // its time-out, and leaves the engine's list.
    if (!callingQueue)
        callingQueue = platform::DispatchQueue::main().executor();
    callingQueue([self] { self->reportTimeout(); });
}

void QMSyncCompletionHelper::reportTimeout()
{
    std::vector<Callback> callbacks;
    {
        std::lock_guard lock(m_lock);
        // Replaces whatever error was recorded before, so the delegate reads the time-out from
        // pullError().
        m_pullError = QMError(QMWebErrorDomain, QMWebErrorSyncTimedOut);
        callbacks.swap(m_callbackBlocks);
    }
    for (const Callback& callback : callbacks)
        callback(QMSyncCompletionHelperStatus::failed);
    tellDelegate();
}

void QMSyncCompletionHelper::tellDelegate()
{
    if (std::shared_ptr<QMSyncCompletionHelperDelegate> delegate = m_delegate.lock())
        delegate->completionHelperDidFinish(*this);
}

std::set<QMSyncCompletionHelperType> QMSyncCompletionHelper::observedTypes() const
{
    std::lock_guard lock(m_lock);
    return m_observedTypes;
}

std::set<QMSyncCompletionHelperType> QMSyncCompletionHelper::finishedTypes() const
{
    std::lock_guard lock(m_lock);
    return m_finishedTypes;
}

bool QMSyncCompletionHelper::receivedData() const
{
    std::lock_guard lock(m_lock);
    return m_receivedData;
}

std::optional<QMError> QMSyncCompletionHelper::pullError() const
{
    std::lock_guard lock(m_lock);
    return m_pullError;
}

bool QMSyncCompletionHelper::isArmed() const
{
    std::lock_guard lock(m_lock);
    return m_timer != nullptr;
}

bool QMSyncCompletionHelper::allWorkFinished() const
{
    std::lock_guard lock(m_lock);
    return m_observedTypes.size() == m_finishedTypes.size();
}
