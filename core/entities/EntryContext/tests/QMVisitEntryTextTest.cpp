// Visit entry text: overnight stays, lengths, visits clipped to the day with place lines, spaces
// and span visits.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMActivityFeedDurationFormatter.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/EntryContext/QMVisitEntryGenerator.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <gtest/gtest.h>

namespace {

const QDate kVisitTextDay(2024, 3, 5);

// Without a zone argument QDateTime takes local time, so the clipping tests build their instants,
// and read them back, in the zone of the machine they run on.
QDateTime visitTextAt(const QDate& day, int hour, int minute, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

TEST(QMActivityFeedDurationFormatter, an_overnight_stay_reads_from_its_evening_to_its_morning)
{
    // Zurich is one hour ahead of UTC on these March dates, which the UTC case below relies on:
    // 23:30 becomes 22:30 and 00:45 becomes 23:45 the day before.
    const QTimeZone zurich("Europe/Zurich");
    // Fixed so that the expected text, with its AM/PM and month-first dates, does not depend on
    // the machine's locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The 40 seconds show that seconds are cut off, not rounded: 23:30:40 reads as 11:30 PM.
    const QDateTime arrival(kVisitTextDay, QTime(23, 30, 40), zurich);
    // Dates appear on both ends as soon as the two fall on different days; within one day the
    // times stand alone.
    const struct {
        const char* name;
        QDateTime departure;
        QString text;
    } cases[] = {
        { "same day", QDateTime(kVisitTextDay, QTime(23, 59), zurich), QStringLiteral("11:30 PM – 11:59 PM") },
        { "past midnight", QDateTime(kVisitTextDay.addDays(1), QTime(0, 45, 10), zurich),
            QStringLiteral("3/5/24 11:30 PM – 3/6/24 12:45 AM") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QMActivityFeedDurationFormatter::durationString(arrival, c.departure, zurich, english), c.text);
    }
    // The zone given decides the day: in UTC both ends fall on the 5th.
    EXPECT_EQ(QMActivityFeedDurationFormatter::durationString(
                  arrival, QDateTime(kVisitTextDay.addDays(1), QTime(0, 45), zurich), QTimeZone::utc(), english),
        QStringLiteral("10:30 PM – 11:45 PM"));
    // A null departure gives empty text instead of half a range.
    EXPECT_TRUE(QMActivityFeedDurationFormatter::durationString(arrival, QDateTime(), zurich, english).isEmpty());
}

TEST(QMActivityFeedDurationFormatter, lengths_read_in_hours_and_minutes)
{
    // Seconds are cut down to whole minutes, so 59 gives "0m". 3900 is 3600 + 300, hence "1h 5m";
    // a full hour drops its zero minutes, and a negative length counts as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = { { 0, "0m" }, { 59, "0m" }, { 2700, "45m" }, { 3600, "1h" }, { 3900, "1h 5m" }, { -5, "0m" } };
    for (const auto& c : cases)
        EXPECT_EQ(QMActivityFeedDurationFormatter::durationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

class QMVisitEntryTextTest : public ::testing::Test {
protected:
    QMTestStore store;
    QMVisitEntryGenerator generator;

    void SetUp() override
    {
        // Plain formatters show exactly which instants were chosen.
        generator.titleDateFormatter
            = [](const QDateTime& date) { return QStringLiteral("# ") + date.date().toString(Qt::ISODate); };
        generator.singleDateFormatter
            = [](const QDateTime& date) { return date.time().toString(QStringLiteral("HH:mm:ss")); };
        // The day number is part of the text so that a clipped end shows which day it landed on as
        // well as its time.
        generator.dateIntervalFormatter = [](const QDateTime& start, const QDateTime& end) {
            return start.toString(QStringLiteral("dd HH:mm:ss")) + QStringLiteral(" to ")
                + end.toString(QStringLiteral("dd HH:mm:ss"));
        };
    }

    // The defaults describe a visit that is still open and has no coordinate: a null departure and
    // 0, 0.
    QMVisit* visit(const QDateTime& arrival, const QDateTime& departure = {}, double latitude = 0, double longitude = 0)
    {
        QMVisit* made = QMVisit::insertInManagedObjectContext(&store.mainContext());
        made->setArrivalDate(arrival);
        made->setDepartureDate(departure);
        made->setLatitude(latitude);
        made->setLongitude(longitude);
        return made;
    }
};

TEST_F(QMVisitEntryTextTest, each_visit_is_clipped_to_the_day_with_its_place_line)
{
    QMVisit* withPlace = visit(visitTextAt(kVisitTextDay, 14, 0), visitTextAt(kVisitTextDay, 15, 30));
    QMLocation* cafe = QMLocation::insertInManagedObjectContext(&store.mainContext());
    cafe->setPlaceName(QStringLiteral("Café"));
    withPlace->setPossiblyDetachedValue(cafe, QStringLiteral("location"));
    // Has a departure at 09:00 but no arrival, and leaves no trace in the expected text: the
    // generator skips it.
    QMVisit* noArrival = visit(QDateTime(), visitTextAt(kVisitTextDay, 9, 0));

    // The first visit began the evening before, so its start moves to 00:00:00 and its coordinates
    // are cut to three decimals. The fourth runs to 01:00 the next day and ends at 23:59:59; its
    // latitude of 0 is enough to drop the place line, although the longitude is 8.5. The last has
    // no departure and shows its arrival alone.
    const QList<QMVisit*> visits {
        visit(visitTextAt(kVisitTextDay.addDays(-1), 22, 0), visitTextAt(kVisitTextDay, 10, 0), 47.12345, 8.5),
        noArrival,
        withPlace,
        visit(visitTextAt(kVisitTextDay, 20, 0), visitTextAt(kVisitTextDay.addDays(1), 1, 0), 0, 8.5),
        visit(visitTextAt(kVisitTextDay, 22, 15)),
    };
    // Noon serves just to pick the day; the title and the clipping limits come from its date.
    const QString text = generator.createMarkdownEntryText(visits, visitTextAt(kVisitTextDay, 12, 0));
    EXPECT_EQ(text,
        QStringLiteral("# 2024-03-05"
                       "\n\n05 00:00:00 to 05 10:00:00\n47.123, 8.500"
                       "\n\n05 14:00:00 to 05 15:30:00\nCafé"
                       "\n\n05 20:00:00 to 05 23:59:59"
                       "\n\n22:15:00"));
    // With no visits the title stands alone, with no blank lines after it.
    EXPECT_EQ(generator.createMarkdownEntryText({}, visitTextAt(kVisitTextDay, 12, 0)), QStringLiteral("# 2024-03-05"));
}

TEST_F(QMVisitEntryTextTest, narrow_no_break_spaces_become_plain_spaces)
{
    // Locale data may put U+202F before AM or PM. The replacement applies to what the formatter
    // returns, so a custom formatter like this one is covered too.
    generator.singleDateFormatter = [](const QDateTime&) { return QStringLiteral("9:05\u202FAM"); };
    const QString text = generator.createMarkdownEntryText(
        { visit(visitTextAt(kVisitTextDay, 9, 5)) }, visitTextAt(kVisitTextDay, 12, 0));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n9:05 AM")));
    EXPECT_FALSE(text.contains(QChar(0x202F)));
}

} // namespace
