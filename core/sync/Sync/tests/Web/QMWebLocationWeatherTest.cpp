// Location records: made from local locations, reading and absorbing fields, the record sync form,
// detached copies, equality and hash.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/sync/WebRecords/Entries/QMWebLocation.h"
#include "core/sync/WebRecords/Entries/QMWebWeather.h"

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm_web_location_weather_test {

// Checks the web records for locations and weather by building them from managed objects in a test
// store, encoding them to JSON and decoding them again. The location tests go through
// fromLocation, decoding, entryLocation and the record-sync form's update; the weather tests do
// the same with fromWeather and entryWeather. The last group sends records through throughTheWire
// and either hands the rebuilt objects to an entry's setters or compares the records with a stored
// place. A test that needs managed objects creates its own QMTestStore, so nothing carries over
// from one test to the next.
QByteArray encode(const auto& record)
{
    // A failed encoding is recorded here but does not end the test. The caller then gets an empty
    // byte array, so a comparison with expected JSON fails too, and no error result is
    // dereferenced.
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(record);
    EXPECT_TRUE(encoded.ok());
    return encoded.ok() ? *encoded : QByteArray();
}

// The location is registered in the store's main context and handed out as a plain pointer. The
// tests do not delete it and use it only while the store is in scope.
QMLocation* newLocation(QMTestStore& store)
{
    return QMLocation::insertInManagedObjectContext(&store.mainContext());
}

// Asks for the raw attribute by key, where an invalid QVariant means that no region is stored.
// That differs from a stored region with radius 0, which entry_location_is_detached_and_complete
// expects to count as present.
bool hasRegion(QMLocation& location)
{
    return location.valueForKey(QMLocationAttributes::region()).isValid();
}

// Puts the same local location through both record types, since they treat unset values
// differently: QMWebLocation leaves optional ones out, while the record-sync form fills some of
// them with 0.
TEST(QMWebLocation, records_from_local_locations)
{
    QMTestStore store;
    QMLocation* plain = newLocation(store);
    plain->setLatitude(48.5);
    plain->setLongitude(9.25);
    plain->setPlaceName(QStringLiteral("Hall"));
    plain->setAddress(QStringLiteral("Main St 1"));
    plain->setFloorLevel(3);
    std::optional<QMWebLocation> record = QMWebLocation::fromLocation(plain);
    ASSERT_TRUE(record.has_value());
    // The bytes are compared whole, so key order and number format count. The floor level is the
    // integer 3 here but 3.0 in the record-sync form below, and the unset altitude, heading and
    // speed have no key.
    EXPECT_EQ(encode(*record),
        QByteArray(
            R"({"latitude":48.5,"longitude":9.25,"placeName":"Hall","streetAddress":"Main St 1","floorLevel":3})"));
    // The record-sync form always carries altitude, heading and speed.
    QMResult<QByteArray> codable
        = QMJSONEncoder::basaltRecordEncoder().encode(QMCodableWebLocation::fromLocation(*plain));
    ASSERT_TRUE(codable.ok());
    EXPECT_EQ(*codable,
        QByteArray(R"({"placeName":"Hall","latitude":48.5,"longitude":9.25,"altitude":0.0,"heading":0.0,"speed":0.0,)"
                   R"("streetAddress":"Main St 1","floorLevel":3.0})"));

    // A location without a coordinate still gives a record, and it encodes 0.0 for both values.
    // The record-sync form leaves them empty instead, so there a missing coordinate can be told
    // from a real 0, 0.
    QMLocation* empty = newLocation(store);
    record = QMWebLocation::fromLocation(empty);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(encode(*record), QByteArray(R"({"latitude":0.0,"longitude":0.0})"));
    QMCodableWebLocation emptyCodable = QMCodableWebLocation::fromLocation(*empty);
    EXPECT_FALSE(emptyCodable.latitude.hasValue());
    EXPECT_FALSE(emptyCodable.longitude.hasValue());

    // Latitude 200 lies outside the range of -90 to 90, so no record may be made. Longitude 0 is
    // valid, which leaves the latitude as the sole reason.
    QMLocation* invalid = newLocation(store);
    invalid->setLatitude(200);
    invalid->setLongitude(0);
    EXPECT_FALSE(QMWebLocation::fromLocation(invalid).has_value());
    EXPECT_FALSE(QMWebLocation::fromLocation(nullptr).has_value());

    QMLocation* withRegion = newLocation(store);
    withRegion->setLatitude(1);
    withRegion->setLongitude(2);
    withRegion->setRegion(CLCircularRegion(1, 2, 75, QStringLiteral("home")));
    record = QMWebLocation::fromLocation(withRegion);
    ASSERT_TRUE(record.has_value());
    // The expected region object closes right after the radius, so this form carries no region
    // name. The record-sync form does, as the check for "home" shows.
    EXPECT_TRUE(encode(*record).contains(R"("region":{"center":{"latitude":1.0,"longitude":2.0},"radius":75.0})"));
    QMCodableWebLocation regionCodable = QMCodableWebLocation::fromLocation(*withRegion);
    ASSERT_TRUE(regionCodable.region.hasValue());
    EXPECT_EQ(regionCodable.region->identifier.value, QStringLiteral("home"));
}

// Runs a table of JSON texts through the decoder and states for each whether it must succeed and
// what is left of the region. The coordinate must be numeric, while a wrong type in an optional
// value mostly costs just that value.
TEST(QMWebLocation, reading_requires_the_coordinate_and_absorbs_the_rest)
{
    // Rows that fail to decode also say none; their region is not looked at.
    enum class Region { none, withRadius, withoutRadius };
    // A region without a center key, or with a center object that lacks its longitude, fails the
    // whole record, but a center that is null or a string just drops the region. A string radius
    // drops the region as well, while a null radius keeps it without one. The last row fails
    // because of floorLevel 3.5, which is no whole number; the wrong placeName alone would be
    // absorbed, as the check after the loop shows.
    const struct {
        const char* json;
        bool ok;
        Region region;
    } cases[] = {
        { R"({"latitude":1,"longitude":2})", true, Region::none },
        { R"({"latitude":"1","longitude":2})", false, Region::none },
        { R"({"longitude":2})", false, Region::none },
        { R"({"latitude":null,"longitude":2})", false, Region::none },
        { R"({"latitude":1,"longitude":2,"region":{"radius":5}})", false, Region::none },
        { R"({"latitude":1,"longitude":2,"region":{"center":{"latitude":1},"radius":5}})", false, Region::none },
        { R"({"latitude":1,"longitude":2,"region":{"center":null,"radius":5}})", true, Region::none },
        { R"({"latitude":1,"longitude":2,"region":{"center":"x","radius":5}})", true, Region::none },
        { R"({"latitude":1,"longitude":2,"region":{"center":{"latitude":1,"longitude":2},"radius":"5"}})", true,
            Region::none },
        { R"({"latitude":1,"longitude":2,"region":{"center":{"latitude":1,"longitude":2},"radius":null}})", true,
            Region::withoutRadius },
        { R"({"latitude":1,"longitude":2,"region":{"center":{"latitude":1,"longitude":2},"radius":5}})", true,
            Region::withRadius },
        { R"({"latitude":1,"longitude":2,"placeName":5,"floorLevel":3.5})", false, Region::none },
    };
    for (const auto& c : cases) {
        QMResult<QMWebLocation> location = QMJSONFromBasaltData<QMWebLocation>(QByteArray(c.json));
        ASSERT_EQ(location.ok(), c.ok) << c.json;
        // A row that is expected to fail has no record, so backingData must not be reached for it.
        if (!location.ok())
            continue;
        const Lenient<QMWebRegion>& region = location->backingData().region;
        EXPECT_EQ(region.hasValue(), c.region != Region::none) << c.json;
        // The radius can be read only if there is a region. Both withRadius and withoutRadius
        // count as present in the check above, and this one tells them apart.
        if (region.hasValue()) {
            EXPECT_EQ(region->radius.has_value(), c.region == Region::withRadius) << c.json;
        }
    }
    // Counterpart to the last table row: the same wrong placeName, now beside a whole floor level
    // of 3, decodes and merely leaves the name without a value.
    QMResult<QMWebLocation> floor = QMJSONFromBasaltData<QMWebLocation>(
        QByteArray(R"({"latitude":1,"longitude":2,"floorLevel":3,"placeName":5})"));
    ASSERT_TRUE(floor.ok());
    EXPECT_EQ(floor->backingData().floorLevel.value, std::optional<qint64>(3));
    EXPECT_FALSE(floor->backingData().placeName.hasValue());
}

// This form is more lenient than QMWebLocation: a latitude given as text leaves the latitude empty
// instead of failing the record. A region with no center and an unreadable radius is still kept
// for its identifier.
TEST(QMWebLocation, the_record_sync_form_absorbs_every_field)
{
    QMResult<QMCodableWebLocation> location = QMJSONFromBasaltData<QMCodableWebLocation>(
        QByteArray(R"({"latitude":"1","longitude":2,"floorLevel":3,"region":{"radius":"x","identifier":"i"}})"));
    ASSERT_TRUE(location.ok());
    EXPECT_FALSE(location->latitude.hasValue());
    EXPECT_EQ(location->longitude.value, std::optional<double>(2));
    // The floor level is a double in this form, where QMWebLocation holds a qint64.
    EXPECT_EQ(location->floorLevel.value, std::optional<double>(3));
    ASSERT_TRUE(location->region.hasValue());
    EXPECT_FALSE(location->region->radius.hasValue());
    EXPECT_EQ(location->region->identifier.value, QStringLiteral("i"));
}

// Decodes a record and rebuilds a QMLocation from it that belongs to no managed object context.
// Values that the record lacks, here the altitude and the place name, must stay unset and not turn
// into 0 or empty text.
TEST(QMWebLocation, entry_location_is_detached_and_complete)
{
    QMTestStore store;
    QMResult<QMWebLocation> record = QMJSONFromBasaltData<QMWebLocation>(QByteArray(
        R"({"latitude":1.5,"longitude":2.5,"userLabel":"Home","region":{"center":{"latitude":1,"longitude":2}},)"
        R"("heading":90,"speed":3,"streetAddress":"S","floorLevel":2,"timeZoneName":"Europe/Berlin"})"));
    ASSERT_TRUE(record.ok());
    // The detached object has to stay in scope for the checks, because location is a plain pointer
    // obtained from it.
    QMDetachedObject object = record->entryLocation();
    auto* location = dynamic_cast<QMLocation*>(object.get());
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->managedObjectContext(), nullptr);
    EXPECT_EQ(location->latitude(), std::optional<double>(1.5));
    EXPECT_EQ(location->longitude(), std::optional<double>(2.5));
    EXPECT_EQ(location->userLabel(), QStringLiteral("Home"));
    // The label does not move the region the record states, nor clear the
    // heading and speed it carries.
    ASSERT_TRUE(hasRegion(*location));
    // The region's center (1, 2) differs from the location's own 1.5, 2.5, so the check shows that
    // the region comes from the record and is not derived from the coordinate. The missing radius
    // becomes 0.
    EXPECT_EQ(location->region(), CLCircularRegion(1, 2, 0, QStringLiteral("")));
    EXPECT_EQ(location->heading(), std::optional<double>(90));
    EXPECT_EQ(location->speed(), std::optional<double>(3));
    EXPECT_FALSE(location->altitude().has_value());
    EXPECT_EQ(location->address(), QStringLiteral("S"));
    EXPECT_EQ(location->floorLevel(), std::optional<qint16>(2));
    EXPECT_EQ(location->timeZoneName(), QStringLiteral("Europe/Berlin"));
    EXPECT_TRUE(location->placeName().isNull());

    // A record with neither label nor region must not gain a region when it is rebuilt.
    QMResult<QMWebLocation> bare = QMJSONFromBasaltData<QMWebLocation>(QByteArray(R"({"latitude":1,"longitude":2})"));
    ASSERT_TRUE(bare.ok());
    QMDetachedObject plainObject = bare->entryLocation();
    auto* plain = dynamic_cast<QMLocation*>(plainObject.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(hasRegion(*plain));
}

// Checks that update compares before it writes, so that syncing an identical record leaves no
// pending changes. It also separates the fields that a missing value clears from those that it
// leaves alone.
TEST(QMWebLocation, applying_the_record_sync_form_writes_only_what_differs)
{
    QMTestStore store;
    QMLocation* location = newLocation(store);
    location->setLocalityName(QStringLiteral("Town"));
    location->setLatitude(10);
    location->setLongitude(20);
    // Altitude, heading and speed need values here: fromLocation turns missing ones into 0, and
    // update would then write those zeros and break the unchanged check below.
    location->setAltitude(5);
    location->setHeading(1);
    location->setSpeed(2);
    location->setTimeZoneName(QStringLiteral("Europe/Berlin"));
    location->setRegion(CLCircularRegion(10, 20, 75, QStringLiteral("r")));
    // Saving ends the pending changes made by the setters, so what hasChanges and changedValues
    // report later comes from update alone.
    QMTestStore::save(store.mainContext());

    // Unchanged: nothing written.
    QMCodableWebLocation::fromLocation(*location).update(*location);
    EXPECT_FALSE(location->hasChanges());

    // Missing locality, latitude, zone and region: the locality and region
    // are cleared, latitude and zone stay.
    QMCodableWebLocation wire = QMCodableWebLocation::fromLocation(*location);
    wire.localityName = std::nullopt;
    wire.latitude = std::nullopt;
    wire.timeZoneName = std::nullopt;
    wire.region = std::nullopt;
    wire.update(*location);
    EXPECT_TRUE(location->localityName().isNull());
    EXPECT_FALSE(hasRegion(*location));
    EXPECT_EQ(location->latitude(), std::optional<double>(10));
    EXPECT_EQ(location->timeZoneName(), QStringLiteral("Europe/Berlin"));
    QVariantMap changed = location->changedValues();
    // The two changes are the locality and the region. On a failure the message lists the changed
    // keys, which shows the field that was written without need.
    EXPECT_EQ(changed.size(), 2) << QStringList(changed.keys()).join(QLatin1Char(',')).toStdString();

    // A location without altitude, heading and speed gets 0 for them.
    QMLocation* bare = newLocation(store);
    bare->setLatitude(1);
    bare->setLongitude(1);
    QMTestStore::save(store.mainContext());
    QMCodableWebLocation::fromLocation(*bare).update(*bare);
    EXPECT_EQ(bare->altitude(), std::optional<double>(0));
    EXPECT_EQ(bare->heading(), std::optional<double>(0));
    EXPECT_EQ(bare->speed(), std::optional<double>(0));
    // The count of 3 stands for altitude, heading and speed. The latitude and longitude of 1 equal
    // the stored values, so they are not written again.
    EXPECT_EQ(bare->changedValues().size(), 3);
}

// Covers the floating-point cases where equality and hash can easily drift apart, as well as a
// difference in one plain field.
TEST(QMWebLocation, equality_and_hash)
{
    QMWebLocation::BackingData data;
    data.latitude = 0.0;
    data.longitude = 1;
    QMWebLocation a(data);
    // 0.0 and -0.0 compare equal as doubles although their bits differ. A hash taken from the raw
    // bits would give equal records different hashes and break lookups in hash containers.
    data.latitude = -0.0;
    QMWebLocation negativeZero(data);
    EXPECT_EQ(a, negativeZero);
    EXPECT_EQ(qHash(a), qHash(negativeZero));
    // The label goes onto a copy, so the two records differ in that one field.
    QMWebLocation labelled = a;
    labelled.setUserLabel(QStringLiteral("x"));
    EXPECT_NE(a, labelled);
    data.latitude = std::nan("");
    // NaN is not equal to itself, so even two records built from the same data are unequal.
    EXPECT_NE(QMWebLocation(data), QMWebLocation(data));
}

// ---- Weather ---------------------------------------------------------------------

TEST(QMWebWeather, records_need_a_finite_temperature)
{
    QMTestStore store;
    const float infinity = std::numeric_limits<float>::infinity();
    // The missing, infinite and NaN temperatures must give no record. The 0.0 row makes sure that
    // presence is tested and not the value, since zero degrees is a real reading.
    const struct {
        std::optional<float> temperature;
        bool record;
    } cases[] = {
        { std::nullopt, false },
        { infinity, false },
        { -infinity, false },
        { std::nanf(""), false },
        { 21.5f, true },
        { 0.0f, true },
    };
    for (const auto& c : cases) {
        // A new weather object per row keeps a temperature from an earlier row out of the next
        // one.
        QMWeather* weather = QMWeather::insertInManagedObjectContext(&store.mainContext());
        weather->setTemperatureCelsius(c.temperature);
        std::optional<QMWebWeather> record = QMWebWeather::fromWeather(weather);
        ASSERT_EQ(record.has_value(), c.record);
        if (record) {
            // Always encodable.
            EXPECT_EQ(encode(*record), QByteArray("{\"tempCelsius\":") + (*c.temperature == 0 ? "0.0" : "21.5") + "}");
        }
    }
    EXPECT_FALSE(QMWebWeather::fromWeather(nullptr).has_value());
}

// Follows one filled weather object to a record, to JSON, back to a record, on to a detached
// object and to a record again. The equality checks on the way show a value that is lost or
// altered in one of these steps.
TEST(QMWebWeather, keys_and_values_round_trip)
{
    QMTestStore store;
    QMWeather* weather = QMWeather::insertInManagedObjectContext(&store.mainContext());
    weather->setTemperatureCelsius(20);
    weather->setConditionsDescription(QStringLiteral("Clear"));
    weather->setWeatherCode(QStringLiteral("clear-day"));
    weather->setWeatherServiceName(QStringLiteral("svc"));
    weather->setRelativeHumidity(0.5f);
    weather->setPressureMB(1013);
    weather->setWindSpeedKPH(12);
    weather->setWindBearing(270);
    weather->setWindChillCelsius(18);
    weather->setVisibilityKM(10);
    // Dates travel as milliseconds since the epoch. 1600000000000 is 2020-09-13T12:26:40Z, which
    // the detached copy is compared with further down.
    weather->setSunriseDate(QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::UTC));
    weather->setSunsetDate(QDateTime::fromMSecsSinceEpoch(1600040000000, Qt::UTC));
    weather->setMoonPhase(0.25);
    weather->setMoonPhaseCode(QStringLiteral("first-quarter"));
    std::optional<QMWebWeather> record = QMWebWeather::fromWeather(weather);
    ASSERT_TRUE(record.has_value());
    const QByteArray json = encode(*record);
    // Several JSON keys differ from the C++ names: pressureMB is written as pressureMb, the
    // conditions description as description and the service name as service. The comparison fixes
    // these spellings along with the key order.
    EXPECT_EQ(json,
        QByteArray(R"({"description":"Clear","code":"clear-day","tempCelsius":20.0,"service":"svc",)"
                   R"("relativeHumidity":0.5,"pressureMb":1013.0,"windSpeedKph":12.0,"windBearing":270.0,)"
                   R"("windChillCelsius":18.0,"visibilityKm":10.0,"sunriseDate":1600000000000,)"
                   R"("sunsetDate":1600040000000,"moonPhase":0.25,"moonPhaseCode":"first-quarter"})"));
    QMResult<QMWebWeather> decoded = QMJSONFromBasaltData<QMWebWeather>(json);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, *record);
    EXPECT_EQ(qHash(*decoded), qHash(*record));

    // Keeps the detached weather alive while local, a plain pointer obtained from it, is in use.
    QMDetachedObject localObject = decoded->entryWeather();
    auto* local = dynamic_cast<QMWeather*>(localObject.get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->managedObjectContext(), nullptr);
    EXPECT_EQ(local->sunriseDate(), QDateTime::fromString(QStringLiteral("2020-09-13T12:26:40Z"), Qt::ISODate));
    // Closes the loop: the record made from the detached copy must equal the first one, so the
    // rebuilt object holds what the record needs.
    EXPECT_EQ(QMWebWeather::fromWeather(local), record);

    // Changes one field of a copy to show that equality takes moonPhaseCode into account.
    QMWebWeather other = *record;
    other.backingData().moonPhaseCode = QStringLiteral("full");
    EXPECT_NE(other, *record);
}

