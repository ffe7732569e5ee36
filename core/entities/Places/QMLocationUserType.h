#pragma once
// The kind of a saved place. Raw values and strings are stored and synced
// as they stand.

#include "qmcoreentities_export.h"
#include <QString>

#include <optional>

enum class QMLocationUserType : int {
    none = 0,
    home = 1,
    work = 2,
    school = 3,
    other = 4,
};

// 0 to 4; none for anything else.
QMCOREENTITIES_EXPORT std::optional<QMLocationUserType> QMLocationUserTypeFromRawValue(int rawValue);
// "home", "work" and "school" exactly (case matters); any other string, or
// none, is `other`.
QMCOREENTITIES_EXPORT QMLocationUserType QMLocationUserTypeFromString(const std::optional<QString>& string);
// "home", "work", "school"; none for `none` and `other`.
QMCOREENTITIES_EXPORT std::optional<QString> QMLocationUserTypeStringValue(QMLocationUserType type);
