#pragma once
// Turns the version-1 reminder interval into current reminders. Repetition
// inside a daily window and week counts have no current form: the window's
// boundaries become reminders, and a weekly interval fires every week.

#include "qmxkit_export.h"
#include "QMXKit/Reminders/ReminderInterval.h"
#include "QMXKit/Reminders/RemindersManager.h"

class QMXKIT_EXPORT QMXReminderMigrator1_to_2 {
public:
    QMXReminderMigrator1_to_2() = delete;

    // Only while the manager stores no list: reads the interval from the
    // version-1 settings, converts it and stores the result, an empty list
    // too (which then counts as migrated).
    static void migrateRemindersIfNeededFromPreferences(
        const QVariantMap& v1Settings, RemindersManager& manager = RemindersManager::sharedManager());
    static void migrateRemindersIfNeededFromPreferences(
        const platform::UserDefaults& v1Settings, RemindersManager& manager = RemindersManager::sharedManager());

    // By unit: day → one daily reminder; hour, minute, second → the window's
    // boundaries; the week units → one weekly reminder; others → none.
    // Every reminder is enabled and has an identifier of its own.
    static QMReminderList modernRemindersFromReminderInterval(const ReminderInterval& interval);
    // At the base time; every 2 days → Mon, Wed, Fri, Sun; every 3 to 5 →
    // Mon, Thu; otherwise every day.
    static std::shared_ptr<QMReminder> dailyReminderWithInterval(const ReminderInterval& interval);
    // At the base time on the base date's weekday.
    static std::shared_ptr<QMReminder> weeklyReminderWithInterval(const ReminderInterval& interval);
    // Every day at the window's start, and at its end when that is another
    // hour or minute.
    static QMReminderList remindersForBoundariesOfValidPeriodInInterval(const ReminderInterval& interval);

private:
    static void migrate(const ReminderInterval& interval, RemindersManager& manager);
};
