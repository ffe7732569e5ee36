#pragma once
// A private serial queue: one block at a time, in submission order, on the
// shared pool. A sync caller runs its block on its own thread once every
// block submitted before it has finished.

#include "platform/dispatch/internal/CompletionLatch.h"
#include "platform/dispatch/internal/QueueCore.h"

#include <deque>
#include <mutex>

namespace platform::detail {

class SerialQueueCore final : public QueueCore {
public:
    using QueueCore::QueueCore;

    void async(Block block) override;
    void sync(const Block& block) override;
    void suspend() override;
    void resume() override;

private:
    struct Item {
        Block block;
        // Set for a waiting sync caller: the queue is handed to it instead.
        std::shared_ptr<CompletionLatch> handoff;
    };

    bool claimForDrainLocked();
    void scheduleDrain();
    void drain();
    void releaseAfterSync();

    std::mutex m_mutex;
    std::deque<Item> m_items;
    // True while a drain job or a sync caller owns the queue.
    bool m_owned = false;
    int m_suspendCount = 0;
};

} // namespace platform::detail
