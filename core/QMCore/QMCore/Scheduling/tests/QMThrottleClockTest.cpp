// The throttles on a clock moved by hand: their delays are measured and
// their timers fired by the clock they were given, never by the wall clock.

#include "QMCore/Scheduling/QMBlockThrottle.h"
#include "QMCore/Scheduling/QMDeferredBlockThrottle.h"
#include "QMCore/Scheduling/tests/QMFakeClock.h"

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
    auto throttle = QMBlockThrottle::create(queue, 4.0, [&] { runs.push_back(clock->now()); }, clock);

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
    auto throttle = QMDeferredBlockThrottle::create(10.0, queue, [&] { runs.push_back(clock->now()); }, clock);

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

} // namespace
