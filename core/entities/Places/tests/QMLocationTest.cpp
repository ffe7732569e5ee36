// The location entity: place types, the label and time-zone setters,
// copies, identity, distances, the JSON form and legacy locations.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMEntryFileLocation.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/tests/QMPlacesTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests on this fixture build locations in the main context of their own store, set a few values
// and read back what the setters, exports and look-ups derive from them. Most never save, because
// the behaviour belongs to the object; the test that looks up a saved place by its label saves
// first. Several setters have side effects on other fields or on linked entries, so the order of
// calls within a test matters.
class QMLocationTest : public ::testing::Test {
protected:
    // Sets nothing but the coordinate, so a test can rely on the label, names, altitude and time
    // zone being unset. The location is inserted but not saved, and the pointer is not the
    // caller's to delete.
    QMLocation* locationAt(double latitude, double longitude)
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&store.mainContext());
        location->setLatitudeValue(latitude);
        location->setLongitudeValue(longitude);
        return location;
    }

    QMTestStore store;
};

TEST(QMLocationUserType, raw_values_and_strings)
{
    const struct {
        int raw;
        QMLocationUserType type;
        std::optional<QString> string;
    } cases[] = {
        { 0, QMLocationUserType::none, std::nullopt },
        { 1, QMLocationUserType::home, QStringLiteral("home") },
        { 2, QMLocationUserType::work, QStringLiteral("work") },
        { 3, QMLocationUserType::school, QStringLiteral("school") },
        { 4, QMLocationUserType::other, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMLocationUserTypeFromRawValue(c.raw), c.type);
        EXPECT_EQ(QMLocationUserTypeStringValue(c.type), c.string);
        // The types none and other have no string, and a missing string reads back as other. The
        // type none would therefore not survive the round trip, so the reverse check is limited to
        // types with a string.
        if (c.string) {
            EXPECT_EQ(QMLocationUserTypeFromString(c.string), c.type);
        }
    }
    // A number outside 0 to 4 gives no type at all, whereas an unknown string below falls back to
    // other. Callers of the numeric form have to handle the empty result.
    EXPECT_EQ(QMLocationUserTypeFromRawValue(5), std::nullopt);
    EXPECT_EQ(QMLocationUserTypeFromRawValue(-1), std::nullopt);
    // Matching is case-sensitive: "home" is a known type, "Home" is not.
    EXPECT_EQ(QMLocationUserTypeFromString(QStringLiteral("Home")), QMLocationUserType::other);
    EXPECT_EQ(QMLocationUserTypeFromString(std::nullopt), QMLocationUserType::other);
    EXPECT_EQ(QMLocationUserTypeFromString(QStringLiteral("gym")), QMLocationUserType::other);
}

TEST_F(QMLocationTest, the_place_type_setter_writes_the_stored_strings)
{
    QMLocation* location = locationAt(1, 2);
    // Cases with and without a string alternate, so each null result follows a stored string. A
    // setter that merely skipped none, other or an empty type would leave the previous string
    // behind and fail.
    const struct {
        std::optional<QMLocationUserType> type;
        QString stored;
    } cases[] = {
        { QMLocationUserType::school, QStringLiteral("school") },
        { QMLocationUserType::none, QString() },
        { QMLocationUserType::work, QStringLiteral("work") },
        { QMLocationUserType::other, QString() },
        { QMLocationUserType::home, QStringLiteral("home") },
        { std::nullopt, QString() },
    };
    for (const auto& c : cases) {
        location->setLocationUserType(c.type);
        EXPECT_EQ(location->userType(), c.stored);
        // QString compares a null and an empty string as equal, so the check above would accept
        // "". This one requires a real null.
        EXPECT_EQ(location->userType().isNull(), c.stored.isNull());
    }
}

