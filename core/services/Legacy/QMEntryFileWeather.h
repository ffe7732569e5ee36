#pragma once
// The weather record of a legacy entry file ("Weather" dictionary) with the
// earlier edition's icon-name tables: icon file names ("pcloudy.png") to
// weather codes ("partly-cloudy") and back, and the icon names of two
// retired weather services mapped onto them.

#include "qmcoreservices_export.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QMWeather;

class QMCORESERVICES_EXPORT QMEntryFileWeather {
public:
    QString temperatureCelsius; // "Celsius"
    QString temperatureFahrenheit; // "Fahrenheit"
    QString conditionsDescription; // "Description"
    QString iconName; // "IconName", e.g. "pcloudy.png"
    QVariant relativeHumidity; // "Relative Humidity" (numbers as read)
    QVariant pressureMB; // "Pressure MB"
    QVariant windSpeedKPH; // "Wind Speed KPH"
    QVariant windBearing; // "Wind Bearing"
    QVariant windChillCelsius; // "Wind Chill Celsius"
    QVariant visibilityKM; // "Visibility KM"
    QString service; // "Service"

    const QDateTime& sunriseDate() const { return m_sunriseDate; }
    const QDateTime& sunsetDate() const { return m_sunsetDate; }
    // Both rounded down to whole seconds.
    void setSunriseDate(const QDateTime& date);
    void setSunsetDate(const QDateTime& date);

    // The weather code of iconName; null without one.
    QString code() const;
    void setCode(const QString& code);

    // The record of a stored weather: its values, the Fahrenheit text
    // converted from Celsius (none without Celsius), the icon of its code.
    static QMEntryFileWeather fromWeather(QMWeather& weather);

    // Through the record's object map. Strings must be strings, numbers
    // numbers and dates dates; other values are left out.
    static QMEntryFileWeather fromPropertyList(const QVariantMap& values);
    // The keys of the fields that are set.
    QVariantMap propertyList() const;

    // An icon name of the older service; "clear.png" for any other.
    static QString HAMmappedIconName(const QString& name);
    // An icon identifier of the other retired service; "clear.png" for any other.
    static QString forecastIOMappedIconName(const QString& identifier);

    bool operator==(const QMEntryFileWeather& other) const;

private:
    QDateTime m_sunriseDate;
    QDateTime m_sunsetDate;
};

// Null for null; "undefined" for a name not in the table.
QMCORESERVICES_EXPORT QString QMWeatherConvertIconNameToCode(const QString& iconName);
// Null for null; "na.png" for a code not in the table.
QMCORESERVICES_EXPORT QString QMWeatherConvertCodeToIconName(const QString& code);

// The date rounded down to whole seconds, in UTC; invalid stays invalid.
QMCORESERVICES_EXPORT QDateTime QMLegacyWholeSeconds(const QDateTime& date);
