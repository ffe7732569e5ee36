// Visit queries: visits happening at a date, between dates with limits, by device, places today and
// sorting dates.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Users/QMDevice.h"

#include <gtest/gtest.h>

namespace {

// Noon in the system time zone keeps hour offsets from -6 to 0 on 5 March (06:00 to 12:00), while
// -30 lands on 4 March at 06:00. The test about today's places relies on this.
const QDateTime kBase(QDate(2024, 3, 5), QTime(12, 0), QTimeZone::systemTimeZone());
// A real departure date far in the future, unlike a null one. The first test gives it to visits
// that must count as still open.
const QDateTime kOpenEnded(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);

// GoogleTest builds a new fixture for each test, so each one has its own QMTestStore. Tests insert
// visits through visit(), save where they are about to query, then compare uuids, which double as
// readable names.
class QMVisitQueriesTest : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Hours from the base date; no departure for an open visit.
    QMVisit* visit(const QString& name, std::optional<double> arrivalHours, std::optional<double> departureHours,
        const QString& device = QMDevice::currentDeviceIdentifier(), double timestampHours = 0)
    {
        // The visit is only inserted here; saving is left to the test.
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context());
        visit->setUuid(name);
        visit->setDeviceIdentifier(device);
        // Hours become whole seconds, so -3.5 gives -12600. Without a value the setter isn't
        // called at all.
        if (arrivalHours)
            visit->setArrivalDate(kBase.addSecs(qint64(*arrivalHours * 3600)));
        if (departureHours)
            visit->setDepartureDate(kBase.addSecs(qint64(*departureHours * 3600)));
        // The timestamp doesn't follow the arrival: unless a test passes its own, it equals kBase.
        visit->setTimestamp(kBase.addSecs(qint64(timestampHours * 3600)));
        return visit;
    }
    static QStringList names(QList<QMVisit*> visits)
    {
        // Keeps the order of the query result, for expectations where the order itself is under
        // test.
        QStringList result;
        for (QMVisit* visit : visits)
            result.append(visit->uuid());
        return result;
    }
    static QStringList sortedNames(QList<QMVisit*> visits)
    {
        // Sorted by name, for expectations that fix which visits come back but not their order.
        QStringList result = names(visits);
        result.sort();
        return result;
    }
};

TEST_F(QMVisitQueriesTest, visits_happening_prefer_closed_stays_then_the_earliest_open_ended_one)
{
    visit(QStringLiteral("closed-a"), -2, 2);
    visit(QStringLiteral("closed-b"), -1, 1);
    // Same hours as closed-b, so only the device can keep it out of the result.
    visit(QStringLiteral("other-device"), -1, 1, QStringLiteral("tablet"));
    QMVisit* late = visit(QStringLiteral("open-late"), -1, std::nullopt);
    // visit() was given no departure, so the far-future one is set by hand.
    late->setDepartureDate(kOpenEnded);
    QMVisit* early = visit(QStringLiteral("open-early"), -3, std::nullopt);
    early->setDepartureDate(kOpenEnded);
    QMTestStore::save(context());
    // Both open-ended visits also contain noon, yet they are left out because closed stays were
    // found.
    EXPECT_EQ(sortedNames(QMVisit::visitsHappeningDuringDate(kBase, &context())),
        (QStringList { QStringLiteral("closed-a"), QStringLiteral("closed-b") }));
    // At 15:00 both closed stays are over (14:00 and 13:00). Of the open-ended ones, the arrival
    // at 09:00 wins over the one at 11:00, and only that one is answered.
    EXPECT_EQ(names(QMVisit::visitsHappeningDuringDate(kBase.addSecs(3 * 3600), &context())),
        (QStringList { QStringLiteral("open-early") }));
    // 02:00 is before the first arrival at 09:00.
    EXPECT_TRUE(QMVisit::visitsHappeningDuringDate(kBase.addSecs(-10 * 3600), &context()).isEmpty());
}

TEST_F(QMVisitQueriesTest, visits_between_take_arrivals_or_departures_inside_and_honour_a_positive_limit)
{
    visit(QStringLiteral("arrives-inside"), 1, 5);
    visit(QStringLiteral("departs-inside"), -5, 1);
    // Covers the whole window from 12:00 to 14:00 but has neither end inside it (07:00 and 17:00),
    // so overlapping alone isn't enough to match.
    visit(QStringLiteral("spans"), -5, 5);
    visit(QStringLiteral("outside"), 10, 11);
    QMTestStore::save(context());
    const QDateTime start = kBase;
    const QDateTime end = kBase.addSecs(2 * 3600);
    EXPECT_EQ(sortedNames(QMVisit::visitsBetween(start, end, 0, &context())),
        (QStringList { QStringLiteral("arrives-inside"), QStringLiteral("departs-inside") }));
    // Only the size is checked, since either of the two matches may be the one kept.
    EXPECT_EQ(QMVisit::visitsBetween(start, end, 1, &context()).size(), 1);
    // A negative limit acts like the 0 above: no limit.
    EXPECT_EQ(QMVisit::visitsBetween(start, end, -1, &context()).size(), 2);
}

