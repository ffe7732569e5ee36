#pragma once
// What a defaults domain may hold (property-list values) and how the typed
// reads convert what they find.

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
std::optional<QVariant> normalized(const QVariant& value);

// True for a non-zero number, true, and a string that reads as "YES"/"true"
// (any letter case) or as a non-zero number. Everything else is false.
bool toBool(const QVariant& value);
// Numbers truncated toward zero; booleans as 0/1; a string by its leading
// number ("42", "-7", "3.9" -> 3); everything else 0.
qint64 toInteger(const QVariant& value);
double toDouble(const QVariant& value);
// A string as it is; a number in its decimal text form; else a null string.
QString toString(const QVariant& value);
// Only data reads as data.
QByteArray toData(const QVariant& value);
QVariantList toArray(const QVariant& value);
QVariantMap toDictionary(const QVariant& value);
// A string holding an absolute path ("/..." or "~/...") reads as a file URL,
// any other string as the URL it spells; data or numbers read as no URL.
QUrl toUrl(const QVariant& value);
// The form setURL stores: a local file as its path, anything else as text.
QString fromUrl(const QUrl& url);

// Deep value equality of two normalized values (dates by instant, numbers by
// value).
bool equal(const QVariant& a, const QVariant& b);

} // namespace platform::defaults_values
