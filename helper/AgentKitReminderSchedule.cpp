#include "AgentKitReminderSchedule.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/foundation/DistributedNotificationCenter.h"

#include <algorithm>

bool AgentKitReminderSchedule::remindersAreEnabled() const
{
    return QMXPrefs::sharedPrefs().remindersEnabled();
}

void AgentKitReminderSchedule::setRemindersAreEnabled(bool enabled)
{
    QMXPrefs::sharedPrefs().setRemindersEnabled(enabled);
    platform::DistributedNotificationCenter::defaultCenter().postNotification(
        AgentRemindersDidChangeNotification);
}

QList<std::shared_ptr<QMReminder>> AgentKitReminderSchedule::reminders() const
{
    QMReminder::registerArchivedClass();
    return QMReminder::remindersFromArchivedData(QMXPrefs::sharedPrefs().savedReminders()).value_or(QList<std::shared_ptr<QMReminder>>());
}

QList<std::shared_ptr<QMReminder>> AgentKitReminderSchedule::enabledReminders() const
{
    QList<std::shared_ptr<QMReminder>> enabled;
    if (!remindersAreEnabled())
        return enabled;
    for (const std::shared_ptr<QMReminder>& reminder : reminders())
        if (reminder->enabled())
            enabled.append(reminder);
    return enabled;
}

QList<std::shared_ptr<QMReminder>> AgentKitReminderSchedule::sortedEnabledReminders() const
{
    QList<std::shared_ptr<QMReminder>> sorted = enabledReminders();
    // Reminders without a next time go last.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const std::optional<QDateTime> first = a->nextOccurrence();
        const std::optional<QDateTime> second = b->nextOccurrence();
        return first && (!second || *first < *second);
    });
    return sorted;
}
