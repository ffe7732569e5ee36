// The legacy "Weather" record: sunrise and sunset, weather codes, and the old icon-name tables
// mapped to codes.
#include "core/services/Legacy/QMEntryFileWeather.h"

#include "core/model/Transformers/QMMapped.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include <QHash>
#include <QTimeZone>

#include <utility>

namespace {

struct WeatherCodeIcon {
    const char* code;
    const char* icon;
};

// One table for both directions; "pcloudy.png" goes back to the first
// code that has it.
constexpr WeatherCodeIcon kWeatherCodeIcons[] = {
    { "clear", "clear.png" },
    { "clear-night", "clearn.png" },
    { "cloudy", "cloudy.png" },
    { "cloudy-night", "cloudyn.png" },
    { "drizzle", "fdrizzle.png" },
    { "dust", "dust.png" },
    { "fair", "fair.png" },
    { "flurries", "flurries.png" },
    { "fog", "fog.png" },
    { "fog-night", "fogn.png" },
    { "freezing-rain", "freezingrain.png" },
    { "frigid", "frigid.png" },
    { "hail", "hail.png" },
    { "hazy", "hazy.png" },
    { "hazy-night", "hazyn.png" },
    { "lightning", "lightning.png" },
    { "mostly-cloudy", "mcloudy.png" },
    { "mostly-cloudy-night", "mcloudyn.png" },
    { "undefined", "na.png" },
    { "wind", "wind.png" },
    { "partly-cloudy", "pcloudy.png" },
    { "partly-cloudy-night", "pcloudy.png" },
    { "rain", "rain.png" },
    { "rain-night", "rainn.png" },
    { "rain-snow", "rainandsnown.png" },
    { "rain-wind", "rainw.png" },
    { "showers", "showers.png" },
    { "sleet", "sleet.png" },
    { "sleet-night", "sleetn.png" },
    { "sleet-snow", "sleetsnow.png" },
    { "smoke", "smoke.png" },
    { "snow", "snow.png" },
    { "snow-night", "snown.png" },
    { "snow-showers", "snowshowers.png" },
    { "snow-wind", "snoww.png" },
    { "sunny", "sunny.png" },
    { "thunderstorm", "tstorm.png" },
    { "thunderstorm-night", "tstormn.png" },
    { "tornado", "tornado.png" },
};

// Identifiers of the other retired service, mapped straight to icon names. They can't share the
// table above, because the same word may mean another icon: "partly-cloudy-night" gives
// "cloudyn.png" here but "pcloudy.png" there. Each icon on the right also occurs in
// kWeatherCodeIcons, so it can be turned into a code.
constexpr std::pair<const char*, const char*> kWeatherForecastIO[] = {
    { "clear-day", "clear.png" },
    { "clear-night", "clearn.png" },
    { "cloudy", "cloudy.png" },
    { "fog", "fog.png" },
    { "partly-cloudy-day", "pcloudy.png" },
    { "partly-cloudy-night", "cloudyn.png" },
    { "rain", "rain.png" },
    { "sleet", "sleet.png" },
    { "snow", "snow.png" },
    { "wind", "wind.png" },
};

// One icon name together with the older names that map onto it, so that many-to-one mappings stay
// readable in the table.
struct WeatherIconGroup {
    const char* icon;
    // An initializer_list doesn't own its elements. The lists stay valid because they are written
    // directly inside a table that lives for the whole program; a group filled from a temporary
    // list would be left dangling.
    std::initializer_list<const char*> older;
};

// Map a name through this table only once, since old and new names overlap with different
// meanings. "pcloudyr.png" becomes "pcloudy.png", but a second pass would turn that into
// "fair.png"; likewise "blowingsnow.png" becomes "snoww.png" and then "snow.png". An older name
// belongs in one group only, because a repeated one would take the icon of the last group that
// lists it.
const WeatherIconGroup kWeatherOlderServiceGroups[] = {
    { "clear.png", { "clear.png", "clearw.png", "sunny.png", "sunnyw.png" } },
    { "clearn.png", { "clearn.png", "clearwn.png", "fairn.png", "fairwn.png", "sunnyn.png", "sunnywn.png" } },
    { "cloudy.png", { "am_pcloudy.png", "am_pcloudyr.png", "cloudy.png", "cloudyw.png" } },
    { "cloudyn.png",
        { "cloudyn.png", "cloudywn.png", "pcloudyn.png", "pcloudyrn.png", "pcloudyrwn.png", "pcloudysfn.png",
            "pcloudysfwn.png", "pcloudysn.png", "pcloudyswn.png", "pcloudytn.png", "pcloudytwn.png",
            "pcloudywn.png" } },
    { "dust.png", { "dust.png" } },
    { "fair.png", { "fair.png", "fairw.png", "pcloudy.png" } },
    { "fdrizzle.png", { "fdrizzle.png" } },
    { "flurries.png", { "flurries.png", "flurriesw.png" } },
    { "fog.png", { "fog.png" } },
    { "fogn.png", { "fogn.png" } },
    { "freezingrain.png", { "freezingrain.png" } },
    { "hazy.png", { "hazy.png" } },
    { "hazyn.png", { "hazyn.png" } },
    { "mcloudy.png",
        { "mcloudy.png", "mcloudyr.png", "mcloudyrw.png", "mcloudys.png", "mcloudysfw.png", "mcloudysw.png",
            "mcloudyt.png", "mcloudytw.png", "mcloudyw.png" } },
    { "mcloudyn.png",
        { "mcloudyn.png", "mcloudyrn.png", "mcloudyrwn.png", "mcloudysfn.png", "mcloudysfwn.png", "mcloudysn.png",
            "mcloudyswn.png", "mcloudytwn.png", "mcloudywn.png" } },
    { "na.png", { "na.png" } },
    { "pcloudy.png",
        { "pcloudyr.png", "pcloudyrw.png", "pcloudys.png", "pcloudysf.png", "pcloudysfw.png", "pcloudysw.png",
            "pcloudyt.png", "pcloudytw.png", "pcloudyw.png", "pm_pcloudy.png", "pm_pcloudyr.png" } },
    { "rain.png", { "drizzle.png", "drizzlef.png", "rain.png" } },
    { "rainandsnown.png", { "rainandsnown.png", "raintosnown.png" } },
    { "rainn.png",
        { "drizzlen.png", "fdrizzlen.png", "freezingrainn.png", "pm_showers.png", "rainn.png", "showersn.png" } },
    { "rainw.png", { "rainw.png" } },
    { "showers.png", { "am_showers.png", "showers.png", "showersw.png" } },
    { "sleet.png", { "sleet.png" } },
    { "sleetn.png", { "sleetn.png" } },
    { "sleetsnow.png", { "rainandsnow.png", "sleetsnow.png" } },
    { "smoke.png", { "smoke.png" } },
    { "snow.png", { "blizzard.png", "snow.png", "snoww.png" } },
    { "snown.png",
        { "blizzardn.png", "flurriesn.png", "flurrieswn.png", "snown.png", "snowwn.png", "wintrymixn.png" } },
    { "snowshowers.png",
        { "am_showshowers.png", "pm_snowshowers.png", "raintosnow.png", "snowshowers.png", "snowshowersw.png",
            "snowshowerswn.png", "snowtorain.png", "snowtorainn.png", "wintrymix.png" } },
    { "snoww.png", { "blowingsnow.png" } },
    { "tstorm.png", { "am_tstorm.png", "chancetstorm.png", "tstorm.png", "tstormsw.png", "tstormw.png" } },
    { "tstormn.png", { "chancetstormn.png", "pm_tstorm.png", "tstormn.png", "tstormswn.png", "tstormwn.png" } },
    { "wind.png", { "wind.png" } },
};

// The constant tables above as hashes, so lookups don't scan the arrays. The olderService hash is
// the groups flattened to one entry for each older name.
struct WeatherTables {
    QHash<QString, QString> iconToCode;
    QHash<QString, QString> codeToIcon;
    QHash<QString, QString> forecastIO;
    QHash<QString, QString> olderService;
};

// Built once, read-only afterwards (static initialisation is thread-safe).
const WeatherTables& legacyWeatherTables()
{
    static const WeatherTables built = [] {
        WeatherTables t;
        for (const WeatherCodeIcon& row : kWeatherCodeIcons) {
            t.codeToIcon.insert(QString::fromLatin1(row.code), QString::fromLatin1(row.icon));
            // QHash::insert replaces an existing value, so without this check the last code would
            // win. "pcloudy.png" is listed for "partly-cloudy" and then for "partly-cloudy-night";
            // the check keeps "partly-cloudy". The order of rows in kWeatherCodeIcons therefore
            // matters.
            if (!t.iconToCode.contains(QString::fromLatin1(row.icon)))
                t.iconToCode.insert(QString::fromLatin1(row.icon), QString::fromLatin1(row.code));
        }
        for (const auto& [identifier, icon] : kWeatherForecastIO)
            t.forecastIO.insert(QString::fromLatin1(identifier), QString::fromLatin1(icon));
        for (const WeatherIconGroup& group : kWeatherOlderServiceGroups)
            for (const char* older : group.older)
                t.olderService.insert(QString::fromLatin1(older), QString::fromLatin1(group.icon));
        return t;
    }();
    return built;
}

// A weather record as a mapped object, its properties by name.
class WeatherRecordMapped final : public QMMapped {
public:
    // The record being filled or read. fromPropertyList takes it out after an import, and
    // propertyList puts a copy in before an export.
    QMEntryFileWeather weather;

