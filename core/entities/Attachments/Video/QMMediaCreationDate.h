#pragma once
// The creation time sound and movie containers record.

#include "qmcoreentities_export.h"
#include <QDateTime>
#include <QString>

#include <optional>

// "yyyy-MM-ddTHH:mm:ss" with optional fractions of a second and a zone
// ("Z", "+0000" or "+00:00"); none for any other text (a space instead of
// the "T" included).
QMCOREENTITIES_TESTING_EXPORT std::optional<QDateTime> QMDateFromMediaCreationTime(const QString& text);
