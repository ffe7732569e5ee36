// Locations as text: components from specific to general, the GPS
// fallback, address and locality strings.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/QMEntryFileLocation.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <gtest/gtest.h>

namespace {

// Gives each test its own store and a formatter with default settings, so a setting changed in one
// test does not reach the next.
class QMLocationFormatterTest : public ::testing::Test {
protected:
    // Inserts a location with the given attributes, keyed by attribute name. The default
    // coordinate is the one behind the expected "37.77°N, 122.42°W"; pass std::nullopt for a
    // location that has no coordinate either.
    QMLocation* location(std::initializer_list<std::pair<const char*, const char*>> names,
        std::optional<QMLocationCoordinate2D> at = QMLocationCoordinate2D { 37.7749, -122.4194 })
    {
        QMLocation* made = QMLocation::insertInManagedObjectContext(&store.mainContext());
        if (at) {
            made->setLatitudeValue(at->latitude);
            made->setLongitudeValue(at->longitude);
        }
        // Values are read as UTF-8, so names with accents keep their letters. Attributes that are
        // not listed stay unset.
        for (const auto& [key, value] : names)
            made->setValueForKey(QString::fromLatin1(key), QString::fromUtf8(value));
        return made;
    }

    QMTestStore store;
    QMLocationFormatter formatter;
};

TEST_F(QMLocationFormatterTest, components_run_from_specific_to_general)
{
    // The most specific name goes to local and the more general ones to context. In the first row
    // "Pier 39" is local, and the rest follows with CA written out. A user label takes the place
    // name's position and does not push it down: "Pier 39" is missing from the third row's
    // context. Where no name is left for the context, the coordinate stands in, as in the postcode
    // rows.
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> names;
        const char* local;
        const char* context;
    } cases[] = {
        { { { "placeName", "Pier 39" }, { "localityName", "San Francisco" }, { "administrativeArea", "CA" },
              { "country", "USA" } },
            "Pier 39", "San Francisco, California, USA" },
        { { { "address", "1 Main St" }, { "localityName", "Springfield" } }, "1 Main St", "Springfield" },
        { { { "userLabel", "Home" }, { "placeName", "Pier 39" }, { "localityName", "San Francisco" } }, "Home",
            "San Francisco" },
        // A postcode alone is no name while there is another.
        { { { "placeName", "94133" }, { "localityName", "San Francisco" } }, "San Francisco", "37.77°N, 122.42°W" },
        { { { "placeName", "94133" } }, "94133", "37.77°N, 122.42°W" },
        // Each level speaks for itself, even when two levels share a name.
        { { { "localityName", "Berlin" }, { "administrativeArea", "Berlin" }, { "country", "Germany" } }, "Berlin",
            "Berlin, Germany" },
        { {}, "37.77°N, 122.42°W", "37.77°N, 122.42°W" },
    };
    for (const auto& c : cases) {
        QMLocation* made = location(c.names);
        EXPECT_EQ(formatter.localLocationStringForLocation(made), QString::fromUtf8(c.local));
        EXPECT_EQ(formatter.contextStringForLocation(made), QString::fromUtf8(c.context));
    }
    // A separate formatter, so the fixture's one keeps its defaults. With coordinates excluded and
    // no names there is nothing to show, and the result is a null string, not just an empty one.
    QMLocationFormatter names;
    names.setShouldExcludeCoordinates(true);
    EXPECT_TRUE(names.localLocationStringForLocation(location({})).isNull());
}

// The address string starts with the address, or with the place name if there is no address; it
// never shows both here. The coordinate fallback differs from the GPS text above: the expected
// string has six significant digits, so 122.4194 becomes 122.419 while 37.7749 stays whole.
TEST_F(QMLocationFormatterTest, address_and_locality_strings)
{
    QMLocation* full = location({ { "address", "1 Main St" }, { "placeName", "Shop" }, { "localityName", "Town" },
        { "administrativeArea", "State" }, { "country", "Land" } });
    EXPECT_EQ(formatter.addressStringForLocation(full), QStringLiteral("1 Main St, Town, State, Land"));
    EXPECT_EQ(formatter.localityStringForLocation(full), QStringLiteral("Town, State"));

    QMLocation* noAddress = location({ { "placeName", "Shop" }, { "country", "Land" } });
    EXPECT_EQ(formatter.addressStringForLocation(noAddress), QStringLiteral("Shop, Land"));
    // A country is not part of the locality string, so a location with just a place name and a
    // country gives empty text.
    EXPECT_EQ(formatter.localityStringForLocation(noAddress), QStringLiteral(""));

    // Without names the coordinate as it is stored.
    EXPECT_EQ(formatter.addressStringForLocation(location({})), QStringLiteral("37.7749° N, 122.419° W"));
    // With neither names nor a coordinate the result is empty but not null. isEmpty() holds for
    // both kinds of string, hence the second check.
    const QString none = formatter.addressStringForLocation(location({}, std::nullopt));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());
}

} // namespace

