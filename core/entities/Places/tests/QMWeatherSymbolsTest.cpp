// Legacy icon names read into today's codes, the symbol and icon of a code,
// and weather read from a legacy entry file.

#include "core/entities/Places/Weather/QMWeather.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TEST(QMWeatherSymbols, icon_names_normalise_in_order_valid_code_table_stripped_clear)
{
    // The order of the steps decides several rows. "fair.png" must meet the table first and give
    // "drizzle"; stripping the suffix first would give "fair", itself a valid code.
    // "snow-night.png" is not in the table, so its stripped form is used. "partly-cloudy-day" is a
    // table name, but with ".png" added it is not, and the stripped text is no valid code either,
    // so it ends at "clear". "Sunny.png" ends there too, because case matters.
    const struct {
        QString name;
        QString code;
    } cases[] = {
        { QStringLiteral("pcloudyn.png"), QStringLiteral("cloudy-night") },
        { QStringLiteral("partly-cloudy-day"), QStringLiteral("partly-cloudy") },
        { QStringLiteral("partly-cloudy-day.png"), QStringLiteral("clear") },
        { QStringLiteral("clear"), QStringLiteral("clear") },
        { QStringLiteral("snow-night.png"), QStringLiteral("snow-night") },
        { QStringLiteral("Sunny.png"), QStringLiteral("clear") },
        { QStringLiteral(""), QStringLiteral("clear") },
        { QString(), QStringLiteral("clear") },
        { QStringLiteral("no-such-weather"), QStringLiteral("clear") },
        { QStringLiteral("na.png"), QStringLiteral("undefined") },
        // The retired services' drizzle and fair follow the swapped constants.
        { QStringLiteral("fair.png"), QStringLiteral("drizzle") },
        { QStringLiteral("fairw.png"), QStringLiteral("drizzle") },
        { QStringLiteral("fdrizzle.png"), QStringLiteral("fair") },
        { QStringLiteral("am_showshowers.png"), QStringLiteral("snow-showers") },
        { QStringLiteral("raintosnow.png"), QStringLiteral("snow-showers") },
        { QStringLiteral("raintosnown.png"), QStringLiteral("rain-snow") },
        { QStringLiteral("drizzle.png"), QStringLiteral("rain") },
        { QStringLiteral("tstormswn.png"), QStringLiteral("thunderstorm-night") },
    };
    for (const auto& c : cases) {
        // The trace names the failing row; a null name and an empty one both print as nothing.
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QMWeather::normalizedWeatherCodeForIconName(c.name, QStringLiteral("any service")), c.code);
    }
}

