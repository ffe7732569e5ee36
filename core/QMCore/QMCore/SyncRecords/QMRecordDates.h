#pragma once
// The date texts of the record-sync wire records: "yyyy-MM-dd'T'HH:mm:ss.SSSZ"
// in GMT (2024-03-05T07:08:09.123+0000), and the shorter
// "yyyy-MM-dd'T'HH:mm" that some content dates use. Both read in the
// Gregorian calendar, independent of the user's locale. Any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace QMRecordDates {

// The date in GMT with milliseconds and the offset written as +0000.
QString iso8601WithZString(const QDateTime& date);
// Exactly the pattern above, with a numeric offset (+HHMM or -HHMM); none
// for any other text (no milliseconds, a letter zone, out-of-range fields).
std::optional<QDateTime> iso8601WithZDate(const QString& text);

// "yyyy-MM-dd'T'HH:mm" in GMT.
QString hoursMinutesString(const QDateTime& date);
std::optional<QDateTime> hoursMinutesDate(const QString& text);

// The long pattern first, then the short one; none when neither reads.
std::optional<QDateTime> contentfulDate(const QString& text);
// The error text of a date that neither pattern reads.
QString contentfulDateError(const QString& text);

} // namespace QMRecordDates
