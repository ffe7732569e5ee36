#pragma once
// The ISO-8601 date texts of the system: one reader that takes a shape, the
// shapes the system's formats accept, and the writers of the forms it sends.
//
// Every shape reads "yyyy-MM-ddTHH:mm" first: four-digit year, two-digit
// month, day, hours and minutes, a literal "T", ASCII digits only. Then, by
// shape, ":ss" and a fraction ("." and digits, kept to the millisecond,
// further digits dropped), and a zone: "Z", an offset with a colon
// ("+05:30") or without ("-0530"). A shape without a zone reads the time as
// UTC. Fields out of range (month 13, 30 February, hour 24, second 60,
// offsets beyond 23:59) and any other character, a trailing line feed
// included, give no date. Dates come back in UTC. Any thread.
//
// | shape                        | seconds | fraction digits | zone                  | example                       |
// |------------------------------|---------|-----------------|-----------------------|-------------------------------|
// | QMISO8601InternetDateTime    | yes     | none or 1-9     | Z, +hh:mm             | 2024-03-05T07:08:09.5+01:00   |
// | QMISO8601AnyFraction         | yes     | none or 1 and up| Z, +hh:mm, +hhmm      | 2023-11-14T22:13:20.123Z      |
// | QMISO8601Milliseconds        | yes     | exactly 3       | Z, +hh:mm, +hhmm      | 2024-03-05T07:08:09.123Z      |
// | QMISO8601MillisecondsOffset  | yes     | exactly 3       | +hhmm                 | 2024-03-05T07:08:09.123+0000  |
// | QMISO8601HoursMinutes        | no      | none            | none (UTC)            | 2024-03-05T07:08              |

#include "qmcorefoundation_export.h"
#include <QDateTime>
#include <QString>

#include <climits>
#include <optional>

struct QMISO8601Shape {
    bool seconds = true;
    int minimumFractionDigits = 0; // 0: the fraction may be left out
    int maximumFractionDigits = 0; // 0: no fraction
    bool zoneZ = false;
    bool offsetWithColon = false;
    bool offsetWithoutColon = false;

    bool hasZone() const { return zoneZ || offsetWithColon || offsetWithoutColon; }
};

// RFC 3339 internet date-times (client configuration).
inline constexpr QMISO8601Shape QMISO8601InternetDateTime { true, 0, 9, true, true, false };
// `ISO8601Date`: whole seconds or any fraction, any zone form.
inline constexpr QMISO8601Shape QMISO8601AnyFraction { true, 0, INT_MAX, true, true, true };
// Dates of the JSON coders: milliseconds, any zone form.
inline constexpr QMISO8601Shape QMISO8601Milliseconds { true, 3, 3, true, true, true };
// "yyyy-MM-dd'T'HH:mm:ss.SSSZ" as the record sync and the entry feed read it.
inline constexpr QMISO8601Shape QMISO8601MillisecondsOffset { true, 3, 3, false, false, true };
// "yyyy-MM-dd'T'HH:mm", in GMT (short content dates).
inline constexpr QMISO8601Shape QMISO8601HoursMinutes { false, 0, 0, false, false, false };

QMCOREFOUNDATION_EXPORT std::optional<QDateTime> QMISO8601Parse(const QString& text, const QMISO8601Shape& shape);

// 2024-03-05T07:08:09.123+0000: the date in UTC, milliseconds, "+0000".
QMCOREFOUNDATION_EXPORT QString QMISO8601MillisecondsString(const QDateTime& date);
// 2023-11-14T22:13:20Z: UTC, whole seconds (the fraction is dropped), "Z".
QMCOREFOUNDATION_EXPORT QString QMISO8601SecondsString(const QDateTime& date);
// 2024-03-05T07:08: UTC, seconds dropped.
QMCOREFOUNDATION_EXPORT QString QMISO8601HoursMinutesString(const QDateTime& date);
