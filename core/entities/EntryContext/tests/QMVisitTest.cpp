// Visits overlapping an entry, the latest open visit before a date, and entries without a date or
// context.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Users/QMDevice.h"

#include <gtest/gtest.h>

namespace {

// An hour ago: an open visit lasts until now, and the feed drops visits
// longer than a week.
const QDateTime kNoon = QDateTime::currentDateTimeUtc().addSecs(-3600);

// Feed visits depend on device records as well as on visits, so the fixture can make both. Each
// test has its own QMTestStore and inserts just the devices it needs.
class QMVisitTest : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    void device(const QString& uuid, bool inFeed)
    {
        // Visits are tied to this record only by text: their device identifier equals its uuid.
        QMDevice* device = QMDevice::insertInManagedObjectContext(&context());
        device->setUuid(uuid);
        device->setIncludeInActivityFeed(inFeed);
    }
    // Arrival and departure in hours from noon; no departure for an open visit.
    QMVisit* visit(
        const QString& name, const QString& deviceID, double arrivalHours, std::optional<double> departureHours)
    {
        QMVisit* visit = QMVisit::insertInManagedObjectContext(&context());
        visit->setUuid(name);
        visit->setDeviceIdentifier(deviceID);
        visit->setArrivalDate(kNoon.addSecs(qint64(arrivalHours * 3600)));
        // Without a departure the setter isn't called, which is what makes the visit open.
        if (departureHours)
            visit->setDepartureDate(kNoon.addSecs(qint64(*departureHours * 3600)));
        return visit;
    }
    static QStringList names(const QList<QMVisit*>& visits)
    {
        // Keeps the result's order, which the overlap test checks.
        QStringList result;
        for (QMVisit* visit : visits)
            result.append(visit->uuid());
        return result;
    }
};

TEST_F(QMVisitTest, overlapping_visits_are_the_containing_ones_then_the_open_one_shown_in_the_feed)
{
    device(QStringLiteral("phone"), true);
    device(QStringLiteral("tablet"), false);
    // Inserted before earlier-arrival on purpose: the expected order is the reverse, so it can't
    // come from the order of insertion.
    visit(QStringLiteral("later-arrival"), QStringLiteral("phone"), -1, 1);
    visit(QStringLiteral("earlier-arrival"), QStringLiteral("phone"), -3, 2);
    visit(QStringLiteral("hidden-device"), QStringLiteral("tablet"), -2, 2);
    // No device record has the uuid "watch", and the visit is left out just like one from a device
    // hidden from the feed.
    visit(QStringLiteral("unknown-device"), QStringLiteral("watch"), -2, 2);
    // From -144 to +48 hours is 192 hours, or eight days. It contains noon but is over the week
    // the feed allows.
    visit(QStringLiteral("week-long"), QStringLiteral("phone"), -24 * 6, 24 * 2);
    visit(QStringLiteral("ended-before"), QStringLiteral("phone"), -5, -4);
    visit(QStringLiteral("starts-after"), QStringLiteral("phone"), 1, 2);
    // Being open, it lasts until now, about an hour after kNoon, and so contains the entry's date.
    // open-after starts half an hour past that date and doesn't.
    visit(QStringLiteral("open"), QStringLiteral("phone"), -0.5, std::nullopt);
    visit(QStringLiteral("open-after"), QStringLiteral("phone"), 0.5, std::nullopt);

    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    entry->setCreationDate(kNoon);
    QMTestStore::save(context());

    // Closed visits come by arrival (-3, then -1). The open one follows them.
    EXPECT_EQ(names(entry->overlappingVisits()),
        (QStringList { QStringLiteral("earlier-arrival"), QStringLiteral("later-arrival"), QStringLiteral("open") }));
}

TEST_F(QMVisitTest, open_visit_is_the_latest_open_one_before_the_date)
{
    visit(QStringLiteral("old-open"), QStringLiteral("phone"), -10, std::nullopt);
    visit(QStringLiteral("recent-open"), QStringLiteral("phone"), -2, std::nullopt);
    // Arrives later than recent-open and contains noon, but has a departure and so must not be
    // chosen.
    visit(QStringLiteral("closed"), QStringLiteral("phone"), -1, 1);
    QMTestStore::save(context());

    QMVisit* open = QMVisit::openVisit(kNoon, &context());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->uuid(), QStringLiteral("recent-open"));
    // An hour before the oldest arrival (-10), so no open visit has started yet.
    EXPECT_EQ(QMVisit::openVisit(kNoon.addSecs(-11 * 3600), &context()), nullptr);
    // An invalid date gives null rather than the latest open visit.
    EXPECT_EQ(QMVisit::openVisit(QDateTime(), &context()), nullptr);
}

TEST_F(QMVisitTest, entry_without_creation_date_or_context_has_no_overlapping_visits)
{
    // This test never saves, so the visit found below is a pending one.
    device(QStringLiteral("phone"), true);
    visit(QStringLiteral("open"), QStringLiteral("phone"), -1, std::nullopt);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
    // Sets an invalid date explicitly, whatever date insertion may have given the entry.
    entry->setCreationDate(QDateTime());
    EXPECT_TRUE(entry->overlappingVisits().isEmpty());
    entry->setCreationDate(kNoon);
    // The same entry finds the visit once it has a date, which shows that the missing date alone
    // caused the empty result above.
    EXPECT_EQ(entry->overlappingVisits().size(), 1);
    EXPECT_TRUE(QMVisit::visitsIncludedInActivityFeed({}, nullptr).isEmpty());
}

} // namespace
