#pragma once
// The main queue: blocks run one at a time, in submission order, on the main
// thread. With a QCoreApplication they are run from its event loop (a posted
// event wakes it); without one, the main thread runs them by draining the
// queue itself (DispatchQueue::drainMainQueue or dispatchMain).

#include "platform/dispatch/internal/CompletionLatch.h"
#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/QueueCore.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class QCoreApplication;

namespace platform::detail {

class MainQueueCore final : public QueueCore {
public:
    static std::shared_ptr<MainQueueCore> shared();

    MainQueueCore();

    void async(Block block) override;
    void sync(const Block& block) override;
    void syncReentrant(const Block& block) override;
    bool isCurrent() const override;

    // Runs the blocks pending when called, oldest first; main thread only.
    // Returns how many ran.
    int drain();

    // Blocks the main thread until a block is pending or `timeout` passed.
    void waitForWork(std::chrono::nanoseconds timeout);

    // Called when a QCoreApplication starts: blocks queued before it existed
    // are handed to its event loop.
    void applicationStarted();

private:
    struct Item {
        Block block;
        // For sync: opened once the block has run.
        std::shared_ptr<CompletionLatch> done;
        // For sync: the caller's frames, so a sync back onto a queue the
        // caller holds is recognised as a deadlock.
        std::vector<ExecutionFrame> callerFrames;
    };

    void enqueue(Item item);
    void wakeLocked();
    QCoreApplication* applicationLocked();
    void drainFromEventLoop();
    void run(Item& item);

    std::mutex m_mutex;
    std::condition_variable m_workArrived;
    std::deque<Item> m_items;
    QCoreApplication* m_application = nullptr;
    bool m_wakePosted = false;
};

} // namespace platform::detail
