// The calendar: day bounds on transition days, midday, day and hour counts, additions, interval
// dates and days-ago phrases.
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMTimeZoneGMT.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

namespace {

// Paris serves as the test zone because its clock changes give both a 23-hour and a 25-hour day.
// Both changes fall at 01:00 UTC, well after local midnight, so a day there still starts at 00:00.
const QTimeZone& paris()
{
    static const QTimeZone zone("Europe/Paris");
    return zone;
}

QMCalendar parisCalendar()
{
    return QMCalendar(QCalendar::System::Gregorian, QLocale(QLocale::English, QLocale::UnitedStates), paris());
}

// The time defaults to midnight, so a call with only a date gives the start of that Paris day.
QDateTime inParis(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), paris());
}

} // namespace

TEST(QMCalendar, day_bounds_on_ordinary_and_transition_days)
{
    // The zone comes from the time-zone data available on the machine; without it every date below
    // would be invalid and the comparisons would mean nothing.
    ASSERT_TRUE(paris().isValid());
    const QMCalendar calendar = parisCalendar();
    const struct {
        QDateTime date;
        QDateTime start;
        QDateTime nextStart;
    } cases[] = {
        { inParis(2024, 3, 15, 14, 20), inParis(2024, 3, 15), inParis(2024, 3, 16) },
        { inParis(2024, 3, 31, 12), inParis(2024, 3, 31), inParis(2024, 4, 1) }, // 23 hours
        { inParis(2024, 10, 27, 23, 59, 59), inParis(2024, 10, 27), inParis(2024, 10, 28) }, // 25 hours
        { inParis(2024, 12, 31, 0), inParis(2024, 12, 31), inParis(2025, 1, 1) },
    };
    // The rows put the input at various points of the day, including exactly midnight and the last
    // second, since each must map to the same bounds as the rest of its day. The second bound is
    // the next day's start itself, so it equals the first bound of the following day.
    for (const auto& c : cases) {
        const auto bounds = calendar.boundingMoments(c.date);
        ASSERT_TRUE(bounds.has_value());
        EXPECT_EQ(bounds->first, c.start) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(bounds->second, c.nextStart);
        EXPECT_EQ(calendar.startOfDay(c.date), c.start);
        EXPECT_EQ(calendar.endOfDay(c.date), c.nextStart.addSecs(-1));
    }
    // Spelled out as a clock time, because the loop only checks the end of day relative to the
    // next start.
    EXPECT_EQ(calendar.endOfDay(inParis(2024, 3, 15, 14, 20)), inParis(2024, 3, 15, 23, 59, 59));
    // An invalid date shows the two ways of failing: endOfDay() hands its input back, while
    // boundingMoments() returns nothing.
    EXPECT_EQ(calendar.endOfDay(QDateTime()), QDateTime());
    EXPECT_FALSE(calendar.boundingMoments(QDateTime()).has_value());
}

TEST(QMCalendar, midday_is_half_the_elapsed_day)
{
    const QMCalendar calendar = parisCalendar();
    const struct {
        QDateTime date;
        qint64 secondsAfterStart;
    } cases[] = {
        { inParis(2024, 3, 15, 1), 43200 },
        { inParis(2024, 3, 31, 20), 41400 },
        { inParis(2024, 10, 27, 3), 45000 },
    };
    // The expected values are half of 24, 23 and 25 hours. Being elapsed time, they do not always
    // show as 12:00: on 31 March, 11 h 30 min after midnight the clocks read 12:30, and on 27
    // October, 12 h 30 min after midnight they read 11:30.
    for (const auto& c : cases) {
        const QDateTime start = calendar.startOfDay(c.date);
        EXPECT_EQ(start.secsTo(calendar.middayForDate(c.date)), c.secondsAfterStart);
    }
    EXPECT_EQ(calendar.middayForDate(inParis(2024, 3, 15, 1)), inParis(2024, 3, 15, 12));
}