TEST_F(QMLocationTest, a_label_makes_a_saved_place_with_a_75_metre_region_and_no_motion)
{
    QMLocation* location = locationAt(10, 20);
    location->setHeadingValue(90);
    location->setSpeedValue(3);
    // The label setter fills the region from the coordinate, a radius of 75 and the label as
    // identifier, so the coordinate is set beforehand. Heading and speed are given values first to
    // make their removal visible.
    location->setUserLabel(QStringLiteral("Home"));
    EXPECT_EQ(location->userLabel(), QStringLiteral("Home"));
    EXPECT_EQ(location->region(), CLCircularRegion(10, 20, 75, QStringLiteral("Home")));
    EXPECT_FALSE(location->heading());
    EXPECT_FALSE(location->speed());
    EXPECT_TRUE(location->savedPlace());
    // A saved place is shared, not duplicated: both copy calls return the object itself, so a
    // change made through the "copy" changes the original. The next test shows the other case, a
    // location without a label.
    EXPECT_EQ(location->copy().get(), location);
    EXPECT_EQ(location->mutableCopy().get(), location);

    // Speed is set again because the first label already cleared it; otherwise the last check
    // would pass whatever the empty label did.
    location->setSpeedValue(3);
    // An empty label is stored as null and ends the saved place, yet the setter still rebuilds the
    // region, now with "" as identifier, and still clears the motion.
    location->setUserLabel(QStringLiteral(""));
    EXPECT_TRUE(location->userLabel().isNull());
    EXPECT_FALSE(location->savedPlace());
    EXPECT_EQ(location->region(), CLCircularRegion(10, 20, 75, QStringLiteral("")));
    EXPECT_FALSE(location->speed());
}

TEST_F(QMLocationTest, a_copy_of_an_unlabelled_location_is_detached_with_equal_values)
{
    QMLocation* location = locationAt(48.1, 11.5);
    location->setPlaceName(QStringLiteral("Marienplatz"));
    location->setAltitudeValue(519);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    // The entry is attached before copying, so that the check on entries at the end can tell a
    // relationship left behind from one that never existed.
    entry->setLocation(location);
    const QMDetachedObject copy = location->copy();
    // This is a plain pointer to the object that copy holds, so copy has to stay in scope for as
    // long as copied is used.
    auto* copied = dynamic_cast<QMLocation*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, location);
    // Without a context the copy is not part of the store, so saving the main context does not
    // write it.
    EXPECT_EQ(copied->managedObjectContext(), nullptr);
    EXPECT_EQ(copied->placeName(), QStringLiteral("Marienplatz"));
    EXPECT_EQ(copied->latitude(), 48.1);
    EXPECT_EQ(copied->altitude(), 519.0);
    EXPECT_TRUE(copied->entries().isEmpty());
}

TEST_F(QMLocationTest, entries_follow_a_new_recognised_time_zone_only)
{
    QMLocation* location = locationAt(48.1, 11.5);
    location->setTimeZoneName(QStringLiteral("Europe/Berlin"));
    QMEntry* first = QMEntry::insertInManagedObjectContext(&store.mainContext());
    QMEntry* second = QMEntry::insertInManagedObjectContext(&store.mainContext());
    first->setLocation(location);
    second->setLocation(location);
    // Tokyo differs from every zone the location is given here, and it is set after the entries
    // are attached. Any write from the location to its entries therefore shows.
    const QTimeZone tokyo("Asia/Tokyo");
    first->setTimeZone(tokyo);
    second->setTimeZone(tokyo);

    location->setTimeZoneName(QStringLiteral("Europe/Berlin")); // the stored name: nothing happens
    EXPECT_EQ(first->timeZone(), tokyo);

    // An unrecognised name is still stored as given, but it yields no time zone, so there is
    // nothing to pass on and the entries keep theirs.
    location->setTimeZoneName(QStringLiteral("Not/AZone"));
    EXPECT_EQ(location->timeZoneName(), QStringLiteral("Not/AZone"));
    EXPECT_FALSE(location->placeTimeZone());
    EXPECT_EQ(first->timeZone(), tokyo);

    // A new recognised name overwrites the zone of both attached entries, even though Tokyo was
    // set on them directly.
    location->setTimeZoneName(QStringLiteral("America/New_York"));
    EXPECT_EQ(first->timeZone(), QTimeZone("America/New_York"));
    EXPECT_EQ(second->timeZone(), QTimeZone("America/New_York"));

    // Setting the zone as an object has the same effect as setting its name: the name is stored
    // and the entries follow.
    location->setTimeZone(QTimeZone("Europe/Paris"));
    EXPECT_EQ(location->timeZoneName(), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(second->timeZone(), QTimeZone("Europe/Paris"));
}

TEST_F(QMLocationTest, global_identifiers)
{
    // The identifier is built from whatever the location hangs on: its own label, the uuid of its
    // entry or the identifier of its photo, with a suffix naming the source. Each location here
    // has just one of the three.
    QMLocation* labelled = locationAt(1, 1);
    labelled->setUserLabel(QStringLiteral("Gym"));
    EXPECT_EQ(labelled->globalIdentifier(), QStringLiteral("Gym-user-label"));

    QMLocation* ofEntry = locationAt(2, 2);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("U"));
    entry->setLocation(ofEntry);
    EXPECT_EQ(ofEntry->globalIdentifier(), QStringLiteral("U-entry-location"));

    QMLocation* ofPhoto = locationAt(3, 3);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    photo->setIdentifier(QStringLiteral("P"));
    ofPhoto->setAttachment(photo);
    EXPECT_EQ(ofPhoto->globalIdentifier(), QStringLiteral("P-photo-location"));

    // With no label, entry or attachment there is nothing to build on, and the result is empty
    // rather than an empty string.
    EXPECT_EQ(locationAt(4, 4)->globalIdentifier(), std::nullopt);
}

