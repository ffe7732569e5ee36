// The dirty-check batcher: entries waiting, and throttled runs of at most 100 identifiers per
// interval.
#include "core/sync/Sync/Engine/QMSyncDirtyCheckBatcher.h"

#include "core/model/SyncRecords/QMSyncLog.h"

#include <algorithm>

// An interval of zero or less becomes 0.0, which puts a follow-up run at the end of the last one.
// The timer is not made here: its callback needs a weak reference, which create() can take only
// once the shared pointer exists.
QMSyncDirtyCheckBatcher::QMSyncDirtyCheckBatcher(Passkey, std::shared_ptr<QMClock> clock, platform::Executor runQueue,
    std::function<bool()> syncIsOff, EnqueueBatch enqueue, double interval)
    : m_clock(std::move(clock))
    , m_runQueue(std::move(runQueue))
    , m_syncIsOff(std::move(syncIsOff))
    , m_enqueue(std::move(enqueue))
    , m_interval(interval > 0 ? interval : 0.0)
{
}

std::shared_ptr<QMSyncDirtyCheckBatcher> QMSyncDirtyCheckBatcher::create(std::shared_ptr<QMClock> clock,
    platform::Executor runQueue, std::function<bool()> syncIsOff, EnqueueBatch enqueue, double interval)
{
    auto batcher = std::make_shared<QMSyncDirtyCheckBatcher>(
        Passkey {}, std::move(clock), std::move(runQueue), std::move(syncIsOff), std::move(enqueue), interval);
    std::weak_ptr<QMSyncDirtyCheckBatcher> weak = batcher;
    // The batcher owns the timer, so a strong reference in the callback would form a cycle and
    // keep both alive.
    batcher->m_timer = batcher->m_clock->makeTimer([weak] {
        if (auto self = weak.lock())
            self->timerFired();
    });
    return batcher;
}

void QMSyncDirtyCheckBatcher::add(const QList<QMSyncEntryIdentifier>& identifiers)
{
    std::lock_guard lock(m_lock);
    for (const QMSyncEntryIdentifier& identifier : identifiers)
        m_pending.insert(identifier);
    scheduleRunLocked();
}

int QMSyncDirtyCheckBatcher::pendingCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_pending.size());
}

void QMSyncDirtyCheckBatcher::scheduleRunLocked()
{
    if (m_runScheduled)
        return;
    m_runScheduled = true;
    const QDateTime now = m_clock->now();
    QDateTime fireDate = now;
    // With a 10 second interval and a run that ended at 12:00:00, a request at 12:00:04 fires at
    // 12:00:10, and one at 12:00:15 fires at once.
    if (m_lastRunEnd)
        fireDate = std::max(now, m_lastRunEnd->addMSecs(static_cast<qint64>(m_interval * 1000)));
    m_timer->setFireDate(fireDate);
}

void QMSyncDirtyCheckBatcher::timerFired()
{
    std::weak_ptr<QMSyncDirtyCheckBatcher> weak = weak_from_this();
    const auto run = [weak] {
        if (auto self = weak.lock())
            self->runBatch();
    };
    if (m_runQueue)
        m_runQueue(run);
    else
        run();
}

void QMSyncDirtyCheckBatcher::runBatch()
{
    QList<QMSyncEntryIdentifier> batch;
    qsizetype remaining = 0;
    {
        std::lock_guard lock(m_lock);
        // Cleared under the lock that also takes the batch, so an identifier added later asks for
        // its own run.
        m_runScheduled = false;
        // Asked with the lock held, so the callback must not call add() or pendingCount(). This
        // path schedules nothing: the identifiers stay until something calls add() or runBatch()
        // again.
        if (m_syncIsOff && m_syncIsOff()) {
            m_lastRunEnd = m_clock->now();
            return;
        }
        // The set has no order, so batches do not follow the order of adding. 250 waiting
        // identifiers leave in runs of 100, 100 and 50.
        for (auto it = m_pending.begin(); it != m_pending.end() && batch.size() < batchSize;) {
            batch.append(*it);
            it = m_pending.erase(it);
        }
        remaining = m_pending.size();
    }
    QMSyncEngineLogInfo("DIRTY QUEUE - Queueing up dirty check for %d entries - [Remaining %d]",
        static_cast<int>(batch.size()), static_cast<int>(remaining));
    // Called without the lock, so the receiver may call add().
    if (m_enqueue && !batch.isEmpty())
        m_enqueue(batch);
    std::lock_guard lock(m_lock);
    // Set before scheduling, because the next fire date is counted from it.
    m_lastRunEnd = m_clock->now();
    if (!m_pending.isEmpty())
        scheduleRunLocked();
}
