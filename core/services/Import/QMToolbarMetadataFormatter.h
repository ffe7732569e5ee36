#pragma once
// The one-line text of the main window's toolbar: the metadata line of the
// selected entry, "On This Day: June 24 (5 entries)", the day of the day
// view ("Mon, Jun 24, 2024" in the current locale's order), or the date
// range and count of several selected entries ("June 2 – 5, 2024 (3
// entries)"). The toolbar picks the case from its window's selection.
//
// The attributed texts are in the system font of 12 points and cut at
// their end when the field is narrow, without tightening the letters.
//
// The formatters behind it are made once per process; the entry line's
// formatter keeps the colour of the last call. Main thread only.

#include "qmcoreservices_export.h"
#include "platform/text/AttributedString.h"

#include <QColor>
#include <QDateTime>
#include <QSet>
#include <QString>

class QMEntry;
class QMTodayEntriesManager;
class QMWallClockDate;

class QMCORESERVICES_EXPORT QMToolbarMetadataFormatter {
public:
    QMToolbarMetadataFormatter() = default;

    // The entry's time and date line in `baseColor`.
    platform::AttributedString singleEntryString(QMEntry& entry, const QColor& baseColor) const;
    // The date and the number of entries on that day in every year.
    platform::AttributedString onThisDayString(const QMWallClockDate& date, QMTodayEntriesManager& manager) const;
    platform::AttributedString dayViewString(const QMWallClockDate& date) const;
    // The interval from the earliest to the latest sorting date and the
    // count; only the count when an end has no sorting date.
    QString multipleEntriesString(const QSet<QMEntry*>& entries) const;

    // The instant that shows, in the current zone, the wall-clock time that
    // `date` showed in its own zone.
    static QDateTime localDate(const QMWallClockDate& date);
    // "%d entries" filled with `count` ("1 entry", "5 entries" in English).
    static QString entryCountText(qint64 count);
    // The long-style interval of two dates in the current locale and zone
    // ("June 2 – 5, 2024"; one day gives that day).
    static QString dateIntervalText(const QDateTime& from, const QDateTime& to);
};