TEST_F(QMLocationTest, distances_are_geodesics_on_the_ellipsoid)
{
    QMLocation* here = locationAt(45, 7);
    // The pairs bracket two limits, about 1 centimetre for "same" and about 5 metres for
    // "significant". Between them, as at 0.0101 and 4.999, a location is neither the same nor
    // significantly different, so one answer is not the negation of the other.
    const struct {
        double metres;
        bool significant;
        bool same;
    } cases[] = {
        { 0, false, true },
        { 0.0099, false, true },
        { 0.0101, false, false },
        { 4.999, false, false },
        { 5.01, true, false },
    };
    for (const auto& c : cases) {
        const QMLocationCoordinate2D there = placestest::offsetCoordinate(here->coordinate(), c.metres);
        QMLocation* other = locationAt(there.latitude, there.longitude);
        // The tolerance is a micrometre, well below the 0.1 millimetre by which the cases on
        // either side of the 1 centimetre limit miss it.
        EXPECT_NEAR(here->distanceFromLocation(other), c.metres, 1e-6);
        EXPECT_EQ(here->significantDifference(other), c.significant) << c.metres;
        EXPECT_EQ(here->isEssentiallySameLocation(other), c.same) << c.metres;
    }
    // Having nothing to compare with counts as a significant difference, so callers may pass null.
    EXPECT_TRUE(here->significantDifference(nullptr));
    EXPECT_TRUE(here->isEssentiallySameLocation(here));

    // One degree of latitude at the equator is 110,574 m on WGS-84 (a sphere
    // would give 111,195 m).
    EXPECT_NEAR(QMLocationCoordinateDistance({ 0, 0 }, { 1, 0 }), 110574.4, 0.5);
    // A degree of longitude on the equator: 111,319.5 m.
    EXPECT_NEAR(QMLocationCoordinateDistance({ 0, 179.5 }, { 0, -179.5 }), 111319.5, 0.5);
}

