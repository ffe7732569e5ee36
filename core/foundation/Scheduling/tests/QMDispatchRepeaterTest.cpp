// The repeater: its leeway, ticks at once then every interval, stopping and release, and handlers
// one at a time.
#include "core/foundation/Scheduling/QMDispatchRepeater.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace timing_test;

namespace {

// A handler may still be finishing when stop() returns; wait it out before the
// state it uses goes out of scope.
void drainRepeaterQueue()
{
    QMRepeatingTimerQueue().sync([] {});
}

TEST(QMDispatchRepeater, leeway_is_the_tolerance_or_else_a_tenth_of_the_interval)
{
    struct Case {
        double interval, tolerance;
        int64_t leeway;
    };
    const Case cases[] = { { 30, 0, 3000 }, { 30, 2, 2000 }, { 0.5, 0, 50 }, { 1, 0.0015, 1 }, { 0.009, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " / " << c.tolerance);
        EXPECT_EQ(QMDispatchRepeater::leewayMilliseconds(c.interval, c.tolerance), c.leeway);
    }
    EXPECT_EQ(QMDispatchRepeater::create(30, 2, [] {})->leewayMilliseconds(), 2000);
}

TEST(QMDispatchRepeater, ticks_at_once_then_every_interval_on_the_shared_repeater_queue)
{
    RunLog log;
    std::atomic<bool> onSharedQueue { true };
    const Clock::time_point created = Clock::now();
    auto repeater = QMDispatchRepeater::create(0.1, 0, [&] {
        if (!QMRepeatingTimerQueue().isCurrent()
            || platform::DispatchQueue::currentLabel() != QMRepeatingTimerQueueLabel)
            onSharedQueue = false;
        log.record(Clock::now());
    });
    ASSERT_TRUE(waitFor([&] { return log.count() >= 3; }));
    repeater->stop();
    drainRepeaterQueue();
    const auto runs = log.runs();
    // The third tick cannot come before two full periods have passed.
    EXPECT_GE(secondsBetween(created, runs[2].start), 0.2 - 0.005);
    EXPECT_TRUE(onSharedQueue);
}

TEST(QMDispatchRepeater, the_first_tick_does_not_wait_for_a_long_interval)
{
    std::atomic<int> ticks { 0 };
    auto repeater = QMDispatchRepeater::create(3600, 0, [&] { ++ticks; });
    ASSERT_TRUE(waitFor([&] { return ticks == 1; }));
    settle(std::chrono::milliseconds(200));
    repeater->stop();
    drainRepeaterQueue();
    EXPECT_EQ(ticks, 1);
}

TEST(QMDispatchRepeater, stopped_or_released_repeaters_tick_no_more)
{
    for (const bool release : { false, true }) {
        SCOPED_TRACE(release ? "released" : "stopped");
        std::atomic<int> ticks { 0 };
        auto repeater = QMDispatchRepeater::create(0.05, 0, [&] { ++ticks; });
        ASSERT_TRUE(waitFor([&] { return ticks >= 1; }));
        // Hold the shared queue so that a tick falls due while we end the
        // repeater; it must not reach the handler.
        platform::DispatchSemaphore held, release_;
        QMRepeatingTimerQueue().async([&] {
            held.signal();
            release_.wait();
        });
        ASSERT_TRUE(held.wait(kHangGuard));
        settle(std::chrono::milliseconds(120));
        const int before = ticks;
        if (release)
            repeater.reset();
        else
            repeater->stop();
        release_.signal();
        settle(std::chrono::milliseconds(300));
        drainRepeaterQueue();
        EXPECT_EQ(ticks, before);
    }
}

TEST(QMDispatchRepeater, handlers_of_all_repeaters_run_one_at_a_time)
{
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<int> ticks { 0 };
    auto handler = [&] {
        if (++inside > 1)
            overlapped = true;
        testsupport::letTimePassBlocked(std::chrono::milliseconds(5));
        --inside;
        ++ticks;
    };
    auto first = QMDispatchRepeater::create(0.01, 0, handler);
    auto second = QMDispatchRepeater::create(0.01, 0, handler);
    ASSERT_TRUE(waitFor([&] { return ticks >= 20; }));
    first->stop();
    second->stop();
    drainRepeaterQueue();
    EXPECT_FALSE(overlapped);
}

} // namespace
