// QMWeather: legacy icon names read into today's codes, and the symbol and
// icon of a code.

#include "core/entities/Places/Weather/QMWeather.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Process/Bundle.h"

#include <QBuffer>
#include <QHash>
#include <QImage>

namespace {

// Icon names of the weather services older entries were written with, and
// the codes they stand for. The values name the code constants, so
// "fair.png" becomes the text of QMWeatherCodeFair, which is "drizzle".
const QHash<QString, QMWeatherCode>& deprecatedIconNames()
{
    // Keys match whole and case-sensitively, so a name used both with and without its extension
    // needs two rows, as "fog.png" and "fog" have. The codes can't be derived from the spelling:
    // "fair.png" and "fairn.png" lead to different families, and "drizzle.png" means rain while
    // "fdrizzle.png" means drizzle. Should a key be listed twice, the later row wins. The table is
    // filled once, on the first call, and is only read afterwards.
    static const QHash<QString, QMWeatherCode> table {
        { QStringLiteral("clear.png"), QMWeatherCodeClear },
        { QStringLiteral("clearw.png"), QMWeatherCodeClear },
        { QStringLiteral("sunny.png"), QMWeatherCodeClear },
        { QStringLiteral("sunnyw.png"), QMWeatherCodeClear },
        { QStringLiteral("clear-day"), QMWeatherCodeClear },
        { QStringLiteral("clearn.png"), QMWeatherCodeClearNight },
        { QStringLiteral("clearwn.png"), QMWeatherCodeClearNight },
        { QStringLiteral("fairn.png"), QMWeatherCodeClearNight },
        { QStringLiteral("fairwn.png"), QMWeatherCodeClearNight },
        { QStringLiteral("sunnyn.png"), QMWeatherCodeClearNight },
        { QStringLiteral("sunnywn.png"), QMWeatherCodeClearNight },
        { QStringLiteral("clear-night"), QMWeatherCodeClearNight },
        { QStringLiteral("am_pcloudy.png"), QMWeatherCodeCloudy },
        { QStringLiteral("am_pcloudyr.png"), QMWeatherCodeCloudy },
        { QStringLiteral("cloudy.png"), QMWeatherCodeCloudy },
        { QStringLiteral("cloudyw.png"), QMWeatherCodeCloudy },
        { QStringLiteral("cloudy"), QMWeatherCodeCloudy },
        { QStringLiteral("cloudyn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("cloudywn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudyn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudyrn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudyrwn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudysfn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudysfwn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudysn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudyswn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudytn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudytwn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("pcloudywn.png"), QMWeatherCodeCloudyNight },
        { QStringLiteral("partly-cloudy-night"), QMWeatherCodeCloudyNight },
        { QStringLiteral("dust.png"), QMWeatherCodeDust },
        { QStringLiteral("fair.png"), QMWeatherCodeFair },
        { QStringLiteral("fairw.png"), QMWeatherCodeFair },
        { QStringLiteral("fdrizzle.png"), QMWeatherCodeDrizzle },
        { QStringLiteral("flurries.png"), QMWeatherCodeFlurries },
        { QStringLiteral("flurriesw.png"), QMWeatherCodeFlurries },
        { QStringLiteral("fog.png"), QMWeatherCodeFog },
        { QStringLiteral("fog"), QMWeatherCodeFog },
        { QStringLiteral("fogn.png"), QMWeatherCodeFogNight },
        { QStringLiteral("freezingrain.png"), QMWeatherCodeFreezingRain },
        { QStringLiteral("hazy.png"), QMWeatherCodeHazy },
        { QStringLiteral("hazyn.png"), QMWeatherCodeHazyNight },
        { QStringLiteral("mcloudy.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudyr.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudyrw.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudys.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudysfw.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudysw.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudyt.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudytw.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudyw.png"), QMWeatherCodeMostlyCloudy },
        { QStringLiteral("mcloudyn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudyrn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudyrwn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudysfn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudysfwn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudysn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudyswn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudytwn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("mcloudywn.png"), QMWeatherCodeMostlyCloudyNight },
        { QStringLiteral("pcloudy.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudyr.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudyrw.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudys.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudysf.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudysfw.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudysw.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudyt.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudytw.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pcloudyw.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pm_pcloudy.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("pm_pcloudyr.png"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("partly-cloudy-day"), QMWeatherCodePartlyCloudy },
        { QStringLiteral("drizzle.png"), QMWeatherCodeRain },
        { QStringLiteral("drizzlef.png"), QMWeatherCodeRain },
        { QStringLiteral("rain.png"), QMWeatherCodeRain },
        { QStringLiteral("rain"), QMWeatherCodeRain },
        { QStringLiteral("raintosnown.png"), QMWeatherCodeRainSnow },
        { QStringLiteral("rainandsnown.png"), QMWeatherCodeRainSnowNight },
        { QStringLiteral("drizzlen.png"), QMWeatherCodeRainNight },
        { QStringLiteral("fdrizzlen.png"), QMWeatherCodeRainNight },
        { QStringLiteral("freezingrainn.png"), QMWeatherCodeRainNight },
        { QStringLiteral("pm_showers.png"), QMWeatherCodeRainNight },
        { QStringLiteral("rainn.png"), QMWeatherCodeRainNight },
        { QStringLiteral("showersn.png"), QMWeatherCodeRainNight },
        { QStringLiteral("rainw.png"), QMWeatherCodeRainWind },
        { QStringLiteral("am_showers.png"), QMWeatherCodeShowers },
        { QStringLiteral("showers.png"), QMWeatherCodeShowers },
        { QStringLiteral("showersw.png"), QMWeatherCodeShowers },
        { QStringLiteral("sleet.png"), QMWeatherCodeSleet },
        { QStringLiteral("sleet"), QMWeatherCodeSleet },
        { QStringLiteral("sleetn.png"), QMWeatherCodeSleetNight },
        { QStringLiteral("rainandsnow.png"), QMWeatherCodeSleetSnow },
        { QStringLiteral("sleetsnow.png"), QMWeatherCodeSleetSnow },
        { QStringLiteral("smoke.png"), QMWeatherCodeSmoke },
        { QStringLiteral("blizzard.png"), QMWeatherCodeSnow },
        { QStringLiteral("snow.png"), QMWeatherCodeSnow },
        { QStringLiteral("snoww.png"), QMWeatherCodeSnow },
        { QStringLiteral("snow"), QMWeatherCodeSnow },
        { QStringLiteral("blizzardn.png"), QMWeatherCodeSnowNight },
        { QStringLiteral("flurriesn.png"), QMWeatherCodeSnowNight },
        { QStringLiteral("flurrieswn.png"), QMWeatherCodeSnowNight },
        { QStringLiteral("snown.png"), QMWeatherCodeSnowNight },
        { QStringLiteral("snowwn.png"), QMWeatherCodeSnowNight },
        { QStringLiteral("wintrymixn.png"), QMWeatherCodeSnowNight },
        { QStringLiteral("am_showshowers.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("pm_snowshowers.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("raintosnow.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("snowshowers.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("snowshowersw.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("snowshowerswn.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("snowtorain.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("snowtorainn.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("wintrymix.png"), QMWeatherCodeSnowShowers },
        { QStringLiteral("blowingsnow.png"), QMWeatherCodeSnowWind },
        { QStringLiteral("am_tstorm.png"), QMWeatherCodeThunderstorm },
        { QStringLiteral("chancetstorm.png"), QMWeatherCodeThunderstorm },
        { QStringLiteral("tstorm.png"), QMWeatherCodeThunderstorm },
        { QStringLiteral("tstormsw.png"), QMWeatherCodeThunderstorm },
        { QStringLiteral("tstormw.png"), QMWeatherCodeThunderstorm },
        { QStringLiteral("chancetstormn.png"), QMWeatherCodeThunderstormNight },
        { QStringLiteral("pm_tstorm.png"), QMWeatherCodeThunderstormNight },
        { QStringLiteral("tstormn.png"), QMWeatherCodeThunderstormNight },
        { QStringLiteral("tstormswn.png"), QMWeatherCodeThunderstormNight },
        { QStringLiteral("tstormwn.png"), QMWeatherCodeThunderstormNight },
        { QStringLiteral("wind.png"), QMWeatherCodeWind },
        { QStringLiteral("wind"), QMWeatherCodeWind },
        { QStringLiteral("na.png"), QMWeatherCodeUndefined },
    };
    // The reference stays valid until the program ends, and each call returns the same table. The
    // lookup below relies on that when it compares iterators from two calls.
    return table;
}

// Maps a weather code to the name of its symbol. Day and night codes often share one, as with fog,
// haze and sleet, so a symbol can't be turned back into its code.
const QHash<QString, QString>& symbolNames()
{
    // The keys are the texts of the constants, not the constants' names. Two constants with the
    // same text would therefore share one entry, and the later row would decide the symbol.
    // QMWeatherCodeUndefined has no row of its own. Codes such as QMWeatherCodeTornado or
    // QMWeatherCodeHail appear here but not in the table of legacy names, because no old icon name
    // is translated to them.
    static const QHash<QString, QString> table {
        { QMWeatherCodeClear, QStringLiteral("sun.max") },
        { QMWeatherCodeClearNight, QStringLiteral("moon") },
        { QMWeatherCodeCloudy, QStringLiteral("cloud") },
        { QMWeatherCodeCloudyNight, QStringLiteral("cloud.moon") },
        { QMWeatherCodeDust, QStringLiteral("sun.dust") },
        { QMWeatherCodeDrizzle, QStringLiteral("cloud.drizzle") },
        { QMWeatherCodeFair, QStringLiteral("sun.min") },
        { QMWeatherCodeFlurries, QStringLiteral("cloud.snow") },
        { QMWeatherCodeFog, QStringLiteral("cloud.fog") },
        { QMWeatherCodeFogNight, QStringLiteral("cloud.fog") },
        { QMWeatherCodeFreezingRain, QStringLiteral("cloud.sleet") },
        { QMWeatherCodeFrigid, QStringLiteral("snowflake") },
        { QMWeatherCodeHail, QStringLiteral("cloud.hail") },
        { QMWeatherCodeHazy, QStringLiteral("sun.haze") },
        { QMWeatherCodeHazyNight, QStringLiteral("sun.haze") },
        { QMWeatherCodeHeavyRain, QStringLiteral("cloud.heavyrain") },
        { QMWeatherCodeHurricane, QStringLiteral("hurricane") },
        { QMWeatherCodeLightning, QStringLiteral("cloud.bolt") },
        { QMWeatherCodeMostlyCloudy, QStringLiteral("cloud.sun") },
        { QMWeatherCodeMostlyCloudyNight, QStringLiteral("cloud.moon") },
        { QMWeatherCodePartlyCloudy, QStringLiteral("cloud.sun") },
        { QMWeatherCodeRain, QStringLiteral("cloud.rain") },
        { QMWeatherCodeRainSnow, QStringLiteral("cloud.sleet") },
        { QMWeatherCodeRainSnowNight, QStringLiteral("cloud.sleet") },
        { QMWeatherCodeRainNight, QStringLiteral("cloud.moon.rain") },
        { QMWeatherCodeRainWind, QStringLiteral("cloud.rain") },
        { QMWeatherCodeShowers, QStringLiteral("cloud.rain") },
        { QMWeatherCodeSleet, QStringLiteral("cloud.sleet") },
        { QMWeatherCodeSleetNight, QStringLiteral("cloud.sleet") },
        { QMWeatherCodeSleetSnow, QStringLiteral("cloud.sleet") },
        { QMWeatherCodeSmoke, QStringLiteral("smoke") },
        { QMWeatherCodeSnow, QStringLiteral("cloud.snow") },
        { QMWeatherCodeSnowNight, QStringLiteral("cloud.snow") },
        { QMWeatherCodeSnowShowers, QStringLiteral("cloud.snow") },
        { QMWeatherCodeSnowWind, QStringLiteral("wind.snow") },
        { QMWeatherCodeSunny, QStringLiteral("sun.max") },
        { QMWeatherCodeTornado, QStringLiteral("tornado") },
        { QMWeatherCodeThunderstorm, QStringLiteral("cloud.bolt.rain") },
        { QMWeatherCodeThunderstormNight, QStringLiteral("cloud.moon.bolt") },
        { QMWeatherCodeTropicalStorm, QStringLiteral("tropicalstorm") },
        { QMWeatherCodeWind, QStringLiteral("wind") },
    };
    return table;
}

} // namespace

// Translates a legacy icon name by exact match and returns nothing when the name is unknown.
// "na.png" is a known name: it gives a filled optional holding QMWeatherCodeUndefined, which a
// caller must not confuse with an empty one. The name is not trimmed, lower-cased or stripped of
// its extension here.
std::optional<QMWeatherCode> QMWeather::weatherCodeForDeprecatedWeatherServiceIconName(const QString& name)
{
    // The iterator points into the shared static table, so it may be compared with the constEnd()
    // of a second call. If deprecatedIconNames() returned a copy, the two iterators would belong
    // to different tables.
    const auto found = deprecatedIconNames().constFind(name);
    // A null string hashes and compares like an empty one. The table has no empty key, so both end
    // here; the explicit test keeps null out even if such a key were added.
    if (name.isNull() || found == deprecatedIconNames().constEnd())
        return std::nullopt;
    return *found;
}

// Turns whatever text an entry stores, a current code or an old icon name, into a code. The steps
// run from the most to the least specific: a valid code, a legacy name, the name without ".png",
// then clear. The service name has no influence, so a given icon name reads the same whichever
// service wrote it.
QMWeatherCode QMWeather::normalizedWeatherCodeForIconName(const QString& name, const QString& /*service*/)
{
    // Current codes are tested first and returned unchanged. A text that is both a valid code and
    // a legacy name, as "cloudy" or "rain" could be, then keeps its present meaning and never
    // reaches the legacy table.
    if (isWeatherCodeValid(name))
        return name;
    // This must come before the extension is removed. "fair.png" has to become the text of
    // QMWeatherCodeFair, "drizzle"; stripping first would try "fair" instead and lose the
    // translation.
    if (const std::optional<QMWeatherCode> code = weatherCodeForDeprecatedWeatherServiceIconName(name))
        return *code;
    QString stripped = name;
    // Catches a current code stored as a file name: "tornado.png" is not in the legacy table, but
    // becomes "tornado", which is then checked as a code. Every ".png" in the text is removed, not
    // just one at the end, and ".PNG" is left alone because the match is case-sensitive.
    stripped.remove(QStringLiteral(".png"));
    if (isWeatherCodeValid(stripped))
        return stripped;
    // Unrecognised text ends as clear, not as an error or an empty code, so callers that need to
    // tell "no code" apart must test for it beforehand, as imageName() does.
    return QMWeatherCodeClear;
}

// Looks the code up by exact text and falls back to "sun.min" for any text without a row. It does
// not translate legacy names: "fog.png" must first go through normalizedWeatherCodeForIconName,
// which yields QMWeatherCodeFog and so leads to "cloud.fog".
QString QMWeather::sfSymbolNameForWeatherCode(const QString& code)
{
    return symbolNames().value(code, QStringLiteral("sun.min"));
}

// Takes the code from typedWeatherCode(), whereas imageName() starts from weatherCode() and
// normalises it itself. A change to one of these paths does not carry over to the other.
QString QMWeather::sfSymbolName()
{
    return sfSymbolNameForWeatherCode(typedWeatherCode());
}

// Gives the base name of the icon file, without folder or extension; iconResourcePathForImageName
// adds both. The stored code is normalised on each call and the record is not changed.
QString QMWeather::imageName()
{
    const QString code = weatherCode();
    // Without this test a weather that has no code would run through to the fallback of the
    // normalisation and show the clear icon as if that had been recorded.
    if (code.isEmpty())
        return {};
    return normalizedWeatherCodeForIconName(code, weatherServiceName());
}

// Finds "<name>.png" in the "weather" folder of the core bundle. The name must come without its
// extension, since the type is passed separately.
QString QMWeather::iconResourcePathForImageName(const QString& imageName)
{
    // An empty name gives an empty path, which carries the "no code" case on: iconImage() turns it
    // into a null image and base64IconPNG() into an empty string.
    if (imageName.isEmpty())
        return {};
    return coreBundle().pathForResource(imageName, QStringLiteral("png"), QStringLiteral("weather"));
}

// Loads the icon from the bundle anew on each call; nothing is cached here. The result is a null
// image both when there is no path and when the file can't be read or decoded, so callers test
// isNull().
QImage QMWeather::iconImage()
{
    const QString path = iconResourcePathForImageName(imageName());
    return path.isEmpty() ? QImage() : QImage(path);
}

// Encodes the loaded image as PNG again instead of passing on the bytes of the resource file, so
// the two need not be identical. The result is bare base64 text without a "data:" prefix; it is
// empty when there is no icon or the encoding fails.
QString QMWeather::base64IconPNG()
{
    const QImage icon = iconImage();
    if (icon.isNull())
        return {};
    QByteArray png;
    // The buffer writes straight into png and keeps a pointer to it. The array is declared first
    // and so outlives the buffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!icon.save(&buffer, "PNG") || png.isEmpty())
        return {};
    // Base64 consists of ASCII characters only, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(png.toBase64());
}
