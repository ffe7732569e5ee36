// A delayed operation is added to its queue later and runs there.
#include "core/foundation/Appearance/QMDelayedOperation.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <atomic>

// Schedules work on the main queue first and on a private queue second, running the main queue
// while it waits for each.
TEST(QMDelayedOperation, operation_is_added_later_and_runs_on_the_queue)
{
    // The operations write these through references, possibly from another thread, hence the
    // atomics.
    std::atomic<int> ran { 0 };
    std::atomic<bool> onMainThread { false };
    addOperationAfterDelay(platform::OperationQueue::main(), 0, [&] {
        onMainThread = platform::DispatchQueue::isMainThread();
        ++ran;
    });
    EXPECT_EQ(ran.load(), 0); // never synchronously, even for no delay
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return ran.load() == 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(onMainThread.load());

    platform::OperationQueue queue(QStringLiteral("delayed"));
    std::atomic<bool> privateRan { false };
    addOperationAfterDelay(queue, 0.05, [&] { privateRan = true; });
    addOperationAfterDelay(queue, 0.0, {}); // nothing happens
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return privateRan.load(); }, std::chrono::seconds(30)));
    // The flag is set inside the operation, so seeing it does not mean the operation has returned.
    // This wait lets it finish before the captured flag goes away.
    queue.waitUntilAllOperationsAreFinished();
}
