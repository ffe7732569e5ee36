#pragma once
// What a defaults domain may hold (property-list values) and how the typed
// reads convert what they find.

#include "platform_defaults_export.h"
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace platform::defaults_values {

// The value in the form a property list gives back: integers as qint64 (or
// quint64 above INT64_MAX), floating point as double, string lists as
// QVariantList, dates in UTC. Nothing when the value, or anything nested in
// it, cannot be stored in a property list (an invalid QVariant, an invalid
// date, a QUrl, a QPoint...).
PLATFORM_DEFAULTS_TESTING_EXPORT std::optional<QVariant> normalized(const QVariant& value);

// True for a non-zero number, true, and a string that reads as "YES"/"true"
// (any letter case) or as a non-zero number. Everything else is false.
PLATFORM_DEFAULTS_TESTING_EXPORT bool toBool(const QVariant& value);
// Numbers truncated toward zero; booleans as 0/1; a string by its leading
// number ("42", "-7", "3.9" -> 3); everything else 0.
PLATFORM_DEFAULTS_TESTING_EXPORT qint64 toInteger(const QVariant& value);
PLATFORM_DEFAULTS_TESTING_EXPORT double toDouble(const QVariant& value);
// A string as it is; a number in its decimal text form; else a null string.
PLATFORM_DEFAULTS_TESTING_EXPORT QString toString(const QVariant& value);
// Only data reads as data.
PLATFORM_DEFAULTS_TESTING_EXPORT QByteArray toData(const QVariant& value);
PLATFORM_DEFAULTS_TESTING_EXPORT QVariantList toArray(const QVariant& value);
PLATFORM_DEFAULTS_TESTING_EXPORT QVariantMap toDictionary(const QVariant& value);
// A string holding an absolute path ("/..." or "~/...") reads as a file URL,
// any other string as the URL it spells; data or numbers read as no URL.
PLATFORM_DEFAULTS_TESTING_EXPORT QUrl toUrl(const QVariant& value);
// The form setURL stores: a local file as its path, anything else as text.
PLATFORM_DEFAULTS_TESTING_EXPORT QString fromUrl(const QUrl& url);

// Deep value equality of two normalized values (dates by instant, numbers by
// value).
PLATFORM_DEFAULTS_TESTING_EXPORT bool equal(const QVariant& a, const QVariant& b);

} // namespace platform::defaults_values
