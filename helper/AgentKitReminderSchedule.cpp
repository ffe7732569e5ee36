// The reminder schedule over the kit's reminders manager: enabled or not, and the enabled reminders
// in order.
#include "AgentKitReminderSchedule.h"

bool AgentKitReminderSchedule::remindersAreEnabled() const
{
    return RemindersManager::sharedManager().remindersAreEnabled();
}

void AgentKitReminderSchedule::setRemindersAreEnabled(bool enabled)
{
    RemindersManager::sharedManager().setRemindersAreEnabled(enabled);
}

QList<std::shared_ptr<QMReminder>> AgentKitReminderSchedule::reminders() const
{
    return RemindersManager::sharedManager().reminders().value_or(QMReminderList());
}

QList<std::shared_ptr<QMReminder>> AgentKitReminderSchedule::enabledReminders() const
{
    return RemindersManager::sharedManager().enabledReminders().value_or(QMReminderList());
}

QList<std::shared_ptr<QMReminder>> AgentKitReminderSchedule::sortedEnabledReminders() const
{
    return RemindersManager::sharedManager().sortedEnabledReminders();
}
