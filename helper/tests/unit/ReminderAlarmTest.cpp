// The reminder alarm on a wall clock and a timer clock the test moves: the
// earliest enabled occurrence is armed, firing re-arms from the time fired,
// a snooze repeats the same reminder 1200 s later, a wake recomputes from
// now (a time slept through does not fire, an ended snooze fires at once),
// a zone change re-arms for the time of day in the new zone.

#include "AgentTestSupport.h"
#include "ReminderAlarm.h"

#include <gtest/gtest.h>

namespace {

using namespace agenttest;

// Drives a ReminderAlarm whose wall clock, timers and system events all come from the fixture, so
// hours pass by a call. A test makes the alarm, starts it and moves the clocks, then reads what is
// armed from the alarm and what fired from the list its callback fills. After a sleep, a clock
// jump or a zone change the test also fires the matching event, as the alarm is told of such
// changes through it. The clocks start at 10:00 in Berlin on 5 March 2024, between the default
// reminders at 9:00 and 21:00, so 21:00 is due first.
class ReminderAlarmTest : public ::testing::Test {
protected:
    ReminderAlarmTest()
        : zone("Europe/Berlin")
    {
        // Index 0 is the morning reminder, index 1 the evening one; the tests tell by these
        // pointers which of them fired.
        schedule->list = { reminderAt(9, 0), reminderAt(21, 0) };
    }

    // The functions handed over capture the fixture, so the alarm must not outlive it; each test
    // keeps it in a local variable.
    std::unique_ptr<ReminderAlarm> makeAlarm()
    {
        ReminderAlarm::Dependencies dependencies;
        dependencies.now = [this] { return clock.wallNow(); };
        dependencies.clock = &clock.timers;
        dependencies.makeSystemEvents = [this] {
            auto made = std::make_unique<ManualSystemEvents>();
            events = made.get();
            return made;
        };
        // The test announces changed settings itself, by calling reminderSettingsChanged().
        dependencies.observeDistributedNotifications = false;
        return std::make_unique<ReminderAlarm>(
            schedule,
            [this](ReminderAlarm& alarm) {
                // Read inside the callback, so the fired reminder must already be set when the
                // callback runs.
                fired.append({ clock.wallNow(), alarm.lastFiredReminder() });
            },
            dependencies);
    }

    // A time in March 2024 on Berlin's clock, given in UTC: berlin(5, 21) is 20:00 UTC.
    QDateTime berlin(int day, int hour, int minute = 0) const
    {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone("Europe/Berlin")).toUTC();
    }

    ScopedTimeZone zone;
    TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone("Europe/Berlin")).toUTC() };
    std::shared_ptr<FakeReminderSchedule> schedule = std::make_shared<FakeReminderSchedule>();
    // Borrowed: the alarm receives the object itself from the factory. Null until the alarm has
    // asked for its system events, and not to be used once the alarm is gone.
    ManualSystemEvents* events = nullptr;
    struct Firing {
        QDateTime at;
        std::shared_ptr<QMReminder> reminder;
    };
    QList<Firing> fired;
};

TEST_F(ReminderAlarmTest, arms_the_earliest_occurrence_and_rearms_from_the_time_fired)
{
    auto alarm = makeAlarm();
    alarm->start();
    ASSERT_TRUE(alarm->nextAlarmDate());
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(5, 21));
    EXPECT_EQ(alarm->nextScheduledReminder(), schedule->list[1]);
    EXPECT_EQ(clock.timers.pendingTimers(), 1);

    // From 10:00 it is eleven hours to 21:00; stopping a second short shows that nothing fires
    // early.
    clock.advance(std::chrono::hours(11) - std::chrono::seconds(1));
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(std::chrono::seconds(1));
    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(fired[0].at, berlin(5, 21));
    EXPECT_EQ(fired[0].reminder, schedule->list[1]);
    EXPECT_EQ(alarm->lastFiredReminder(), schedule->list[1]);
    // Counted from 21:00 itself, the occurrence that just fired must not be picked again, so 9:00
    // the next day follows.
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(6, 9));
    EXPECT_EQ(alarm->nextScheduledReminder(), schedule->list[0]);
    EXPECT_EQ(clock.timers.pendingTimers(), 1) << "one timer at a time";
}

TEST_F(ReminderAlarmTest, a_snooze_repeats_the_same_reminder_and_the_next_alarm_counts_from_it)
{
    auto alarm = makeAlarm();
    alarm->start();
    clock.advance(std::chrono::hours(11));
    ASSERT_EQ(fired.size(), 1);

    // 1200 s are 20 minutes: fired at 21:00, due again at 21:20.
    alarm->snoozeForTimeInterval(1200);
    EXPECT_TRUE(alarm->isSnoozing());
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(5, 21, 20));
    EXPECT_EQ(clock.timers.pendingTimers(), 1) << "the regular alarm gave way to the snooze";
    clock.advance(std::chrono::seconds(1199));
    EXPECT_EQ(fired.size(), 1);
    clock.advance(std::chrono::seconds(1));
    ASSERT_EQ(fired.size(), 2);
    EXPECT_EQ(fired[1].at, berlin(5, 21, 20));
    EXPECT_EQ(fired[1].reminder, schedule->list[1]);
    EXPECT_FALSE(alarm->isSnoozing());
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(6, 9));
}

