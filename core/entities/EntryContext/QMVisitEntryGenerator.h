#pragma once
// The markdown body of an entry that sums up one day's visits: the day's
// date as the title, then a paragraph per visit with its time within that
// day (a single time while it goes on, else a range clipped to the day) and,
// when known, a line naming the place (the location's local name, else the
// visit's own coordinate).

#include "qmcoreentities_export.h"
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QMLocation;
class QMVisit;

struct QMCOREENTITIES_TESTING_EXPORT QMVisitEntryGenerator {
    using DateFormatter = std::function<QString(const QDateTime& date)>;
    using IntervalFormatter = std::function<QString(const QDateTime& start, const QDateTime& end)>;

    // Full date in the current locale and zone.
    static DateFormatter defaultTitleDateFormatter();
    // Short time.
    static DateFormatter defaultSingleDateFormatter();
    // Short times, dates as well when the ends are on different days.
    static IntervalFormatter defaultDateIntervalFormatter();
    using LocationFormatter = std::function<QString(QMLocation* location)>;
    // The most specific name of the place, else its coordinate as GPS text.
    static LocationFormatter defaultLocationFormatter();

    DateFormatter titleDateFormatter = defaultTitleDateFormatter();
    DateFormatter singleDateFormatter = defaultSingleDateFormatter();
    IntervalFormatter dateIntervalFormatter = defaultDateIntervalFormatter();
    LocationFormatter locationFormatter = defaultLocationFormatter();

    // The text for the day of `date`, in the system's zone. Reads the visits
    // only; call where their context allows.
    QString createMarkdownEntryText(const QList<QMVisit*>& visits, const QDateTime& date) const;
};