    // Maps dictionary keys to property names. The names on the right must match those tested in
    // valueForKey, setValueForKey, textField and numberField: a name unknown there is ignored on
    // import and yields no value on export. A new field needs a row here and a branch there.
    static QMObjectMap importMap()
    {
        return QMObjectMap(QVariantMap { { QStringLiteral("Celsius"), QStringLiteral("temperatureCelsius") },
            { QStringLiteral("Fahrenheit"), QStringLiteral("temperatureFahrenheit") },
            { QStringLiteral("Description"), QStringLiteral("conditionsDescription") },
            { QStringLiteral("IconName"), QStringLiteral("iconName") },
            { QStringLiteral("Relative Humidity"), QStringLiteral("relativeHumidity") },
            { QStringLiteral("Pressure MB"), QStringLiteral("pressureMB") },
            { QStringLiteral("Wind Speed KPH"), QStringLiteral("windSpeedKPH") },
            { QStringLiteral("Wind Bearing"), QStringLiteral("windBearing") },
            { QStringLiteral("Wind Chill Celsius"), QStringLiteral("windChillCelsius") },
            { QStringLiteral("Visibility KM"), QStringLiteral("visibilityKM") },
            { QStringLiteral("Sunrise Date"), QStringLiteral("sunriseDate") },
            { QStringLiteral("Sunset Date"), QStringLiteral("sunsetDate") },
            { QStringLiteral("Service"), QStringLiteral("service") } });
    }
    // Export uses the same table turned round, so the two directions can't drift apart. This
    // relies on no property name appearing twice in importMap.
    QMObjectMap exportMap() const override { return importMap().reverseMap(); }

