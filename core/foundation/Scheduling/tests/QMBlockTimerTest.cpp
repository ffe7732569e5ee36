// Block timers: firing once on the scheduling thread, fire dates past and far, invalidation, and
// executing carried blocks.
#include "core/foundation/Scheduling/QMBlockTimer.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

using namespace timing_test;

namespace {

// Schedules timers on the test's own thread and waits for their blocks to run there, which is why
// the counters are plain ints. The timers are held by QPointer, which turns null when the object
// is deleted, so the tests can see a timer dispose of itself after firing or after invalidation.
// Blocks capture locals by reference, so a test waits for its timers or invalidates them before it
// returns.
TEST(QMBlockTimer, interval_timer_fires_once_on_the_scheduling_thread_and_then_goes_away)
{
    int calls = 0;
    std::thread::id firedOn;
    const Clock::time_point scheduled = Clock::now();
    Clock::time_point firedAt;
    QPointer<QMBlockTimer> timer = QMBlockTimer::scheduledTimerWithTimeInterval(0.1, [&] {
        ++calls;
        firedOn = std::this_thread::get_id();
        firedAt = Clock::now();
    });
    ASSERT_TRUE(timer);
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_EQ(firedOn, std::this_thread::get_id());
    EXPECT_GE(secondsBetween(scheduled, firedAt), 0.1 - 0.005);
    ASSERT_TRUE(waitFor([&] { return timer.isNull(); }));
    EXPECT_EQ(calls, 1);
}

TEST(QMBlockTimer, fire_date_timer_fires_at_its_date_and_past_dates_fire_at_once)
{
    int future = 0, past = 0;
    const Clock::time_point scheduled = Clock::now();
    Clock::time_point futureAt;
    QMBlockTimer::scheduledTimerWithFireDate(QDateTime::currentDateTimeUtc().addMSecs(150), [&] {
        ++future;
        futureAt = Clock::now();
    });
    QPointer<QMBlockTimer> pastTimer
        = QMBlockTimer::scheduledTimerWithFireDate(QDateTime::currentDateTimeUtc().addSecs(-60), [&] { ++past; });
    // A past date still goes through the event loop, so the caller can finish its setup before the
    // block runs.
    EXPECT_EQ(past, 0); // never inside the scheduling call
    ASSERT_TRUE(waitFor([&] { return future == 1 && past == 1; }));
    EXPECT_GE(secondsBetween(scheduled, futureAt), 0.15 - 0.005);
}

TEST(QMBlockTimer, a_far_fire_date_is_kept_and_invalidating_cancels_the_block)
{
    int calls = 0;
    // Forty days are 3,456,000,000 ms, more than a signed 32-bit millisecond count can hold (about
    // 24.8 days), so the date must survive without being cut down to such a limit.
    const QDateTime farAway = QDateTime::currentDateTimeUtc().addDays(40);
    QPointer<QMBlockTimer> timer = QMBlockTimer::scheduledTimerWithFireDate(farAway, [&] { ++calls; });
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->fireDate(), farAway);
    EXPECT_TRUE(timer->isActive());
    timer->invalidate();
    // Invalid at once, although the object itself lives on until its deferred delete is handled.
    EXPECT_FALSE(timer->isValid());
    // Outside a running event loop deferred deletes wait for an explicit flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    EXPECT_EQ(calls, 0);

    QPointer<QMBlockTimer> soon = QMBlockTimer::scheduledTimerWithTimeInterval(0.05, [&] { ++calls; });
    soon->invalidate();
    // Four times the timer's 50 ms, so a block that escaped the invalidation would have been
    // counted.
    settle(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, 0);
}

TEST(QMBlockTimer, execute_block_calls_the_carried_block_and_tolerates_none)
{
    int calls = 0;
    QPointer<QMBlockTimer> withBlock = QMBlockTimer::scheduledTimerWithTimeInterval(3600, [&] { ++calls; });
    QPointer<QMBlockTimer> withoutBlock = QMBlockTimer::scheduledTimerWithTimeInterval(3600, {});
    // Both timers are an hour away, so the single call counted below can come only from this
    // direct execution.
    QMBlockTimer::qm__ExecuteBlock(withBlock);
    QMBlockTimer::qm__ExecuteBlock(withoutBlock);
    QMBlockTimer::qm__ExecuteBlock(nullptr);
    EXPECT_EQ(calls, 1);
    withBlock->invalidate();
    withoutBlock->invalidate();
}

} // namespace
