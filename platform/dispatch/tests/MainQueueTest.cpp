// The main queue: order across threads, the Qt event loop, no overtaking, sync values and
// exceptions, timeouts and catching up.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::kHangGuard;
using platform::DispatchQueue;

// Queues blocks to the main queue, often from other threads, and lets the main thread run them in
// different ways: runMainQueueUntil, the application's event loop, or a direct delivery of posted
// events. The test body itself is on the main thread, so blocks run only while it gives them a
// chance, and containers touched only by such blocks and the body need no lock. A worker that
// calls sync on the main queue depends on this too: the body has to keep running the queue until
// the worker is done.
TEST(MainQueue, runs_blocks_from_many_threads_in_order_on_the_main_thread)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    constexpr int kProducers = 6;
    constexpr int kPerProducer = 300;
    std::vector<std::pair<int, int>> seen; // main thread only
    int offMainThread = 0;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                DispatchQueue::main().async([&, p, i] {
                    if (!DispatchQueue::isMainThread())
                        ++offMainThread;
                    seen.emplace_back(p, i);
                });
            }
        });
    }
    for (auto& producer : producers)
        producer.join();
    // The joins only waited for the queuing. The main thread was blocked in them, so the 6 * 300 =
    // 1800 blocks run during this call.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return seen.size() == kProducers * kPerProducer; }, kHangGuard));
    EXPECT_EQ(offMainThread, 0);
    // Producers may interleave freely, and only the order within each one is checked: (0,0),
    // (1,0), (0,1) passes, while (0,1) ahead of (0,0) fails.
    std::vector<int> next(kProducers, 0);
    for (const auto& [producer, index] : seen) {
        ASSERT_EQ(index, next[producer]) << "producer " << producer;
        ++next[producer];
    }
}