    // Dates are handled first because they sit behind accessors, while the other fields are
    // reached by pointer. An unknown key gives an invalid QVariant.
    QVariant valueForKey(const QString& key) const override
    {
        if (key == u"sunriseDate")
            return QMMappedDateValue(weather.sunriseDate());
        if (key == u"sunsetDate")
            return QMMappedDateValue(weather.sunsetDate());
        if (const QString* text = textField(weather, key))
            return QMMappedTextValue(*text);
        if (const QVariant* number = numberField(weather, key))
            return *number;
        return {};
    }

    // The counterpart of valueForKey, with the same order of cases. Dates go through the setters
    // so that they are cut to whole seconds. A value that is neither number nor boolean resets a
    // number field to an invalid QVariant, and an unknown key changes nothing.
    void setValueForKey(const QString& key, const QVariant& value) override
    {
        if (key == u"sunriseDate")
            weather.setSunriseDate(QMMappedDate(value));
        else if (key == u"sunsetDate")
            weather.setSunsetDate(QMMappedDate(value));
        else if (QString* text = textField(weather, key))
            *text = QMMappedText(value);
        else if (QVariant* number = numberField(weather, key))
            *number = platform::variantHoldsNumberOrBoolean(value) ? value : QVariant();
    }

private:
    // The field named `key`, const or not as the record is.
    template <class Record>
    static auto textField(Record& record, const QString& key) -> decltype(&record.temperatureCelsius)
    {
        if (key == u"temperatureCelsius")
            return &record.temperatureCelsius;
        if (key == u"temperatureFahrenheit")
            return &record.temperatureFahrenheit;
        if (key == u"conditionsDescription")
            return &record.conditionsDescription;
        if (key == u"iconName")
            return &record.iconName;
        if (key == u"service")
            return &record.service;
        return nullptr;
    }
    // Works like textField for the fields held as QVariant. The return type follows the record's
    // constness, so valueForKey gets a pointer to const and setValueForKey a writable one from the
    // same code. Null means that no number field has this name.
    template <class Record>
    static auto numberField(Record& record, const QString& key) -> decltype(&record.relativeHumidity)
    {
        if (key == u"relativeHumidity")
            return &record.relativeHumidity;
        if (key == u"pressureMB")
            return &record.pressureMB;
        if (key == u"windSpeedKPH")
            return &record.windSpeedKPH;
        if (key == u"windBearing")
            return &record.windBearing;
        if (key == u"windChillCelsius")
            return &record.windChillCelsius;
        if (key == u"visibilityKM")
            return &record.visibilityKM;
        return nullptr;
    }
};

} // namespace

