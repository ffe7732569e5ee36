#pragma once
// A moment together with the time zone it was lived in: "9:00 on 3 May in
// Paris". Entries compare, sort and group by such readings, so two entries
// written at 9:00 local time in different zones read alike: equality and
// order are those of the wall-clock reading, not of the moment.
//
// Immutable; may be shared and read from any thread.

#include "qmcoreentities_export.h"
#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Dates/QMDateExtensions.h"

#include <QDateTime>
#include <QFlags>
#include <QTimeZone>

#include <compare>
#include <optional>

// The fields dateComponents() can answer.
enum class QMWallClockComponent : unsigned {
    era = 1u << 1,
    year = 1u << 2,
    month = 1u << 3,
    day = 1u << 4,
    hour = 1u << 5,
    minute = 1u << 6,
    second = 1u << 7,
    weekday = 1u << 9,
    nanosecond = 1u << 15,
};
Q_DECLARE_FLAGS(QMWallClockComponents, QMWallClockComponent)
Q_DECLARE_OPERATORS_FOR_FLAGS(QMWallClockComponents)

// The requested fields of a reading; the others are unset. Weekdays count
// from 1 (Sunday) to 7 (Saturday).
struct QMWallClockDateComponents {
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> weekday;
    std::optional<qint64> nanosecond;
    bool operator==(const QMWallClockDateComponents&) const = default;
};

class QMCOREENTITIES_EXPORT QMWallClockDate {
public:
    QMWallClockDate(const QDateTime& date, const QTimeZone& timeZone)
        : m_internalDate(date)
        , m_internalTimeZone(timeZone)
    {
    }
    // Now, in the process's current zone.
    QMWallClockDate();

    // The moment and the zone it was lived in (internalDate, internalTimeZone).
    const QDateTime& date() const { return m_internalDate; }
    const QTimeZone& timeZone() const { return m_internalTimeZone; }

    // The moment at which a clock in `timeZone` shows this reading. When the
    // zone's offset changes between the stored moment and the answer
    // (daylight saving), the answer still shows the reading; a reading that
    // a spring-forward gap skips comes out as late as the gap is long
    // (02:30 becomes 03:30), and one that a fall-back repeats as the moment
    // with the zone's offset at the stored moment when that one shows it.
    QDateTime dateIn(const QTimeZone& timeZone) const;
    // The same in the process's current zone, looked up at each call.
    QDateTime dateInLocalTimeZone() const;

    // The requested fields of the reading in `calendar`'s calendar system
    // (the calendar's own zone is not used): the same fields whatever zone
    // the process runs in.
    QMWallClockDateComponents dateComponents(
        QMWallClockComponents components, const QMCalendar& calendar = QMCalendar::current()) const;
    // The same with the request as a bit mask of QMWallClockComponent values.
    QMWallClockDateComponents dateComponentsForUnits(
        unsigned units, const QMCalendar& calendar = QMCalendar::current()) const;
    // The reading's era and year, month and day in `calendar`'s system.
    QMDateComponents dateComponents(const QMCalendar& calendar = QMCalendar::current()) const;

    // Both readings fall on the same calendar day.
    bool isSameDayAsDate(const QMWallClockDate& other) const;

    // 1 when `other`'s reading is earlier, 0 when equal, -1 when later.
    int compareWallClockDate(const QMWallClockDate& other) const;
    bool operator==(const QMWallClockDate& other) const { return wallClockMSecs() == other.wallClockMSecs(); }
    std::strong_ordering operator<=>(const QMWallClockDate& other) const
    {
        return wallClockMSecs() <=> other.wallClockMSecs();
    }

    // The moment in its own zone, "y-MM-dd HH:mm:SS ZZ" ("2024-03-02 14:05:00
    // +0100"; SS is hundredths of a second).
    QString description() const;

private:
    // The reading as milliseconds since 1970 on a clock of offset zero; the
    // earliest value for an invalid moment.
    qint64 wallClockMSecs() const;
    // The reading as a moment in the zero-offset zone.
    QDateTime wallClockDate() const;

    QDateTime m_internalDate;
    QTimeZone m_internalTimeZone;
};
