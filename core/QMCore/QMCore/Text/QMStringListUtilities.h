#pragma once
// Case-insensitive lookup in string lists and localized sorting.

#include <QString>
#include <QStringList>

// The index of the first element whose lower-cased form equals that of
// `string`, or QMNotFound.
qint64 indexOfCaseInsensitiveString(const QStringList& list, const QString& string);
// Removes every element that matches `string` case-insensitively.
void removeCaseInsensitiveString(QStringList& list, const QString& string);
// A copy sorted ascending by the collation of the user's locale.
QStringList qm_sortedArrayOfLocalizedStrings(const QStringList& list);
