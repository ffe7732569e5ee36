#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "QMCore/Appearance/QMColor.h"

#include <QHash>

QColor QMXTimelineColorNamed(const QString& name)
{
    static const QHash<QString, QColor> colors {
        { QStringLiteral("TimelineSeparatorColor"), RGBAHex(0xE3E6E8FF) },
        { QStringLiteral("TimelineHoverColor"), RGBAHex(0xECEFF1FF) },
        { QStringLiteral("TimelineConcealBackground"), RGBAHex(0xF2F4F5F5) },
        { QStringLiteral("MetadataText"), RGBHex(0x80898F) },
        { QStringLiteral("CharcoalText"), RGBHex(0x333B40) },
        { QStringLiteral("TimelineSecondaryText"), RGBHex(0x6B7479) },
    };
    return colors.value(name);
}
