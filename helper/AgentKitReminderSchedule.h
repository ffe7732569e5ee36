#pragma once
// The program's reminder schedule: the kit's reminders manager over the
// group's shared preferences.

#include "AgentReminderSchedule.h"

class AgentKitReminderSchedule : public AgentReminderSchedule {
public:
    bool remindersAreEnabled() const override;
    void setRemindersAreEnabled(bool enabled) override;
    QList<std::shared_ptr<QMReminder>> reminders() const override;
    QList<std::shared_ptr<QMReminder>> enabledReminders() const override;
    QList<std::shared_ptr<QMReminder>> sortedEnabledReminders() const override;
};