TEST(QMCalendar, counts_of_days_and_hours_count_both_days)
{
    const QMCalendar calendar = parisCalendar();
    const struct {
        QDateTime from;
        QDateTime to;
        qint64 days;
        qint64 hours;
    } cases[] = {
        { inParis(2024, 3, 15, 23, 59), inParis(2024, 3, 16, 0, 1), 2, 25 },
        { inParis(2024, 3, 15, 9), inParis(2024, 3, 15, 17), 1, 1 },
        { inParis(2024, 3, 16, 9), inParis(2024, 3, 15, 17), 0, -23 },
        { inParis(2024, 3, 30, 12), inParis(2024, 3, 31, 12), 2, 25 },
        { inParis(2024, 3, 31, 12), inParis(2024, 4, 1, 12), 2, 24 }, // 23-hour day between
        { inParis(2024, 1, 1), inParis(2024, 12, 31, 23), 366, 8784 - 24 + 1 },
    };
    // Both counts start from the days' first instants, so the time of day is ignored: 23:59 to
    // 00:01 is two minutes but 2 days and 24 + 1 = 25 hours. Going back one day gives −24 + 1 =
    // −23, and across the 23-hour day 23 + 1 = 24. In the last row the spring and autumn changes
    // cancel out, leaving 365 × 24 + 1 = 8761 hours.
    for (const auto& c : cases) {
        EXPECT_EQ(calendar.countOfDays(c.from, c.to), c.days) << c.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(calendar.countOfHours(c.from, c.to), c.hours) << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST(QMCalendar, adding_units_carries_and_keeps_wall_clock_time)
{
    const QMCalendar calendar = parisCalendar();
    const struct {
        QDateTime date;
        QMCalendarUnit unit;
        qint64 value;
        QDateTime expected;
    } cases[] = {
        { inParis(2024, 1, 31, 10), QMCalendarUnit::month, 1, inParis(2024, 2, 29, 10) },
        { inParis(2024, 2, 29, 10), QMCalendarUnit::year, 1, inParis(2025, 2, 28, 10) },
        { inParis(2024, 12, 31, 10), QMCalendarUnit::day, 1, inParis(2025, 1, 1, 10) },
        { inParis(2024, 3, 30, 10), QMCalendarUnit::day, 1, inParis(2024, 3, 31, 10) },
        { inParis(2024, 3, 30, 10), QMCalendarUnit::hour, 24, inParis(2024, 3, 31, 11) },
        { inParis(2024, 3, 24, 10), QMCalendarUnit::weekOfYear, 1, inParis(2024, 3, 31, 10) },
        { inParis(2024, 3, 15, 23, 59, 30), QMCalendarUnit::second, 45, inParis(2024, 3, 16, 0, 0, 15) },
        { inParis(2024, 3, 15, 10), QMCalendarUnit::minute, -90, inParis(2024, 3, 15, 8, 30) },
    };
    // A day missing from the target month becomes that month's last day: 31 January goes to 29
    // February, and 29 February 2024 plus a year to 28 February 2025. The two rows starting on 30
    // March at 10:00 show the difference between units: one day keeps 10:00, while 24 elapsed
    // hours cross the skipped hour and arrive at 11:00.
    for (const auto& c : cases) {
        const auto result = calendar.dateByAdding(c.unit, c.value, c.date);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected) << result->toString(Qt::ISODate).toStdString();
    }
    EXPECT_FALSE(calendar.dateByAdding(QMCalendarUnit::day, 1, QDateTime()).has_value());
    // The low 32 bits of 2^40 are all zero, so a count narrowed to a 32-bit int would add 0 years
    // and look like a success. The expected answer is nothing.
    EXPECT_FALSE(calendar.dateByAdding(QMCalendarUnit::year, qint64(1) << 40, inParis(2024, 1, 1)).has_value());
}

// Paris skips 02:00-03:00 on 2024-03-31 and shows it twice on 2024-10-27;
// Santiago skips 00:00-01:00 on 2024-09-08 and shows 23:00-24:00 twice on
// 2024-04-06. A step landing in a skipped hour moves on by the hour, one
// landing in a doubled hour keeps the first, for the zone given and for
// the process's own.
TEST(QMCalendar, steps_into_a_skipped_or_doubled_hour_land_as_the_clocks_do)
{
    // The start is held as a bare date and time because the zone differs by row. The UTC instant
    // and the clock time are both needed: in a doubled hour the clock alone cannot tell the two
    // passes apart, as 02:30 in Paris on 27 October 2024 is first 00:30 UTC and then 01:30 UTC.
    const struct {
        const char* zone;
        QDate from;
        QTime fromTime;
        QMCalendarUnit unit;
        qint64 value;
        QDateTime expectedUtc;
        QTime expectedClock;
    } cases[] = {
        { "Europe/Paris", QDate(2024, 3, 30), QTime(2, 30), QMCalendarUnit::day, 1,
            QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC), QTime(3, 30) },
        { "Europe/Paris", QDate(2024, 1, 31), QTime(2, 30), QMCalendarUnit::month, 2,
            QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC), QTime(3, 30) },
        { "Europe/Paris", QDate(2023, 3, 31), QTime(2, 30), QMCalendarUnit::year, 1,
            QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC), QTime(3, 30) },
        { "Europe/Paris", QDate(2024, 4, 1), QTime(2, 30), QMCalendarUnit::day, -1,
            QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC), QTime(3, 30) },
        { "Europe/Paris", QDate(2024, 3, 24), QTime(2, 59, 59), QMCalendarUnit::weekOfYear, 1,
            QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59), Qt::UTC), QTime(3, 59, 59) },
        { "Europe/Paris", QDate(2024, 10, 26), QTime(2, 30), QMCalendarUnit::day, 1,
            QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC), QTime(2, 30) },
        { "Europe/Paris", QDate(2024, 9, 27), QTime(2, 30), QMCalendarUnit::month, 1,
            QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC), QTime(2, 30) },
        { "Europe/Paris", QDate(2023, 10, 27), QTime(2, 0), QMCalendarUnit::year, 1,
            QDateTime(QDate(2024, 10, 27), QTime(0, 0), Qt::UTC), QTime(2, 0) },
        { "America/Santiago", QDate(2024, 9, 7), QTime(0, 0), QMCalendarUnit::day, 1,
            QDateTime(QDate(2024, 9, 8), QTime(4, 0), Qt::UTC), QTime(1, 0) },
        { "America/Santiago", QDate(2024, 8, 8), QTime(0, 30), QMCalendarUnit::month, 1,
            QDateTime(QDate(2024, 9, 8), QTime(4, 30), Qt::UTC), QTime(1, 30) },
        { "America/Santiago", QDate(2023, 9, 8), QTime(0, 0), QMCalendarUnit::year, 1,
            QDateTime(QDate(2024, 9, 8), QTime(4, 0), Qt::UTC), QTime(1, 0) },
        { "America/Santiago", QDate(2024, 4, 5), QTime(23, 30), QMCalendarUnit::day, 1,
            QDateTime(QDate(2024, 4, 7), QTime(2, 30), Qt::UTC), QTime(23, 30) },
        { "America/Santiago", QDate(2024, 3, 6), QTime(23, 30), QMCalendarUnit::month, 1,
            QDateTime(QDate(2024, 4, 7), QTime(2, 30), Qt::UTC), QTime(23, 30) },
        { "America/Santiago", QDate(2023, 4, 6), QTime(23, 0), QMCalendarUnit::year, 1,
            QDateTime(QDate(2024, 4, 7), QTime(2, 0), Qt::UTC), QTime(23, 0) },
        // Beside the changes nothing moves.
        { "America/Santiago", QDate(2024, 9, 7), QTime(1, 0), QMCalendarUnit::day, 1,
            QDateTime(QDate(2024, 9, 8), QTime(4, 0), Qt::UTC), QTime(1, 0) },
        { "Europe/Paris", QDate(2024, 10, 26), QTime(3, 0), QMCalendarUnit::day, 1,
            QDateTime(QDate(2024, 10, 27), QTime(2, 0), Qt::UTC), QTime(3, 0) },
    };
    for (const auto& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const QDateTime from(c.from, c.fromTime, zone);
        // The starting time has to exist in its own zone, so that only the step can run into a
        // clock change.
        ASSERT_TRUE(from.isValid()) << c.zone << " " << c.from.toString(Qt::ISODate).toStdString();
        // Stands before the calendars are built, because QMCalendar::current() takes the system's
        // zone, and stays in scope for the whole row.
        const testsupport::ScopedProcessTimeZone processZone(c.zone);
        // The same step runs through a calendar with the zone passed in and through the one that
        // picks up the process's zone; both must reach the same instant.
        for (const QMCalendar& calendar :
            { QMCalendar(QCalendar::System::Gregorian, QLocale::c(), zone), QMCalendar::current() }) {
            SCOPED_TRACE(std::string(c.zone) + " " + from.toString(Qt::ISODate).toStdString() + " + "
                + std::to_string(c.value) + " unit " + std::to_string(int(c.unit)));
            // Confirms that current() really uses the row's zone; otherwise the second pass would
            // be testing some other zone's transitions.
            ASSERT_EQ(calendar.timeZone().id(), zone.id());
            const std::optional<QDateTime> result = calendar.dateByAdding(c.unit, c.value, from);
            ASSERT_TRUE(result.has_value()) << "no date";
            // For example, midnight on 8 September does not exist in Santiago. Read with the
            // earlier offset of −4 h it is 04:00 UTC, which the clocks, by then at −3 h, show as
            // 01:00.
            EXPECT_EQ(result->toUTC(), c.expectedUtc) << result->toUTC().toString(Qt::ISODate).toStdString();
            EXPECT_EQ(result->toTimeZone(zone).time(), c.expectedClock);
            // Reading the resulting clock time back must give the same instant. For a doubled hour
            // this shows that dateAtWallClock() picks the first pass too; after a skipped hour the
            // time read back is the moved one, such as 03:30.
            EXPECT_EQ(calendar.dateAtWallClock(result->toTimeZone(zone).date(), c.expectedClock), *result);
        }
    }
}

