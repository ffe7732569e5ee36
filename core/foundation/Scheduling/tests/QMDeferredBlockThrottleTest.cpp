// The deferred throttle: each request pushing the run back, cancelling, running now, and release
// while waiting.
#include "core/foundation/Scheduling/QMDeferredBlockThrottle.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace timing_test;
using platform::DispatchQueue;

namespace {

// Runs the deferred throttle against real time and a real serial queue. The fixture's handler
// records every run in a RunLog and notes whether it ran on the public queue; the tests send
// requests, let time pass and compare the number of runs. The 700 ms settles last more than two
// intervals of 0.3 s, so a run that should not happen has time to show up.
constexpr double kDeferralInterval = 0.3;

// The throttle comes last because its initializer uses publicQueue and its handler writes to the
// members above it. The handler holds a bare this, so the fixture must outlive every run.
struct DeferredThrottleFixture {
    DispatchQueue publicQueue = DispatchQueue::serial(QStringLiteral("test.deferred.public"));
    RunLog log;
    std::atomic<bool> ranOnPublicQueue { false };
    std::shared_ptr<QMDeferredBlockThrottle> throttle
        = QMDeferredBlockThrottle::create(kDeferralInterval, publicQueue, [this] {
              // Set before the run is recorded, so a test that has seen count() reach 1 reads the
              // flag of that run.
              ranOnPublicQueue = publicQueue.isCurrent();
              log.record(Clock::now());
          });
};

TEST(QMDeferredBlockThrottle, every_request_pushes_the_single_run_back_by_a_full_interval)
{
    DeferredThrottleFixture f;
    f.throttle->scheduleDeferredWork();
    settle(std::chrono::milliseconds(100));
    f.throttle->scheduleDeferredWork();
    settle(std::chrono::milliseconds(100));
    // Read before the request, so the measured gap can only come out longer than the real one. A
    // run still timed from the first request would come about 100 ms after this point and fail the
    // 0.295 s bound.
    const Clock::time_point lastRequest = Clock::now();
    f.throttle->scheduleDeferredWork();

    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
    EXPECT_GE(secondsBetween(lastRequest, f.log.runs()[0].start), kDeferralInterval - 0.005);
    EXPECT_TRUE(f.ranOnPublicQueue);
    settle(std::chrono::milliseconds(700));
    EXPECT_EQ(f.log.count(), 1u);
}

TEST(QMDeferredBlockThrottle, cancel_answers_true_only_while_a_run_is_pending)
{
    DeferredThrottleFixture f;
    EXPECT_FALSE(f.throttle->cancelWork());

    f.throttle->scheduleDeferredWork();
    EXPECT_TRUE(f.throttle->cancelWork());
    EXPECT_FALSE(f.throttle->cancelWork());
    settle(std::chrono::milliseconds(700));
    EXPECT_EQ(f.log.count(), 0u);

    // Once the timed run has been handed to the public queue, nothing is
    // pending any more, and cancelling does not take the handed run back.
    f.publicQueue.suspend();
    f.throttle->scheduleDeferredWork();
    // Well past the 0.3 s interval: the wait has ended, but the suspended queue still holds the
    // handler back.
    settle(std::chrono::milliseconds(1000));
    EXPECT_FALSE(f.throttle->cancelWork());
    f.publicQueue.resume();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
}

TEST(QMDeferredBlockThrottle, execute_now_calls_a_pending_handler_on_the_caller_instead_of_the_timed_run)
{
    DeferredThrottleFixture f;
    f.throttle->executeNowIfScheduled();
    EXPECT_EQ(f.log.count(), 0u);

    f.throttle->scheduleDeferredWork();
    f.throttle->executeNowIfScheduled();
    // Checked without waiting, since the handler must have run before executeNowIfScheduled()
    // returned.
    ASSERT_EQ(f.log.count(), 1u);
    EXPECT_EQ(f.log.runs()[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(f.ranOnPublicQueue);
    settle(std::chrono::milliseconds(700));
    EXPECT_EQ(f.log.count(), 1u);
}

TEST(QMDeferredBlockThrottle, a_throttle_released_while_waiting_never_runs_its_handler)
{
    DeferredThrottleFixture f;
    f.throttle->scheduleDeferredWork();
    std::weak_ptr<QMDeferredBlockThrottle> weak = f.throttle;
    f.throttle.reset();
    // Expiry right after the reset shows that the pending wait holds no owning reference to the
    // throttle.
    EXPECT_TRUE(weak.expired());
    settle(std::chrono::milliseconds(700));
    EXPECT_EQ(f.log.count(), 0u);
}

} // namespace
