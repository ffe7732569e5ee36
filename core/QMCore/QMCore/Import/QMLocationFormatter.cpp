#include "QMCore/Import/QMLocationFormatter.h"

#include "QMCore/Places/QMLocation.h"
#include "QMCore/Places/QMNamedRegion.h"

#include <cmath>

namespace {

bool isOnlyDigitsAndSymbols(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return false;
    }
    return true;
}

QString gpsTextOfLocation(QMLocation* location)
{
    const QMLocationCoordinate2D where = location->coordinate();
    return QMLocationFormatter::gpsStringForCoordinate(where.latitude, where.longitude);
}

} // namespace

QStringList QMLocationFormatter::componentsForLocation(QMLocation* location)
{
    if (!location)
        return {};
    QStringList candidates;
    QString specific = QMNamedRegion::nameForLocation(location);
    for (const QString& name : { location->userLabel(), location->placeName(), location->address() }) {
        if (specific.isEmpty())
            specific = name;
    }
    candidates << specific << location->localityName() << location->administrativeArea() << location->country();

    QStringList components;
    QStringList symbolsOnly;
    for (const QString& candidate : candidates) {
        const QString trimmed = candidate.trimmed();
        if (trimmed.isEmpty() || components.contains(trimmed) || symbolsOnly.contains(trimmed))
            continue;
        if (isOnlyDigitsAndSymbols(trimmed))
            symbolsOnly.append(trimmed);
        else
            components.append(trimmed);
    }
    return components.isEmpty() ? symbolsOnly : components;
}

QString QMLocationFormatter::gpsStringForCoordinate(double latitude, double longitude)
{
    return QStringLiteral("%1° %2, %3° %4")
        .arg(std::fabs(latitude), 0, 'f', 2)
        .arg(latitude < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::fabs(longitude), 0, 'f', 2)
        .arg(longitude < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

QString QMLocationFormatter::localLocationStringForLocation(QMLocation* location) const
{
    if (!location)
        return {};
    const QStringList components = componentsForLocation(location);
    if (!components.isEmpty())
        return components.first();
    return m_excludeCoordinates ? QString() : gpsTextOfLocation(location);
}

QString QMLocationFormatter::contextStringForLocation(QMLocation* location) const
{
    if (!location)
        return {};
    const QStringList components = componentsForLocation(location);
    if (components.size() > 1)
        return components.mid(1).join(QStringLiteral(", "));
    return gpsTextOfLocation(location);
}

QString QMLocationFormatter::addressStringForLocation(QMLocation* location) const
{
    if (!location)
        return QStringLiteral("");
    QString first = location->address();
    if (first.isEmpty()) {
        QMLocationFormatter names;
        names.setShouldExcludeCoordinates(true);
        first = names.localLocationStringForLocation(location);
    }
    QStringList parts;
    for (const QString& part : { first, location->localityName(), location->administrativeArea(),
                                 location->country() }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(", "));
    if (location->latitude() && location->longitude())
        return gpsTextOfLocation(location);
    return QStringLiteral("");
}

QString QMLocationFormatter::localityStringForLocation(QMLocation* location) const
{
    if (!location)
        return QStringLiteral("");
    QStringList parts;
    for (const QString& part : { location->localityName(), location->administrativeArea() }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}
