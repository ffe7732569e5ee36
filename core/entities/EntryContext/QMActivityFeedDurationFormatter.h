#pragma once
// Times of a visit for the activity feed and the visit entry text: a stay as
// a time range in a given zone, and a length in hours and minutes.
//
// Each end of a range is read with its own date, so a stay that runs past
// midnight reads from its evening start to its morning end (with the dates
// shown, since they differ) instead of from a later time to an earlier one.

#include "qmcoreentities_export.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

class QMCOREENTITIES_TESTING_EXPORT QMActivityFeedDurationFormatter {
public:
    // The time range from `arrival` to `departure` in `zone`, minutes only:
    // "9:05 AM – 10:30 AM" within one day; with the short date before each
    // time when the ends fall on different days. Empty when either date is
    // invalid.
    static QString durationString(
        const QDateTime& arrival, const QDateTime& departure, const QTimeZone& zone, const QLocale& locale = QLocale());
    // The length of `seconds` in abbreviated hours and minutes ("1h 5m",
    // "45m", "0m"); seconds are dropped.
    static QString durationText(double seconds);
};
