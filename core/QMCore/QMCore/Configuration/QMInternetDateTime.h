#pragma once
// Internet date-time text (RFC 3339): "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)".
// The separator must be "T", the zone "Z" or an offset with a colon; the
// fraction may have 1 to 9 digits and is kept to the millisecond (further
// digits are dropped). Dates, times and offsets outside their ranges are
// refused, so "2024-02-30T00:00:00Z" is not a date.

#include <QDateTime>
#include <QString>

#include <optional>

// The instant (in UTC) named by `text`, or nothing when the text is not
// exactly one internet date-time.
std::optional<QDateTime> QMParseInternetDateTime(const QString& text);
