#include "QMCore/Places/QMLocation.h"

#include "QMCore/Places/QMWeather.h"

QMLocationCoordinate2D QMLocation::coordinate()
{
    return { latitudeValue(), longitudeValue() };
}

std::optional<QTimeZone> QMLocation::placeTimeZone()
{
    const QString name = timeZoneName();
    if (name.isEmpty())
        return std::nullopt;
    const QTimeZone zone(name.toUtf8());
    return zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
}

QMLocation* QMLocation::locationFromEntryFileLocation(const std::optional<QVariantMap>& values,
                                                      platform::ManagedObjectContext& context)
{
    if (!values || values->isEmpty())
        return nullptr;
    QMLocation* location = insertInManagedObjectContext(&context);
    if (!location)
        return nullptr;
    location->setLatitudeValue(values->value(QStringLiteral("Latitude")).toDouble());
    location->setLongitudeValue(values->value(QStringLiteral("Longitude")).toDouble());
    location->setLocalityName(values->value(QStringLiteral("Locality")).toString());
    location->setPlaceName(values->value(QStringLiteral("Place Name")).toString());
    location->setAdministrativeArea(values->value(QStringLiteral("Administrative Area")).toString());
    location->setCountry(values->value(QStringLiteral("Country")).toString());
    location->setTimeZoneName(values->value(QStringLiteral("Time Zone")).toString());
    return location;
}

QMWeather* QMWeather::weatherForEntryFileWeather(const std::optional<QVariantMap>& values,
                                                 platform::ManagedObjectContext& context)
{
    if (!values || values->isEmpty())
        return nullptr;
    QMWeather* weather = insertInManagedObjectContext(&context);
    if (!weather)
        return nullptr;
    weather->setWeatherCode(values->value(QStringLiteral("Weather Code")).toString());
    weather->setConditionsDescription(values->value(QStringLiteral("Description")).toString());
    weather->setWeatherServiceName(values->value(QStringLiteral("Weather Service Name")).toString());
    if (values->contains(QStringLiteral("Celsius")))
        weather->setTemperatureCelsiusValue(values->value(QStringLiteral("Celsius")).toFloat());
    return weather;
}
