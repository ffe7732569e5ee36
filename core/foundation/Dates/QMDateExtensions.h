#pragma once
// Instant-level helpers used for entry dates and widget timelines.

#include "qmcorefoundation_export.h"
#include "core/foundation/Dates/QMCalendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

// The Gregorian fields under which an entry is filed. Years before the common
// era are astronomical: 1 BC is year 0 (era 0), 2 BC year −1.
struct QMDateComponents {
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    bool operator==(const QMDateComponents&) const = default;
};

// start <= date <= end (both bounds inclusive).
QMCOREFOUNDATION_EXPORT bool isBetween(const QDateTime& date, const QDateTime& start, const QDateTime& end);
// |date − other| < threshold seconds (strictly).
QMCOREFOUNDATION_EXPORT bool isCloseTo(const QDateTime& date, const QDateTime& other, double thresholdSeconds);
// The instant that shows in `to` the wall-clock time `date` shows in `from`;
// both offsets are taken at `date`.
QMCOREFOUNDATION_EXPORT QDateTime preservingWallClockTime(
    const QDateTime& date, const QTimeZone& from, const QTimeZone& to);
// Halfway between the two instants, whatever their order.
QMCOREFOUNDATION_EXPORT QDateTime averageDate(const QDateTime& date, const QDateTime& anotherDate);
// Day, month, year and era of `date` in the Gregorian calendar in `zone`.
QMCOREFOUNDATION_EXPORT QMDateComponents gregorianEntryComponents(const QDateTime& date, const QTimeZone& zone);
// date >= other.
QMCOREFOUNDATION_EXPORT bool isAfterOrSame(const QDateTime& date, const QDateTime& other);
// The start of the GMT calendar day of `date`.
QMCOREFOUNDATION_EXPORT QDateTime startOfGMTDay(const QDateTime& date);
// One second before the next GMT day starts; `date` when not computable.
QMCOREFOUNDATION_EXPORT QDateTime endOfGMTDay(const QDateTime& date);
// `date` plus `value` units in `calendar`; nothing when not computable.
QMCOREFOUNDATION_EXPORT std::optional<QDateTime> adding(
    const QDateTime& date, QMCalendarUnit unit, qint64 value, const QMCalendar& calendar);
