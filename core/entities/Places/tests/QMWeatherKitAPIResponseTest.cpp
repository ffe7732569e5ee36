// The weather service's reply read into a weather record: the condition
// table, units, defaults and the daily values.

#include "core/entities/Places/Weather/QMWeatherKitAPIResponse.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Weather/QMWeather.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The parse throws on malformed text, so a typo in a test's literal ends that test with an
// exception and never reaches the mapping as a half-read reply.
nlohmann::json json(const char* text)
{
    return nlohmann::json::parse(text);
}

// Members are destroyed in reverse order of declaration, so the kept record goes before the store.
// Keep the store declared first, or the record would outlive the model it came from.
class QMWeatherKitAPIResponseTest : public testing::Test {
protected:
    QMTestStore store; // the process-wide model the detached records come from

    // Each call replaces the kept record, so use the returned pointer only until the next call.
    // The cast yields null both when there is no record and when the object is of another class,
    // so tests check for null before reading fields.
    QMWeather* map(const nlohmann::json& reply)
    {
        kept = QMWeatherKitAPIResponse::weatherFromResponse(reply);
        return dynamic_cast<QMWeather*>(kept.get());
    }
    // Holds the latest result so that the plain pointer handed out by map() still points at
    // something after that call returns.
    QMDetachedObject kept;
};

TEST(QMWeatherKitAPIConditions, the_service_codes_map_to_stored_codes_and_descriptions)
{
    // Codes are written as literal text, not as constants, which pins what is stored: "Drizzle"
    // must give "fair". Descriptions are not just the service name split into words, as
    // "SunShowers" reads "Showers". The last three rows cover a lower-case name, an empty one and
    // an unlisted one, which end at "clear" with the text "Clear".
    const struct {
        const char* service;
        QString code;
        const char* description;
    } cases[] = {
        { "Blizzard", QStringLiteral("snow-wind"), "Blizzard" },
        { "BlowingDust", QStringLiteral("dust"), "Blowing Dust" },
        { "Drizzle", QStringLiteral("fair"), "Drizzle" },
        { "FreezingDrizzle", QStringLiteral("fair"), "Freezing Drizzle" },
        { "FreezingRain", QStringLiteral("rain"), "Freezing Rain" },
        { "Haze", QStringLiteral("hazy"), "Haze" },
        { "HeavySnow", QStringLiteral("snow"), "Heavy Snow" },
        { "Hot", QStringLiteral("sunny"), "Hot" },
        { "MostlyClear", QStringLiteral("clear"), "Mostly Clear" },
        { "MostlyCloudy", QStringLiteral("mostly-cloudy"), "Mostly Cloudy" },
        { "Smoky", QStringLiteral("smoke"), "Smoky" },
        { "StrongStorms", QStringLiteral("thunderstorm"), "Strong Storms" },
        { "SunFlurries", QStringLiteral("flurries"), "Flurries" },
        { "SunShowers", QStringLiteral("rain"), "Showers" },
        { "TropicalStorm", QStringLiteral("tropical-storm"), "Tropical Storm" },
        { "WintryMix", QStringLiteral("snow-wind"), "Wintry Mix" },
        { "clear", QStringLiteral("clear"), "Clear" },
        { "", QStringLiteral("clear"), "Clear" },
        { "Tornado", QStringLiteral("clear"), "Clear" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        const QMWeatherKitAPICondition condition
            = QMWeatherKitAPIResponse::conditionForCode(QString::fromLatin1(c.service));
        EXPECT_EQ(condition.code, c.code);
        EXPECT_EQ(condition.description, QString::fromLatin1(c.description));
    }
}

TEST(QMWeatherKitAPIConditions, moon_phase_names)
{
    // The service says "thirdQuarter" where the stored code says last quarter. The final row is a
    // name outside the eight phases, and it reads as a full moon, not as an empty code.
    const struct {
        const char* name;
        QString code;
    } cases[] = {
        { "new", QMMoonPhaseCodeNewMoon },
        { "waxingCrescent", QMMoonPhaseCodeWaxingCrescentMoon },
        { "firstQuarter", QMMoonPhaseCodeFirstQuarterMoon },
        { "waxingGibbous", QMMoonPhaseCodeWaxingGibbousMoon },
        { "full", QMMoonPhaseCodeFullMoon },
        { "waningGibbous", QMMoonPhaseCodeWaningGibbousMoon },
        { "thirdQuarter", QMMoonPhaseCodeLastQuarterMoon },
        { "waningCrescent", QMMoonPhaseCodeWaningCrescentMoon },
        { "blue", QMMoonPhaseCodeFullMoon },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMWeatherKitAPIResponse::moonPhaseCodeForPhaseName(QString::fromLatin1(c.name)), c.code) << c.name;
}

TEST_F(QMWeatherKitAPIResponseTest, a_full_reply_sets_every_field_in_this_system_s_units)
{
    // Two values need converting: humidity arrives as a fraction, so 0.63 becomes 63 percent, and
    // visibility arrives in metres, so 24135 becomes 24.135 km. Temperature, pressure and wind
    // pass through unchanged. The second day carries a different moon phase, so reading any day
    // but the first would fail the moon checks below.
    QMWeather* weather = map(json(R"({
        "currentWeather": {"temperature": 12.5, "conditionCode": "PartlyCloudy", "humidity": 0.63,
                           "pressure": 1013.2, "windSpeed": 17.3, "windDirection": 240, "visibility": 24135},
        "forecastDaily": {"days": [{"sunrise": "2024-05-01T04:01:00Z", "sunset": "2024-05-01T18:45:30Z",
                                    "moonPhase": "thirdQuarter"}, {"moonPhase": "new"}]}})"));
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->managedObjectContext(), nullptr) << "detached";
    EXPECT_EQ(weather->weatherServiceName(), QStringLiteral("WeatherKitAPI"));
    EXPECT_FLOAT_EQ(weather->temperatureCelsiusValue(), 12.5f);
    EXPECT_EQ(weather->weatherCode(), QMWeatherCodePartlyCloudy);
    EXPECT_EQ(weather->conditionsDescription(), QStringLiteral("Partly Cloudy"));
    EXPECT_FLOAT_EQ(weather->relativeHumidityValue(), 63.f);
    EXPECT_FLOAT_EQ(weather->pressureMBValue(), 1013.2f);
    EXPECT_FLOAT_EQ(weather->windSpeedKPHValue(), 17.3f);
    EXPECT_FLOAT_EQ(weather->windBearingValue(), 240.f);
    EXPECT_FLOAT_EQ(weather->visibilityKMValue(), 24.135f);
    // The reply carries no wind chill, and the field stays unset instead of becoming zero.
    EXPECT_FALSE(weather->windChillCelsius().has_value());
    EXPECT_EQ(weather->sunriseDate(), QDateTime::fromString(QStringLiteral("2024-05-01T04:01:00Z"), Qt::ISODate));
    EXPECT_EQ(weather->sunsetDate(), QDateTime::fromString(QStringLiteral("2024-05-01T18:45:30Z"), Qt::ISODate));
    EXPECT_EQ(weather->moonPhaseCode(), QMMoonPhaseCodeLastQuarterMoon);
    EXPECT_DOUBLE_EQ(weather->moonPhaseValue(), QMWeather::moonPhaseFraction(QStringLiteral("thirdQuarter")));
}

