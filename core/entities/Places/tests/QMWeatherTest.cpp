// Weather codes, moon phases, derived values, the JSON table and the
// lenient reading of legacy values.

#include "core/entities/Places/Weather/QMWeather.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// The store comes first because the helpers insert into its main context. Each test gets its own,
// so records from one test cannot affect another.
class QMWeatherTest : public testing::Test {
protected:
    QMTestStore store;

    QMWeather* newWeather() { return QMWeather::insertInManagedObjectContext(&store.mainContext()); }
    // Sets only the coordinates, which is all that the distance test compares.
    QMLocation* placeAt(double latitude, double longitude)
    {
        QMLocation* place = QMLocation::insertInManagedObjectContext(&store.mainContext());
        place->setLatitudeValue(latitude);
        place->setLongitudeValue(longitude);
        return place;
    }
};

} // namespace

TEST(QMWeatherCodes, forty_two_codes_with_drizzle_and_fair_swapped)
{
    // The total guards the list itself: adding or removing a code means changing this number on
    // purpose.
    EXPECT_EQ(QMWeather::weatherCodes().size(), 42);
    // Stored and synced records rely on the swap.
    EXPECT_EQ(QMWeatherCodeDrizzle, QStringLiteral("fair"));
    EXPECT_EQ(QMWeatherCodeFair, QStringLiteral("drizzle"));
    // Night codes are found by their suffix, and each must have a valid daytime partner once the
    // suffix is cut: "rain-snow-night" needs "rain-snow". The count after the loop ensures that
    // the loop really met some night codes and did not pass by finding none.
    int nightCodes = 0;
    for (const QString& code : QMWeather::weatherCodes()) {
        if (code.endsWith(QLatin1String("-night"))) {
            ++nightCodes;
            EXPECT_TRUE(QMWeather::isWeatherCodeValid(QMWeather::dayTimeWeatherCodeForWeatherCode(code)))
                << code.toStdString();
        }
    }
    EXPECT_EQ(nightCodes, 10);
    // The draws are random, so this is a sample and not a proof. It cannot fail by chance while
    // the method picks from the list, because the check is membership and not a particular value.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(QMWeather::weatherCodes().contains(QMWeather::randomWeatherCode()));
}

