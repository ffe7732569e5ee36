// Stored activity feed loads: the total duration and named checkpoints derived from their stage
// moments.
#include "core/entities/EntryContext/QMActivityFeedTiming.h"

#include <QDateTime>

#include <utility>

namespace {

// The stage attributes in their fixed order, with their checkpoint names.
const QList<std::pair<QString, QString>>& stageAttributes()
{
    // Built on the first call and kept for the life of the process. The order matters twice:
    // `checkpoints` returns its stages in it, and the photo item step is measured from whichever
    // valid stage precedes it here.
    static const QList<std::pair<QString, QString>> list {
        { QMActivityFeedTimingAttributes::entryAssociationInputLoaded(),
            QStringLiteral("entryAssociationInput loaded") },
        { QMActivityFeedTimingAttributes::visitsInputLoaded(), QStringLiteral("visitsInput loaded") },
        { QMActivityFeedTimingAttributes::calendarInputLoaded(), QStringLiteral("calendarInput loaded") },
        { QMActivityFeedTimingAttributes::photoMomentsInputLoaded(), QStringLiteral("photoMomentsInput loaded") },
        { QMActivityFeedTimingAttributes::photoAssetsLoaded(), QStringLiteral("photo assets loaded") },
        { QMActivityFeedTimingAttributes::photoDataItemsCreated(), QStringLiteral("photo dataItems created") },
        { QMActivityFeedTimingAttributes::readyDate(), QStringLiteral("activity feed ready") },
    };
    return list;
}

// Signed, so a `to` before `from` gives a negative value; 1500 ms apart gives 1.5.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

double QMActivityFeedTiming::totalDuration()
{
    const QDateTime launch = launchDate();
    const QDateTime ready = readyDate();
    // An absent moment reads as an invalid date, so 0 can mean either "unknown" or "no time
    // passed".
    if (!launch.isValid() || !ready.isValid())
        return 0;
    return secondsBetween(launch, ready);
}

QList<QMActivityFeedTiming::CheckpointTiming> QMActivityFeedTiming::checkpoints()
{
    const QDateTime launch = launchDate();
    if (!launch.isValid())
        return {};
    QList<CheckpointTiming> result;
    // Starting at the launch gives the photo item step a base even when no earlier stage has a
    // moment.
    QDateTime previous = launch;
    for (const auto& [attribute, name] : stageAttributes()) {
        const QDateTime moment = platform::generated::fromValue<QDateTime>(valueForKey(attribute));
        // A skipped stage leaves `previous` at the last valid one.
        if (!moment.isValid())
            continue;
        // The photo items are timed as their own step, from the stage before.
        const QDateTime from = attribute == QMActivityFeedTimingAttributes::photoDataItemsCreated() ? previous : launch;
        // With photo assets at 2.0 s after launch, photo items at 2.5 s and ready at 3.0 s, the
        // three values are 2.0, 0.5 and 3.0.
        result.append({ name, secondsBetween(from, moment), std::nullopt });
        previous = moment;
    }
    return result;
}
