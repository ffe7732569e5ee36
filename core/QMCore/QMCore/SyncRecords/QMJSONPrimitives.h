#pragma once
// The wire forms of dates that the coders share (bytes: Support/QMBase64.h).

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

class QRegularExpressionMatch;

// A date from milliseconds since 1970, truncated toward zero to whole
// milliseconds; absent when not finite or outside the signed 64-bit range.
std::optional<QDateTime> QMJSONDateFromMilliseconds(double milliseconds);

// "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in GMT: 2024-03-05T07:08:09.123+0000.
// Reading takes exactly three fraction digits and a zone of the form +hhmm,
// -hhmm, +hh:mm or Z; absent for any other text.
std::optional<QDateTime> QMJSONParseISO8601WithZ(const QString& text);
QString QMJSONFormatISO8601WithZ(const QDateTime& date);

// The instant a date-time pattern matched, for patterns whose groups 1-6
// are year, month, day, hours, minutes and seconds, 7 the digits of the
// fraction of a second (possibly empty; digits beyond the millisecond are
// dropped), 8 the zone offset's sign (empty for UTC) and 9-10 its hours and
// minutes. Absent when a field is out of range.
std::optional<QDateTime> QMJSONDateFromMatch(const QRegularExpressionMatch& match);
