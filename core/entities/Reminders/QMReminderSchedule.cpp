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

// The instants at which `zone` shows `day` at `time`, earliest first: none
// in a gap, two in a repeated hour.
QList<QDateTime> instantsOfWallTime(const QTimeZone& zone, const QDate& day, const QTime& time)
{
    const QDateTime wall(day, time, QTimeZone::utc());
    QList<QDateTime> instants;
    for (const qint64 probe : { -86400LL, 0LL, 86400LL }) {
        const int offset = zone.offsetFromUtc(wall.addSecs(probe));
        const QDateTime instant = wall.addSecs(-offset);
        if (zone.offsetFromUtc(instant) == offset && !instants.contains(instant))
            instants.append(instant);
    }
    std::sort(instants.begin(), instants.end());
    return instants;
}

// The next instant strictly after `after` showing hour:minute:00; on a day
// where that time does not exist, the time the same distance past the gap
// (02:30 in a gap from 02:00 to 03:00 gives 03:30), as the calendar's
// "next existing time, keeping smaller units" matching does.
std::optional<QDateTime> nextMatchingTime(const QTimeZone& zone, const QDateTime& after, qint64 hour, qint64 minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    const QTime time(int(hour), int(minute), 0);
    QDate day = after.toTimeZone(zone).date();
    for (int i = 0; i < 3; ++i, day = day.addDays(1)) {
        const QList<QDateTime> instants = instantsOfWallTime(zone, day, time);
        if (instants.isEmpty()) {
            const QDateTime wall(day, time, QTimeZone::utc());
            const QDateTime shifted = wall.addSecs(-zone.offsetFromUtc(wall.addSecs(-86400)));
            if (shifted > after)
                return shifted.toTimeZone(zone);
            continue;
        }
        for (const QDateTime& instant : instants) {
            if (instant > after)
                return instant.toTimeZone(zone);
        }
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
    const QTimeZone zone = QMCalendar::current().timeZone();
    const qint64 wantedHour = hour();
    const qint64 wantedMinute = minute();
    QDateTime searchPoint = date.addSecs(1);
    for (int i = 0; i < kMaximumCandidates; ++i) {
        const std::optional<QDateTime> candidate = nextMatchingTime(zone, searchPoint, wantedHour, wantedMinute);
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
    const QDateTime local = date.toTimeZone(QMCalendar::current().timeZone());
    const QTime time = local.time();
    if (time.hour() != hour() || time.minute() != minute() || time.second() != 0)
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
