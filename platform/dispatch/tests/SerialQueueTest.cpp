// The serial queue: producers' order one block at a time, sync values and exceptions, suspension,
// work after the last handle, executors.
#include "platform/dispatch/DispatchQueue.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using platform::DispatchQueue;

// Checks a serial queue from outside, by letting its blocks write to plain locals and reading
// these once the work is known to be over. Most of that data has no lock, because the queue's
// promise to run one block at a time is what protects it. A Counter, a sync or a join marks the
// point after which the test may read the results. The blocks hold references to these locals, so
// the tests wait for their blocks before they return.
TEST(SerialQueue, keeps_each_producers_order_and_runs_one_block_at_a_time)
{
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 1500;
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.serial.fifo"));

    // Only touched on the queue: a data race here would be the fault.
    std::vector<int> lastSeen(kProducers, -1);
    int outOfOrder = 0;
    int syncSawMissingBlock = 0;
    std::atomic<int> inFlight { 0 };
    std::atomic<int> overlaps { 0 };
    Counter done;

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                queue.async([&, p, i] {
                    // fetch_add returns the value before the addition, so anything but 0 means
                    // another block is still inside.
                    if (inFlight.fetch_add(1) != 0)
                        ++overlaps;
                    // The entries start at -1, so a producer's block 0 expects -1, block 1 expects
                    // 0, and so on. A skipped or swapped block breaks the step of one.
                    if (lastSeen[p] != i - 1)
                        ++outOfOrder;
                    lastSeen[p] = i;
                    inFlight.fetch_sub(1);
                    done.increment();
                });
                // A sync returns only after everything this producer queued
                // before it has run.
                if (i % 250 == 249) {
                    // Reached at i = 249, 499 and so on up to 1499, six times per producer. Other
                    // producers may have blocks in between, so only this producer's own entry is
                    // compared.
                    queue.sync([&, p, i] {
                        if (lastSeen[p] != i)
                            ++syncSawMissingBlock;
                    });
                }
            }
        });
    }
    for (auto& producer : producers)
        producer.join();
    ASSERT_TRUE(done.waitFor(kProducers * kPerProducer));
    // The count reaches 8 * 1500 = 12000 from inside the last block. This empty sync returns only
    // once that block has ended too.
    queue.sync([] {});

    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(syncSawMissingBlock, 0);
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(lastSeen[p], kPerProducer - 1) << "producer " << p;
}

TEST(SerialQueue, sync_returns_the_blocks_value_and_runs_after_earlier_blocks)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.serial.sync"));
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        queue.async([&order, i] { order.push_back(i); });
    const std::size_t seenBySync = queue.sync([&order] { return order.size(); });
    EXPECT_EQ(seenBySync, 50u);
    const QString label = queue.sync([] { return DispatchQueue::currentLabel(); });
    EXPECT_EQ(label, QStringLiteral("test.serial.sync"));
}

TEST(SerialQueue, sync_propagates_an_exception_and_leaves_the_queue_usable)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.serial.throw"));
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    Counter ran;
    // Both ways in are tried after the exception, async here and sync below, since a queue left
    // marked as busy would hold up either.
    queue.async([&] { ran.increment(); });
    EXPECT_TRUE(ran.waitFor(1));
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

TEST(SerialQueue, suspended_queue_holds_blocks_back_until_resumed)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.serial.suspend"));
    std::atomic<int> ran { 0 };
    // Suspended before anything is queued, so no block can slip through ahead of the check for 0.
    queue.suspend();
    for (int i = 0; i < 10; ++i)
        queue.async([&] { ++ran; });

    // Let the pool have every chance to run them.
    std::atomic<bool> syncDone { false };
    // A sync onto a suspended queue blocks its caller, so it needs a thread of its own; this one
    // must stay free to call resume().
    std::thread syncCaller([&] {
        queue.sync([] {});
        syncDone = true;
    });
    testsupport::letTimePassBlocked(100ms);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(syncDone.load());

    queue.resume();
    // The sync was queued behind the ten blocks, so its return already proves that they ran and no
    // further wait is needed.
    syncCaller.join();
    EXPECT_EQ(ran.load(), 10);
}

TEST(SerialQueue, queued_work_runs_after_the_last_handle_is_gone)
{
    Counter ran;
    {
        const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.serial.orphan"));
        // Keeps the queue busy for 20 ms, so the counting blocks are still waiting when the handle
        // goes out of scope.
        queue.async([] { testsupport::letTimePassBlocked(20ms); });
        for (int i = 0; i < 20; ++i)
            queue.async([&] { ran.increment(); });
    }
    EXPECT_TRUE(ran.waitFor(20));
}

TEST(SerialQueue, executor_runs_blocks_on_the_queue_in_order)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.serial.executor"));
    const platform::Executor executor = queue.executor();
    std::vector<QString> labels;
    std::vector<int> order;
    Counter ran;
    for (int i = 0; i < 20; ++i) {
        executor([&, i] {
            labels.push_back(DispatchQueue::currentLabel());
            order.push_back(i);
            ran.increment();
        });
    }
    // An ASSERT, because the loop below indexes both vectors up to 19 and would read past their
    // end if blocks were missing.
    ASSERT_TRUE(ran.waitFor(20));
    queue.sync([] {});
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(labels[i], QStringLiteral("test.serial.executor"));
    }
}
