// The block throttle: the first run, folded requests, runs during and after a run, scheduling from
// the work, and cancelling.
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include "platform/dispatch/DispatchSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace timing_test;
using platform::DispatchQueue;
using platform::DispatchSemaphore;

namespace {

// Checks when and where throttled work runs, with this interval in seconds unless a test sets its
// own. The fixture's block logs the start, end and thread of a run, and the tests compare those
// entries. Suspending the queue holds runs back while requests pile up, and semaphores stop a run
// midway so that requests or cancels land inside it. Timing checks use lower bounds, since a
// loaded machine may start a run late but never early.
constexpr double kThrottleInterval = 0.3;

// The order of the members matters: the throttle's initializer uses queue, so queue has to be
// declared first. The block captures this, so the fixture must outlive any run that can still
// happen.
struct BlockThrottleFixture {
    DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.throttle"));
    RunLog log;
    std::function<void()> inside; // extra work inside the block
    std::shared_ptr<QMBlockThrottle> throttle = QMBlockThrottle::create(queue, kThrottleInterval, [this] {
        // The start is taken before the extra work and the entry is written after it, so count()
        // stays at its old value for as long as inside is running.
        const Clock::time_point start = Clock::now();
        if (inside)
            inside();
        log.record(start);
    });
    // Runs everything the queue has been handed so far.
    void flush()
    {
        // On a serial queue the empty block gets its turn only after what was queued earlier.
        // Called while the queue is suspended, this would wait until someone resumes it.
        queue.sync([] {});
    }
};

TEST(QMBlockThrottle, first_request_runs_asynchronously_on_its_queue_and_earlier_requests_fold_into_it)
{
    BlockThrottleFixture f;
    std::atomic<bool> ranOnQueue { false };
    f.inside = [&] { ranOnQueue = f.queue.isCurrent(); };
    // Without the suspension the first run could slip in between two of the five calls, and a
    // later request would then rightly earn a second run.
    f.queue.suspend();
    for (int i = 0; i < 5; ++i)
        f.throttle->scheduleWork();
    EXPECT_EQ(f.log.count(), 0u);
    EXPECT_TRUE(f.throttle->isScheduled());
    f.queue.resume();

    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
    // The run's bookkeeping follows its block on the queue.
    f.flush();
    EXPECT_TRUE(ranOnQueue);
    EXPECT_FALSE(f.throttle->isScheduled());
    EXPECT_FALSE(f.throttle->lastRun().isNull());
    // Twice the interval, long enough for a wrongly armed second run to show up in the log.
    settle(std::chrono::milliseconds(600));
    EXPECT_EQ(f.log.count(), 1u);
}

TEST(QMBlockThrottle, requests_during_a_run_give_exactly_one_more_run_an_interval_after_it_ended)
{
    BlockThrottleFixture f;
    DispatchSemaphore entered, release;
    std::atomic<int> calls { 0 };
    f.inside = [&] {
        // Only the first run blocks. The second must pass straight through, as nobody signals
        // release again.
        if (calls++ == 0) {
            entered.signal();
            release.wait();
        }
    };
    f.throttle->scheduleWork();
    // Waiting for the signal guarantees that the following requests arrive while the block is
    // running; the time limit turns a run that never starts into a failure instead of a hang.
    ASSERT_TRUE(entered.wait(kHangGuard));
    for (int i = 0; i < 4; ++i)
        f.throttle->scheduleWork();
    EXPECT_TRUE(f.throttle->isScheduled());
    release.signal();

    ASSERT_TRUE(waitFor([&] { return f.log.count() == 2; }));
    const auto runs = f.log.runs();
    // Measured from the end of the first run, not its start. The 5 ms allow for timer and clock
    // rounding, so a gap of 0.295 s still passes.
    EXPECT_GE(secondsBetween(runs[0].end, runs[1].start), kThrottleInterval - 0.005);
    settle(std::chrono::milliseconds(900));
    EXPECT_EQ(f.log.count(), 2u);
}

TEST(QMBlockThrottle, requests_soon_after_a_run_wait_out_the_rest_of_the_interval)
{
    BlockThrottleFixture f;
    f.throttle->scheduleWork();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
    f.throttle->scheduleWork();
    f.throttle->scheduleWork();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 2; }));
    const auto runs = f.log.runs();
    EXPECT_GE(secondsBetween(runs[0].end, runs[1].start), kThrottleInterval - 0.005);
    settle(std::chrono::milliseconds(600));
    EXPECT_EQ(f.log.count(), 2u);
}

TEST(QMBlockThrottle, scheduling_from_inside_the_work_block_runs_once_more_a_full_interval_later)
{
    BlockThrottleFixture f;
    std::atomic<int> calls { 0 };
    f.inside = [&] {
        // Requesting again on each run would keep the throttle going without end, so just the
        // first call does it.
        if (calls++ == 0)
            f.throttle->scheduleWork();
    };
    f.throttle->scheduleWork();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 2; }));
    const auto runs = f.log.runs();
    EXPECT_GE(secondsBetween(runs[0].end, runs[1].start), kThrottleInterval - 0.005);
    settle(std::chrono::milliseconds(600));
    EXPECT_EQ(f.log.count(), 2u);
}

