#pragma once
// Case-insensitive lookup in string lists and localized sorting.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QStringList>

// The index of the first element whose lower-cased form equals that of
// `string`, or QMNotFound.
QMCOREFOUNDATION_EXPORT qint64 indexOfCaseInsensitiveString(const QStringList& list, const QString& string);
// Removes every element that matches `string` case-insensitively.
QMCOREFOUNDATION_EXPORT void removeCaseInsensitiveString(QStringList& list, const QString& string);
// A copy sorted ascending by the collation of the user's locale.
QMCOREFOUNDATION_EXPORT QStringList qm_sortedArrayOfLocalizedStrings(const QStringList& list);
