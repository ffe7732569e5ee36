// The sub-records of legacy entry files: the icon-name tables of the
// weather record, each record's dictionary form in both directions, the
// old venue form of locations and the creator of this computer.

#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/services/Legacy/QMEntryFileRecords.h"
#include "core/services/Legacy/QMEntryFileWeather.h"

using namespace legacytest;

namespace {

TEST(QMEntryFileWeather, icon_names_and_codes_convert_through_one_table)
{
    // An icon the table doesn't know gives "undefined", the same code as "na.png". A null name
    // isn't an unknown icon and gives a null code.
    const struct {
        QString icon;
        QString code;
    } toCode[] = {
        { "pcloudy.png", "partly-cloudy" },
        { "clearn.png", "clear-night" },
        { "tstormn.png", "thunderstorm-night" },
        { "na.png", "undefined" },
        { "meteor.png", "undefined" },
        { QString(), QString() },
    };
    for (const auto& c : toCode)
        EXPECT_EQ(QMWeatherConvertIconNameToCode(c.icon), c.code) << c.icon.toStdString();
    // The row above passes for an empty result too, since QString's == doesn't separate null from
    // empty; this line does.
    EXPECT_TRUE(QMWeatherConvertIconNameToCode(QString()).isNull());

    // The two directions are not inverses. "partly-cloudy-night" and "partly-cloudy" both give
    // "pcloudy.png", which reads back as "partly-cloudy", so the night is lost. An unknown code
    // gives "na.png".
    const struct {
        QString code;
        QString icon;
    } toIcon[] = {
        { "partly-cloudy-night", "pcloudy.png" },
        { "partly-cloudy", "pcloudy.png" },
        { "rain-snow", "rainandsnown.png" },
        { "drizzle", "fdrizzle.png" },
        { "meteor", "na.png" },
    };
    for (const auto& c : toIcon)
        EXPECT_EQ(QMWeatherConvertCodeToIconName(c.code), c.icon) << c.code.toStdString();
    EXPECT_TRUE(QMWeatherConvertCodeToIconName(QString()).isNull());

    QMEntryFileWeather weather;
    // The code is held only as its icon name, so setting it goes through the table and reading it
    // goes back. "snow-wind" survives because "snoww.png" leads back to the same code.
    weather.setCode(QStringLiteral("snow-wind"));
    EXPECT_EQ(weather.iconName, QStringLiteral("snoww.png"));
    EXPECT_EQ(weather.code(), QStringLiteral("snow-wind"));
}

TEST(QMEntryFileWeather, retired_services_icons_map_onto_the_table)
{
    // Names are not carried over even when they look current: "pcloudy.png" from the older service
    // becomes "fair.png", although the table above knows "pcloudy.png" as partly cloudy. Running a
    // current icon through this mapping would therefore change it. An unknown name ends at
    // "clear.png", not at "na.png".
    const struct {
        QString older;
        QString icon;
    } older[] = {
        { "am_showshowers.png", "snowshowers.png" },
        { "pcloudy.png", "fair.png" },
        { "pcloudyrwn.png", "cloudyn.png" },
        { "blowingsnow.png", "snoww.png" },
        { "meteor.png", "clear.png" },
    };
    for (const auto& c : older) {
        EXPECT_EQ(QMEntryFileWeather::HAMmappedIconName(c.older), c.icon) << c.older.toStdString();
        // Guards the link between the two tables: an icon renamed in one but not the other would
        // turn up here as "undefined".
        EXPECT_NE(QMWeatherConvertIconNameToCode(c.icon), QStringLiteral("undefined"))
            << "every result is a known icon";
    }
    // These identifiers resemble the weather codes but have a mapping of their own.
    // "partly-cloudy-night" gives "cloudyn.png" here, while the code of the same spelling gives
    // "pcloudy.png" above. An unknown identifier again gives "clear.png".
    const struct {
        QString identifier;
        QString icon;
    } forecast[] = {
        { "partly-cloudy-night", "cloudyn.png" },
        { "clear-day", "clear.png" },
        { "sleet", "sleet.png" },
        { "hurricane", "clear.png" },
    };
    for (const auto& c : forecast)
        EXPECT_EQ(QMEntryFileWeather::forecastIOMappedIconName(c.identifier), c.icon) << c.identifier.toStdString();
}

TEST(QMEntryFileWeather, reads_typed_values_and_writes_back_what_it_holds)
{
    const QVariantMap source {
        { "Celsius", "21" },
        { "Fahrenheit", "69.8" },
        { "Description", "Sunny" },
        { "IconName", "sunny.png" },
        { "Relative Humidity", 40 },
        { "Pressure MB", 1013.5 },
        { "Wind Bearing", "north" }, // no number: left out
        { "Sunrise Date", utc(2014, 6, 1, 5, 1, 2, 700) },
        { "Service", "Older Service" },
    };
    const QMEntryFileWeather weather = QMEntryFileWeather::fromPropertyList(source);
    EXPECT_EQ(weather.temperatureCelsius, QStringLiteral("21"));
    EXPECT_EQ(weather.pressureMB.toDouble(), 1013.5);
    // An invalid QVariant stands for "no value"; a bearing of 0 would be a real direction.
    EXPECT_FALSE(weather.windBearing.isValid());
    EXPECT_EQ(weather.sunriseDate(), utc(2014, 6, 1, 5, 1, 2)) << "whole seconds";
    EXPECT_EQ(weather.code(), QStringLiteral("sunny"));

    // The expected form is the source with two changes: the bearing that is no number goes, and
    // the sunrise loses its 700 ms.
    QVariantMap expected = source;
    expected.remove(QStringLiteral("Wind Bearing"));
    expected.insert(QStringLiteral("Sunrise Date"), utc(2014, 6, 1, 5, 1, 2));
    EXPECT_EQ(weather.propertyList(), expected);
    // Once the first reading has dropped and trimmed values, another write and read must change
    // nothing more.
    EXPECT_EQ(QMEntryFileWeather::fromPropertyList(weather.propertyList()), weather) << "a copy is equal";
}

TEST(QMEntryFileLocation, reads_numbers_from_text_and_the_old_venue_form)
{
    // The venue sits in a nested dictionary whose ID key is spelled "FourSquare ID", unlike the
    // "Foursquare ID" of the newer form. The outer place name is empty, leaving room for the
    // venue's name.
    QVariantMap values { { "Place Name", "" }, { "Locality", "Graz" }, { "Latitude", "47.5" }, { "Longitude", 15.4 },
        { "FourSquareLocation", QVariantMap { { "Name", "Cafe" }, { "FourSquare ID", "4b1" } } } };
    // The migration works on the dictionary and runs before parsing; the record then reads the
    // venue's values from the newer keys.
    std::optional<QMEntryFileLocation> location
        = QMEntryFileLocation::fromPropertyList(QMMigrateLegacyLocationDict(values));
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->placeName, QStringLiteral("Cafe"));
    EXPECT_EQ(location->foursquareID, QStringLiteral("4b1"));
    EXPECT_EQ(location->latitude, 47.5);
    EXPECT_EQ(location->longitude, 15.4);

