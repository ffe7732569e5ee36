// The global queues: one per service quality, sync on the caller's thread, blocked blocks still
// served, priority order, and delayed blocks.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/internal/WorkerPool.h"

#include "platform/dispatch/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using platform::DispatchQueue;
using platform::QualityOfService;

TEST(GlobalQueue, one_queue_per_quality_of_service_with_its_label)
{
    const struct {
        QualityOfService qos;
        const char* label;
    } cases[] = {
        { QualityOfService::UserInteractive, "com.apple.root.high-priority" },
        { QualityOfService::UserInitiated, "com.apple.root.high-priority" },
        { QualityOfService::Default, "com.apple.root.default-priority" },
        { QualityOfService::Utility, "com.apple.root.low-priority" },
        { QualityOfService::Background, "com.apple.root.low-priority" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DispatchQueue queue = DispatchQueue::global(c.qos);
        EXPECT_EQ(queue, DispatchQueue::global(c.qos));
        EXPECT_EQ(queue.label(), QString::fromLatin1(c.label));
        EXPECT_EQ(queue.qualityOfService(), c.qos);

        std::promise<QString> seen;
        queue.async([&] { seen.set_value(DispatchQueue::currentLabel()); });
        auto future = seen.get_future();
        ASSERT_EQ(future.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_EQ(future.get(), QString::fromLatin1(c.label));
    }
    EXPECT_FALSE(
        DispatchQueue::global(QualityOfService::Utility) == DispatchQueue::global(QualityOfService::Background));
}

TEST(GlobalQueue, sync_runs_on_the_calling_thread)
{
    const auto caller = std::this_thread::get_id();
    const bool sameThread = DispatchQueue::global().sync([&] { return std::this_thread::get_id() == caller; });
    EXPECT_TRUE(sameThread);
}

// Many more blocks than cores, each waiting on a semaphore until all of them
// have started: a fixed-size pool would deadlock. The count stays within the
// shared pool's thread limit (four per core, at least 64), which no pool can
// exceed however its waits are seen.
TEST(GlobalQueue, blocks_waiting_on_each_other_through_semaphores_all_get_a_thread)
{
    const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    const int blocks = std::min(4 * cores + 8, std::max(64, 4 * cores));
    const platform::DispatchSemaphore gate(0);
    std::atomic<int> arrived { 0 };
    Counter released;
    for (int i = 0; i < blocks; ++i) {
        DispatchQueue::global().async([&, blocks] {
            if (arrived.fetch_add(1) + 1 == blocks) {
                for (int k = 0; k < blocks; ++k)
                    gate.signal();
            }
            gate.wait();
            released.increment();
        });
    }
    EXPECT_TRUE(released.waitFor(blocks));
}

// The same with a wait the library cannot see: the pool grows because no
// waiting job gets taken.
TEST(GlobalQueue, blocks_stuck_in_foreign_waits_still_let_waiting_work_run)
{
    const int blocks = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 2;
    std::promise<void> allArrived;
    const std::shared_future<void> gate = allArrived.get_future().share();
    std::atomic<int> arrived { 0 };
    Counter released;
    for (int i = 0; i < blocks; ++i) {
        DispatchQueue::global(QualityOfService::Utility).async([&, gate, blocks] {
            if (arrived.fetch_add(1) + 1 == blocks)
                allArrived.set_value();
            gate.wait_for(kHangGuard);
            released.increment();
        });
    }
    EXPECT_TRUE(released.waitFor(blocks));
}

TEST(WorkerPool, takes_waiting_jobs_of_higher_quality_of_service_first)
{
    // One worker and no growth, so the waiting jobs queue up behind a gate.
    std::vector<QualityOfService> order;
    std::mutex orderMutex;
    {
        platform::detail::WorkerPool pool(1, 1);
        std::promise<void> open;
        std::shared_future<void> gate = open.get_future().share();
        Counter started;
        pool.submit(QualityOfService::Default, [&, gate] {
            started.increment();
            gate.wait();
        });
        ASSERT_TRUE(started.waitFor(1));
        const QualityOfService submitted[] = { QualityOfService::Background, QualityOfService::Utility,
            QualityOfService::UserInteractive, QualityOfService::Default, QualityOfService::UserInitiated };
        Counter ran;
        for (QualityOfService qos : submitted) {
            pool.submit(qos, [&, qos] {
                std::lock_guard lock(orderMutex);
                order.push_back(qos);
                ran.increment();
            });
        }
        open.set_value();
        ASSERT_TRUE(ran.waitFor(5));
    }
    const std::vector<QualityOfService> expected = { QualityOfService::UserInteractive, QualityOfService::UserInitiated,
        QualityOfService::Default, QualityOfService::Utility, QualityOfService::Background };
    EXPECT_EQ(order, expected);
}

TEST(DispatchAfter, runs_no_earlier_than_its_delay)
{
    using Clock = std::chrono::steady_clock;
    const DispatchQueue serial = DispatchQueue::serial(QStringLiteral("test.after"));
    const struct {
        DispatchQueue queue;
        std::chrono::milliseconds delay;
    } cases[] = {
        { serial, 0ms },
        { serial, 15ms },
        { DispatchQueue::global(), 40ms },
        { DispatchQueue::global(QualityOfService::Background), 25ms },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay.count());
        const Clock::time_point start = Clock::now();
        std::promise<Clock::time_point> ranAt;
        c.queue.after(c.delay, [&] { ranAt.set_value(Clock::now()); });
        auto future = ranAt.get_future();
        ASSERT_EQ(future.wait_for(kHangGuard), std::future_status::ready);
        EXPECT_GE(future.get() - start, c.delay);
    }
}

TEST(DispatchAfter, blocks_with_later_deadlines_run_later)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.after.order"));
    std::vector<int> order;
    Counter ran;
    // Scheduled in reverse: the deadline decides, not the call order. Each
    // delay counts from its own call, so the gaps are wide enough that a
    // descheduled loop on a loaded machine cannot reorder the deadlines.
    for (int i = 4; i >= 0; --i) {
        queue.after(std::chrono::milliseconds(100 * i), [&, i] {
            order.push_back(i);
            ran.increment();
        });
    }
    ASSERT_TRUE(ran.waitFor(5));
    queue.sync([] {});
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
}