TEST(QMBlockThrottle, cancelling_answers_whether_a_run_was_pending_and_voids_the_armed_timer)
{
    BlockThrottleFixture f;
    EXPECT_FALSE(f.throttle->cancelScheduledWork());
    // The generation moves on even when there was nothing to cancel.
    EXPECT_EQ(f.throttle->cancellationGeneration(), 1);

    f.queue.suspend();
    f.throttle->scheduleWork();
    EXPECT_TRUE(f.throttle->cancelScheduledWork());
    EXPECT_FALSE(f.throttle->isScheduled());
    EXPECT_FALSE(f.throttle->cancelScheduledWork());
    f.queue.resume();
    // Had the cancelled request left a firing on the queue, it would run before this returns, so
    // the zero below is meaningful.
    f.flush();
    EXPECT_EQ(f.log.count(), 0u);

    // A fresh request after the cancel arms a timer of its own.
    f.throttle->scheduleWork();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
}

TEST(QMBlockThrottle, cancelling_during_a_run_forgets_the_request_made_during_it)
{
    BlockThrottleFixture f;
    DispatchSemaphore entered, release;
    f.inside = [&] {
        if (f.log.count() == 0) {
            entered.signal();
            release.wait();
        }
    };
    f.throttle->scheduleWork();
    ASSERT_TRUE(entered.wait(kHangGuard));
    f.throttle->scheduleWork();
    // The answer concerns the request made during the run. The run already under way is not
    // interrupted and still reaches the log.
    EXPECT_TRUE(f.throttle->cancelScheduledWork());
    release.signal();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
    settle(std::chrono::milliseconds(700));
    EXPECT_EQ(f.log.count(), 1u);
    EXPECT_FALSE(f.throttle->isScheduled());
}

TEST(QMBlockThrottle, execute_now_runs_a_pending_run_on_the_caller_and_the_timer_does_not_repeat_it)
{
    BlockThrottleFixture f;
    f.throttle->executeNowIfScheduled();
    f.flush();
    EXPECT_EQ(f.log.count(), 0u);

    f.queue.suspend();
    f.throttle->scheduleWork();
    f.throttle->executeNowIfScheduled();
    // The queue is still suspended, so this entry can only come from the call above, made on the
    // test's own thread.
    ASSERT_EQ(f.log.count(), 1u);
    EXPECT_EQ(f.log.runs()[0].thread, std::this_thread::get_id());
    f.queue.resume();
    f.flush();
    settle(std::chrono::milliseconds(100));
    EXPECT_EQ(f.log.count(), 1u);
}

// The delay of a request on an idle throttle, from lastRun and alwaysDelay.
TEST(QMBlockThrottle, the_delay_of_a_request_follows_last_run_and_always_delay)
{
    struct Case {
        const char* name;
        bool alwaysDelay;
        double lastRunSecondsAgo; // negative: no run yet
        double interval;
        double minimumWait; // lower bound of the wait before the run starts
    };
    const Case cases[] = {
        { "always delay, never run", true, -1, 0.3, 0.3 },
        { "always delay, ran just now", true, 0, 0.3, 0.3 },
        { "always delay, ran an hour ago", true, 3600, 0.3, 0.3 },
        { "remaining part of a long interval", false, 29.6, 30, 0.3 },
        { "interval long past", false, 3600, 30, 0 },
        { "never run", false, -1, 30, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockThrottleFixture f;
        f.throttle->setTimeInterval(c.interval);
        f.throttle->setAlwaysDelay(c.alwaysDelay);
        if (c.lastRunSecondsAgo >= 0)
            f.throttle->setLastRun(
                QDateTime::currentDateTimeUtc().addMSecs(-static_cast<qint64>(c.lastRunSecondsAgo * 1000)));
        const Clock::time_point requested = Clock::now();
        f.throttle->scheduleWork();
        ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
        EXPECT_GE(secondsBetween(requested, f.log.runs()[0].start), c.minimumWait - 0.005);
    }
}

TEST(QMBlockThrottle, a_recent_run_holds_back_a_request_for_the_rest_of_a_long_interval)
{
    BlockThrottleFixture f;
    f.throttle->setTimeInterval(60);
    f.throttle->setLastRun(QDateTime::currentDateTimeUtc());
    f.throttle->scheduleWork();
    settle(std::chrono::milliseconds(400));
    EXPECT_EQ(f.log.count(), 0u);
    // A pending timer keeps the throttle alive, and its block points into this fixture, so the 60
    // s wait must not outlast the test.
    EXPECT_TRUE(f.throttle->cancelScheduledWork());
}

TEST(QMBlockThrottle, a_pending_timer_keeps_the_throttle_alive_until_it_fires)
{
    BlockThrottleFixture f;
    f.queue.suspend();
    f.throttle->scheduleWork();
    std::weak_ptr<QMBlockThrottle> weak = f.throttle;
    // This was the fixture's own reference; from here on the pending timer is what keeps the
    // throttle alive.
    f.throttle.reset();
    EXPECT_FALSE(weak.expired());
    f.queue.resume();
    ASSERT_TRUE(waitFor([&] { return f.log.count() == 1; }));
    // Polled separately because the log entry is written inside the block, before the timer has
    // let go of the throttle.
    ASSERT_TRUE(waitFor([&] { return weak.expired(); }));
}

} // namespace
