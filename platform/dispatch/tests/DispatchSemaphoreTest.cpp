// The semaphore: its count under contention, signals releasing waits, timeouts, blocked waiters,
// and a negative start reported.
#include "platform/dispatch/DispatchSemaphore.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::ConcurrencyProbe;
using dispatchtest::kHangGuard;
using platform::DispatchSemaphore;

// Exercises a counting semaphore from many threads and then probes what is left of its count with
// zero-timeout waits. A successful wait takes one permit and a signal gives one back, so each test
// can work out the count it must end with. The probing comes after the threads are joined, when
// nobody else can change the count.
TEST(DispatchSemaphore, limits_holders_to_its_count_under_contention)
{
    constexpr int kLimit = 3;
    constexpr int kThreads = 24;
    constexpr int kRounds = 200;
    const DispatchSemaphore semaphore(kLimit);
    ConcurrencyProbe probe;
    std::atomic<int> timedOut { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                if (!semaphore.wait(kHangGuard)) {
                    ++timedOut;
                    // A wait that timed out took no permit, so it must skip the signal; signalling
                    // anyway would raise the count above kLimit.
                    continue;
                }
                probe.enter();
                std::this_thread::yield();
                // Leaves the probe before giving the permit back; the other way round, the next
                // holder could enter first and push the peak to 4.
                probe.leave();
                semaphore.signal();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(timedOut.load(), 0);
    EXPECT_LE(probe.peak(), kLimit);
    // Every permit came back: exactly kLimit can be taken now.
    for (int i = 0; i < kLimit; ++i)
        EXPECT_TRUE(semaphore.wait(0ms)) << i;
    EXPECT_FALSE(semaphore.wait(0ms));
}

TEST(DispatchSemaphore, every_signal_from_many_producers_releases_one_wait)
{
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 500;
    const DispatchSemaphore semaphore(0);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kPerProducer; ++i)
                semaphore.signal();
        });
    }
    int taken = 0;
    // Takes permits while the producers are still signalling, so waits and signals race. 8 * 500 =
    // 4000 waits must succeed, and the extra one below must find nothing.
    for (int i = 0; i < kProducers * kPerProducer; ++i)
        taken += semaphore.wait(kHangGuard) ? 1 : 0;
    for (auto& producer : producers)
        producer.join();
    EXPECT_EQ(taken, kProducers * kPerProducer);
    EXPECT_FALSE(semaphore.wait(0ms));
}

TEST(DispatchSemaphore, wait_times_out_and_leaves_the_count_alone)
{
    const DispatchSemaphore semaphore(0);
    EXPECT_FALSE(semaphore.wait(0ms));
    EXPECT_FALSE(semaphore.wait(20ms));
    // One signal must satisfy exactly one wait: the two timeouts above may neither use up a permit
    // nor leave one behind.
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0ms));
    EXPECT_FALSE(semaphore.wait(0ms));
}

TEST(DispatchSemaphore, a_blocked_waiter_wakes_on_signal)
{
    const DispatchSemaphore semaphore(0);
    // Stays at -1 until the wait returns, which tells a blocked waiter from one that returned
    // false (0) or true (1).
    std::atomic<int> result { -1 };
    std::thread waiter([&] { result = semaphore.wait() ? 1 : 0; });
    testsupport::letTimePassBlocked(20ms);
    EXPECT_EQ(result.load(), -1);
    semaphore.signal();
    waiter.join();
    EXPECT_EQ(result.load(), 1);
}

TEST(DispatchSemaphoreDeathTest, negative_initial_value_is_reported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DispatchSemaphore(-1), "DispatchSemaphore created with a negative value");
}
