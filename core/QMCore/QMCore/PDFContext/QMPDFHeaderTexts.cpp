/*
 * Builds the place and weather strings of an entry header from whichever parts are present; a null
 * object or no parts gives an empty string.
 */
#include "QMCore/PDFContext/QMPDFHeaderTexts.h"

#include "QMCore/Import/QMLocationFormatter.h"
#include "QMCore/Places/QMLocation.h"
#include "QMCore/Places/QMNamedRegion.h"
#include "QMCore/Places/QMWeather.h"

#include <QStringList>

#include <cmath>

QString QMPDFHeaderTexts::placeText(const QMLocationFormatter& /*formatter*/, QMLocation* location)
{
    if (!location)
        return {};
    QStringList parts;
    QString first = QMNamedRegion::nameForLocation(location);
    if (first.isEmpty())
        first = location->placeName();
    if (!first.isEmpty())
        parts.append(first);
    const QString locality = location->localityName();
    // A place named like its locality is shown once: "Oslo" and "Oslo" give "Oslo", while
    // "Harbour" and "Oslo" give "Harbour, Oslo".
    if (!locality.isEmpty() && locality != first)
        parts.append(locality);
    return parts.join(QStringLiteral(", "));
}

QString QMPDFHeaderTexts::weatherText(QMWeather* weather)
{
    if (!weather)
        return {};
    QStringList parts;
    // lround rounds halves away from zero, so 21.5 becomes 22°C; as an integer, -0.4 prints as 0°C
    // without a minus sign.
    if (const std::optional<float> celsius = weather->temperatureCelsius())
        parts.append(QStringLiteral("%1°C").arg(long(std::lround(*celsius))));
    const QString conditions = weather->conditionsDescription();
    if (!conditions.isEmpty())
        parts.append(conditions);
    return parts.join(QLatin1Char(' '));
}
