// The throttles on a clock moved by hand: their delays are measured and
// their timers fired by the clock they were given, never by the wall clock.

#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/QMDeferredBlockThrottle.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <vector>

using platform::DispatchQueue;
using timing_test::FakeClock;

namespace {

TEST(QMThrottleClock, a_block_throttle_spaces_its_runs_by_the_clock_it_was_given)
{
    auto clock = std::make_shared<FakeClock>();
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.clock.block"));
    std::vector<QDateTime> runs;
    auto throttle = QMBlockThrottle::create(
        queue, 4.0, [&] { runs.push_back(clock->now()); }, clock);

    throttle->scheduleWork();
    clock->advance(0);
    ASSERT_EQ(runs.size(), 1u); // the first request runs at once
    clock->advance(1);
    throttle->scheduleWork();
    clock->advance(2.9);
    EXPECT_EQ(runs.size(), 1u); // 3.9 s after the run: still held back
    clock->advance(0.1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].msecsTo(runs[1]), 4000);
    EXPECT_EQ(throttle->lastRun(), runs[1]);
}

TEST(QMThrottleClock, a_deferred_throttle_runs_once_a_full_interval_after_the_last_request)
{
    auto clock = std::make_shared<FakeClock>();
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.clock.deferred"));
    std::vector<QDateTime> runs;
    const QDateTime start = clock->now();
    auto throttle = QMDeferredBlockThrottle::create(
        10.0, queue, [&] { runs.push_back(clock->now()); }, clock);

    throttle->scheduleDeferredWork();
    clock->advance(6);
    throttle->scheduleDeferredWork();
    clock->advance(9.5);
    queue.sync([] {});
    EXPECT_TRUE(runs.empty()); // the first wait was pushed back
    clock->advance(0.5);
    queue.sync([] {}); // the handler is handed to its queue
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(start.msecsTo(runs[0]), 16000);
    EXPECT_EQ(clock->pendingDelays().size(), 0u);
}

// Requests once a second for 14 seconds: without a bound the run would
// wait for the stream to end; with one it comes 10 s after the first
// request, and the requests after it wait for a run of their own.
TEST(QMThrottleClock, a_deferred_throttle_with_a_maximum_delay_runs_while_requests_keep_coming)
{
    auto clock = std::make_shared<FakeClock>();
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.clock.bounded"));
    std::vector<QDateTime> runs;
    const QDateTime start = clock->now();
    auto throttle = QMDeferredBlockThrottle::create(
        10.0, queue, [&] { runs.push_back(clock->now()); }, clock, 10.0);

    for (int second = 0; second <= 14; ++second) {
        throttle->scheduleDeferredWork();
        clock->advance(1);
        queue.sync([] {});
    }
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(start.msecsTo(runs[0]), 10000);
    EXPECT_TRUE(throttle->isScheduled()); // the requests of seconds 10 to 14
    clock->advance(9);
    queue.sync([] {});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(start.msecsTo(runs[1]), 24000); // 10 s after the last request
    EXPECT_FALSE(throttle->isScheduled());
}

TEST(QMThrottleClock, a_maximum_delay_never_brings_a_run_before_a_quiet_interval_of_a_shorter_wait)
{
    auto clock = std::make_shared<FakeClock>();
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.clock.bounded.long"));
    std::vector<QDateTime> runs;
    const QDateTime start = clock->now();
    auto throttle = QMDeferredBlockThrottle::create(
        2.0, queue, [&] { runs.push_back(clock->now()); }, clock, 10.0);

    throttle->scheduleDeferredWork();
    clock->advance(1.5);
    throttle->scheduleDeferredWork();
    clock->advance(1.9);
    queue.sync([] {});
    EXPECT_TRUE(runs.empty());
    clock->advance(0.1);
    queue.sync([] {});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(start.msecsTo(runs[0]), 3500);
}

} // namespace
