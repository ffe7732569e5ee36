#pragma once
// What the helper's alarm and menu read and switch of the stored writing
// reminders: the global switch and the list. The program's own schedule
// is the kit's reminders manager (shared preferences of the group, changes
// announced as QuillmarkRemindersDidChangeNotification); tests give a list
// of their own.

#include "QMXKit/Reminders/RemindersManager.h"

#include "core/entities/Reminders/QMReminder.h"

#include <QList>

#include <memory>

class AgentReminderSchedule {
public:
    virtual ~AgentReminderSchedule() = default;
    virtual bool remindersAreEnabled() const = 0;
    // Stores the switch and tells every process of the change.
    virtual void setRemindersAreEnabled(bool enabled) = 0;
    // Every stored reminder, enabled or not.
    virtual QList<std::shared_ptr<QMReminder>> reminders() const = 0;
    // Empty while reminders are off; else the enabled ones in stored order.
    virtual QList<std::shared_ptr<QMReminder>> enabledReminders() const = 0;
    // The enabled ones, earliest next occurrence first; empty while off.
    virtual QList<std::shared_ptr<QMReminder>> sortedEnabledReminders() const = 0;
};