TEST(MainQueue, blocks_run_from_the_qt_event_loop)
{
    // No drain call of ours: only the application's event loop runs here.
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        DispatchQueue::main().async([&order, i] { order.push_back(i); });
    QTimer::singleShot(0, [&order] { order.push_back(-1); });
    // Queued behind the five blocks, so the loop is told to stop only after they have run. Code 0
    // tells this end from the guard's 1.
    DispatchQueue::main().async([] { QCoreApplication::exit(0); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(std::chrono::duration_cast<std::chrono::milliseconds>(kHangGuard));
    ASSERT_EQ(QCoreApplication::exec(), 0);
    // Five blocks and the timer's -1. The timer may fire anywhere among them, so its entry is
    // filtered out before the order is compared.
    ASSERT_EQ(order.size(), 6u);
    std::vector<int> mainQueueOrder;
    for (int value : order) {
        if (value >= 0)
            mainQueueOrder.push_back(value);
    }
    EXPECT_EQ(mainQueueOrder, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST(MainQueue, a_block_from_another_thread_runs_when_the_main_thread_delivers_posted_events)
{
    // The main thread delivers Qt's posted events itself (as a nested
    // event loop or a deferred delete does), with no wake-up of the event
    // loop in between, so nothing but the queue's own hand-over orders the
    // two threads. The rounds are paced with relaxed atomics for that reason.
    constexpr int kRounds = 20;
    std::vector<int> ran; // main thread only
    int offMainThread = 0;
    std::atomic<int> round { -1 };
    std::atomic<int> handedOver { -1 };
    std::thread producer([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Waits for its turn, so that at most one block is outstanding in each round.
            while (round.load(std::memory_order_relaxed) < i)
                std::this_thread::yield();
            DispatchQueue::main().async([&, i] {
                if (!DispatchQueue::isMainThread())
                    ++offMainThread;
                ran.push_back(i);
            });
            handedOver.store(i, std::memory_order_relaxed);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        round.store(i, std::memory_order_relaxed);
        // Waits without delivering events until the block has been handed over, so the delivery
        // below has something to find.
        while (handedOver.load(std::memory_order_relaxed) != i)
            std::this_thread::yield();
        const bool done = testsupport::waitUntil([&] {
            QCoreApplication::sendPostedEvents();
            return ran.size() == std::size_t(i + 1);
        });
        if (!done) {
            // Lifts round above every index the producer still waits for; otherwise the join below
            // would never return.
            round.store(kRounds, std::memory_order_relaxed); // lets the producer finish
            break;
        }
    }
    producer.join();
    std::vector<int> expected(kRounds);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(offMainThread, 0);
}

TEST(MainQueue, a_block_that_spins_the_event_loop_does_not_let_later_blocks_overtake)
{
    std::vector<QString> order;
    DispatchQueue::main().async([&] {
        order.push_back(QStringLiteral("a-start"));
        // A nested event loop inside a main-queue block (a modal wait).
        platform::runMainQueueUntil([&] { return order.size() >= 2; }, kHangGuard);
        order.push_back(QStringLiteral("a-end"));
    });
    DispatchQueue::main().async([&] { order.push_back(QStringLiteral("b")); });
    DispatchQueue::main().async([&] { order.push_back(QStringLiteral("c")); });
    // Four entries: the start and end of a, then b and c wherever they fell.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return order.size() == 4; }, kHangGuard));
    EXPECT_EQ(order.front(), QStringLiteral("a-start"));
    const auto b = std::find(order.begin(), order.end(), QStringLiteral("b"));
    const auto c = std::find(order.begin(), order.end(), QStringLiteral("c"));
    ASSERT_NE(b, order.end());
    ASSERT_NE(c, order.end());
    EXPECT_LT(b, c) << "b was queued before c";
    // b could only run inside a (a waited for it), so a drained nested.
    EXPECT_LT(b, std::find(order.begin(), order.end(), QStringLiteral("a-end")));
}

TEST(MainQueue, sync_from_a_worker_returns_the_value_computed_on_the_main_thread)
{
    std::atomic<int> result { 0 };
    const DispatchQueue worker = DispatchQueue::serial(QStringLiteral("test.main.sync"));
    // The worker is blocked inside sync until the main thread runs the inner block, so the test
    // has to run the queue below; simply blocking here would deadlock. 10 means the block ran on
    // the main thread, 20 that it did not, and 0 that there is no result yet.
    worker.async([&] { result = DispatchQueue::main().sync([] { return DispatchQueue::isMainThread() ? 10 : 20; }); });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return result.load() != 0; }, kHangGuard));
    EXPECT_EQ(result.load(), 10);
}

TEST(MainQueue, sync_carries_an_exception_back_to_the_caller)
{
    // 0 while the worker is busy, 1 if sync returned normally, 2 if the exception reached the
    // caller.
    std::atomic<int> outcome { 0 };
    std::thread worker([&] {
        try {
            DispatchQueue::main().sync([] { throw std::runtime_error("on main"); });
            outcome = 1;
        } catch (const std::runtime_error&) {
            outcome = 2;
        }
    });
    // EXPECT and not ASSERT: an early return would destroy a thread that has not been joined,
    // which ends the program.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return outcome.load() != 0; }, kHangGuard));
    worker.join();
    EXPECT_EQ(outcome.load(), 2);
}

TEST(MainQueue, run_until_reports_a_timeout)
{
    // The condition never holds, so the call can end only through its time limit and must return
    // false.
    EXPECT_FALSE(platform::runMainQueueUntil([] { return false; }, 20ms));
}

TEST(MainQueue, catching_up_runs_every_block_queued_before)
{
    std::vector<int> ran;
    for (int block = 0; block < 3; ++block)
        DispatchQueue::main().async([&ran, block] { ran.push_back(block); });
    // No count or condition is passed in: the call itself has to know when the three blocks queued
    // before it are done.
    ASSERT_TRUE(platform::runMainQueueUntilCaughtUp(kHangGuard));
    EXPECT_EQ(ran, (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE(platform::runMainQueueUntilCaughtUp(0ms)) << "an idle queue is caught up at once";
}