    // A file with its own Foursquare ID keeps its names.
    values.insert(QStringLiteral("Foursquare ID"), QStringLiteral("own"));
    // The nested venue is still in `values`, so the second pass shows that "Cafe" and "4b1" don't
    // replace the file's own values.
    values.insert(QStringLiteral("Place Name"), QStringLiteral("Square"));
    location = QMEntryFileLocation::fromPropertyList(QMMigrateLegacyLocationDict(values));
    EXPECT_EQ(location->placeName, QStringLiteral("Square"));
    EXPECT_EQ(location->foursquareID, QStringLiteral("own"));

    // Sets a latitude without a longitude and a region with a null identifier; the region has to
    // survive the round trip on its own center and radius.
    QMEntryFileLocation empty;
    empty.placeName = QStringLiteral("");
    empty.latitude = 1.5;
    empty.region = CLCircularRegion(1.5, 2.5, 100, QString());
    const QVariantMap written = QMEntryFileLocationPropertyList(empty);
    EXPECT_FALSE(written.contains(QStringLiteral("Place Name"))) << "an empty name is none";
    EXPECT_EQ(written.value(QStringLiteral("Region")).toMap().value(QStringLiteral("Radius")).toDouble(), 100);
    std::optional<QMEntryFileLocation> back = QMEntryFileLocation::fromPropertyList(written);
    ASSERT_TRUE(back && back->region);
    EXPECT_EQ(back->region->longitude(), 2.5);
}

TEST(QMEntryFileRecords, music_and_creator_round_trip_and_drop_mistyped_values)
{
    const QVariantMap music { { "Artist", "Band" }, { "Album", "Record" }, { "Album Year", "1999" }, { "Track", 7 } };
    const QMEntryFileMusic read = QMEntryFileMusic::fromPropertyList(music);
    EXPECT_EQ(read.albumYear, QStringLiteral("1999"));
    EXPECT_TRUE(read.track.isNull()) << "a number is no track name";
    // The number under "Track" is already gone after the first reading, so the second reading
    // gives an equal record.
    EXPECT_EQ(QMEntryFileMusic::fromPropertyList(read.propertyList()), read);

    const QVariantMap creator { { "OS Agent", "Mac OS X/10.9" }, { "Device Agent", "Macintosh/MacBookPro11,1" },
        { "Host Name", "desk" }, { "Generation Date", utc(2014, 1, 2, 3, 4, 5, 999) } };
    const QMCreator made = QMCreatorFromPropertyList(creator);
    EXPECT_EQ(made.generationDate(), utc(2014, 1, 2, 3, 4, 5));
    EXPECT_TRUE(made.softwareAgent.isNull());
    // Holds only because the first reading cut the date to whole seconds; a creator that kept the
    // 999 ms would differ from its re-read copy.
    EXPECT_EQ(QMCreatorFromPropertyList(QMCreatorPropertyList(made)), made);

    // These values depend on the computer that runs the test, so only their shape is checked: the
    // "PC/" prefix, and a slash in the OS agent.
    const QMCreator current = QMCurrentCreator();
    EXPECT_TRUE(current.deviceAgent.startsWith(QStringLiteral("PC/"))) << "the model may be unreadable";
    EXPECT_TRUE(current.OSAgent.contains(QLatin1Char('/')));
    // The stored form has whole seconds only. With milliseconds left in, a new creator would no
    // longer equal itself after a save and a read.
    EXPECT_EQ(current.generationDate().time().msec(), 0);
}

} // namespace
