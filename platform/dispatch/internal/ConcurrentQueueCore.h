#pragma once
// A private concurrent queue: blocks start in submission order and run side
// by side on the shared pool; a barrier block waits for everything submitted
// before it and runs alone, and nothing submitted after it starts before it
// has finished.

#include "platform/dispatch/internal/CompletionLatch.h"
#include "platform/dispatch/internal/QueueCore.h"

#include <deque>
#include <mutex>
#include <vector>

namespace platform::detail {

class ConcurrentQueueCore final : public QueueCore {
public:
    using QueueCore::QueueCore;

    void async(Block block) override;
    void sync(const Block& block) override;
    void barrierAsync(Block block) override;
    void barrierSync(const Block& block) override;
    void suspend() override;
    void resume() override;

private:
    struct Item {
        Block block;
        std::shared_ptr<CompletionLatch> handoff;
        bool barrier = false;
    };

    void enqueue(Item item);
    std::vector<Item> takeStartableLocked();
    void launch(std::vector<Item> items);
    void finished(bool barrier);
    void syncWaiting(const Block& block, bool barrier);

    std::mutex m_mutex;
    std::deque<Item> m_items;
    int m_running = 0;
    bool m_barrierRunning = false;
    int m_suspendCount = 0;
};

} // namespace platform::detail