TEST(QMCalendar, dates_at_interval_end_at_first_date_not_before_till)
{
    const QMCalendar calendar = parisCalendar();
    const struct {
        QDateTime start;
        QDateTime till;
        QList<QDateTime> expected;
    } cases[] = {
        { inParis(2024, 3, 15, 10), inParis(2024, 3, 15, 12), { inParis(2024, 3, 15, 11), inParis(2024, 3, 15, 12) } },
        { inParis(2024, 3, 15, 10), inParis(2024, 3, 15, 11, 30),
            { inParis(2024, 3, 15, 11), inParis(2024, 3, 15, 12) } },
        { inParis(2024, 3, 15, 12), inParis(2024, 3, 15, 12), {} },
        { inParis(2024, 3, 15, 13), inParis(2024, 3, 15, 12), {} },
    };
    // From 10:00 until 11:30 in hourly steps, 11:00 is still earlier than the limit, so 12:00 is
    // added as well and ends the list. When the limit is hit exactly, that date is the last one. A
    // start at or after the limit gives no dates.
    for (const auto& c : cases)
        EXPECT_EQ(calendar.datesAtInterval(c.start, QMCalendarUnit::hour, 1, c.till), c.expected);

    // A step that does not move forward ends the list instead of looping.
    EXPECT_TRUE(
        calendar.datesAtInterval(inParis(2024, 3, 15, 10), QMCalendarUnit::day, 0, inParis(2024, 3, 20)).isEmpty());
    // A negative step moves away from `till`, so the limit could never be reached.
    EXPECT_TRUE(
        calendar.datesAtInterval(inParis(2024, 3, 15, 10), QMCalendarUnit::day, -1, inParis(2024, 3, 20)).isEmpty());
}