// Some names carry a ".png" suffix and others do not, and the lookup takes them exactly as
// written. Changing a spelling here tests a different key, since old records hold these very
// strings.
TEST(QMWeatherSymbols, the_retired_table_holds_128_names_that_all_map_to_valid_codes)
{
    // Every name the retired services used, as the files named them.
    const QStringList names = {
        "clear.png",
        "clearw.png",
        "sunny.png",
        "sunnyw.png",
        "clear-day",
        "clearn.png",
        "clearwn.png",
        "fairn.png",
        "fairwn.png",
        "sunnyn.png",
        "sunnywn.png",
        "clear-night",
        "am_pcloudy.png",
        "am_pcloudyr.png",
        "cloudy.png",
        "cloudyw.png",
        "cloudy",
        "cloudyn.png",
        "cloudywn.png",
        "pcloudyn.png",
        "pcloudyrn.png",
        "pcloudyrwn.png",
        "pcloudysfn.png",
        "pcloudysfwn.png",
        "pcloudysn.png",
        "pcloudyswn.png",
        "pcloudytn.png",
        "pcloudytwn.png",
        "pcloudywn.png",
        "partly-cloudy-night",
        "dust.png",
        "fair.png",
        "fairw.png",
        "fdrizzle.png",
        "flurries.png",
        "flurriesw.png",
        "fog.png",
        "fog",
        "fogn.png",
        "freezingrain.png",
        "hazy.png",
        "hazyn.png",
        "mcloudy.png",
        "mcloudyr.png",
        "mcloudyrw.png",
        "mcloudys.png",
        "mcloudysfw.png",
        "mcloudysw.png",
        "mcloudyt.png",
        "mcloudytw.png",
        "mcloudyw.png",
        "mcloudyn.png",
        "mcloudyrn.png",
        "mcloudyrwn.png",
        "mcloudysfn.png",
        "mcloudysfwn.png",
        "mcloudysn.png",
        "mcloudyswn.png",
        "mcloudytwn.png",
        "mcloudywn.png",
        "pcloudy.png",
        "pcloudyr.png",
        "pcloudyrw.png",
        "pcloudys.png",
        "pcloudysf.png",
        "pcloudysfw.png",
        "pcloudysw.png",
        "pcloudyt.png",
        "pcloudytw.png",
        "pcloudyw.png",
        "pm_pcloudy.png",
        "pm_pcloudyr.png",
        "partly-cloudy-day",
        "drizzle.png",
        "drizzlef.png",
        "rain.png",
        "rain",
        "raintosnown.png",
        "rainandsnown.png",
        "drizzlen.png",
        "fdrizzlen.png",
        "freezingrainn.png",
        "pm_showers.png",
        "rainn.png",
        "showersn.png",
        "rainw.png",
        "am_showers.png",
        "showers.png",
        "showersw.png",
        "sleet.png",
        "sleet",
        "sleetn.png",
        "rainandsnow.png",
        "sleetsnow.png",
        "smoke.png",
        "blizzard.png",
        "snow.png",
        "snoww.png",
        "snow",
        "blizzardn.png",
        "flurriesn.png",
        "flurrieswn.png",
        "snown.png",
        "snowwn.png",
        "wintrymixn.png",
        "am_showshowers.png",
        "pm_snowshowers.png",
        "raintosnow.png",
        "snowshowers.png",
        "snowshowersw.png",
        "snowshowerswn.png",
        "snowtorain.png",
        "snowtorainn.png",
        "wintrymix.png",
        "blowingsnow.png",
        "am_tstorm.png",
        "chancetstorm.png",
        "tstorm.png",
        "tstormsw.png",
        "tstormw.png",
        "chancetstormn.png",
        "pm_tstorm.png",
        "tstormn.png",
        "tstormswn.png",
        "tstormwn.png",
        "wind.png",
        "wind",
        "na.png",
    };
    // This counts the list above, so a name dropped or added by accident is noticed before the
    // lookups begin.
    ASSERT_EQ(names.size(), 128);
    for (const QString& name : names) {
        // The lookup returns an optional, so an unknown name is told apart from one that maps to
        // "undefined", as "na.png" does. The assertion after it must come before the value is
        // read.
        const std::optional<QMWeatherCode> code = QMWeather::weatherCodeForDeprecatedWeatherServiceIconName(name);
        ASSERT_TRUE(code.has_value()) << name.toStdString();
        EXPECT_TRUE(QMWeather::isWeatherCodeValid(*code) || *code == QMWeatherCodeUndefined) << name.toStdString();
    }
    // The table itself has no fallback: a name in other case, or a null one, finds nothing. The
    // step to "clear" belongs to the normalising method.
    EXPECT_FALSE(QMWeather::weatherCodeForDeprecatedWeatherServiceIconName(QStringLiteral("CLEAR.png")));
    EXPECT_FALSE(QMWeather::weatherCodeForDeprecatedWeatherServiceIconName(QString()));
}