TEST_F(QMVisitQueriesTest, device_queries_latest_and_earliest)
{
    // The last argument is the timestamp, set apart from the arrival so that the queries below can
    // be told apart by the date they use.
    visit(QStringLiteral("phone-old"), -20, -19, QStringLiteral("phone"), -20);
    visit(QStringLiteral("phone-new"), -5, -1, QStringLiteral("phone"), -1);
    visit(QStringLiteral("phone-open"), -2, std::nullopt, QStringLiteral("phone"), 1);
    visit(QStringLiteral("tablet"), -30, -2, QStringLiteral("tablet"), -3);
    visit(QStringLiteral("no-arrival"), std::nullopt, -40, QStringLiteral("tablet"), -50);
    QMTestStore::save(context());

    EXPECT_EQ(QMVisit::countOfVisits(QStringLiteral("phone"), &context()), 3);
    EXPECT_EQ(QMVisit::countOfVisits(std::nullopt, &context()), 5);
    EXPECT_EQ(QMVisit::visitsWithDeviceID(QStringLiteral("tablet"), &context()).size(), 2);
    // phone-open and phone-new come first and second both by arrival (-2, -5) and by timestamp (1,
    // -1).
    EXPECT_EQ(names(QMVisit::latestVisits(&context(), 2)),
        (QStringList { QStringLiteral("phone-open"), QStringLiteral("phone-new") }));
    EXPECT_EQ(QMVisit::latestVisit(&context())->uuid(), QStringLiteral("phone-open"));
    // phone-open has no departure and doesn't count as terminated, which leaves phone-new (-1)
    // ahead of phone-old (-19).
    EXPECT_EQ(QMVisit::latestTerminatedVisit(QStringLiteral("phone"), &context())->uuid(), QStringLiteral("phone-new"));
    // Without a device: the latest departure of any device.
    EXPECT_EQ(QMVisit::latestTerminatedVisit(std::nullopt, &context())->uuid(), QStringLiteral("phone-new"));
    // no-arrival has the lowest timestamp (-50) but is passed over; the visit arriving at -30 is
    // the earliest.
    EXPECT_EQ(QMVisit::earliestVisit(QStringLiteral("tablet"), &context())->uuid(), QStringLiteral("tablet"));
    EXPECT_EQ(QMVisit::earliestVisit(std::nullopt, &context())->uuid(), QStringLiteral("tablet"));
    // phone-open arrived at -2, before the date; its timestamp at +1 is the only date set after
    // kBase here.
    EXPECT_EQ(names(QMVisit::visitsAfterDate(kBase, &context())), (QStringList { QStringLiteral("phone-open") }));
    EXPECT_EQ(QMVisit::latestVisitWithDeviceID(QStringLiteral("nobody"), &context()), nullptr);
}

TEST_F(QMVisitQueriesTest, places_visited_today_are_counted_once_each_with_strict_bounds)
{
    const QDateTime now = kBase;
    // Makes a new location on each call, even for a name already used.
    const auto place = [&](const QString& name) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setPlaceName(name);
        return location;
    };
    QMLocation* cafe = place(QStringLiteral("Cafe"));
    // A second object with the same name: the two cafe visits must still count as one place.
    QMLocation* cafeAgain = place(QStringLiteral("Cafe"));
    QMLocation* park = place(QStringLiteral("Park"));
    visit(QStringLiteral("cafe-morning"), -3, -2)->setLocation(cafe);
    visit(QStringLiteral("cafe-noon"), -1, 0)->setLocation(cafeAgain);
    visit(QStringLiteral("park"), -4, -3.5)->setLocation(park);
    // Two visits without a location add one to the count, not two or zero.
    visit(QStringLiteral("nowhere-1"), -5, -4.5);
    visit(QStringLiteral("nowhere-2"), -6, -5.5);
    // Exactly the start of today: not counted.
    QMVisit* midnight = visit(QStringLiteral("midnight"), std::nullopt, std::nullopt);
    // Built in the same zone as kBase, so it is exactly the local start of the day. If it were
    // counted, Station would raise the result from 3 to 4.
    midnight->setArrivalDate(QDateTime(kBase.date(), QTime(0, 0), QTimeZone::systemTimeZone()));
    midnight->setLocation(place(QStringLiteral("Station")));
    visit(QStringLiteral("yesterday"), -30, -29)->setLocation(place(QStringLiteral("Museum")));
    QMTestStore::save(context());
    // Cafe, Park and the visits without a place as one group.
    EXPECT_EQ(QMVisit::countOfUniqueLocationsVisitedToday(&context(), now), 3);
}

TEST_F(QMVisitQueriesTest, sorting_date_falls_back_from_arrival_to_departure_to_edit_date)
{
    // Nothing is saved in this test: sortingDate() is read straight from the inserted objects.
    // With both dates set, the arrival (+1) wins over the departure (+2).
    QMVisit* both = visit(QStringLiteral("both"), 1, 2);
    QMVisit* departureOnly = visit(QStringLiteral("departure"), std::nullopt, 3);
    QMVisit* neither = visit(QStringLiteral("neither"), std::nullopt, std::nullopt);
    // Lies a minute before kBase, so it can't be mistaken for the timestamp, which visit() sets to
    // kBase.
    neither->setUserModifiedDate(kBase.addSecs(-60));
    EXPECT_EQ(both->sortingDate(), kBase.addSecs(3600));
    EXPECT_EQ(departureOnly->sortingDate(), kBase.addSecs(3 * 3600));
    EXPECT_EQ(neither->sortingDate(), kBase.addSecs(-60));
}

} // namespace
