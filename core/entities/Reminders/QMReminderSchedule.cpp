// When a reminder fires: calendar matching of its wall-clock time in the
// current time zone.

#include "core/entities/Reminders/QMReminder.h"

#include "core/foundation/Collections/QMCollection.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QTimeZone>

#include <algorithm>

namespace {

constexpr int kMaximumCandidates = 50;

// The next instant strictly after `after` that `calendar` reads as
// hour:minute:00 of a day: on a day the clocks skip that time, the time as
// far past the jump (02:30 in a gap from 02:00 to 03:00 gives 03:30); on a
// day they show it twice, the first of the two, so a day has one.
std::optional<QDateTime> nextMatchingTime(
    const QMCalendar& calendar, const QDateTime& after, qint64 hour, qint64 minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    const QTime time(int(hour), int(minute), 0);
    QDate day = after.toTimeZone(calendar.timeZone()).date();
    for (int i = 0; i < 3; ++i, day = day.addDays(1)) {
        const QDateTime instant = calendar.dateAtWallClock(day, time);
        if (instant.isValid() && instant > after)
            return instant;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> QMReminder::nextOccurrence() const
{
    return nextOccurrence(*QMClock::system());
}

std::optional<QDateTime> QMReminder::nextOccurrence(const QMClock& clock) const
{
    return nextOccurrenceAfterDate(clock.now());
}

std::optional<QDateTime> QMReminder::nextOccurrenceAfterDate(const QDateTime& date) const
{
    const qint64 pattern = recurrence();
    if (pattern == 0)
        return std::nullopt;
    const QMCalendar calendar = QMCalendar::current();
    const qint64 wantedHour = hour();
    const qint64 wantedMinute = minute();
    QDateTime searchPoint = date.addSecs(1);
    for (int i = 0; i < kMaximumCandidates; ++i) {
        const std::optional<QDateTime> candidate = nextMatchingTime(calendar, searchPoint, wantedHour, wantedMinute);
        if (!candidate)
            break;
        if (matchesDate(*candidate))
            return candidate;
        searchPoint = *candidate;
    }
    QMReportProgrammingError(QStringLiteral("Could not find a date matching recurrence pattern 0x%1 after date %2")
                                 .arg(QString::number(pattern, 16), date.toString(Qt::ISODate)));
    return std::nullopt;
}

bool QMReminder::matchesDate(const QDateTime& date) const
{
    const QMCalendar calendar = QMCalendar::current();
    const QDateTime local = date.toTimeZone(calendar.timeZone());
    // The day's one reading of hour:minute:00: past a skipped hour the time
    // as far past the jump, and only the first of a doubled one.
    if (hour() < 0 || hour() > 23 || minute() < 0 || minute() > 59
        || calendar.dateAtWallClock(local.date(), QTime(int(hour()), int(minute()), 0)) != date)
        return false;
    const qint64 pattern = recurrence();
    const int weekday = local.date().dayOfWeek() % 7 + 1; // Sunday 1 ... Saturday 7
    static constexpr qint64 bitForWeekday[] = {
        QMReminderRecurrenceSunday,
        QMReminderRecurrenceMonday,
        QMReminderRecurrenceTuesday,
        QMReminderRecurrenceWednesday,
        QMReminderRecurrenceThursday,
        QMReminderRecurrenceFriday,
        QMReminderRecurrenceSaturday,
    };
    if (pattern & bitForWeekday[weekday - 1])
        return true;
    const int day = local.date().day();
    if ((pattern & QMReminderRecurrenceStartOfMonth) && day == 1)
        return true;
    if ((pattern & QMReminderRecurrenceEndOfMonth) && day == local.date().daysInMonth())
        return true;
    return false;
}

std::shared_ptr<QMReminder> QMReminder::nextEnabledReminderFromArray(
    const QList<std::shared_ptr<QMReminder>>& reminders, const QDateTime& date)
{
    const auto nextOf = [&](const std::shared_ptr<QMReminder>& reminder) -> std::optional<QDateTime> {
        if (!reminder || !reminder->enabled())
            return std::nullopt;
        return reminder->nextOccurrenceAfterDate(date);
    };
    const QList<QDateTime> dates = mapWithBlock(reminders, nextOf);
    if (dates.isEmpty())
        return nullptr;
    const QDateTime earliest = *std::min_element(dates.begin(), dates.end());
    for (const std::shared_ptr<QMReminder>& reminder : reminders) {
        if (nextOf(reminder) == earliest)
            return reminder;
    }
    return nullptr;
}