QDateTime QMLegacyWholeSeconds(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const qint64 ms = date.toMSecsSinceEpoch();
    // In C++ the remainder of a negative number is negative, so plain subtraction would round
    // dates before 1970 up. Adding 1000 and taking the remainder again makes it 0 to 999. For 1500
    // ms it is 500, giving 1000; for -1500 ms it goes from -500 to 500, giving -2000.
    return QDateTime::fromMSecsSinceEpoch(ms - ((ms % 1000) + 1000) % 1000, QTimeZone::utc());
}

QString QMWeatherConvertIconNameToCode(const QString& iconName)
{
    // Null means no icon at all and stays null. An empty but non-null name is looked up like any
    // other, isn't found, and gives "undefined".
    if (iconName.isNull())
        return {};
    return legacyWeatherTables().iconToCode.value(iconName, QStringLiteral("undefined"));
}

QString QMWeatherConvertCodeToIconName(const QString& code)
{
    // A null code stays null, so a record without a code gets no icon name. Only a code that is
    // present but not in the table gives "na.png".
    if (code.isNull())
        return {};
    return legacyWeatherTables().codeToIcon.value(code, QStringLiteral("na.png"));
}

// Cutting here, rather than on export, means sunriseDate() already returns the value that will be
// written.
void QMEntryFileWeather::setSunriseDate(const QDateTime& date)
{
    m_sunriseDate = QMLegacyWholeSeconds(date);
}
void QMEntryFileWeather::setSunsetDate(const QDateTime& date)
{
    m_sunsetDate = QMLegacyWholeSeconds(date);
}

// Worked out from iconName at each call, so it follows direct changes to that public field.
QString QMEntryFileWeather::code() const
{
    return QMWeatherConvertIconNameToCode(iconName);
}
// Stores just the icon, so the round trip can lose detail: "partly-cloudy-night" is kept as
// "pcloudy.png", and code() then returns "partly-cloudy".
void QMEntryFileWeather::setCode(const QString& code)
{
    iconName = QMWeatherConvertCodeToIconName(code);
}

// A name the service did list as unknown, "na.png", has its own group and stays "na.png"; the
// fallback covers names found in no group, including a null one.
QString QMEntryFileWeather::HAMmappedIconName(const QString& name)
{
    return legacyWeatherTables().olderService.value(name, QStringLiteral("clear.png"));
}

// Gives an icon name, not a code. To get a code, pass the result to
// QMWeatherConvertIconNameToCode: "partly-cloudy-day" gives "pcloudy.png" and then
// "partly-cloudy".
QString QMEntryFileWeather::forecastIOMappedIconName(const QString& identifier)
{
    return legacyWeatherTables().forecastIO.value(identifier, QStringLiteral("clear.png"));
}

QMEntryFileWeather QMEntryFileWeather::fromPropertyList(const QVariantMap& values)
{
    return QMMappedImport<WeatherRecordMapped>(QVariant(values))->weather;
}

QVariantMap QMEntryFileWeather::propertyList() const
{
    // The export reads from a mapped object, so the record is copied into a temporary one and is
    // itself left unchanged.
    WeatherRecordMapped mapped;
    mapped.weather = *this;
    return *QMMappedExportDictionary(&mapped);
}

// Two records are equal when they would be written alike. Comparing the lists also lets QVariant
// compare numbers by value, so a humidity read as the integer 60 equals a stored 60.0.
// QMJournalEntryFile::setWeather relies on this to tell whether anything changed.
bool QMEntryFileWeather::operator==(const QMEntryFileWeather& other) const
{
    return propertyList() == other.propertyList();
}
