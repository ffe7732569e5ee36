#pragma once
// What a widget's timeline provider gives its host: entries with the dates
// from which each is shown, and when the host asks for the next timeline.
// Providers keep nothing between requests; every entry is built from
// scratch.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetFamily.h"

#include "core/foundation/Dates/QMCalendar.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>

#include <functional>

namespace platform {
class ManagedObjectContext;
}

// What the host tells a provider about the widget it asks for.
struct QMWidgetContext {
    QMWidgetFamily family = QMWidgetFamily::systemSmall;
    QSizeF displaySize;
};

struct QMTimelineReloadPolicy {
    enum class Kind {
        atEnd, // once the last entry's date has passed
        after, // once `date` has passed
        never,
    };
    Kind kind = Kind::atEnd;
    QDateTime date;

    static QMTimelineReloadPolicy atEnd() { return {}; }
    static QMTimelineReloadPolicy after(const QDateTime& date) { return { Kind::after, date }; }
    static QMTimelineReloadPolicy never() { return { Kind::never, {} }; }
    bool operator==(const QMTimelineReloadPolicy&) const = default;
};

template <typename Entry> struct QMTimeline {
    QList<Entry> entries;
    QMTimelineReloadPolicy policy;
};

// The store context the widget reads, called once for every entry built;
// null when the host has no store.
using QMWidgetContextProvider = std::function<platform::ManagedObjectContext*()>;
// A provider that never gives a context: the widget shows no store data.
QMWIDGETS_EXPORT QMWidgetContextProvider QMNoWidgetContext();

// The providers' clock: the current moment.
using QMWidgetClock = std::function<QDateTime()>;
QMWIDGETS_EXPORT QMWidgetClock QMSystemWidgetClock();

// The start of the day after `now`: the coming midnight.
QMWIDGETS_EXPORT QDateTime QMStartOfTomorrow(const QDateTime& now, const QMCalendar& calendar = QMCalendar::current());
// now + 30 minutes, + 60 minutes, … up to and including the first at or
// after the start of the day after `now` (the coming midnight); empty only
// when `now` is already past it.
QMWIDGETS_EXPORT QList<QDateTime> QMHalfHoursUntilTomorrow(
    const QDateTime& now, const QMCalendar& calendar = QMCalendar::current());
// The earlier of now + 30 minutes and the start of the day after `now`.
QMWIDGETS_EXPORT QDateTime QMNextHalfHourOrMidnight(
    const QDateTime& now, const QMCalendar& calendar = QMCalendar::current());