TEST_F(ReminderAlarmTest, a_wake_recomputes_from_now_and_fires_an_ended_snooze_at_once)
{
    auto alarm = makeAlarm();
    alarm->start();
    // Asleep from 10:00 to 22:00: the timers' clock stands still meanwhile.
    clock.sleep(std::chrono::hours(12));
    ASSERT_NE(events, nullptr);
    // The timer armed for 21:00 still has its eleven hours to run, since its clock stood still.
    // The event is what makes the alarm compare with the wall clock again.
    events->fire(AgentDidWakeEvent);
    EXPECT_TRUE(fired.isEmpty()) << "21:00 passed during sleep and does not fire";
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(6, 9));
    EXPECT_EQ(clock.timers.pendingTimers(), 1);

    // It is 22:00 now, so eleven hours lead to 9:00 on 6 March.
    clock.advance(std::chrono::hours(11));
    ASSERT_EQ(fired.size(), 1);
    alarm->snoozeForTimeInterval(1200);
    // The snooze set at 9:00 ends at 9:20, and the machine sleeps until 10:00.
    clock.sleep(std::chrono::hours(1));
    events->fire(AgentDidWakeEvent);
    // A move by zero lets a timer that is already due run. No time passes, so a firing here came
    // at once.
    clock.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(fired.size(), 2) << "the snooze ended during sleep";
    EXPECT_EQ(fired[1].reminder, schedule->list[0]);
}

TEST_F(ReminderAlarmTest, clock_and_zone_changes_rearm_for_the_time_of_day_where_the_machine_is)
{
    auto alarm = makeAlarm();
    alarm->start();
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(5, 21));

    // 10:00 in Berlin is 04:00 in New York (UTC-5 before 10 March).
    zone.set("America/New_York");
    events->fire(AgentTimeZoneDidChangeEvent);
    // 9:00 in New York is 14:00 UTC, five hours ahead. The morning reminder is now the next one,
    // in place of the evening one.
    EXPECT_EQ(*alarm->nextAlarmDate(), QDateTime(QDate(2024, 3, 5), QTime(14, 0), QTimeZone::utc()));
    EXPECT_EQ(clock.timers.pendingTimers(), 1);

    // Someone sets the clock three hours on (07:00 in New York).
    clock.jump(std::chrono::hours(3));
    events->fire(AgentClockDidChangeEvent);
    // At 07:00 two hours are left of the five. An alarm that kept its earlier wait would still be
    // silent after them.
    clock.advance(std::chrono::hours(2) - std::chrono::seconds(1));
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(std::chrono::seconds(1));
    ASSERT_EQ(fired.size(), 1);
    EXPECT_EQ(fired[0].reminder, schedule->list[0]);
}

TEST_F(ReminderAlarmTest, without_enabled_reminders_nothing_is_armed_and_stop_clears_everything)
{
    schedule->list[0]->setEnabled(false);
    schedule->list[1]->setEnabled(false);
    auto alarm = makeAlarm();
    alarm->start();
    EXPECT_FALSE(alarm->nextAlarmDate());
    EXPECT_EQ(clock.timers.pendingTimers(), 0);

    // Changing the schedule does not arm anything here; the call that follows tells the started
    // alarm to look again. The evening reminder stays disabled, so the next time is 9:00 tomorrow
    // and not 21:00 today.
    schedule->list[0]->setEnabled(true);
    alarm->reminderSettingsChanged();
    EXPECT_EQ(*alarm->nextAlarmDate(), berlin(6, 9));

    alarm->stop();
    EXPECT_FALSE(alarm->isStarted());
    EXPECT_FALSE(alarm->nextAlarmDate());
    EXPECT_EQ(clock.timers.pendingTimers(), 0);
    alarm->snoozeForTimeInterval(1200);
    EXPECT_EQ(clock.timers.pendingTimers(), 0) << "a stopped alarm does not snooze";
    // Two days pass 9:00 twice with the morning reminder enabled, so a timer left over from before
    // stop() would show.
    clock.advance(std::chrono::hours(48));
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(ReminderAlarmTest, a_wait_of_weeks_is_armed_in_pieces_and_fires_once_on_time)
{
    // The first of the month only: from 5 March the next is 1 April.
    schedule->list = { reminderAt(9, 0, QMReminderRecurrenceStartOfMonth) };
    auto alarm = makeAlarm();
    alarm->start();
    // Summer time begins on 31 March, so this is 07:00 UTC and not 08:00.
    const QDateTime april = QDateTime(QDate(2024, 4, 1), QTime(9, 0), QTimeZone("Europe/Berlin")).toUTC();
    EXPECT_EQ(*alarm->nextAlarmDate(), april);
    // The wait is 26 days and 22 hours, or 2,325,600,000 ms, more than the 2,147,483,647 a signed
    // 32-bit count holds. The ends of the single pieces fall within this step and must not reach
    // the callback.
    clock.advance(std::chrono::seconds(clock.wallNow().secsTo(april) - 1));
    EXPECT_TRUE(fired.isEmpty());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(fired.size(), 1);
}

} // namespace
