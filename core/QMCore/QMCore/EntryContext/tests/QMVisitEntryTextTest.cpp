/*
 * Checks how visits become text and which of them a time span shows, then how the media lookup
 * behaves without library access. The fixture gives each of its tests a fresh store and a
 * generator whose formatters print bare instants, so the expected strings reveal which times were
 * chosen and not a locale's wording. Its helper inserts visits into the store's main context,
 * which is also the context the span query reads.
 */
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/EntryContext/QMActivityFeedDurationFormatter.h"
#include "QMCore/EntryContext/QMActivityFeedInputs.h"
#include "QMCore/EntryContext/QMVisit.h"
#include "QMCore/EntryContext/QMVisitEntryGenerator.h"
#include "QMCore/Places/Records/QMLocation.h"
#include "QMCore/Users/QMDevice.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

const QDate kVisitTextDay(2024, 3, 5);

// No zone is given, so these are local times of the machine running the test.
QDateTime visitTextAt(const QDate& day, int hour, int minute, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

TEST(QMActivityFeedDurationFormatter, an_overnight_stay_reads_from_its_evening_to_its_morning)
{
    const QTimeZone zurich("Europe/Zurich");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The 40 seconds show that the text cuts to the minute and does not round: 23:30:40 reads
    // 11:30 PM.
    const QDateTime arrival(kVisitTextDay, QTime(23, 30, 40), zurich);
    // Within one day the times are enough. Once the stay crosses midnight, both ends carry their
    // date.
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
    // Without a valid departure the result is empty, not half an interval.
    EXPECT_TRUE(QMActivityFeedDurationFormatter::durationString(arrival, QDateTime(), zurich, english).isEmpty());
}

TEST(QMActivityFeedDurationFormatter, lengths_read_in_hours_and_minutes)
{
    // Lengths are cut to whole minutes, so 59 seconds read "0m". 3900 is one hour and 300 seconds,
    // hence "1h 5m", while 3600 drops its zero minutes. A negative length reads as zero.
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
        // The day number is printed as well, so that an end clipped to 23:59:59 can be told from
        // one that runs into the next day.
        generator.dateIntervalFormatter = [](const QDateTime& start, const QDateTime& end) {
            return start.toString(QStringLiteral("dd HH:mm:ss")) + QStringLiteral(" to ")
                + end.toString(QStringLiteral("dd HH:mm:ss"));
        };
    }

    // Left at their defaults, the arguments make an open visit without a position.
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
    QMVisit* noArrival = visit(QDateTime(), visitTextAt(kVisitTextDay, 9, 0));

    // In turn: begun the day before, so cut to 00:00:00; without arrival, so left out; with a
    // place, whose name becomes the second line; running past midnight, so cut to 23:59:59, and
    // with latitude 0 and so no coordinate line; still open, so a single time.
    const QList<QMVisit*> visits {
        visit(visitTextAt(kVisitTextDay.addDays(-1), 22, 0), visitTextAt(kVisitTextDay, 10, 0), 47.12345, 8.5),
        noArrival,
        withPlace,
        visit(visitTextAt(kVisitTextDay, 20, 0), visitTextAt(kVisitTextDay.addDays(1), 1, 0), 0, 8.5),
        visit(visitTextAt(kVisitTextDay, 22, 15)),
    };
    // Noon only selects the day. The text covers all of it, as the visits at 00:00 and 22:15 show.
    const QString text = generator.createMarkdownEntryText(visits, visitTextAt(kVisitTextDay, 12, 0));
    EXPECT_EQ(text,
        QStringLiteral("# 2024-03-05"
                       "\n\n05 00:00:00 to 05 10:00:00\n47.123, 8.500"
                       "\n\n05 14:00:00 to 05 15:30:00\nCafé"
                       "\n\n05 20:00:00 to 05 23:59:59"
                       "\n\n22:15:00"));
    // Without visits the title remains, with no blank lines after it.
    EXPECT_EQ(generator.createMarkdownEntryText({}, visitTextAt(kVisitTextDay, 12, 0)), QStringLiteral("# 2024-03-05"));
}

TEST_F(QMVisitEntryTextTest, narrow_no_break_spaces_become_plain_spaces)
{
    // U+202F is the narrow no-break space that English locale data may put before AM and PM; the
    // generator must replace it whatever the formatter returns.
    generator.singleDateFormatter = [](const QDateTime&) { return QStringLiteral("9:05\u202FAM"); };
    const QString text = generator.createMarkdownEntryText(
        { visit(visitTextAt(kVisitTextDay, 9, 5)) }, visitTextAt(kVisitTextDay, 12, 0));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n9:05 AM")));
    EXPECT_FALSE(text.contains(QChar(0x202F)));
}