TEST_F(QMLocationTest, json_form_and_round_trip)
{
    QMLocation* plain = locationAt(10.5, -20.25);
    plain->setPlaceName(QStringLiteral("Pier"));
    // The empty country is set to show that "" is left out of the export like an unset value. The
    // address and altitude below are real values that the export does not carry either.
    plain->setCountry(QStringLiteral(""));
    plain->setAddress(QStringLiteral("1 Main St"));
    plain->setAltitudeValue(12);
    const QVariantMap plainJSON = plain->dictionaryForJSONExport();
    // The whole map is compared, so an extra key fails the test just as a missing one does.
    EXPECT_EQ(plainJSON,
        (QVariantMap { { QStringLiteral("placeName"), QStringLiteral("Pier") }, { QStringLiteral("latitude"), 10.5 },
            { QStringLiteral("longitude"), -20.25 } }));

    QMLocation* place = locationAt(1.5, 2.5);
    place->setUserLabel(QStringLiteral("Work"));
    place->setLocalityName(QStringLiteral("Town"));
    place->setTimeZoneName(QStringLiteral("Europe/Rome"));
    place->setAdministrativeArea(QStringLiteral("Area"));
    const QVariantMap placeJSON = place->dictionaryForJSONExport();
    const QVariantMap region { { QStringLiteral("center"),
                                   QVariantMap {
                                       { QStringLiteral("latitude"), 1.5 }, { QStringLiteral("longitude"), 2.5 } } },
        { QStringLiteral("radius"), 75.0 }, { QStringLiteral("identifier"), QStringLiteral("Work") } };
    EXPECT_EQ(placeJSON.value(QStringLiteral("region")).toMap(), region);
    EXPECT_EQ(placeJSON.value(QStringLiteral("userLabel")), QStringLiteral("Work"));

    QMLocation* unnamedRegion = locationAt(1, 1);
    // A null label still creates the region, but with a null identifier, and the export then drops
    // that key. The keys come out in ascending order because QVariantMap is sorted.
    unnamedRegion->setUserLabel(QString());
    EXPECT_EQ(unnamedRegion->dictionaryForJSONExport().value(QStringLiteral("region")).toMap().keys(),
        (QStringList { QStringLiteral("center"), QStringLiteral("radius") }));

    // Another label: a new location with the same JSON form.
    QVariantMap other = placeJSON;
    // With the label "Work" the import could find the existing place and return it, and the round
    // trip would show nothing.
    other.insert(QStringLiteral("userLabel"), QStringLiteral("Studio"));
    QMLocation* imported = QMLocation::insertUsingJSONDictionary(other, &store.mainContext());
    ASSERT_NE(imported, nullptr);
    EXPECT_NE(imported, place);
    EXPECT_EQ(imported->dictionaryForJSONExport(), other);
    // The region is taken from the dictionary, not rebuilt from the label: its identifier stays
    // "Work" although the new label is "Studio".
    EXPECT_EQ(imported->region(), CLCircularRegion(1.5, 2.5, 75, QStringLiteral("Work")));

    // A region without its values imports as zeros and "".
    QMLocation* sparse
        = QMLocation::insertUsingJSONDictionary({ { QStringLiteral("region"), QVariantMap {} } }, &store.mainContext());
    EXPECT_EQ(sparse->region(), CLCircularRegion(0, 0, 0, QStringLiteral("")));
}

TEST_F(QMLocationTest, json_insert_reuses_the_saved_place_of_its_label)
{
    QMLocation* place = locationAt(1, 2);
    place->setUserLabel(QStringLiteral("Home"));
    // Saving leaves the context without pending changes, so hasChanges() at the end reports
    // nothing but what the import did.
    QMTestStore::save(store.mainContext());
    // The latitude differs from the stored 1 on purpose. When the label matches, the existing
    // place is returned and the other values in the dictionary are ignored.
    const QVariantMap json { { QStringLiteral("userLabel"), QStringLiteral("Home") },
        { QStringLiteral("latitude"), 50.0 } };
    EXPECT_EQ(QMLocation::insertUsingJSONDictionary(json, &store.mainContext()), place);
    EXPECT_EQ(place->latitude(), 1.0); // untouched
    EXPECT_FALSE(store.mainContext().hasChanges());
}

