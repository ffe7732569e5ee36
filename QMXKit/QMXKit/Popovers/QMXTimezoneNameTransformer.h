#pragma once
// A time zone's display name in the generic style (one name for standard
// and daylight time) for the current locale. One way only.

#include "qmxkit_export.h"
#include <QString>
#include <QVariant>

class QMXKIT_EXPORT QMXTimezoneNameTransformer {
public:
    static bool allowsReverseTransformation() { return false; }
    // A QTimeZone: its generic name, or a null string when it has none;
    // anything else (nothing, text, numbers): the empty string.
    QString transformedValue(const QVariant& value) const;
};
