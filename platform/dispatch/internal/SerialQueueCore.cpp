// The private serial queue: one block at a time in order on the pool, sync callers in turn, and
// suspension.
#include "platform/dispatch/internal/SerialQueueCore.h"

#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/WorkerPool.h"

namespace platform::detail {

namespace {

// Blocks run per pool job before the drain yields the worker to other queues.
constexpr int kDrainBatch = 32;

} // namespace

bool SerialQueueCore::claimForDrainLocked()
{
    if (m_owned || m_suspendCount > 0 || m_items.empty())
        return false;
    m_owned = true;
    return true;
}

void SerialQueueCore::scheduleDrain()
{
    auto self = std::static_pointer_cast<SerialQueueCore>(shared_from_this());
    WorkerPool::shared().submit(qualityOfService(), [self] { self->drain(); });
}

void SerialQueueCore::async(Block block)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back({ std::move(block), nullptr });
        if (!claimForDrainLocked())
            return;
    }
    scheduleDrain();
}

void SerialQueueCore::drain()
{
    // At exit the drain stops between blocks; what is left stays queued.
    for (int ran = 0; ran < kDrainBatch && !WorkerPool::shared().isStopping(); ++ran) {
        Item item;
        {
            std::lock_guard lock(m_mutex);
            if (m_suspendCount > 0 || m_items.empty()) {
                m_owned = false;
                return;
            }
            item = std::move(m_items.front());
            m_items.pop_front();
            if (item.handoff) {
                // The waiting sync caller now owns the queue and releases it.
                item.handoff->open();
                return;
            }
        }
        FrameScope frame(this);
        item.block();
    }
    scheduleDrain();
}

void SerialQueueCore::sync(const Block& block)
{
    if (threadHolds(this))
        reportDeadlock("sync");
    std::shared_ptr<CompletionLatch> handoff;
    {
        std::lock_guard lock(m_mutex);
        if (!m_owned && m_suspendCount == 0 && m_items.empty()) {
            m_owned = true;
        } else {
            handoff = std::make_shared<CompletionLatch>();
            m_items.push_back({ {}, handoff });
        }
    }
    if (handoff)
        handoff->wait();
    struct Release {
        SerialQueueCore* queue;
        ~Release() { queue->releaseAfterSync(); }
    } release { this };
    runInline(block);
}

void SerialQueueCore::releaseAfterSync()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_suspendCount > 0 || m_items.empty()) {
            m_owned = false;
            return;
        }
        if (m_items.front().handoff) {
            // Straight to the next sync caller, still owned.
            auto next = std::move(m_items.front().handoff);
            m_items.pop_front();
            next->open();
            return;
        }
    }
    scheduleDrain();
}

void SerialQueueCore::suspend()
{
    std::lock_guard lock(m_mutex);
    ++m_suspendCount;
}

void SerialQueueCore::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_suspendCount == 0)
            reportOverResume();
        --m_suspendCount;
        if (!claimForDrainLocked())
            return;
    }
    scheduleDrain();
}

} // namespace platform::detail
