#pragma once
// Marks special entries through the entry's entryType attribute; ordinary
// entries have none.

#include "qmcoreentities_export.h"
#include <QHashFunctions>
#include <QString>

#include <optional>

enum class QMEntryType {
    welcomeEntry, // "welcome-entry"
};

QMCOREENTITIES_EXPORT QString rawValue(QMEntryType type);

// The type whose raw value equals `rawValue` exactly (case-sensitive);
// nothing otherwise.
QMCOREENTITIES_EXPORT std::optional<QMEntryType> QMEntryTypeFromRawValue(const QString& rawValue);

inline size_t qHash(QMEntryType type, size_t seed = 0) noexcept
{
    return qHash(rawValue(type), seed);
}
