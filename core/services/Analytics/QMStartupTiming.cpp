// Stored launch records: checkpoint names, the total duration and the checkpoints sorted by the
// moment they were reached.
#include "core/services/Analytics/QMStartupTiming.h"

#include <QDateTime>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The checkpoint attributes in their fixed order, which also decides between
// equal dates. timelineDidAppear is stored but is no checkpoint.
const QList<std::pair<QString, QString>>& checkpointAttributes()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QList<std::pair<QString, QString>> list {
        { QMStartupTimingAttributes::mainStarted(), QStringLiteral("main()") },
        { QMStartupTimingAttributes::startedWillFinishLaunching(), QStringLiteral("willFinishLaunching") },
        { QMStartupTimingAttributes::dataModelSetupStarted(), QStringLiteral("data model setup started") },
        { QMStartupTimingAttributes::dataModelSetupFinished(), QStringLiteral("data model setup finished") },
        { QMStartupTimingAttributes::restoreStarted(), QStringLiteral("restore started") },
        { QMStartupTimingAttributes::restoreFinished(), QStringLiteral("restore finished") },
        { QMStartupTimingAttributes::timelineStartedLoading(), QStringLiteral("timeline started loading") },
        { QMStartupTimingAttributes::timelineFinishedLoading(), QStringLiteral("timeline finished loading") },
        { QMStartupTimingAttributes::endedDidFinishLaunching(), QStringLiteral("didFinishLaunching") },
        { QMStartupTimingAttributes::appDidBecomeActive(), QStringLiteral("app became active") },
        { QMStartupTimingAttributes::appReady(), QStringLiteral("app ready") },
    };
    return list;
}

// The result is signed: a date 250 ms before the first gives -0.25. Converting before the division
// keeps the milliseconds.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

QString QMStartupTiming::checkpointName(const QString& attributeName)
{
    for (const auto& [attribute, name] : checkpointAttributes()) {
        if (attribute == attributeName)
            return name;
    }
    return QStringLiteral("unknown");
}

// A result of 0 can also mean that both dates are equal, and it is negative when appReady lies
// before the launch.
double QMStartupTiming::totalDuration()
{
    const QDateTime launch = launchDate();
    const QDateTime ready = appReady();
    if (!launch.isValid() || !ready.isValid())
        return 0;
    return secondsBetween(launch, ready);
}

// With a launch at 0 s, main() at 0.2 s and app ready at 1.5 s, the result is (0.2, 0.2) and (1.5,
// 1.3).
QList<QMStartupTiming::CheckpointTiming> QMStartupTiming::checkpoints()
{
    const QDateTime launch = launchDate();
    if (!launch.isValid())
        return {};

    struct Reached {
        QString name;
        QDateTime date;
    };
    QList<Reached> reached;
    for (const auto& [attribute, name] : checkpointAttributes()) {
        // The value is read by attribute name, so the names in the list must match the stored
        // attributes. A checkpoint without a valid date is skipped.
        const QDateTime date = platform::generated::fromValue<QDateTime>(valueForKey(attribute));
        if (date.isValid())
            reached.append({ name, date });
    }
    // The list is in the fixed order before sorting, and only a stable sort keeps that order for
    // equal dates.
    std::stable_sort(
        reached.begin(), reached.end(), [](const Reached& a, const Reached& b) { return a.date < b.date; });

    QList<CheckpointTiming> result;
    // Starting from the launch makes both times of the first checkpoint equal. The steps add up to
    // the last checkpoint's time from start.
    QDateTime previous = launch;
    for (const Reached& r : reached) {
        result.append({ r.name, secondsBetween(launch, r.date), secondsBetween(previous, r.date) });
        previous = r.date;
    }
    return result;
}