TEST(QMCalendar, days_ago_string_names_near_days_and_phrases_the_rest)
{
    const QMCalendar calendar = parisCalendar();
    const QDateTime now = inParis(2024, 6, 12, 15, 0);
    const struct {
        QDateTime date;
        const char* expected;
    } cases[] = {
        { inParis(2024, 6, 12, 0, 0), "Today" },
        { inParis(2024, 6, 12, 23, 59), "Today" },
        { inParis(2024, 6, 13, 0, 1), "Tomorrow" },
        { inParis(2024, 6, 11, 0, 1), "Yesterday" },
        { inParis(2024, 6, 10, 15, 0), "2 Days Ago" },
        { inParis(2024, 6, 26, 15, 0), "In 2 Weeks" },
        { inParis(2023, 6, 1, 15, 0), "1 Year Ago" },
        { inParis(2024, 9, 14, 15, 0), "In 3 Months" },
    };
    // The three named days go by calendar day, not by distance: 23:59 on the 12th is nearly 9
    // hours ahead yet "Today", 00:01 on the 13th is about 9 hours ahead yet "Tomorrow", and 00:01
    // on the 11th is almost 39 hours back yet "Yesterday". Further away only the largest unit is
    // named: a year and 11 days is "1 Year Ago", 3 months and 2 days "In 3 Months", and 14 days
    // become weeks.
    for (const auto& c : cases)
        EXPECT_EQ(calendar.daysAgoString(c.date, now), QString::fromUtf8(c.expected));
}

TEST(QMCalendar, current_gmt_keeps_the_user_calendar_but_uses_gmt)
{
    const QMCalendar gmt = QMCalendar::currentGMT();
    const QMCalendar user = QMCalendar::current();
    // Calendar system and locale must match the user's calendar, so that the zone is the only
    // thing replaced.
    EXPECT_EQ(gmt.identifier(), user.identifier());
    EXPECT_EQ(gmt.locale(), user.locale());
    EXPECT_EQ(gmt.timeZone(), QMTimeZone::gmt());
    EXPECT_TRUE(gmt.isGregorian());
    // A Julian calendar in the same class shows that isGregorian() depends on the system passed in
    // and is not simply true.
    EXPECT_FALSE(QMCalendar(QCalendar::System::Julian, QLocale::c(), paris()).isGregorian());
}