// A wrong type or an unknown key costs only the value concerned, so even an empty object is a
// readable record. Text that is valid JSON but no object, such as [] or 12, fails. Decoding does
// not ask for a temperature, although fromWeather does.
TEST(QMWebWeather, decoding_absorbs_wrong_types_per_value)
{
    const struct {
        const char* json;
        bool ok;
        bool temperature;
        bool code;
    } cases[] = {
        { R"({"tempCelsius":"21","code":"clear-day"})", true, false, true },
        { R"({"tempCelsius":21})", true, true, false },
        { R"({"pressureMB":1000})", true, false, false },
        { R"({})", true, false, false },
        { R"({"unknown":1})", true, false, false },
        { R"({"sunriseDate":"2020-09-13T12:26:40Z"})", true, false, false },
        { R"([])", false, false, false },
        { R"(12)", false, false, false },
    };
    for (const auto& c : cases) {
        QMResult<QMWebWeather> weather = QMJSONFromBasaltData<QMWebWeather>(QByteArray(c.json));
        ASSERT_EQ(weather.ok(), c.ok) << c.json;
        if (!weather.ok())
            continue;
        EXPECT_EQ(weather->backingData().tempCelsius.hasValue(), c.temperature) << c.json;
        EXPECT_EQ(weather->backingData().code.hasValue(), c.code) << c.json;
        // These two must be empty in the rows that decode. One row spells its key pressureMB where
        // the record reads pressureMb, and another gives the sunrise as ISO text where
        // milliseconds are expected.
        EXPECT_FALSE(weather->backingData().pressureMB.hasValue());
        EXPECT_FALSE(weather->backingData().sunriseDate.hasValue());
    }
    QMTestStore store;
    // A record with no values still gives a weather object, with its fields unset: no temperature
    // of 0, a null code and an invalid date.
    QMDetachedObject emptyObject = QMWebWeather().entryWeather();
    auto* local = dynamic_cast<QMWeather*>(emptyObject.get());
    ASSERT_NE(local, nullptr);
    EXPECT_FALSE(local->temperatureCelsius().has_value());
    EXPECT_TRUE(local->weatherCode().isNull());
    EXPECT_FALSE(local->sunriseDate().isValid());
}

