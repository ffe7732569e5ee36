#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "QMCore/Appearance/QMColor.h"

#include <QHash>

QColor QMXMultiEntryColorNamed(const QString& name)
{
    static const QHash<QString, QColor> colors {
        { QStringLiteral("MultiEntryBackgroundColor"), RGBAHex(0xEEF0F2FF) },
        { QStringLiteral("MultiEntryEntryBackgroundColor"), RGBAHex(0xFFFFFFFF) },
    };
    const auto found = colors.constFind(name);
    return found != colors.constEnd() ? *found : QMXTimelineColorNamed(name);
}
