// Activity feed inputs: span containment, the visits a span shows, and photo access.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMActivityFeedInputs.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Users/QMDevice.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Checks which moments and visits a feed time span takes in, and when the photo lookup answers.
// The first test is pure date comparison. The fixture test inserts visits into its own store and
// queries the same main context, first with no devices and then with a shown and a hidden one, so
// the order of those two queries matters. The photo test uses a library path that does not exist.
const QDate kSpanDay(2024, 3, 5);

// No time zone is passed, so the moments are in local time; the span bounds and the visits must
// both come from here to stay comparable.
QDateTime spanDayAt(const QDate& day, int hour, int minute, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

class QMActivityFeedInputsTest : public ::testing::Test {
protected:
    QMTestStore store;

    // Leaving out the departure stores an invalid date, which is how a visit that is still going
    // on is made.
    QMVisit* visit(const QDateTime& arrival, const QDateTime& departure = {})
    {
        QMVisit* made = QMVisit::insertInManagedObjectContext(&store.mainContext());
        made->setArrivalDate(arrival);
        made->setDepartureDate(departure);
        return made;
    }
};

TEST(QMActivityFeedDataInputTimeSpan, contains_leaves_out_the_start_and_the_inclusive_form_keeps_it)
{
    const QMActivityFeedDataInputTimeSpan span { spanDayAt(kSpanDay, 8, 0), spanDayAt(kSpanDay, 18, 0) };
    const struct {
        QDateTime date;
        bool contains, inclusive;
    } cases[] = {
        { spanDayAt(kSpanDay, 8, 0), false, true },
        { spanDayAt(kSpanDay, 18, 0), true, true },
        { spanDayAt(kSpanDay, 12, 0), true, true },
        { spanDayAt(kSpanDay, 7, 59), false, false },
        { spanDayAt(kSpanDay, 18, 0, 1), false, false },
    };
    // The two forms differ at 8:00 exactly, the start: contains rejects it, containsInclusive
    // accepts it. Both keep the end at 18:00 and drop 18:00:01, so the ranges are (start, end] and
    // [start, end].
    for (const auto& c : cases) {
        EXPECT_EQ(span.contains(c.date), c.contains) << c.date.toString().toStdString();
        EXPECT_EQ(span.containsInclusive(c.date), c.inclusive) << c.date.toString().toStdString();
    }
}

TEST_F(QMActivityFeedInputsTest, a_span_shows_visits_inside_open_since_its_start_or_around_it_of_shown_devices)
{
    const QMActivityFeedDataInputTimeSpan span { spanDayAt(kSpanDay, 8, 0), spanDayAt(kSpanDay, 18, 0) };
    auto named = [&](const QString& name, const QString& device, const QDateTime& arrival, const QDateTime& departure) {
        QMVisit* made = visit(arrival, departure);
        made->setUuid(name);
        made->setDeviceIdentifier(device);
    };
    named("arrives-inside", "phone", spanDayAt(kSpanDay, 9, 0), spanDayAt(kSpanDay, 20, 0));
    named("departs-inside", "phone", spanDayAt(kSpanDay, 6, 0), spanDayAt(kSpanDay, 9, 0));
    // Arrival on the start itself is enough here because there is no departure.
    named("open-from-start", "phone", spanDayAt(kSpanDay, 8, 0), {});
    // Not expected below: 8:00 is not inside by the exclusive form, 19:00 is past the end, and the
    // arrival is not before the start, so the visit does not surround the span either.
    named("closed-from-start", "phone", spanDayAt(kSpanDay, 8, 0), spanDayAt(kSpanDay, 19, 0));
    named("around", "phone", spanDayAt(kSpanDay, 7, 0), spanDayAt(kSpanDay, 19, 0));
    // A departure in the year 4001 is later than the span, yet the visit is not expected, unlike
    // "around" with its 19:00 departure. A plain comparison of both ends would wrongly let it in.
    named("open-ended-marker", "phone", spanDayAt(kSpanDay, 7, 0), QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC));
    named("before", "phone", spanDayAt(kSpanDay, 5, 0), spanDayAt(kSpanDay, 6, 0));
    named("hidden-device", "tablet", spanDayAt(kSpanDay, 9, 0), spanDayAt(kSpanDay, 10, 0));

    // Runs the query anew at each call, and gathers a set because the order of the visits is not
    // under test.
    auto names = [&] {
        QSet<QString> result;
        for (QMVisit* shown : QMVisitsThatShouldDisplayInTimeSpan(span, store.mainContext()))
            result.insert(shown->uuid());
        return result;
    };
    const QSet<QString> shownBySpan { "arrives-inside", "departs-inside", "open-from-start", "around" };
    // No device shown at all: no device restriction.
    EXPECT_EQ(names(), shownBySpan + QSet<QString> { "hidden-device" });

    // One shown device is enough to turn the restriction on: "phone" visits stay and the "tablet"
    // visit drops out.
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
    // A precondition: with an authorized library the two checks below would no longer test the
    // refused path.
    ASSERT_NE(missing.authorizationStatus(), platform::PhotoAuthorizationStatus::Authorized);
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    EXPECT_FALSE(QMOverlappingMediaAssets(noon, false, missing).has_value());
    // Asked for, the library is read: an empty one still offers nothing.
    EXPECT_FALSE(QMOverlappingMediaAssets(noon, true, missing).has_value());
}

} // namespace