TEST(QMActivityFeedDataInputTimeSpan, contains_leaves_out_the_start_and_the_inclusive_form_keeps_it)
{
    // Leaving out the start keeps a shared boundary from counting twice: with spans 08:00 to 18:00
    // and 18:00 to 22:00, contains() gives 18:00 to the first alone.
    const QMActivityFeedDataInputTimeSpan span { visitTextAt(kVisitTextDay, 8, 0), visitTextAt(kVisitTextDay, 18, 0) };
    const struct {
        QDateTime date;
        bool contains, inclusive;
    } cases[] = {
        { visitTextAt(kVisitTextDay, 8, 0), false, true },
        { visitTextAt(kVisitTextDay, 18, 0), true, true },
        { visitTextAt(kVisitTextDay, 12, 0), true, true },
        { visitTextAt(kVisitTextDay, 7, 59), false, false },
        { visitTextAt(kVisitTextDay, 18, 0, 1), false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(span.contains(c.date), c.contains) << c.date.toString().toStdString();
        EXPECT_EQ(span.containsInclusive(c.date), c.inclusive) << c.date.toString().toStdString();
    }
}

TEST_F(QMVisitEntryTextTest, a_span_shows_visits_inside_open_since_its_start_or_around_it_of_shown_devices)
{
    const QMActivityFeedDataInputTimeSpan span { visitTextAt(kVisitTextDay, 8, 0), visitTextAt(kVisitTextDay, 18, 0) };
    auto named = [&](const QString& name, const QString& device, const QDateTime& arrival, const QDateTime& departure) {
        QMVisit* made = visit(arrival, departure);
        made->setUuid(name);
        made->setDeviceIdentifier(device);
    };
    // An arrival inside the span is enough, even though the departure at 20:00 lies after its end.
    named("arrives-inside", "phone", visitTextAt(kVisitTextDay, 9, 0), visitTextAt(kVisitTextDay, 20, 0));
    named("departs-inside", "phone", visitTextAt(kVisitTextDay, 6, 0), visitTextAt(kVisitTextDay, 9, 0));
    // An arrival exactly at 08:00 is not inside the span, so this visit is shown only because it
    // is still open. The next one has the same arrival but departs at 19:00, and is neither inside
    // nor around the span.
    named("open-from-start", "phone", visitTextAt(kVisitTextDay, 8, 0), {});
    named("closed-from-start", "phone", visitTextAt(kVisitTextDay, 8, 0), visitTextAt(kVisitTextDay, 19, 0));
    // Neither end lies in the span, but the visit begins before it and ends after it.
    named("around", "phone", visitTextAt(kVisitTextDay, 7, 0), visitTextAt(kVisitTextDay, 19, 0));
    // By its dates alone this visit would surround the span just as "around" does, yet the
    // expected set leaves it out: a departure this far ahead does not make a visit count as
    // around.
    named("open-ended-marker", "phone", visitTextAt(kVisitTextDay, 7, 0),
        QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC));
    named("before", "phone", visitTextAt(kVisitTextDay, 5, 0), visitTextAt(kVisitTextDay, 6, 0));
    // Both ends lie inside the span, so the device alone decides whether this one is shown.
    named("hidden-device", "tablet", visitTextAt(kVisitTextDay, 9, 0), visitTextAt(kVisitTextDay, 10, 0));

    auto names = [&] {
        QSet<QString> result;
        // Gathered in a set, because this test checks which visits are shown and not their order.
        for (QMVisit* shown : QMVisitsThatShouldDisplayInTimeSpan(span, store.mainContext()))
            result.insert(shown->uuid());
        return result;
    };
    const QSet<QString> shownBySpan { "arrives-inside", "departs-inside", "open-from-start", "around" };
    // No device shown at all: no device restriction.
    EXPECT_EQ(names(), shownBySpan + QSet<QString> { "hidden-device" });

    // Each uuid matches the deviceIdentifier of visits made above. As soon as one device is
    // included in the feed, the restriction applies and the tablet's visit drops out.
    for (const auto& [uuid, shown] : { std::pair { "phone", true }, { "tablet", false } }) {
        QMDevice* device = QMDevice::insertInManagedObjectContext(&store.mainContext());
        device->setUuid(QString::fromLatin1(uuid));
        device->setIncludeInActivityFeed(shown);
    }
    EXPECT_EQ(names(), shownBySpan);
}

} // namespace

namespace {

TEST(QMOverlappingMediaAssets, a_library_without_access_answers_nothing_unless_access_is_asked_for)
{
    const platform::PhotoLibrary missing(QStringLiteral("/nonexistent/photo/library"), QString());
    // The case only means something without authorization, so the test stops here if the missing
    // path is reported as authorized.
    ASSERT_NE(missing.authorizationStatus(), platform::PhotoAuthorizationStatus::Authorized);
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    // With the flag false, the lookup gives no value at all, as opposed to an empty list of
    // assets.
    EXPECT_FALSE(QMOverlappingMediaAssets(noon, false, missing).has_value());
    // Asked for, the library is read: an empty one still offers nothing.
    EXPECT_FALSE(QMOverlappingMediaAssets(noon, true, missing).has_value());
}

} // namespace
