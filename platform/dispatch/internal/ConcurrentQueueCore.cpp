// The private concurrent queue: blocks launched in order side by side, and barriers running alone.
#include "platform/dispatch/internal/ConcurrentQueueCore.h"

#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/WorkerPool.h"

namespace platform::detail {

// Decides under the mutex which waiting items may start, then launches them after unlocking.
// Submitting, finishing and resuming all go through this one decision, so order, barriers and
// suspension are enforced in a single place. An item is counted as running when it is taken, not
// when its block begins, and each taken item must be matched by one call to finished().
// Asynchronous blocks run on the pool, while a sync caller is only signalled and runs its block on
// its own thread.
std::vector<ConcurrentQueueCore::Item> ConcurrentQueueCore::takeStartableLocked()
{
    std::vector<Item> startable;
    while (m_suspendCount == 0 && !m_barrierRunning && !m_items.empty()) {
        Item& front = m_items.front();
        if (front.barrier) {
            // A barrier at the front also holds back what is behind it. With A, B, barrier C and D
            // queued, A and B start and m_running is 2; C starts once it is back to 0, and D only
            // after C has finished.
            if (m_running > 0)
                break;
            m_barrierRunning = true;
            startable.push_back(std::move(front));
            m_items.pop_front();
            break;
        }
        ++m_running;
        startable.push_back(std::move(front));
        m_items.pop_front();
    }
    return startable;
}

void ConcurrentQueueCore::launch(std::vector<Item> items)
{
    if (items.empty())
        return;
    // Each pool job shares ownership of the core, which keeps it alive until finished() has run.
    auto self = std::static_pointer_cast<ConcurrentQueueCore>(shared_from_this());
    for (Item& item : items) {
        // The item's turn has come, but its block stays with the thread waiting in syncWaiting(),
        // which also calls finished().
        if (item.handoff) {
            item.handoff->open();
            continue;
        }
        WorkerPool::shared().submit(qualityOfService(), [self, block = std::move(item.block), barrier = item.barrier] {
            {
                FrameScope frame(self.get());
                block();
            }
            self->finished(barrier);
        });
    }
}

void ConcurrentQueueCore::enqueue(Item item)
{
    std::vector<Item> startable;
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
        startable = takeStartableLocked();
    }
    launch(std::move(startable));
}

void ConcurrentQueueCore::finished(bool barrier)
{
    std::vector<Item> startable;
    {
        std::lock_guard lock(m_mutex);
        if (barrier)
            m_barrierRunning = false;
        else
            --m_running;
        startable = takeStartableLocked();
    }
    launch(std::move(startable));
}

void ConcurrentQueueCore::async(Block block)
{
    enqueue({ std::move(block), nullptr, false });
}

void ConcurrentQueueCore::barrierAsync(Block block)
{
    enqueue({ std::move(block), nullptr, true });
}

void ConcurrentQueueCore::syncWaiting(const Block& block, bool barrier)
{
    auto handoff = std::make_shared<CompletionLatch>();
    // On an idle queue this already opens the latch, so the wait below returns at once.
    enqueue({ {}, handoff, barrier });
    handoff->wait();
    // The destructor gives the turn back even if the block throws; otherwise m_running or
    // m_barrierRunning would stay set and later barriers could never start.
    struct Finish {
        ConcurrentQueueCore* queue;
        bool barrier;
        ~Finish() { queue->finished(barrier); }
    } finish { this, barrier };
    runInline(block);
}

void ConcurrentQueueCore::sync(const Block& block)
{
    // Already inside this queue: waiting for our turn could wait on a barrier
    // that waits on us, so run at once.
    if (threadHolds(this)) {
        runInline(block);
        return;
    }
    syncWaiting(block, false);
}

void ConcurrentQueueCore::barrierSync(const Block& block)
{
    // The barrier would wait for the very block that is making this call.
    if (threadHolds(this))
        reportDeadlock("barrierSync");
    syncWaiting(block, true);
}

void ConcurrentQueueCore::suspend()
{
    std::lock_guard lock(m_mutex);
    // Suspensions nest: two calls need two resumes before anything starts. Blocks already taken
    // carry on.
    ++m_suspendCount;
}

void ConcurrentQueueCore::resume()
{
    std::vector<Item> startable;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspendCount == 0)
            reportOverResume();
        --m_suspendCount;
        startable = takeStartableLocked();
    }
    launch(std::move(startable));
}

} // namespace platform::detail