TEST_F(QMWeatherKitAPIResponseTest, a_bare_current_weather_takes_the_defaults)
{
    // Only the condition is given, so each other value checked here shows what an absent key
    // produces. Absent numbers become a default, while the sun and moon fields stay empty because
    // there is no daily forecast at all.
    QMWeather* weather = map(json(R"({"currentWeather": {"conditionCode": "Drizzle"}})"));
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->weatherCode(), QMWeatherCodeDrizzle);
    EXPECT_EQ(weather->conditionsDescription(), QStringLiteral("Drizzle"));
    EXPECT_FLOAT_EQ(weather->temperatureCelsiusValue(), 0.f);
    EXPECT_FLOAT_EQ(weather->relativeHumidityValue(), 0.f);
    // The default is applied in metres before the conversion: 1 m divided by 1000 gives 0.001 km.
    EXPECT_FLOAT_EQ(weather->visibilityKMValue(), 0.001f) << "no visibility reads 1 m";
    EXPECT_FALSE(weather->sunriseDate().isValid());
    EXPECT_FALSE(weather->sunsetDate().isValid());
    EXPECT_FALSE(weather->moonPhase().has_value());
    EXPECT_TRUE(weather->moonPhaseCode().isNull());
}

TEST_F(QMWeatherKitAPIResponseTest, daily_values_need_a_first_day_and_fall_back_to_now)
{
    // An empty list of days counts as no daily forecast, so nothing is filled in from the clock.
    QMWeather* empty = map(json(R"({"currentWeather": {}, "forecastDaily": {"days": []}})"));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->sunriseDate().isValid());
    EXPECT_FALSE(empty->moonPhase().has_value());

    // One second of slack keeps the comparisons below from failing if the mapped time loses its
    // fraction of a second.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // Here a first day exists, which switches on the fallbacks: the sunrise text cannot be read
    // and the sunset key is absent, yet both become the present time. Mapping this reply also
    // replaces the record behind the earlier pointer, which is not used again.
    QMWeather* odd = map(json(R"({"currentWeather": {"temperature": "hot"},
        "forecastDaily": {"days": [{"sunrise": "at dawn", "moonPhase": "blue"}]}})"));
    ASSERT_NE(odd, nullptr);
    EXPECT_FLOAT_EQ(odd->temperatureCelsiusValue(), 0.f) << "a non-number reads the default";
    EXPECT_GE(odd->sunriseDate(), before) << "an unreadable sunrise is the present instant";
    EXPECT_GE(odd->sunsetDate(), before);
    EXPECT_EQ(odd->moonPhaseCode(), QMMoonPhaseCodeFullMoon);
    EXPECT_DOUBLE_EQ(odd->moonPhaseValue(), 0.5);
}

TEST_F(QMWeatherKitAPIResponseTest, without_a_current_weather_object_there_is_no_weather)
{
    // The three replies have no such key, a key holding a number instead of an object, and an
    // error body. Each must give a null record, not one filled with defaults.
    for (const char* text : { R"({})", R"({"currentWeather": 3})", R"({"reason": "NOT_ENABLED"})" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(map(json(text)), nullptr);
    }
}

} // namespace