// ---- Applied through the entry's setters -------------------------------------

// What the server sends back: the record written and read again.
template <typename Record> Record throughTheWire(const Record& record)
{
    // If reading fails, the failure is recorded and the original record is returned, so the caller
    // can go on with a usable value in a test that is already marked as failed.
    QMResult<Record> read = QMJSONFromBasaltData<Record>(encode(record));
    EXPECT_TRUE(read.ok());
    return read.ok() ? *read : record;
}

// Plays a sync in which the server returns what was sent. The entry's setters receive new objects
// with equal content, and the entry must keep its stored place and weather with nothing marked as
// changed.
TEST(QMWebPlaceApply, unchanged_records_leave_the_entry_alone)
{
    QMTestStore store;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    QMLocation* place = newLocation(store);
    place->setLatitude(-33.868820);
    place->setLongitude(151.209296);
    place->setPlaceName(QStringLiteral("Quay"));
    place->setLocalityName(QStringLiteral("Sydney"));
    place->setHeading(271.5);
    place->setRegion(CLCircularRegion(-33.868820, 151.209296, 100, QStringLiteral("")));
    entry->setLocation(place);
    QMWeather* weather = QMWeather::insertInManagedObjectContext(&store.mainContext());
    // Values a float holds inexactly in decimal: they must come back bit for bit.
    weather->setTemperatureCelsius(21.3f);
    weather->setRelativeHumidity(0.1f);
    weather->setPressureMB(1013.7f);
    weather->setMoonPhase(0.123456789);
    weather->setWeatherCode(QStringLiteral("rain"));
    // The odd 123 milliseconds would be lost if the date were cut to whole seconds on its way, and
    // the weather would then count as changed.
    weather->setSunriseDate(QDateTime::fromMSecsSinceEpoch(1600000000123, QTimeZone::utc()));
    entry->setWeather(weather);
    QMTestStore::save(store.mainContext());

    const std::optional<QMWebLocation> location = QMWebLocation::fromLocation(place);
    const std::optional<QMWebWeather> webWeather = QMWebWeather::fromWeather(weather);
    ASSERT_TRUE(location && webWeather);
    const QMWebLocation sentLocation = throughTheWire(*location);
    const QMWebWeather sentWeather = throughTheWire(*webWeather);
    EXPECT_TRUE(sentLocation.describes(place));

    QMDetachedObject newPlace = sentLocation.entryLocation();
    // The setter gets a detached copy that equals the stored place. Had it taken the copy,
    // location() would return another pointer and the entry would have changes; the checks below
    // look for both.
    entry->setLocation(static_cast<QMLocation*>(newPlace.get()));
    QMDetachedObject newWeather = sentWeather.entryWeather();
    entry->setWeather(static_cast<QMWeather*>(newWeather.get()));
    EXPECT_FALSE(entry->hasChanges()) << QStringList(entry->changedValues().keys()).join(u',').toStdString();
    EXPECT_EQ(entry->location(), place);
    EXPECT_EQ(entry->weather(), weather);
    // Looks at the whole context, which also shows a copy that was inserted without being linked
    // to the entry.
    EXPECT_FALSE(store.mainContext().hasChanges());

    // A changed value is a change.
    QMWebWeather warmer = sentWeather;
    warmer.backingData().tempCelsius = 25.0;
    QMDetachedObject warmerWeather = warmer.entryWeather();
    entry->setWeather(static_cast<QMWeather*>(warmerWeather.get()));
    ASSERT_NE(entry->weather(), nullptr);
    // The warmer weather must arrive as another object; the stored one is not what the entry
    // returns any more.
    EXPECT_NE(entry->weather(), weather);
    EXPECT_EQ(entry->weather()->temperatureCelsius(), std::optional<float>(25.0f));
}

