// Date helpers: comparisons, wall-clock shifts, order-independent averages, entry components by
// zone, GMT day bounds and given calendars.
#include "core/foundation/Dates/QMDateExtensions.h"
#include "core/foundation/Localization/QMLocaleChecks.h"

#include <gtest/gtest.h>

namespace {

// Checks the date helpers and two locale checks against fixed instants, so that the outcome does
// not hang on the machine's clock. Most instants come from this function as UTC values, and
// QDateTime's equality compares moments, whatever zone each side carries. Zones enter through
// explicit QTimeZone or calendar arguments. Tests with many cases walk a table and stream the
// failing row's input into the message.
QDateTime utcDateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(QMDateExtensions, between_close_and_after_or_same)
{
    const QDateTime start = utcDateTime(2024, 1, 1, 10);
    const QDateTime end = utcDateTime(2024, 1, 1, 11);
    // Both ends belong to the range; one millisecond outside either end is already out.
    EXPECT_TRUE(isBetween(start, start, end));
    EXPECT_TRUE(isBetween(end, start, end));
    EXPECT_TRUE(isBetween(start.addSecs(1), start, end));
    EXPECT_FALSE(isBetween(start.addMSecs(-1), start, end));
    EXPECT_FALSE(isBetween(end.addMSecs(1), start, end));

    // The tolerance is exclusive: 60 seconds apart is not close at a tolerance of 60, 59 seconds
    // is. Each pair is tried both ways, since the sign of the difference must not matter.
    EXPECT_FALSE(isCloseTo(start, start.addSecs(60), 60));
    EXPECT_FALSE(isCloseTo(start.addSecs(60), start, 60));
    EXPECT_TRUE(isCloseTo(start, start.addSecs(59), 60));
    EXPECT_TRUE(isCloseTo(start.addSecs(59), start, 60));

    EXPECT_TRUE(isAfterOrSame(start, start));
    EXPECT_TRUE(isAfterOrSame(end, start));
    EXPECT_FALSE(isAfterOrSame(start, end));
}

TEST(QMDateExtensions, preserving_wall_clock_time_moves_by_offset_difference)
{
    const QDateTime date = utcDateTime(2024, 5, 1, 8); // 10:00 at GMT+2
    // 10:00 at GMT-5 is 15:00 GMT, so the instant moves from 08:00 to 15:00, which is +2 minus -5,
    // or 7 hours.
    const QDateTime moved = preservingWallClockTime(date, QTimeZone(2 * 3600), QTimeZone(-5 * 3600));
    EXPECT_EQ(date.secsTo(moved), 7 * 3600);
    EXPECT_EQ(moved.toTimeZone(QTimeZone(-5 * 3600)).time(), QTime(10, 0));
    // 08:00 GMT reads 09:00 at GMT+1; Paris is at GMT+2 in May, so its 09:00 is 07:00 GMT.
    EXPECT_EQ(preservingWallClockTime(date, QTimeZone(3600), QTimeZone("Europe/Paris")), utcDateTime(2024, 5, 1, 7));
    EXPECT_EQ(preservingWallClockTime(date, QTimeZone(3600), QTimeZone(3600)), date);
    // Offsets are taken at the instant: in winter Paris is at GMT+1.
    EXPECT_EQ(preservingWallClockTime(utcDateTime(2024, 1, 1, 8), QTimeZone(3600), QTimeZone("Europe/Paris")),
        utcDateTime(2024, 1, 1, 8));
}

TEST(QMDateExtensions, average_date_is_independent_of_order)
{
    const QDateTime a = utcDateTime(2024, 1, 1, 10);
    // The odd second makes the gap 7201 seconds, whose half is 3600.5. An average worked out in
    // whole seconds would miss the expected 3600500 milliseconds.
    const QDateTime b = utcDateTime(2024, 1, 1, 12, 0, 1);
    const QDateTime expected = a.addMSecs(3600500);
    EXPECT_EQ(averageDate(a, b), expected);
    EXPECT_EQ(averageDate(b, a), expected);
    EXPECT_EQ(averageDate(a, a), a);
}

TEST(QMDateExtensions, gregorian_entry_components_follow_the_zone)
{
    // The expected values are era, year, month and day. 23:30 GMT is already 08:30 on 2 January in
    // Tokyo, while 00:30 GMT is still 19:30 on 31 December in New York, which changes the year
    // too. QDate has no year 0 and calls 1 BC year -1; the components count it as year 0 of era 0,
    // so 2 BC becomes -1.
    const struct {
        QDateTime date;
        QTimeZone zone;
        QMDateComponents expected;
    } cases[] = {
        { utcDateTime(2024, 1, 1, 23, 30), QTimeZone("Asia/Tokyo"), { 1, 2024, 1, 2 } },
        { utcDateTime(2024, 1, 1, 23, 30), QTimeZone("America/New_York"), { 1, 2024, 1, 1 } },
        { utcDateTime(2024, 1, 1, 0, 30), QTimeZone("America/New_York"), { 1, 2023, 12, 31 } },
        { QDateTime(QDate(-1, 6, 1), QTime(12, 0), Qt::UTC), QTimeZone(0), { 0, 0, 6, 1 } }, // 1 BC
        { QDateTime(QDate(-2, 6, 1), QTime(12, 0), Qt::UTC), QTimeZone(0), { 0, -1, 6, 1 } }, // 2 BC
        { QDateTime(QDate(1, 1, 1), QTime(12, 0), Qt::UTC), QTimeZone(0), { 1, 1, 1, 1 } },
    };
    for (const auto& c : cases) {
        // A named zone that the system's zone data lacks would be invalid; stopping here keeps
        // that apart from a wrong conversion.
        ASSERT_TRUE(c.zone.isValid());
        const QMDateComponents components = gregorianEntryComponents(c.date, c.zone);
        EXPECT_EQ(components, c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " year " << components.year.value_or(-999);
    }
}

TEST(QMDateExtensions, gmt_day_bounds_ignore_the_local_zone)
{
    // 01:30 in Tokyo is 16:30 GMT on the day before, so both bounds fall on the 14th. The end is
    // the last whole second, without milliseconds, and a null date stays null.
    const QDateTime date = QDateTime(QDate(2024, 3, 15), QTime(1, 30), QTimeZone("Asia/Tokyo")); // 14th GMT
    EXPECT_EQ(startOfGMTDay(date), utcDateTime(2024, 3, 14));
    EXPECT_EQ(endOfGMTDay(date), utcDateTime(2024, 3, 14, 23, 59, 59));
    EXPECT_EQ(endOfGMTDay(QDateTime()), QDateTime());
}

TEST(QMDateExtensions, adding_uses_the_given_calendar)
{
    const QMCalendar paris(QCalendar::System::Gregorian, QLocale::c(), QTimeZone("Europe/Paris"));
    const QDateTime date = utcDateTime(2024, 3, 30, 9); // 10:00 in Paris
    // Paris goes to summer time on 31 March 2024, so keeping 10:00 there adds just 23 hours. The
    // GMT calendar on the next line adds the full 24.
    EXPECT_EQ(adding(date, QMCalendarUnit::day, 1, paris), utcDateTime(2024, 3, 31, 8)); // 10:00 summer time
    EXPECT_EQ(adding(date, QMCalendarUnit::day, 1, QMCalendar::currentGMT()), utcDateTime(2024, 3, 31, 9));
    EXPECT_FALSE(adding(QDateTime(), QMCalendarUnit::day, 1, paris).has_value());
}

TEST(QMLocaleChecks, english_among_preferred_languages)
{
    // The match is case-sensitive, so "EN-US" does not count, and English may stand anywhere in
    // the list, not just first.
    const struct {
        QStringList languages;
        bool expected;
    } cases[] = {
        { { QStringLiteral("de-DE"), QStringLiteral("fr-FR") }, false },
        { { QStringLiteral("de-DE"), QStringLiteral("en-GB") }, true },
        { { QStringLiteral("en") }, true },
        { { QStringLiteral("EN-US") }, false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(languagesIncludeEnglish(c.languages), c.expected) << c.languages.join(u',').toStdString();
}

TEST(QMLocaleChecks, gdpr_countries_by_region)
{
    // Pins the size of the list, so adding or removing a region code means changing this number as
    // well.
    EXPECT_EQ(QMGDPRRegionCodes().size(), 32);
    // A region override (rg) beats the country in the identifier, in both directions: en_US with
    // "sezzzz" counts as Sweden, sv_SE with "uszzzz" as the United States. A language without a
    // region gives false.
    const struct {
        const char* locale;
        bool expected;
    } cases[] = {
        { "sv_SE", true },
        { "en_GB", true },
        { "en-GB", true },
        { "de_CH", true },
        { "en_US", false },
        { "de", false },
        { "", false },
        { "en_US@rg=sezzzz", true },
        { "sv_SE@rg=uszzzz", false },
        { "en-US-u-rg-nozzzz", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isGDPRCountry(QString::fromLatin1(c.locale)), c.expected) << c.locale;
}