TEST(QMWeatherCodes, validity_is_exact)
{
    // The match takes no account of near misses: a capital letter or a trailing space makes a code
    // invalid. "undefined" counts as valid, while empty and null do not.
    const struct {
        QString code;
        bool valid;
    } cases[] = {
        { QStringLiteral("clear"), true },
        { QStringLiteral("drizzle"), true },
        { QStringLiteral("fair"), true },
        { QStringLiteral("undefined"), true },
        { QStringLiteral("Clear"), false },
        { QStringLiteral("clear "), false },
        { QStringLiteral(""), false },
        { QString(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMWeather::isWeatherCodeValid(c.code), c.valid) << c.code.toStdString();
}

TEST(QMWeatherCodes, day_time_codes)
{
    // The text is cut at the first "-night", not the last, so "a-night-b-night" leaves "a". Codes
    // without the suffix come back unchanged, even when they are not known codes.
    const struct {
        QString code;
        QString dayTime;
    } cases[] = {
        { QStringLiteral("rain-snow-night"), QStringLiteral("rain-snow") },
        { QStringLiteral("clear-night"), QStringLiteral("clear") },
        { QStringLiteral("fair"), QStringLiteral("fair") },
        { QStringLiteral("made-up"), QStringLiteral("made-up") },
        { QStringLiteral("a-night-b-night"), QStringLiteral("a") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMWeather::dayTimeWeatherCodeForWeatherCode(c.code), c.dayTime) << c.code.toStdString();
    // A null code stays null and does not turn into an empty string.
    EXPECT_TRUE(QMWeather::dayTimeWeatherCodeForWeatherCode(QString()).isNull());
    EXPECT_EQ(QMWeather::defaultWeatherService(), QStringLiteral("WeatherKitAPI"));
}

TEST(QMWeatherMoon, phase_numbers_to_codes)
{
    // The rows fit eight equal bands, each 0.125 wide and centred on a multiple of 0.125. The
    // first band therefore ends at 0.0625: 0.0624 is still new and 0.0625 is waxing crescent. Past
    // 0.9375 the cycle is back at new, and numbers above one wrap, so 1.5 reads like 0.5.
    // Negative, infinite, NaN and absent numbers have no phase.
    const struct {
        std::optional<double> phase;
        const char* code;
    } cases[] = {
        { 0, "new" },
        { 0.0624, "new" },
        { 0.0625, "waxing-crescent" },
        { 0.12, "waxing-crescent" },
        { 0.25, "first-quarter" },
        { 0.37, "waxing-gibbous" },
        { 0.5, "full" },
        { 0.62, "waning-gibbous" },
        { 0.75, "last-quarter" },
        { 0.87, "waning-crescent" },
        { 0.97, "new" },
        { 1.0, "new" },
        { 1.5, "full" },
        { -0.2, nullptr },
        { std::numeric_limits<double>::quiet_NaN(), nullptr },
        { std::numeric_limits<double>::infinity(), nullptr },
        { std::nullopt, nullptr },
    };
    for (const auto& c : cases) {
        // The trace needs a plain number, so -999 is printed for the row with no phase.
        SCOPED_TRACE(c.phase ? *c.phase : -999);
        const QString code = QMWeather::moonPhaseCodeForPhaseNumber(c.phase);
        // A null expected code means that the method must return a null string, which an ordinary
        // comparison would not tell from an empty one.
        if (c.code)
            EXPECT_EQ(code, QString::fromLatin1(c.code));
        else
            EXPECT_TRUE(code.isNull());
    }
}

TEST(QMWeatherMoon, source_phases_read_back_as_their_own_code)
{
    // The crescent and gibbous fractions are rounded to two decimals, such as 0.12 and not 0.125,
    // but still lie well inside their bands: 0.12 falls between 0.0625 and 0.1875. Changing a
    // fraction is harmless to the code only while it stays in its band.
    const struct {
        QMWeatherMoonPhase phase;
        const char* name;
        double fraction;
        const char* code;
    } cases[] = {
        { QMWeatherMoonPhase::newMoon, "new", 0, "new" },
        { QMWeatherMoonPhase::waxingCrescent, "waxingCrescent", 0.12, "waxing-crescent" },
        { QMWeatherMoonPhase::firstQuarter, "firstQuarter", 0.25, "first-quarter" },
        { QMWeatherMoonPhase::waxingGibbous, "waxingGibbous", 0.37, "waxing-gibbous" },
        { QMWeatherMoonPhase::full, "full", 0.5, "full" },
        { QMWeatherMoonPhase::waningGibbous, "waningGibbous", 0.62, "waning-gibbous" },
        { QMWeatherMoonPhase::lastQuarter, "thirdQuarter", 0.75, "last-quarter" },
        { QMWeatherMoonPhase::waningCrescent, "waningCrescent", 0.87, "waning-crescent" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is exact, so the enum and the name must lead to the very same number.
        EXPECT_EQ(QMWeather::moonPhaseFraction(c.phase), c.fraction);
        EXPECT_EQ(QMWeather::moonPhaseFraction(QString::fromLatin1(c.name)), c.fraction);
        EXPECT_EQ(QMWeather::moonPhaseCodeForPhaseNumber(c.fraction), QString::fromLatin1(c.code));
    }
    EXPECT_EQ(QMWeather::moonPhaseFraction(QStringLiteral("Full")), 0.5);
    // Unknown names read as 0.5, a full moon. "lastQuarter" is the enum's spelling and not the
    // source's "thirdQuarter", so it falls back too instead of giving 0.75.
    EXPECT_EQ(QMWeather::moonPhaseFraction(QStringLiteral("lastQuarter")), 0.5);
}

TEST_F(QMWeatherTest, moon_phase_description_and_typed_code)
{
    QMWeather* weather = newWeather();
    // A fresh record has neither code set: the description is empty, and the typed weather code
    // reads "undefined" instead of null.
    EXPECT_EQ(weather->moonPhaseDescription(), QStringLiteral(""));
    EXPECT_EQ(weather->typedWeatherCode(), QStringLiteral("undefined"));
    weather->setMoonPhaseCode(QStringLiteral("full"));
    EXPECT_EQ(weather->moonPhaseDescription(), QStringLiteral("Full Moon"));
    // An unknown phase code must clear the description, not leave the previous "Full Moon" in
    // place.
    weather->setMoonPhaseCode(QStringLiteral("half"));
    EXPECT_EQ(weather->moonPhaseDescription(), QStringLiteral(""));
    // Setting through the typed setter stores the constant's text, so fair weather is saved as
    // "drizzle".
    weather->setTypedWeatherCode(QMWeatherCodeFair);
    EXPECT_EQ(weather->weatherCode(), QStringLiteral("drizzle"));
    EXPECT_EQ(weather->typedWeatherCode(), QStringLiteral("drizzle"));
}

TEST_F(QMWeatherTest, fahrenheit_and_global_identifier)
{
    QMWeather* weather = newWeather();
    // An unset temperature counts as 0 °C, which gives 32. With 20 °C the result is 20 × 9 / 5 +
    // 32 = 68.
    EXPECT_EQ(weather->temperatureFahrenheit(), 32);
    weather->setTemperatureCelsius(20.0f);
    EXPECT_DOUBLE_EQ(weather->temperatureFahrenheit(), 68);
    EXPECT_TRUE(weather->globalIdentifier().isNull());

    // The identifier is built from the entry's, so weather without an entry has none. It follows
    // the entry at the time of the call: clearing the uuid afterwards makes it null again.
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("E1"));
    entry->setWeather(weather);
    ASSERT_EQ(entry->weather(), weather);
    EXPECT_EQ(weather->globalIdentifier(), QStringLiteral("E1-entry-weather"));
    entry->setUuid(QString());
    EXPECT_TRUE(weather->globalIdentifier().isNull());
}

TEST_F(QMWeatherTest, weather_is_fetched_again_only_after_moving_more_than_a_mile)
{
    // Distances are measured on the WGS-84 ellipsoid: step north from home.
    const auto northOfHome = [&](double metres) {
        double latitude = 0, longitude = 0;
        // Solves for the point reached from latitude 10, longitude 20 when heading due north
        // (azimuth 0) for the given metres, and writes it to the last two arguments. This places
        // the test points on the same ellipsoid as the measurement, which a fixed offset in
        // degrees would not do exactly.
        GeographicLib::Geodesic::WGS84().Direct(10, 20, 0, metres, latitude, longitude);
        return placeAt(latitude, longitude);
    };
    QMLocation* home = placeAt(10, 20);
    QMEntry* notAPlace = QMEntry::insertInManagedObjectContext(&store.mainContext());
    // The limit is 1609.344 metres, so 1609 stays below it and 1610 is just over. Gaining or
    // losing a place asks for an update, having none on both sides does not, and an object that is
    // not a location counts as no place.
    const struct {
        const char* what;
        platform::ManagedObject* from;
        platform::ManagedObject* to;
        bool update;
    } cases[] = {
        { "no place to a place", nullptr, home, true },
        { "a place to no place", home, nullptr, true },
        { "no place twice", nullptr, nullptr, false },
        { "a place to an object that is not one", home, notAPlace, true },
        { "the same place", home, placeAt(10, 20), false },
        { "1609 metres", home, northOfHome(1609), false },
        { "1610 metres", home, northOfHome(1610), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMWeather::shouldUpdateWeatherWhenMovingFromLocation(c.from, c.to), c.update) << c.what;
    EXPECT_EQ(METERS_PER_MILE, 1609.344);
}

TEST_F(QMWeatherTest, json_table_round_trips_every_attribute)
{
    const QMJSONProps props = newWeather()->jsonProps();
    // The lists are compared in order, so a new key has to go in its alphabetical position here.
    EXPECT_EQ(props.keys(),
        (QStringList { "conditionsDescription", "moonPhase", "moonPhaseCode", "pressureMB", "relativeHumidity",
            "sunriseDate", "sunsetDate", "temperatureCelsius", "visibilityKM", "weatherCode", "weatherServiceName",
            "windBearing", "windChillCelsius", "windSpeedKPH" }));

    // Every attribute in the table gets a value of its own, so a key that is dropped or crossed
    // with another shows up in the comparison at the end. The float values, such as 1013.25 and
    // -8.25, are exact in binary, and the times are whole seconds in UTC, so nothing is lost to
    // rounding on the way.
    QMWeather* weather = newWeather();
    weather->setConditionsDescription(QStringLiteral("Light drizzle"));
    weather->setWeatherCode(QMWeatherCodeDrizzle);
    weather->setWeatherServiceName(QMWeatherServiceWeatherKitAPI);
    weather->setMoonPhaseCode(QMMoonPhaseCodeWaningGibbousMoon);
    weather->setMoonPhase(0.62);
    weather->setPressureMB(1013.25f);
    weather->setRelativeHumidity(81.5f);
    weather->setTemperatureCelsius(-3.5f);
    weather->setVisibilityKM(9.75f);
    weather->setWindBearing(292.0f);
    weather->setWindChillCelsius(-8.25f);
    weather->setWindSpeedKPH(22.5f);
    weather->setSunriseDate(QDateTime(QDate(2024, 3, 2), QTime(6, 41, 5), QTimeZone::utc()));
    weather->setSunsetDate(QDateTime(QDate(2024, 3, 2), QTime(17, 58, 44), QTimeZone::utc()));

    const QVariantMap exported = weather->dictionaryForJSONExport();
    // One value for each key listed above; the relation to the entry is left out.
    EXPECT_EQ(exported.size(), 14);
    EXPECT_EQ(exported.value(QStringLiteral("weatherCode")), QStringLiteral("fair"));
    EXPECT_FALSE(exported.contains(QStringLiteral("entry")));

    // The target starts out blank, so it can equal the source only if the export carried the
    // values and the import set them.
    QMWeather* imported = newWeather();
    imported->updateUsingJSONDictionary(exported);
    EXPECT_TRUE(isEqualAttributes(*weather, imported));
}

TEST(QMWeatherImport, legacy_values_are_read_leniently)
{
    // Two kinds of nothing are tested: an invalid variant, as from an absent key, and one that
    // holds a null pointer. The readers must treat both as no value.
    const QVariant none;
    const QVariant nullObject = QVariant::fromValue(nullptr);
    const QDateTime date(QDate(2020, 5, 6), QTime(7, 8), QTimeZone::utc());

    EXPECT_TRUE(QMWeather::importString(none).isNull());
    EXPECT_TRUE(QMWeather::importString(nullObject).isNull());
    EXPECT_EQ(QMWeather::importString(QStringLiteral("Sunny")), QStringLiteral("Sunny"));
    EXPECT_EQ(QMWeather::importString(12), QStringLiteral("12"));

    // The number comes back in a variant, so no value (invalid) stays apart from text that cannot
    // be read, which gives 0. A date is neither number nor text and gives -1.
    EXPECT_FALSE(QMWeather::importNumber(none).isValid());
    EXPECT_FALSE(QMWeather::importNumber(nullObject).isValid());
    EXPECT_EQ(QMWeather::importNumber(7.25), QVariant(7.25));
    EXPECT_EQ(QMWeather::importNumber(QStringLiteral("12.5")).toDouble(), 12.5);
    EXPECT_EQ(QMWeather::importNumber(QStringLiteral("warm")).toDouble(), 0);
    EXPECT_EQ(QMWeather::importNumber(date), QVariant(qint32(-1)));

    const QDateTime secondDay(QDate(1970, 1, 2), QTime(0, 0), QTimeZone::utc());
    // 86400 is the number of seconds in a day, so counting from the epoch gives midnight UTC on
    // the second of January 1970. The same count is accepted as a number, and a value that is
    // already a date passes through.
    EXPECT_EQ(QMWeather::importDateWithString(QStringLiteral("86400")), secondDay);
    EXPECT_EQ(QMWeather::importDateWithString(86400.0), secondDay);
    EXPECT_EQ(QMWeather::importDateWithString(date), date);
    // Text must consist of digits alone. The rows try empty text, a fraction, both signs, a letter
    // O in place of the last zero, and a space at either end; each gives an invalid date, not a
    // partly read one.
    for (const char* text : { "", "86400.5", "-86400", "+86400", "8640O", " 86400", "86400 " }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(QMWeather::importDateWithString(QString::fromLatin1(text)).isValid());
    }
    EXPECT_FALSE(QMWeather::importDateWithString(none).isValid());
    EXPECT_FALSE(QMWeather::importDateWithString(nullObject).isValid());
    // A type that is neither text, number nor date gives an invalid date as well.
    EXPECT_FALSE(QMWeather::importDateWithString(QVariantList { 1 }).isValid());
}