// Checks describes against the place the record came from, no place, the same place after an edit,
// and a place with an invalid coordinate.
TEST(QMWebPlaceApply, a_record_describes_only_the_place_it_was_made_from)
{
    QMTestStore store;
    QMLocation* saved = newLocation(store);
    saved->setLatitude(1);
    saved->setLongitude(2);
    saved->setUserLabel(QStringLiteral("Home"));
    const std::optional<QMWebLocation> record = QMWebLocation::fromLocation(saved);
    ASSERT_TRUE(record);
    const QMWebLocation sent = throughTheWire(*record);
    EXPECT_TRUE(sent.describes(saved));
    // Its rebuilt form differs from the saved place (the region's name does
    // not travel): only the comparison of records sees it unchanged.
    QMDetachedObject rebuilt = sent.entryLocation();
    EXPECT_FALSE(static_cast<QMLocation*>(rebuilt.get())->region() == saved->region());

    EXPECT_FALSE(sent.describes(nullptr));
    // The same object matched a moment ago. One edited field makes the answer false, so it depends
    // on the place's current values and not on its identity.
    saved->setPlaceName(QStringLiteral("Street"));
    EXPECT_FALSE(sent.describes(saved));
    QMLocation* invalid = newLocation(store);
    // 95 is beyond the highest valid latitude of 90, so this place cannot match a record.
    invalid->setLatitude(95);
    EXPECT_FALSE(sent.describes(invalid));
}

