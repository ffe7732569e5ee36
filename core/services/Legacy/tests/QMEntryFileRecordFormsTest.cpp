// The stored dictionary forms of the four legacy entry sub-records, pinned
// case by case: what each record reads from a dictionary, and the exact
// dictionary (keys, value types and values) it writes back. Entry files and
// peers depend on these forms, so any change to how a record converts must
// keep every row.

#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/services/Legacy/QMEntryFileRecords.h"
#include "core/services/Legacy/QMEntryFileWeather.h"

#include <QDataStream>
#include <QIODevice>

using namespace legacytest;

namespace {

// The dictionary as typed bytes: equal bytes mean equal keys, equal value
// types (an int is no double, a local date no UTC one) and equal values.
QByteArray recordFormBytes(const QVariantMap& map)
{
    // Comparing the maps with == would be too lenient: QVariant treats an int 15 and a double 15.0
    // as equal, and a null string equals an empty one. The stream writes the type of each value
    // and marks null strings apart. QVariantMap is sorted by key, so the order in which a test
    // lists the keys has no effect.
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << map;
    return data;
}

// A macro, so that a failure is reported at the line of the calling test. `actual` and `expected`
// are evaluated a second time when a mismatch is printed, so pass expressions without side
// effects.
#define EXPECT_SAME_FORM(actual, expected, label)                                                                      \
    EXPECT_EQ(recordFormBytes(actual), recordFormBytes(expected))                                                      \
        << (label) << "\n written: " << QDebug::toString(actual).toStdString()                                         \
        << "\n expected: " << QDebug::toString(expected).toStdString()

QDateTime recordFormLocal(int year, int month, int day, int hour, int minute, int second, int ms)
{
    // The offset is in seconds, 7200 being two hours east of UTC: 03:04:05 here is 01:04:05 in
    // UTC.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone(7200));
}

// The creator keeps its date with the UTC time spec, which its stored
// form carries.
QDateTime recordFormUtcSpec(int year, int month, int day, int hour, int minute, int second)
{
    // The stream writes the time spec along with the date. A date from utc() names the same
    // instant but need not give the same bytes, so the two helpers can't be swapped in the
    // expected rows.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TEST(QMEntryFileRecordForms, music_reads_and_writes_its_stored_form)
{
    // Each row is taken through both directions: `stored` is parsed and compared with `read`, then
    // the parsed record is written and compared with `written`. In the second row the year 1999 is
    // a number where text is expected; it is dropped and not turned into "1999".
    const struct {
        const char* label;
        QVariantMap stored;
        QMEntryFileMusic read;
        QVariantMap written;
    } cases[] = {
        { "every field", { { "Artist", "Band" }, { "Album", "Record" }, { "Album Year", "1999" }, { "Track", "Song" } },
            { "Band", "Record", "1999", "Song" },
            { { "Artist", "Band" }, { "Album", "Record" }, { "Album Year", "1999" }, { "Track", "Song" } } },
        { "mistyped and unknown values are dropped",
            { { "Artist", QByteArray("Band") }, { "Album Year", 1999 }, { "Track", "Song" }, { "Genre", "Jazz" } },
            { QString(), QString(), QString(), "Song" }, { { "Track", "Song" } } },
        { "an empty text is kept", { { "Artist", "" }, { "Album", "A" } }, { "", "A", QString(), QString() },
            { { "Artist", "" }, { "Album", "A" } } },
        { "nothing", {}, {}, {} },
    };
    for (const auto& c : cases) {
        const QMEntryFileMusic music = QMEntryFileMusic::fromPropertyList(c.stored);
        EXPECT_EQ(music, c.read) << c.label;
        // QString's == takes null and empty as equal, so the comparison above can't tell a missing
        // artist from an empty one. The difference decides whether the key is written back.
        EXPECT_EQ(music.artist.isNull(), c.read.artist.isNull()) << c.label;
        // Null fields must leave no key at all; an empty string written for them would fail here.
        EXPECT_SAME_FORM(music.propertyList(), c.written, c.label);
    }
}

TEST(QMEntryFileRecordForms, creator_reads_and_writes_its_stored_form)
{
    QMCreator full;
    full.OSAgent = QStringLiteral("Linux/6.1");
    full.deviceAgent = QStringLiteral("PC/Desk");
    full.hostName = QStringLiteral("desk");
    full.softwareAgent = QStringLiteral("Quillmark/2.0");
    full.setGenerationDate(utc(2014, 1, 2, 3, 4, 5));
    // The host name is empty but not null, matching the row whose stored "Host Name" is "". The OS
    // agent stays null because that row stores a number there.
    QMCreator dateless;
    dateless.hostName = QStringLiteral("");
    dateless.softwareAgent = QStringLiteral("Quillmark/2.0");
    // Expected for the row stored at 03:04:05.250 with a two-hour offset: less the offset and the
    // fraction, that is 01:04:05 UTC.
    QMCreator shifted;
    shifted.setGenerationDate(utc(2014, 1, 2, 1, 4, 5));

    // The first row stores 03:04:05.999 and expects 03:04:05, so fractions are cut off and not
    // rounded up. A date given as text is not parsed; it leaves the creator without a date.
    const struct {
        const char* label;
        QVariantMap stored;
        QMCreator read;
        QVariantMap written;
    } cases[] = {
        { "every field, the date to whole seconds",
            { { "OS Agent", "Linux/6.1" }, { "Device Agent", "PC/Desk" }, { "Host Name", "desk" },
                { "Software Agent", "Quillmark/2.0" }, { "Generation Date", utc(2014, 1, 2, 3, 4, 5, 999) } },
            full,
            { { "OS Agent", "Linux/6.1" }, { "Device Agent", "PC/Desk" }, { "Host Name", "desk" },
                { "Software Agent", "Quillmark/2.0" },
                { "Generation Date", recordFormUtcSpec(2014, 1, 2, 3, 4, 5) } } },
        { "mistyped values are dropped, an empty text kept",
            { { "OS Agent", 10 }, { "Host Name", "" }, { "Software Agent", "Quillmark/2.0" },
                { "Generation Date", "2014-01-02" }, { "Other", "x" } },
            dateless, { { "Host Name", "" }, { "Software Agent", "Quillmark/2.0" } } },
        { "a date with an offset is written in UTC",
            { { "Generation Date", recordFormLocal(2014, 1, 2, 3, 4, 5, 250) } }, shifted,
            { { "Generation Date", recordFormUtcSpec(2014, 1, 2, 1, 4, 5) } } },
        { "nothing", {}, QMCreator(), {} },
    };
    for (const auto& c : cases) {
        const QMCreator creator = QMCreatorFromPropertyList(c.stored);
        EXPECT_EQ(creator, c.read) << c.label;
        // As with music, null and empty need a check of their own, here on one field that is
        // missing in some rows and one that is empty in the second.
        EXPECT_EQ(creator.OSAgent.isNull(), c.read.OSAgent.isNull()) << c.label;
        EXPECT_EQ(creator.hostName.isNull(), c.read.hostName.isNull()) << c.label;
        EXPECT_SAME_FORM(QMCreatorPropertyList(creator), c.written, c.label);
    }
}

TEST(QMEntryFileRecordForms, weather_reads_and_writes_its_stored_form)
{
    // The numbers are deliberately of different types: int, double, qlonglong, unsigned, float and
    // even bool. The record has to hold them as they came, since converting them all to double
    // would change the written form.
    const QVariantMap full {
        { "Celsius", "21" },
        { "Fahrenheit", "69.8" },
        { "Description", "Sunny" },
        { "IconName", "sunny.png" },
        { "Relative Humidity", 40 },
        { "Pressure MB", 1013.5 },
        { "Wind Speed KPH", qlonglong(12) },
        { "Wind Bearing", 270u },
        { "Wind Chill Celsius", -3.25f },
        { "Visibility KM", true },
        { "Sunrise Date", utc(2014, 6, 1, 5, 1, 2) },
        { "Sunset Date", utc(2014, 6, 1, 21, 30, 0) },
        { "Service", "Older Service" },
    };
    // The temperatures are text fields, so the number 21 is dropped, while the humidity is a
    // number field, so the text "40" is dropped. Locations are more lenient and do read numbers
    // from text.
    QVariantMap mistyped {
        { "Celsius", 21 },
        { "Fahrenheit", QByteArray("69.8") },
        { "Description", "" },
        { "Relative Humidity", "40" },
        { "Pressure MB", QVariantMap() },
        { "Sunrise Date", "05:01" },
        { "Sunset Date", 1400000000 },
        { "Service", "Older Service" },
        { "Unknown", "x" },
    };
    const QVariantMap mistypedWritten { { "Description", "" }, { "Service", "Older Service" } };
    // The sunrise loses its 700 ms. The sunset is 23:30:00.001 with a two-hour offset, which
    // becomes 21:30:00 UTC.
    QVariantMap fractional { { "Sunrise Date", utc(2014, 6, 1, 5, 1, 2, 700) },
        { "Sunset Date", recordFormLocal(2014, 6, 1, 23, 30, 0, 1) } };
    // Weather dates are expected in the form utc() gives, whereas the creator's date is expected
    // with the plain UTC time spec.
    const QVariantMap fractionalWritten { { "Sunrise Date", utc(2014, 6, 1, 5, 1, 2) },
        { "Sunset Date", utc(2014, 6, 1, 21, 30, 0) } };

    const struct {
        const char* label;
        QVariantMap stored;
        QVariantMap written;
    } cases[] = {
        { "every field, numbers of every kind kept as they are", full, full },
        { "mistyped and unknown values are dropped, an empty text kept", mistyped, mistypedWritten },
        { "dates to whole seconds in UTC", fractional, fractionalWritten },
        { "nothing", {}, {} },
    };
    // Both directions are checked at once here: a value lost in reading and a value lost in
    // writing look the same in this loop. The field checks below tell them apart.
    for (const auto& c : cases) {
        const QMEntryFileWeather weather = QMEntryFileWeather::fromPropertyList(c.stored);
        EXPECT_SAME_FORM(weather.propertyList(), c.written, c.label);
    }

    // A round trip would also succeed if two keys were swapped consistently in reading and
    // writing, so the fields are checked by name as well.
    const QMEntryFileWeather read = QMEntryFileWeather::fromPropertyList(full);
    EXPECT_EQ(read.temperatureCelsius, QStringLiteral("21"));
    EXPECT_EQ(read.temperatureFahrenheit, QStringLiteral("69.8"));
    EXPECT_EQ(read.conditionsDescription, QStringLiteral("Sunny"));
    EXPECT_EQ(read.iconName, QStringLiteral("sunny.png"));
    // The code isn't stored under a key of its own; it is derived from the icon name "sunny.png".
    EXPECT_EQ(read.code(), QStringLiteral("sunny"));
    // The type is compared, not the value, because a converted number would still compare equal.
    EXPECT_EQ(read.relativeHumidity.metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(read.windSpeedKPH.metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(read.windChillCelsius.metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(read.visibilityKM.metaType(), QMetaType::fromType<bool>());
    EXPECT_EQ(read.pressureMB.toDouble(), 1013.5);
    EXPECT_EQ(read.sunsetDate(), utc(2014, 6, 1, 21, 30, 0));
    EXPECT_EQ(read.service, QStringLiteral("Older Service"));

    // The dropped temperature is null, while the description, stored as "", must be non-null. That
    // is why only the description is written back.
    const QMEntryFileWeather dropped = QMEntryFileWeather::fromPropertyList(mistyped);
    EXPECT_TRUE(dropped.temperatureCelsius.isNull());
    EXPECT_FALSE(dropped.conditionsDescription.isNull());
    EXPECT_FALSE(dropped.relativeHumidity.isValid());
    EXPECT_FALSE(dropped.sunriseDate().isValid());
    // The stored sunset is the number 1400000000; it isn't taken as a count of seconds, so no date
    // results.
    EXPECT_FALSE(dropped.sunsetDate().isValid());
}

// A location with every field, as stored.
QVariantMap recordFormFullLocation()
{
    // The region carries its own center, independent of the latitude and longitude of the place,
    // though the values here are the same.
    const QVariantMap region { { "Center", QVariantMap { { "Latitude", 47.5 }, { "Longitude", 15.25 } } },
        { "Radius", 100.0 } };
    return { { "Place Name", "Square" }, { "Locality", "Graz" }, { "Administrative Area", "Styria" },
        { "Country", "Austria" }, { "Latitude", 47.5 }, { "Longitude", 15.25 }, { "Foursquare ID", "4b1" },
        { "Region", region } };
}

TEST(QMEntryFileRecordForms, location_reads_and_writes_its_stored_form)
{
    const QVariantMap full = recordFormFullLocation();
    // Mixes text and integers where coordinates are doubles. It also holds two empty texts that
    // fare differently: the empty place name is left out of the written form, the empty Foursquare
    // ID is kept.
    const QVariantMap textual { { "Place Name", "" }, { "Country", 7 }, { "Latitude", "47.5" }, { "Longitude", 15 },
        { "Foursquare ID", "" },
        { "Region",
            QVariantMap { { "Center", QVariantMap { { "Latitude", "1.5" }, { "Longitude", 2 } } }, { "Radius", "30" },
                { "Identifier", "home" } } } };
    // The integer 15 comes back as the double 15.0 and the text "47.5" as the double 47.5; the
    // typed comparison would reject an int here. The region's "Identifier" is read but not
    // written.
    const QVariantMap textualWritten { { "Latitude", 47.5 }, { "Longitude", 15.0 }, { "Foursquare ID", "" },
        { "Region",
            QVariantMap {
                { "Center", QVariantMap { { "Latitude", 1.5 }, { "Longitude", 2.0 } } }, { "Radius", 30.0 } } } };
    // "north" can't be read as a number, so there is no latitude, but the Boolean true counts as
    // 1. The region has a center and no radius, which makes the whole region none.
    const QVariantMap partial { { "Latitude", "north" }, { "Longitude", true }, { "Locality", "Graz" },
        { "Region", QVariantMap { { "Center", QVariantMap { { "Latitude", 1.5 }, { "Longitude", 2.5 } } } } } };
    const QVariantMap partialWritten { { "Locality", "Graz" }, { "Longitude", 1.0 } };

    const struct {
        const char* label;
        QVariantMap stored;
        QVariantMap written;
    } cases[] = {
        { "every field", full, full },
        { "numbers from text, empty names left out, the region without its identifier", textual, textualWritten },
        { "unreadable numbers and a region without radius are none", partial, partialWritten },
        { "an unknown key alone", { { "Other", "x" } }, {} },
    };
    for (const auto& c : cases) {
        const std::optional<QMEntryFileLocation> location = QMEntryFileLocation::fromPropertyList(c.stored);
        // A dictionary holding only an unknown key still gives a location, one that writes an
        // empty dictionary. Only the empty dictionary, checked at the end of the test, gives no
        // location.
        ASSERT_TRUE(location.has_value()) << c.label;
        EXPECT_SAME_FORM(QMEntryFileLocationPropertyList(*location), c.written, c.label);
    }

    const std::optional<QMEntryFileLocation> read = QMEntryFileLocation::fromPropertyList(textual);
    // Covers both optionals that the lines below dereference, so the test stops here if either is
    // empty.
    ASSERT_TRUE(read && read->region);
    EXPECT_TRUE(read->placeName.isEmpty());
    EXPECT_TRUE(read->country.isNull()) << "a number is no country";
    EXPECT_EQ(read->latitude, 47.5);
    EXPECT_EQ(*read->region, CLCircularRegion(1.5, 2, 30, QStringLiteral("home")));
    // The identifier is checked on the record itself, since the written form no longer shows it.
    EXPECT_EQ(read->region->identifier(), QStringLiteral("home"));

    // Losing the latitude and the region doesn't lose the location: the locality and the longitude
    // are still usable.
    const std::optional<QMEntryFileLocation> unread = QMEntryFileLocation::fromPropertyList(partial);
    ASSERT_TRUE(unread.has_value());
    EXPECT_FALSE(unread->latitude.has_value());
    EXPECT_FALSE(unread->region.has_value());

    // Neither an empty dictionary nor an absent one may give a location with no fields, which
    // would look like a place that was set.
    EXPECT_FALSE(QMEntryFileLocation::fromPropertyList(QVariantMap()).has_value()) << "an empty dictionary is none";
    EXPECT_FALSE(QMEntryFileLocation::fromPropertyList(std::nullopt).has_value());
}

TEST(QMEntryFileRecordForms, location_travels_as_the_archive_of_its_form)
{
    // The transformer works on shared mapped objects, so the plain location value is wrapped in
    // its mapped class for this test.
    auto mapped = std::make_shared<QMEntryFileLocationMapped>();
    mapped->location = *QMEntryFileLocation::fromPropertyList(recordFormFullLocation());
    const QMMappedToDataTransformer transformer(
        QMMappedClassOf<QMEntryFileLocationMapped>(QStringLiteral("QMEntryFileLocation")));

    const QVariant data = transformer.transformedObject(QMMappedVariant(mapped));
    // Reads the archive as a bare dictionary, without building a location from it. This checks the
    // archived keys and types directly; a round trip alone would miss a change made alike in both
    // directions.
    const std::optional<QVariantMap> archived = QMMappedToDataTransformer::dictFromData(data.toByteArray());
    ASSERT_TRUE(archived.has_value());
    EXPECT_SAME_FORM(*archived, recordFormFullLocation(), "archived");

    const std::shared_ptr<QMMapped> back = QMMappedFromVariant(transformer.reverseTransformedObject(data));
    // Without this check the cast below would dereference a null pointer when the data can't be
    // read back.
    ASSERT_TRUE(back);
    // The static cast is valid because the transformer was created for this very mapped class;
    // with another class it would be undefined.
    EXPECT_SAME_FORM(static_cast<const QMEntryFileLocationMapped&>(*back).location.propertyList(),
        recordFormFullLocation(), "read back");
}

} // namespace
