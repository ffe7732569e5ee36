#pragma once
// The entries written on the same month and day as a date in other years,
// for the day summary and the On This Day widget.

#include "qmcoreentities_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>

class QMEntry;
namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT QMOnThisDayManager {
public:
    // With `includingToday`, every year's entries of that day, the date's
    // own year included. Without it, for today only earlier years; for any
    // other day every year. Runs on the context's queue and waits for it.
    static QList<QMEntry*> onThisDayEntries(const QDateTime& date, bool includingToday,
        platform::ManagedObjectContext& context, const QDateTime& now = QMClock::currentDateUtc());
};
