#pragma once
// Text forms of stored preference values for logs and the diagnostics report.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <QVariantMap>

// The default text form of a value:
//   string -> itself; integer -> decimal; real -> shortest round-trip form
//   with at least one decimal ("14.0"); boolean -> "true"/"false";
//   date -> "yyyy-MM-dd HH:mm:ss +0000" (UTC); data -> "<n> bytes";
//   array -> "[e1, e2]" and dictionary -> "[\"k\": v]" (keys sorted, "[:]"
//   when empty), with strings inside containers in double quotes;
//   nothing -> "nil".
QMCOREFOUNDATION_EXPORT QString QMInterpolationText(const QVariant& value);

// One line per key, keys in ascending code-point order: the key, " : ", then
// the value's text, or "(Present but redacted)" when the key is in
// `redactedKeys` (whole-string match). Lines are joined by single line feeds
// with none after the last; an empty dictionary gives the empty string.
QMCOREFOUNDATION_EXPORT QString QMDescriptionRedactingKeys(
    const QVariantMap& dictionary, const QStringList& redactedKeys);

// The same for a dictionary given as a QVariant: the empty string unless it
// is a dictionary whose keys are all strings (QVariantMap or QVariantHash).
QMCOREFOUNDATION_EXPORT QString QMDescriptionRedactingKeys(const QVariant& dictionary, const QStringList& redactedKeys);
