#pragma once
// The dates of record-sync contents: "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in GMT
// (2024-03-05T07:08:09.123+0000, Support/QMISO8601.h), and the shorter
// "yyyy-MM-dd'T'HH:mm" that some content dates use. Any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace QMRecordDates {

// The long form first, then the short one; none when neither reads.
std::optional<QDateTime> contentfulDate(const QString& text);
// The error text of a date that neither form reads.
QString contentfulDateError(const QString& text);

} // namespace QMRecordDates
