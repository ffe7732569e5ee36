#pragma once
// A calendar for day-based reasoning about entries: a calendar system, a
// locale and a time zone. All day arithmetic uses the calendar's own zone, so a
// day starts at startOfDay(), which need not be midnight on days with a
// time-zone transition. A day is the half-open span
// [start of day, start of the next day): use boundingMoments() for exclusive
// ranges, never endOfDay().

#include "qmcorefoundation_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QCalendar>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

// Units that can be added to a date. Hours, minutes and seconds are elapsed
// time; larger units move the wall-clock date and keep the time of day.
enum class QMCalendarUnit {
    year,
    month,
    weekOfYear,
    day,
    hour,
    minute,
    second,
};

class QMCOREFOUNDATION_EXPORT QMCalendar {
public:
    QMCalendar(QCalendar::System system, QLocale locale, QTimeZone timeZone);

    // The user's current calendar: Gregorian, the system locale and zone.
    static QMCalendar current();
    // The current calendar with its zone replaced by GMT; made afresh on
    // every call.
    static QMCalendar currentGMT();

    QCalendar::System identifier() const { return m_system; }
    const QLocale& locale() const { return m_locale; }
    const QTimeZone& timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone& zone) { m_timeZone = zone; }
    void setLocale(const QLocale& locale) { m_locale = locale; }

    bool isGregorian() const { return m_system == QCalendar::System::Gregorian; }

    // The first instant of the day that contains `date`, in this zone.
    QDateTime startOfDay(const QDateTime& date) const;

    // The instant this zone's clocks show as `time` on `day`. A time the
    // clocks skip (a daylight-saving gap) moves on by the gap's length, as
    // the clocks do (02:30 becomes 03:30); of a time shown twice (an
    // overlap) the first. Invalid when `day` or `time` is.
    QDateTime dateAtWallClock(QDate day, QTime time) const;

    // `date` plus `value` units, without wrapping (larger units carry);
    // nothing when the result cannot be represented. Larger units keep the
    // time of day as dateAtWallClock() reads it.
    std::optional<QDateTime> dateByAdding(QMCalendarUnit unit, qint64 value, const QDateTime& date) const;

    // One second before the next day's start (23:59:59 on an ordinary day);
    // `date` itself when that cannot be computed. Not an exclusive bound.
    QDateTime endOfDay(const QDateTime& date) const;

    // (start of the day, start of the following day); nothing when the next
    // day cannot be computed.
    std::optional<std::pair<QDateTime, QDateTime>> boundingMoments(const QDateTime& date) const;

    // Halfway, in elapsed whole seconds, between the day's bounds: 12:00 on a
    // 24-hour day, 11:30 of elapsed time on a 23-hour one. `date` itself
    // when the bounds cannot be computed.
    QDateTime middayForDate(const QDateTime& date) const;

    // Calendar days from `from`'s day to `to`'s day, both counted: the same
    // day gives 1, the next day 2, the day before 0.
    qint64 countOfDays(const QDateTime& from, const QDateTime& to) const;

    // Whole hours between the starts of the two days, plus one: the same day
    // gives 1, the next (ordinary) day 25.
    qint64 countOfHours(const QDateTime& from, const QDateTime& to) const;

    bool isDateInToday(const QDateTime& date, const QDateTime& now = QMClock::currentDateUtc()) const;
    bool isDateInTomorrow(const QDateTime& date, const QDateTime& now = QMClock::currentDateUtc()) const;
    bool isDateInYesterday(const QDateTime& date, const QDateTime& now = QMClock::currentDateUtc()) const;

    // "Today", "Tomorrow" or "Yesterday" (localised by the core), else a
    // relative phrase in full units ("3 Days Ago", "In 2 Weeks") in this
    // calendar's locale, capitalised word by word.
    QString daysAgoString(const QDateTime& date) const;
    QString daysAgoString(const QDateTime& date, const QDateTime& now) const;

    // The dates start + n·value units for n = 1, 2, … up to and including the
    // first that is not earlier than `till`. `value` must be positive. Empty
    // when `start` is not earlier than `till`.
    QList<QDateTime> datesAtInterval(
        const QDateTime& start, QMCalendarUnit unit, qint64 value, const QDateTime& till) const;

private:
    QDate localDate(const QDateTime& date) const;

    QCalendar::System m_system;
    QLocale m_locale;
    QTimeZone m_timeZone;
};
