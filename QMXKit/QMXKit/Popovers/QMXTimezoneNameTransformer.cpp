// A time zone's generic display name in the current locale.
#include "QMXKit/Popovers/QMXTimezoneNameTransformer.h"

#include <QLocale>
#include <QTimeZone>

QString QMXTimezoneNameTransformer::transformedValue(const QVariant& value) const
{
    // The type must match exactly; text holding a zone's id is not converted.
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QTimeZone>())
        return QStringLiteral("");
    const QTimeZone zone = value.value<QTimeZone>();
    if (!zone.isValid())
        return QString();
    const QString name = zone.displayName(QTimeZone::GenericTime, QTimeZone::LongName, QLocale());
    // Turns an empty name into a null string, the same answer an invalid zone gets.
    return name.isEmpty() ? QString() : name;
}