TEST_F(QMLocationTest, legacy_locations)
{
    // The empty optionals are written with their types to choose between the two overloads. Either
    // way the result is null and nothing is inserted.
    EXPECT_EQ(
        QMLocation::locationFromEntryFileLocation(std::optional<QMEntryFileLocation>(), store.mainContext()), nullptr);
    EXPECT_EQ(QMLocation::locationFromEntryFileLocation(std::optional<QVariantMap>(), store.mainContext()), nullptr);
    EXPECT_FALSE(store.mainContext().hasChanges());

    // These keys are capitalised and spaced, unlike those of the JSON form. "Time Zone" is
    // included to show that it is not taken over.
    const QVariantMap values {
        { QStringLiteral("Place Name"), QStringLiteral("Café") },
        { QStringLiteral("Locality"), QStringLiteral("Lyon") },
        { QStringLiteral("Administrative Area"), QStringLiteral("Rhône") },
        { QStringLiteral("Country"), QStringLiteral("France") },
        { QStringLiteral("Latitude"), 45.76 },
        { QStringLiteral("Longitude"), 4.83 },
        { QStringLiteral("Time Zone"), QStringLiteral("Europe/Paris") },
        { QStringLiteral("Region"),
            QVariantMap {
                { QStringLiteral("Center"),
                    QVariantMap { { QStringLiteral("Latitude"), 45.76 }, { QStringLiteral("Longitude"), 4.83 } } },
                { QStringLiteral("Radius"), 30.0 }, { QStringLiteral("Identifier"), QStringLiteral("r1") } } },
    };
    QMLocation* location = QMLocation::locationFromEntryFileLocation(values, store.mainContext());
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->managedObjectContext(), &store.mainContext());
    EXPECT_EQ(location->placeName(), QStringLiteral("Café"));
    EXPECT_EQ(location->localityName(), QStringLiteral("Lyon"));
    EXPECT_EQ(location->administrativeArea(), QStringLiteral("Rhône"));
    EXPECT_EQ(location->country(), QStringLiteral("France"));
    EXPECT_EQ(location->coordinate(), (QMLocationCoordinate2D { 45.76, 4.83 }));
    // The region keeps its own radius of 30 and its identifier; the 75 metres belong to the label
    // setter.
    EXPECT_EQ(location->region(), CLCircularRegion(45.76, 4.83, 30, QStringLiteral("r1")));
    EXPECT_TRUE(location->timeZoneName().isNull()); // only the fields above are taken
}

TEST_F(QMLocationTest, display_names)
{
    QMLocation* full = locationAt(12.345, -45.678);
    full->setPlaceName(QStringLiteral("Pier 39"));
    full->setLocalityName(QStringLiteral("San Francisco"));
    full->setAdministrativeArea(QStringLiteral("CA"));
    full->setCountry(QStringLiteral("United States"));
    EXPECT_EQ(full->displayName(), QStringLiteral("Pier 39"));
    // The place name is not part of the context string, and the stored "CA" is written out as
    // "California".
    EXPECT_EQ(full->contextString(), QStringLiteral("San Francisco, California, United States"));
    // The label goes before the place name, which is still set, and the address comes last, as the
    // final checks show.
    full->setUserLabel(QStringLiteral("Office"));
    EXPECT_EQ(full->displayName(), QStringLiteral("Office"));
    EXPECT_EQ(full->userLabelOrPlaceNameOrAddress(), QStringLiteral("Office"));

    QMLocation* bare = locationAt(-12.345, 45.678);
    // displayName() may be null. The variant below it falls back to the coordinates, so it suits
    // callers that must show some text.
    EXPECT_TRUE(bare->displayName().isNull());
    // The sign becomes a letter and the degrees are rounded to two decimals: -12.345 gives 12.35°S
    // and 45.678 gives 45.68°E.
    EXPECT_EQ(bare->displayNameOrGPSCoordinates(), QStringLiteral("12.35°S, 45.68°E"));
    EXPECT_EQ(bare->contextString(), QStringLiteral("12.35°S, 45.68°E"));
    EXPECT_TRUE(bare->placeNameOrAddress().isNull());
    bare->setAddress(QStringLiteral("1 Main St"));
    EXPECT_EQ(bare->placeNameOrAddress(), QStringLiteral("1 Main St"));
    EXPECT_EQ(bare->userLabelOrPlaceNameOrAddress(), QStringLiteral("1 Main St"));
}

} // namespace

namespace {

TEST_F(QMLocationTest, as_a_position_fix_it_keeps_its_altitude_when_it_has_one)
{
    QMLocation* flat = locationAt(1, 2);
    const QMLocationFix plain = flat->CLLocationObject();
    EXPECT_EQ(plain.coordinate, (QMLocationCoordinate2D { 1, 2 }));
    EXPECT_LT(plain.verticalAccuracy, 0); // no altitude measured
    flat->setAltitudeValue(120);
    const QMLocationFix high = flat->CLLocationObject();
    EXPECT_EQ(high.altitude, 120);
    // Zero marks the altitude as present and a negative accuracy marks it as absent, so a reader
    // has to check the sign before using the altitude.
    EXPECT_EQ(high.verticalAccuracy, 0);
}

} // namespace
