// The synced content of a visit: what is written, what reads, and how a
// received content updates a visit.

#include "core/sync/WebRecords/Records/QMWebVisit.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QDateTime visitAt = QDateTime::fromString(QStringLiteral("2024-03-05T07:08:09.123Z"), Qt::ISODateWithMs);

QMWebVisit readVisit(const QByteArray& json)
{
    QMResult<QMWebVisit> content = QMJuniperRecordJSONDecoder().decode<QMWebVisit>(json);
    EXPECT_TRUE(content) << json.toStdString();
    return content ? *content : QMWebVisit();
}

} // namespace

TEST(QMWebVisit, a_visit_writes_only_what_it_has_and_never_the_top_level_position)
{
    QMTestStore store;
    QMVisit* visit = QMVisit::insertInManagedObjectContext(&store.mainContext());
    visit->setTimestamp(visitAt);
    visit->setHorizontalAccuracyValue(5);
    visit->setLatitudeValue(51.5);
    visit->setLongitudeValue(-0.1);
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebVisit::fromSyncable(*visit)),
        QByteArray(R"({"timestamp":"2024-03-05T07:08:09.123+0000","horizontalAccuracy":5.0})"));

    visit->setArrivalDate(visitAt.addSecs(-60));
    visit->setDepartureDate(visitAt.addSecs(60));
    visit->setDeviceIdentifier(QStringLiteral("D"));
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebVisit::fromSyncable(*visit)),
        QByteArray(R"({"timestamp":"2024-03-05T07:08:09.123+0000","horizontalAccuracy":5.0,)"
                   R"("departureDate":"2024-03-05T07:09:09.123+0000",)"
                   R"("arrivalDate":"2024-03-05T07:07:09.123+0000","deviceIdentifier":"D"})"));
}

TEST(QMWebVisit, every_field_is_lenient)
{
    const QMWebVisit content = readVisit(R"({"timestamp":12,"latitude":1,"longitude":2,"horizontalAccuracy":"x",)"
                                         R"("arrivalDate":"2024-03-05T07:08:09.123+0000","deviceIdentifier":[]})");
    EXPECT_FALSE(content.timestamp);
    EXPECT_FALSE(content.horizontalAccuracy);
    EXPECT_FALSE(content.deviceIdentifier);
    EXPECT_EQ(content.latitude, Lenient<double>(1.0));
    EXPECT_EQ(content.arrivalDate, Lenient<QDateTime>(visitAt));
    EXPECT_FALSE(QMJuniperRecordJSONDecoder().decode<QMWebVisit>(QByteArray("3")));
}

TEST(QMWebVisit, a_received_content_writes_only_what_differs)
{
    QMTestStore store;
    QMVisit* visit = QMVisit::insertInManagedObjectContext(&store.mainContext());
    visit->setTimestamp(visitAt);
    visit->setDepartureDate(visitAt.addSecs(60));
    visit->setHorizontalAccuracyValue(5);
    visit->setLatitudeValue(9);
    QMTestStore::save(store.mainContext());

    const QByteArray same = R"({"timestamp":"2024-03-05T07:08:09.123+0000","horizontalAccuracy":5,)"
                            R"("departureDate":"2024-03-05T07:09:09.123+0000","latitude":1,"longitude":2})";
    readVisit(same).update(*visit);
    EXPECT_FALSE(visit->hasChanges());
    EXPECT_EQ(visit->latitudeValue(), 9);

    const struct {
        const char* name;
        QByteArray json;
        bool departed;
        double accuracy;
        bool hasTimestamp;
    } cases[] = {
        { "no accuracy keeps it", R"({"timestamp":"2024-03-05T07:08:09.123+0000"})", false, 5, true },
        { "new accuracy", R"({"horizontalAccuracy":7.5})", false, 7.5, false },
    };
    for (const auto& c : cases) {
        readVisit(c.json).update(*visit);
        EXPECT_EQ(visit->departureDate().isValid(), c.departed) << c.name;
        EXPECT_EQ(visit->horizontalAccuracyValue(), c.accuracy) << c.name;
        EXPECT_EQ(visit->timestamp().isValid(), c.hasTimestamp) << c.name;
    }

    visit->setHorizontalAccuracyValue(std::nan(""));
    QMTestStore::save(store.mainContext());
    readVisit(R"({"horizontalAccuracy":7.5})").update(*visit);
    EXPECT_EQ(visit->horizontalAccuracyValue(), 7.5);
}

TEST(QMWebVisit, a_received_location_is_linked_copied_or_left_alone)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    auto newLocation = [&](const char* label, const char* locality, double latitude) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
        if (label)
            location->setUserLabel(QString::fromUtf8(label));
        location->setLocalityName(QString::fromUtf8(locality));
        location->setLatitudeValue(latitude);
        location->setLongitudeValue(2);
        return location;
    };
    QMLocation* office = newLocation("Office", "Town", 10);
    QMLocation* street = newLocation(nullptr, "Village", 20);
    QMVisit* visit = QMVisit::insertInManagedObjectContext(&context);
    visit->setLocation(street);
    QMTestStore::save(context);
    auto locationCount = [&] {
        QMResult<qint64> count = context.countForFetchRequest(QMLocation::fetchRequest());
        return count ? *count : -1;
    };

    // The visit's own location, unchanged: nothing happens.
    QMWebVisit same;
    same.location = QMCodableWebLocation::fromLocation(*street);
    same.update(*visit);
    EXPECT_FALSE(visit->hasChanges());
    EXPECT_FALSE(context.hasChanges());

    // No location in the record: the visit keeps its own.
    QMWebVisit none;
    none.update(*visit);
    EXPECT_EQ(visit->location(), street);

    // A differing location without a label: a new location from a copy of
    // the old, which stays as it was.
    QMWebVisit moved = same;
    moved.location.value->localityName = QStringLiteral("City");
    moved.update(*visit);
    ASSERT_NE(visit->location(), nullptr);
    EXPECT_NE(visit->location(), street);
    EXPECT_EQ(visit->location()->localityName(), QStringLiteral("City"));
    EXPECT_EQ(visit->location()->latitudeValue(), 20);
    EXPECT_EQ(street->localityName(), QStringLiteral("Village"));
    EXPECT_EQ(locationCount(), 3);

    // A label of a saved place links that place, without applying the
    // record's other fields to it.
    QMWebVisit labelled = same;
    labelled.location.value->userLabel = QStringLiteral("Office");
    labelled.location.value->localityName = QStringLiteral("Elsewhere");
    labelled.update(*visit);
    EXPECT_EQ(visit->location(), office);
    EXPECT_EQ(office->localityName(), QStringLiteral("Town"));

    // A visit without a location gets a new one.
    QMVisit* bare = QMVisit::insertInManagedObjectContext(&context);
    moved.update(*bare);
    ASSERT_NE(bare->location(), nullptr);
    EXPECT_EQ(bare->location()->localityName(), QStringLiteral("City"));
}