namespace {

// One row of a list case. A null member means that the attribute is left unset, which is not the
// same as setting an empty text.
struct Place {
    const char* place;
    const char* locality;
    const char* area;
    const char* country;
};

class QMLocationFormatterListTest : public QMLocationFormatterTest {
protected:
    // Inserts one location per row, in the order given; the order matters because the summaries
    // name the places in list order. All of them get the same coordinate, so names alone tell them
    // apart.
    QList<QMLocation*> places(std::initializer_list<Place> list)
    {
        QList<QMLocation*> made;
        for (const Place& p : list) {
            QMLocation* one = QMLocation::insertInManagedObjectContext(&store.mainContext());
            one->setLatitudeValue(10);
            one->setLongitudeValue(20);
            const std::pair<QString, const char*> names[] = {
                { QStringLiteral("placeName"), p.place },
                { QStringLiteral("localityName"), p.locality },
                { QStringLiteral("administrativeArea"), p.area },
                { QStringLiteral("country"), p.country },
            };
            for (const auto& [key, value] : names) {
                // QString::fromUtf8 turns a null pointer into a null string, so without this check
                // the attribute would be set explicitly instead of being left alone.
                if (value)
                    one->setValueForKey(key, QString::fromUtf8(value));
            }
            made.append(one);
        }
        return made;
    }
};

TEST_F(QMLocationFormatterListTest, lists_are_summarised_where_their_places_still_agree)
{
    // The summary begins at a level whose more general levels all agree. Lyon and Villeurbanne
    // share Rhône and France, so both cities are listed; Lyon, Nice and Brest lie in different
    // regions, so the cities are dropped and the regions are listed. Place names are stricter and
    // appear only when all are the same: "Cafe" and "Bar" in Lyon leave "Lyon" first. Three names
    // are written out, while five become the first one and a count, "France + 4 others".
    const struct {
        const char* label;
        std::initializer_list<Place> places;
        const char* components; // joined by "|"
    } cases[] = {
        { "three cities in three regions of one country",
            { { nullptr, "Lyon", "Rhône", "France" }, { nullptr, "Nice", "Var", "France" },
                { nullptr, "Brest", "Finistère", "France" } },
            "Rhône, Var, and Finistère|France" },
        { "five countries",
            { { nullptr, nullptr, nullptr, "France" }, { nullptr, nullptr, nullptr, "Spain" },
                { nullptr, nullptr, nullptr, "Italy" }, { nullptr, nullptr, nullptr, "Peru" },
                { nullptr, nullptr, nullptr, "Chad" } },
            "France + 4 others" },
        { "two countries name no region",
            { { "Cafe", "Lyon", "Rhône", "France" }, { "Bar", "Bern", "Bern", "Switzerland" } },
            "France and Switzerland" },
        { "two cities of one region",
            { { "A", "Lyon", "Rhône", "France" }, { "B", "Villeurbanne", "Rhône", "France" } },
            "Lyon and Villeurbanne|Rhône|France" },
        { "one shared place name", { { "Cafe", "Lyon", "Rhône", "France" }, { "Cafe", "Lyon", "Rhône", "France" } },
            "Cafe|Lyon|Rhône|France" },
        { "two place names in one city",
            { { "Cafe", "Lyon", "Rhône", "France" }, { "Bar", "Lyon", "Rhône", "France" } }, "Lyon|Rhône|France" },
        { "a state code of the United States is written out", { { nullptr, "Fresno", "CA", "United States" } },
            "Fresno|California|United States" },
        { "and of USA", { { nullptr, nullptr, "NY", "USA" } }, "New York|USA" },
        { "a state code elsewhere stays", { { nullptr, nullptr, "CA", "Canada" } }, "CA|Canada" },
        { "a street number is dropped", { { "221", "London", nullptr, nullptr } }, "London" },
        { "unless it is all there is", { { "221", nullptr, nullptr, nullptr } }, "221" },
        { "none", {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // No name contains the separator "|", so the joined text also shows where one component
        // ends. A comma would not, because "Rhône, Var, and Finistère" is a single component.
        const QStringList components = formatter.locationComponentsForLocations(places(c.places));
        EXPECT_EQ(components.join(QLatin1Char('|')), QString::fromUtf8(c.components));
    }
}

TEST_F(QMLocationFormatterListTest, list_texts_and_component_limit)
{
    // These give the components "Lyon and Villeurbanne", "Rhône" and "France". The local text is
    // the first, the context is the rest, and the other two texts join all three with different
    // separators.
    const QList<QMLocation*> two
        = places({ { "A", "Lyon", "Rhône", "France" }, { "B", "Villeurbanne", "Rhône", "France" } });
    EXPECT_EQ(formatter.localLocationStringForLocations(two), QStringLiteral("Lyon and Villeurbanne"));
    EXPECT_EQ(formatter.contextStringForLocations(two), QStringLiteral("Rhône, France"));
    EXPECT_EQ(formatter.locationStringForLocations(two), QStringLiteral("Lyon and Villeurbanne, Rhône, France"));
    EXPECT_EQ(formatter.stringForLocationArray(two), QStringLiteral("Lyon and Villeurbanne · Rhône · France"));
    // The generic entry point accepts a list as well as a single location, and must give the same
    // text as the direct call.
    EXPECT_EQ(formatter.stringForObjectValue(two), formatter.stringForLocationArray(two));

    // The limit counts from the specific end, so the country is dropped. The two cities count as
    // one component.
    formatter.setMaxComponentCount(2);
    EXPECT_EQ(formatter.locationStringForLocations(two), QStringLiteral("Lyon and Villeurbanne, Rhône"));
    formatter.setMaxComponentCount(0);

    // An empty list gives empty, non-null text, unlike a single nameless location with coordinates
    // excluded, which gives null.
    EXPECT_EQ(formatter.localLocationStringForLocations({}), QStringLiteral(""));
    EXPECT_FALSE(formatter.localLocationStringForLocations({}).isNull());
}

TEST_F(QMLocationFormatterListTest, user_labels_name_single_places_unless_ignored)
{
    // "Rue 1" contains a number but is not just a number, so it is kept as a place name, unlike
    // "221" in the cases above.
    QList<QMLocation*> home = places({ { "Rue 1", "Lyon", nullptr, nullptr } });
    home.first()->setUserLabel(QStringLiteral("Home"));
    EXPECT_EQ(formatter.localLocationStringForLocations(home), QStringLiteral("Home"));
    // The label is still stored; the formatter passes over it and falls back to the place name.
    formatter.setIgnoreUserLabel(true);
    EXPECT_EQ(formatter.localLocationStringForLocations(home), QStringLiteral("Rue 1"));
}

// Two texts are joined by "and" without a comma; from three on there is also a comma before the
// "and". An empty list gives empty text.
TEST(QMLocationFormatterText, english_lists)
{
    const struct {
        QStringList texts;
        const char* expected;
    } cases[] = {
        { {}, "" },
        { { "A" }, "A" },
        { { "A", "B" }, "A and B" },
        { { "A", "B", "C" }, "A, B, and C" },
        { { "A", "B", "C", "D" }, "A, B, C, and D" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMLocationFormatter::commaSeparatedStringForArray(c.texts), QString::fromUtf8(c.expected));
}

TEST(QMLocationFormatterText, gps_text_hemispheres)
{
    // The sign picks the letter and the number is written without it, to two decimals: -33.8688
    // becomes 33.87°S, and -42.5 is padded to 42.50°W. Zero counts as north and east.
    const struct {
        double latitude;
        double longitude;
        const char* expected;
    } cases[] = {
        { 25.004, -42.5, "25.00°N, 42.50°W" },
        { -33.8688, 151.2093, "33.87°S, 151.21°E" },
        { 0, 0, "0.00°N, 0.00°E" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMLocationFormatter::gpsStringForCoordinate(c.latitude, c.longitude), QString::fromUtf8(c.expected));
}

// Placemarks are summarised like lists of locations, with a water level between the name and the
// region.
TEST(QMLocationFormatterText, placemarks_cascade_with_water_and_name)
{
    QMPlacemark lake;
    lake.name = QStringLiteral("Boat");
    lake.inlandWater = QStringLiteral("Lake Geneva");
    lake.country = QStringLiteral("Switzerland");
    // A copy of lake with a region added. The region that lake lacks is no disagreement, so the
    // one known value, "Vaud", is shown for both.
    QMPlacemark shore = lake;
    shore.administrativeArea = QStringLiteral("Vaud");
    QMLocationFormatter formatter;
    EXPECT_EQ(QMLocationFormatter::locationComponentsForPlacemarks({ lake, shore }),
        QStringList({ QStringLiteral("Boat"), QStringLiteral("Lake Geneva"), QStringLiteral("Vaud"),
            QStringLiteral("Switzerland") }));
    // With a name present the water belongs to the context; it does not compete with the name for
    // the local text.
    EXPECT_EQ(formatter.localLocationStringForPlacemarks({ lake }), QStringLiteral("Boat"));
    EXPECT_EQ(formatter.contextStringForPlacemarks({ lake }), QStringLiteral("Lake Geneva, Switzerland"));
    // Only the country differs. Name and water still agree, yet both are dropped, because nothing
    // below a disagreeing level is shown.
    QMPlacemark other = lake;
    other.country = QStringLiteral("France");
    EXPECT_EQ(formatter.locationStringForPlacemarks({ lake, other }), QStringLiteral("Switzerland and France"));
    // No GPS fallback for placemarks.
    EXPECT_EQ(formatter.locationStringForPlacemarks({ QMPlacemark {} }), QStringLiteral(""));
}

// The legacy record is a plain value and the function is static, so this needs neither a store nor
// a formatter.
TEST(QMLocationFormatterText, legacy_entry_file_locations)
{
    QMEntryFileLocation named;
    named.placeName = QStringLiteral("Cafe");
    named.administrativeArea = QStringLiteral("CA");
    named.country = QStringLiteral("USA");
    // No state expansion for the legacy record.
    EXPECT_EQ(QMLocationFormatter::stringForEntryFileLocationObject(named), QStringLiteral("Cafe, CA, USA"));
    // The coordinate is used because there are no names. Its numbers are not padded to two
    // decimals as in the GPS text: -1.5 becomes "1.5° S".
    QMEntryFileLocation bare;
    bare.latitude = -1.5;
    // A longitude of 0 is a real value and prints as "0° E". It must not be taken for a missing
    // one, which the reset below stands for.
    bare.longitude = 0;
    EXPECT_EQ(QMLocationFormatter::stringForEntryFileLocationObject(bare), QStringLiteral("1.5° S, 0° E"));
    // Half a coordinate is no coordinate: with the longitude unset the latitude is not printed
    // either.
    bare.longitude.reset();
    EXPECT_EQ(QMLocationFormatter::stringForEntryFileLocationObject(bare), QStringLiteral(""));
}

// The caller picks the address parts by a bit mask, and the chosen parts keep a fixed order
// whatever the mask is.
TEST_F(QMLocationFormatterTest, address_parts_by_component_bits)
{
    QMLocation* full = location({ { "address", "1 Main St" }, { "placeName", "Shop" }, { "localityName", "Town" },
        { "administrativeArea", "TX" }, { "country", "United States" } });
    // The rows can be read against each other. 25 is 9 plus 16, and the extra bit adds "Texas"; 9
    // and 40 share the bit 8, and "Town" is the part both results have. "TX" is written out in the
    // second row although that mask does not bring the country into the text. A mask of 0 gives
    // empty text.
    const struct {
        std::uint32_t components;
        const char* expected;
    } cases[] = {
        { 9, "Shop, Town" },
        { 25, "Shop, Town, Texas" },
        { 40, "Town, United States" },
        { 2 | 4, "Shop, 1 Main St" },
        { 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatter.addressStringForLocation(full, c.components), QString::fromUtf8(c.expected))
            << c.components;
    // The place-name bit needs a place name.
    QMLocation* unnamed = location({ { "localityName", "Town" } });
    // The same mask gave "Shop, Town" above. A requested part without a value is skipped together
    // with its separator, so no comma is left in front.
    EXPECT_EQ(formatter.addressStringForLocation(unnamed, 9), QStringLiteral("Town"));
    // These two take no mask. The first gives the same text as mask 9, and the second also writes
    // the state out.
    EXPECT_EQ(formatter.placeStringForLocation(full), QStringLiteral("Shop, Town"));
    EXPECT_EQ(formatter.localityStringForLocation(full), QStringLiteral("Town, Texas"));
}

TEST_F(QMLocationFormatterTest, object_values_and_check_ins)
{
    // A single location passed as an object value gives its local and context parts in one text.
    QMLocation* made = location({ { "localityName", "Town" }, { "country", "Land" } });
    EXPECT_EQ(formatter.stringForObjectValue(made), QStringLiteral("Town, Land"));
    // Without names the coordinate appears once, although the local and the context text would
    // each fall back to it.
    EXPECT_EQ(formatter.locationStringForLocation(location({})), QStringLiteral("37.77°N, 122.42°W"));
    // A managed object of another entity, to show that the formatters check the type. The answer
    // is a null string, which callers can tell from a location with empty text.
    QMEntry* notALocation = QMEntry::insertInManagedObjectContext(&store.mainContext());
    EXPECT_TRUE(formatter.stringForObjectValue(notALocation).isNull());

    // The check-in formatter gives the same text for a location and refuses other objects in the
    // same way.
    QMCheckInFormatter checkIn;
    EXPECT_EQ(checkIn.checkInStringFromLocation(made), QStringLiteral("Town, Land"));
    EXPECT_TRUE(checkIn.stringForObjectValue(notALocation).isNull());
    QString error;
    // Turning text back into a location is refused: the result is false and the reason is written
    // through the pointer. The message is compared in full, so a change of its wording has to be
    // made here too.
    EXPECT_FALSE(QMCheckInFormatter::getObjectValueForString(QStringLiteral("Town"), &error));
    EXPECT_EQ(error, QStringLiteral("QMCheckInFormatter does not support reverse conversion at this time"));
}

} // namespace
