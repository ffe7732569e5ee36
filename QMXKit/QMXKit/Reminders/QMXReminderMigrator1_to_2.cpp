// Turning the version-1 reminder interval into current reminders, daily windows becoming boundary
// reminders.
#include "QMXKit/Reminders/QMXReminderMigrator1_to_2.h"

#include <QTimeZone>

namespace {

// The base date's wall-clock fields in the interval's own calendar (the
// current zone when it has none).
std::optional<QDateTime> baseFields(const ReminderInterval& interval, qint64 extraMSecs = 0)
{
    // Without a base date there is no time of day to remind at; the callers turn this into no
    // reminder.
    if (!interval.baseDate())
        return std::nullopt;
    // The extra time is added to the moment itself and the clock is read afterwards, so a change
    // to or from summer time in between shows in the result. The conversion can also move the
    // date: 23:30 UTC is 00:30 the next day at UTC+1, which matters for the weekday.
    const QDateTime moment = interval.baseDate()->addMSecs(extraMSecs);
    return interval.baseCalendar() ? moment.toTimeZone(interval.baseCalendar()->timeZone()) : moment.toLocalTime();
}

// Seconds are dropped, as a reminder holds only hour and minute.
std::shared_ptr<QMReminder> enabledReminderAt(const QTime& time, qint64 recurrence)
{
    auto reminder = std::make_shared<QMReminder>();
    reminder->setHour(time.hour());
    reminder->setMinute(time.minute());
    reminder->setRecurrence(recurrence);
    reminder->setEnabled(true);
    return reminder;
}

} // namespace

void QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(
    const QVariantMap& v1Settings, RemindersManager& manager)
{
    // Reminders the manager already has win: the old settings are then not even read.
    if (manager.reminders())
        return;
    migrate(ReminderInterval::reminderIntervalFromUserDefaults(v1Settings), manager);
}

void QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(
    const platform::UserDefaults& v1Settings, RemindersManager& manager)
{
    // The same guard for settings read from the user defaults.
    if (manager.reminders())
        return;
    migrate(ReminderInterval::reminderIntervalFromUserDefaults(v1Settings), manager);
}

void QMXReminderMigrator1_to_2::migrate(const ReminderInterval& interval, RemindersManager& manager)
{
    // The result is stored even when it is empty, which is the case for an interval without a base
    // date.
    manager.setReminders(modernRemindersFromReminderInterval(interval));
}

QMReminderList QMXReminderMigrator1_to_2::modernRemindersFromReminderInterval(const ReminderInterval& interval)
{
    QMReminderList reminders;
    switch (interval.calendarUnit()) {
    case QMXCalendarUnitDay:
        if (auto daily = dailyReminderWithInterval(interval))
            reminders.append(daily);
        break;
    // Repeats within a day have no counterpart among the reminders, so only the first and last
    // time of the daily window are kept.
    case QMXCalendarUnitHour:
    case QMXCalendarUnitMinute:
    case QMXCalendarUnitSecond:
        reminders = remindersForBoundariesOfValidPeriodInInterval(interval);
        break;
    case QMXCalendarUnitWeek:
    case QMXCalendarUnitWeekOfMonth:
    case QMXCalendarUnitWeekOfYear:
        if (auto weekly = weeklyReminderWithInterval(interval))
            reminders.append(weekly);
        break;
    // Other units give an empty list.
    default:
        break;
    }
    return reminders;
}

std::shared_ptr<QMReminder> QMXReminderMigrator1_to_2::dailyReminderWithInterval(const ReminderInterval& interval)
{
    const std::optional<QDateTime> base = baseFields(interval);
    if (!base)
        return nullptr;
    // Values other than 2 to 5 keep this daily recurrence.
    qint64 recurrence = QMReminderRecurrenceEveryDay;
    switch (interval.intervalValue()) {
    case 2:
        // Every second day, fitted into a fixed week; Sunday and Monday then follow each other.
        recurrence = QMReminderRecurrenceMonday | QMReminderRecurrenceWednesday | QMReminderRecurrenceFriday
            | QMReminderRecurrenceSunday;
        break;
    case 3:
    case 4:
    case 5:
        // Every three to five days becomes twice a week, with gaps of three and four days.
        recurrence = QMReminderRecurrenceMonday | QMReminderRecurrenceThursday;
        break;
    default:
        break;
    }
    return enabledReminderAt(base->time(), recurrence);
}

std::shared_ptr<QMReminder> QMXReminderMigrator1_to_2::weeklyReminderWithInterval(const ReminderInterval& interval)
{
    const std::optional<QDateTime> base = baseFields(interval);
    if (!base)
        return nullptr;
    // Starts with no weekday and gets the base date's: Sunday is 7 % 7 + 1 = 1, Saturday 6 % 7 + 1
    // = 7.
    auto reminder = enabledReminderAt(base->time(), 0);
    // Qt counts Monday 1 … Sunday 7; the calendar weekday is Sunday 1 … Saturday 7.
    reminder->setWeekdayRecurrenceValue(true, base->date().dayOfWeek() % 7 + 1);
    return reminder;
}

QMReminderList QMXReminderMigrator1_to_2::remindersForBoundariesOfValidPeriodInInterval(
    const ReminderInterval& interval)
{
    const std::optional<QDateTime> start = baseFields(interval);
    if (!start)
        return {};
    QMReminderList reminders { enabledReminderAt(start->time(), QMReminderRecurrenceEveryDay) };
    // The period is in seconds: from 09:00, 28800 gives 17:00. The base date was checked above, so
    // this has a value.
    const std::optional<QDateTime> end = baseFields(interval, qint64(interval.validReminderPeriod() * 1000.0));
    // A period of zero or a full day ends at the starting time and would double the reminder.
    if (end->time().hour() != start->time().hour() || end->time().minute() != start->time().minute())
        reminders.append(enabledReminderAt(end->time(), QMReminderRecurrenceEveryDay));
    return reminders;
}