// Every cut of a complete record is unreadable JSON and fails cleanly.
TEST(QMWebPlaceApply, every_cut_of_a_record_fails)
{
    const std::string location = R"({"latitude":1.5,"longitude":2.5,"placeName":"P","region":{"center":)"
                                 R"({"latitude":1,"longitude":2},"radius":75},"floorLevel":3})";
    const std::string weather = R"({"description":"Clear","tempCelsius":20.5,"sunriseDate":1600000000000})";
    // The complete texts must decode first. Otherwise the loops below could pass for a reason that
    // has nothing to do with the cut.
    ASSERT_TRUE(QMJSONFromBasaltData<QMWebLocation>(QByteArray::fromStdString(location)).ok());
    ASSERT_TRUE(QMJSONFromBasaltData<QMWebWeather>(QByteArray::fromStdString(weather)).ok());
    // Runs from length 0, the empty text, to one short of the end, where just the closing brace is
    // missing. The full length is left out because it is the readable case.
    for (size_t length = 0; length < location.size(); ++length) {
        EXPECT_FALSE(QMJSONFromBasaltData<QMWebLocation>(QByteArray::fromStdString(location.substr(0, length))).ok());
    }
    for (size_t length = 0; length < weather.size(); ++length) {
        EXPECT_FALSE(QMJSONFromBasaltData<QMWebWeather>(QByteArray::fromStdString(weather.substr(0, length))).ok());
    }
}

} // namespace qm_web_location_weather_test