TEST(QMWeatherSymbols, symbol_names_follow_the_code_constants)
{
    // The symbol follows the meaning of the constant, not its stored text: the drizzle constant
    // holds "fair" and must still show a drizzling cloud. "undefined" and the wrongly cased "Rain"
    // both get the plain sun, the same symbol as fair weather.
    const struct {
        QString code;
        QString symbol;
    } cases[] = {
        { QMWeatherCodeDrizzle, QStringLiteral("cloud.drizzle") }, // stored "fair"
        { QMWeatherCodeFair, QStringLiteral("sun.min") }, // stored "drizzle"
        { QStringLiteral("hazy-night"), QStringLiteral("sun.haze") },
        { QStringLiteral("rain-night"), QStringLiteral("cloud.moon.rain") },
        { QStringLiteral("snow-wind"), QStringLiteral("wind.snow") },
        { QStringLiteral("thunderstorm-night"), QStringLiteral("cloud.moon.bolt") },
        { QStringLiteral("undefined"), QStringLiteral("sun.min") },
        { QStringLiteral("Rain"), QStringLiteral("sun.min") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMWeather::sfSymbolNameForWeatherCode(c.code), c.symbol) << c.code.toStdString();
}

// The records need a model and a context to be inserted into, so the store is built anew for each
// test and shared by the records that test makes.
class QMWeatherIconTest : public testing::Test {
protected:
    QMTestStore store;
    // The code is stored as given, with no normalising here, so a test can put a legacy file name
    // or an empty string in the record and see how the getters read it.
    QMWeather* weatherWithCode(const QString& code)
    {
        QMWeather* weather = QMWeather::insertInManagedObjectContext(&store.mainContext());
        weather->setWeatherCode(code);
        return weather;
    }
};

TEST_F(QMWeatherIconTest, every_code_has_an_icon_resource)
{
    for (const QMWeatherCode& code : QMWeather::weatherCodes()) {
        // QImage is null when a file is absent or cannot be decoded, so this catches a code added
        // without its picture as well as a broken picture. The path is built from the code itself,
        // including the night codes and "undefined".
        const QImage icon(QMWeather::iconResourcePathForImageName(code));
        EXPECT_FALSE(icon.isNull()) << code.toStdString();
    }
}

TEST_F(QMWeatherIconTest, image_name_icon_and_base64_follow_the_normalised_code)
{
    // The record keeps the old file name, and the image name is worked out on reading:
    // "pcloudyn.png" gives "cloudy-night". The icon and the base64 text depend on that result.
    QMWeather* legacy = weatherWithCode(QStringLiteral("pcloudyn.png"));
    EXPECT_EQ(legacy->imageName(), QStringLiteral("cloudy-night"));
    EXPECT_FALSE(legacy->iconImage().isNull());
    const QByteArray png = QByteArray::fromBase64(legacy->base64IconPNG().toLatin1());
    // The four bytes compared are the start of the PNG signature. The hex escape ends at the P,
    // which is not a hex digit, so the literal is read as intended.
    EXPECT_TRUE(png.startsWith("\x89PNG")) << "base64 of PNG bytes";
    // The text must be one unbroken line, without the wrapping some base64 encoders add.
    EXPECT_FALSE(legacy->base64IconPNG().contains(QLatin1Char('\n')));

    // An empty code is treated differently here than by the normalising method, which would turn
    // it into "clear". The image name, icon and base64 text are all null, so no picture is shown,
    // while the symbol name still falls back to the plain sun.
    QMWeather* empty = weatherWithCode(QStringLiteral(""));
    EXPECT_TRUE(empty->imageName().isNull());
    EXPECT_TRUE(empty->iconImage().isNull());
    EXPECT_TRUE(empty->base64IconPNG().isNull());
    EXPECT_EQ(empty->sfSymbolName(), QStringLiteral("sun.min"));
}

TEST_F(QMWeatherIconTest, legacy_weather_takes_the_normalised_icon_and_the_text_temperature)
{
    // Temperature comes as text. "21.5" is parsed, "warm" is present but unreadable and gives 0,
    // and an absent "Celsius" leaves the field unset. A Fahrenheit value alone is not converted.
    // The expected temperature is optional so that 0 and unset stay distinct.
    const struct {
        const char* what;
        QVariantMap values;
        QString code;
        std::optional<float> celsius;
    } cases[] = {
        { "decimal text", { { "IconName", "fdrizzle.png" }, { "Celsius", "21.5" }, { "Service", "Old" } },
            QStringLiteral("fair"), 21.5f },
        { "words", { { "IconName", "na.png" }, { "Celsius", "warm" } }, QStringLiteral("undefined"), 0.f },
        { "no temperature", { { "IconName", "partly-cloudy-day" }, { "Fahrenheit", "70" } },
            QStringLiteral("partly-cloudy"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMWeather* weather = QMWeather::weatherForEntryFileWeather(c.values, store.mainContext());
        ASSERT_NE(weather, nullptr);
        EXPECT_EQ(weather->weatherCode(), c.code);
        EXPECT_EQ(weather->temperatureCelsius(), c.celsius);
        // Rows without a "Service" key yield a null string from the map, and QString compares null
        // and empty as equal, so this holds whether the record keeps one or the other.
        EXPECT_EQ(weather->weatherServiceName(), c.values.value("Service").toString());
        EXPECT_FALSE(weather->moonPhaseCode().size()) << "moon values stay empty";
    }
    // Numbers are given partly as numbers and partly as text, as with the visibility, and both
    // must be read. The sunrise is a count of seconds since the epoch. The sunset is left out on
    // purpose of the check below, where it must stay invalid.
    QVariantMap full { { "IconName", "rain" }, { "Description", "Showers" }, { "Pressure MB", 1012.5 },
        { "Relative Humidity", 81 }, { "Visibility KM", "9.5" }, { "Wind Bearing", 270 }, { "Wind Chill Celsius", -3 },
        { "Wind Speed KPH", 14 }, { "Sunrise Date", 1714536000 } };
    QMWeather* weather = QMWeather::weatherForEntryFileWeather(full, store.mainContext());
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->conditionsDescription(), QStringLiteral("Showers"));
    EXPECT_FLOAT_EQ(weather->pressureMBValue(), 1012.5f);
    EXPECT_FLOAT_EQ(weather->relativeHumidityValue(), 81.f);
    EXPECT_FLOAT_EQ(weather->visibilityKMValue(), 9.5f);
    EXPECT_FLOAT_EQ(weather->windBearingValue(), 270.f);
    EXPECT_FLOAT_EQ(weather->windChillCelsiusValue(), -3.f);
    EXPECT_FLOAT_EQ(weather->windSpeedKPHValue(), 14.f);
    EXPECT_EQ(weather->sunriseDate().toSecsSinceEpoch(), 1714536000);
    EXPECT_FALSE(weather->sunsetDate().isValid());
    // Having no weather values at all creates no record, unlike a map that merely lacks some keys.
    EXPECT_EQ(QMWeather::weatherForEntryFileWeather(std::nullopt, store.mainContext()), nullptr);
}

} // namespace
