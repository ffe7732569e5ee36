// The program's schedule over the kit's reminders manager, on the test's
// private session bus: a list stored by another process (the manager's
// setter) re-arms a running alarm through the reminders-changed
// notification, and switching reminders off empties the enabled list.

#include "AgentKitReminderSchedule.h"
#include "AgentTestSupport.h"
#include "ReminderAlarm.h"

#include "platform/testsupport/LetTimePass.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace agenttest;

TEST(AgentKitReminderSchedule, a_list_stored_elsewhere_rearms_the_running_alarm)
{
    ScopedTimeZone zone("UTC");
    TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc()) };
    RemindersManager& manager = RemindersManager::sharedManager();
    manager.setReminders({ reminderAt(21, 0) });
    manager.setRemindersAreEnabled(true);
    auto schedule = std::make_shared<AgentKitReminderSchedule>();
    ASSERT_EQ(schedule->reminders().size(), 1);

    ReminderAlarm::Dependencies dependencies;
    dependencies.now = [&] { return clock.wallNow(); };
    dependencies.clock = &clock.timers;
    ReminderAlarm alarm(schedule, nullptr, dependencies);
    alarm.start();
    ASSERT_TRUE(alarm.nextAlarmDate());
    EXPECT_EQ(alarm.nextAlarmDate()->time(), QTime(21, 0));
    // The notices of the first stores pass: they say nothing the test can see.
    testsupport::letTimePass(std::chrono::milliseconds(200));

    manager.setReminders({ reminderAt(12, 30), reminderAt(21, 0) });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return alarm.nextAlarmDate() && alarm.nextAlarmDate()->time() == QTime(12, 30); }, 5000))
        << "the alarm follows the stored list";
    EXPECT_EQ(clock.timers.pendingTimers(), 1);

    manager.setRemindersAreEnabled(false);
    EXPECT_FALSE(schedule->remindersAreEnabled());
    EXPECT_TRUE(schedule->enabledReminders().isEmpty());
    EXPECT_TRUE(schedule->sortedEnabledReminders().isEmpty());
    EXPECT_EQ(schedule->reminders().size(), 2) << "the list stays while reminders are off";
}

} // namespace
