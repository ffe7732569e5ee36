// The version-conflict line saying when and on which device the other version was last edited.
#include "QMXKit/Alerts/QMEntryVersionConflictDescription.h"

#include "core/entities/Places/QMFormatFilling.h"
#include "core/foundation/Localization/QMLocalizedString.h"

namespace {

// Picks one of two localized formats, with or without a device name, and fills it with the edit's
// short date and time. Each format is looked up on first use and kept for the life of the process.
const QString& dateAndTimeFormat()
{
    static const QString format = QMCoreLocalizedString(QStringLiteral("Entry last edited on %@ at %@"),
        QStringLiteral("Last edit of the other version of a conflicting entry, e.g. Entry last edited on 3/4/25 at "
                       "5:06 PM"));
    return format;
}

const QString& deviceDateAndTimeFormat()
{
    static const QString format = QMCoreLocalizedString(QStringLiteral("Entry last edited on %@ on %@ at %@"),
        QStringLiteral("Last edit of the other version of a conflicting entry, e.g. Entry last edited on Ada's "
                       "Laptop on 3/4/25 at 5:06 PM"));
    return format;
}

} // namespace

QString QMEntryVersionConflictDescription::text(const QLocale& locale, const QTimeZone& zone) const
{
    // Without a usable date both placeholders are filled with nothing, even if the device is
    // known.
    if (!previousEditDate || !previousEditDate->isValid())
        return fillingFormat(dateAndTimeFormat(), { QString(), QString() });
    // Convert before splitting, as the zone can change the day: 23:30 UTC on 4 March is 00:30 on 5
    // March at UTC+1.
    const QDateTime local = previousEditDate->toTimeZone(zone);
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    const QString time = locale.toString(local.time(), QLocale::ShortFormat);
    // The values must follow the placeholder order: device, date, time.
    if (previousDeviceName)
        return fillingFormat(deviceDateAndTimeFormat(), { *previousDeviceName, date, time });
    return fillingFormat(dateAndTimeFormat(), { date, time });
}
