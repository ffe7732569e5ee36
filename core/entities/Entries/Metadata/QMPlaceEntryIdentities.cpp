// Place and weather members that go through their entries: a place's time
// zone handed on to its entries, and the identities a place and a weather
// record take from the entry (or photo) they belong to.
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"

void QMLocation::setTimeZoneName(const QString& name)
{
    const QString stored = timeZoneName();
    if (!stored.isNull() && stored == name)
        return;
    _QMLocation::setTimeZoneName(name);
    const std::optional<QTimeZone> zone = placeTimeZone();
    if (!zone)
        return;
    // Entries follow the time zone of their place.
    for (QMEntry* entry : entries())
        entry->setTimeZone(*zone);
}

std::optional<QString> QMLocation::globalIdentifier()
{
    const QString label = userLabel();
    if (!label.isEmpty())
        return QStringLiteral("%1-user-label").arg(label);
    const QList<QMEntry*> locationEntries = entries();
    if (!locationEntries.isEmpty())
        return QStringLiteral("%1-entry-location").arg(locationEntries.first()->uuid());
    if (QMAttachment* photo = attachment())
        return QStringLiteral("%1-photo-location").arg(photo->identifier());
    return std::nullopt;
}

QString QMWeather::globalIdentifier()
{
    QMEntry* owner = entry();
    if (!owner || owner->uuid().isNull())
        return {};
    return owner->uuid() + QStringLiteral("-entry-weather");
}
