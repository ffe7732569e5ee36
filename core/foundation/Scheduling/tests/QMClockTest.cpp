// The clock: UTC and monotonic time, scheduled blocks, system timers under suspension and cancel,
// and fake wall clocks.
#include "core/foundation/Scheduling/QMClock.h"

#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

// Tests the real clock against real time and the wall clock against a fake one. Scheduled blocks
// are timed on the monotonic clock, timers on wall-clock dates. Calls made from elsewhere are
// collected in a CallRecorder: waiting for a count proves that a call came, and a wait that times
// out proves that none did.
TEST(QMClock, the_system_clock_tells_utc_and_a_monotonic_time_that_moves_forward)
{
    const std::shared_ptr<QMClock> clock = QMClock::system();
    EXPECT_EQ(clock->now().timeSpec(), Qt::UTC);
    EXPECT_LE(std::abs(clock->now().msecsTo(QDateTime::currentDateTimeUtc())), 1000);
    const QMClock::TimePoint before = clock->monotonicNow();
    // Two readings in quick succession may be equal on a coarse clock, so the test polls until
    // time has moved.
    EXPECT_TRUE(testsupport::waitUntil([&] { return clock->monotonicNow() > before; }));
}

TEST(QMClock, a_scheduled_block_runs_once_its_time_has_come_and_not_before)
{
    const std::shared_ptr<QMClock> clock = QMClock::system();
    testsupport::CallRecorder<QMClock::TimePoint> ran;
    const QMClock::TimePoint due = clock->monotonicNow() + 60ms;
    clock->schedule(due, [&ran, clock] { ran.record(clock->monotonicNow()); });
    ASSERT_TRUE(ran.waitForCount(1));
    EXPECT_GE(ran.calls().first(), due);
    testsupport::letTimePassBlocked(50ms);
    EXPECT_EQ(ran.count(), 1) << "a block runs once";
}

TEST(QMClock, a_system_timer_fires_at_its_date_not_while_suspended_and_never_after_cancel)
{
    const std::shared_ptr<QMClock> clock = QMClock::system();
    testsupport::CallRecorder<int> fired;
    std::unique_ptr<QMClockTimer> timer = clock->makeTimer([&fired] { fired.record(1); });

    timer->setFireDate(clock->now().addMSecs(30));
    ASSERT_TRUE(fired.waitForCount(1));

    // The timer has already fired once; a new date arms the same object again.
    timer->setFireDate(clock->now().addMSecs(20));
    timer->suspend();
    // The date passes 20 ms into this 100 ms wait, so the silence is due to the suspension.
    EXPECT_FALSE(fired.waitForCount(2, 100ms)) << "a suspended timer keeps quiet";
    timer->resume();
    EXPECT_TRUE(fired.waitForCount(2)) << "its date passed meanwhile: it fires on resume";

    timer->setFireDate(clock->now().addMSecs(20));
    timer->cancel();
    EXPECT_FALSE(fired.waitForCount(3, 100ms));
    timer->setFireDate(clock->now());
    EXPECT_FALSE(fired.waitForCount(3, 100ms)) << "a cancelled timer stays cancelled";
}

TEST(QMClock, the_wall_clock_of_code_handed_no_clock_follows_a_fake_clock_while_told_to)
{
    timing_test::FakeClock fake(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30), Qt::UTC));
    {
        // The override lasts as long as this object, hence the inner scope.
        const auto following = fake.followedByWallClock();
        EXPECT_EQ(QMClock::currentDateUtc(), fake.now());
        EXPECT_EQ(QMClock::system()->now(), fake.now()) << "the system clock reads the same wall clock";
        fake.advance(45s);
        // 23:59:30 plus 45 s is 00:00:15 on the next day, which also carries the month and year
        // over.
        EXPECT_EQ(QMClock::currentDateUtc(), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 15), Qt::UTC));
        // QDateTime equality compares instants, so a local time can equal a UTC one.
        EXPECT_EQ(QMClock::currentDateLocal(), fake.now());
        EXPECT_EQ(QMClock::today(), fake.now().toLocalTime().date());
        EXPECT_EQ(QMClock::currentMSecsSinceEpoch(), fake.now().toMSecsSinceEpoch());
    }
    // The fake time had reached 2024, so only a later year shows that the real clock is back.
    EXPECT_GT(QMClock::currentDateUtc().date().year(), 2024) << "the system time once the override goes";
}
