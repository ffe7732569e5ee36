// The analytics bookkeeping of a media matchmaking process: when it began,
// how many media it repaired, and the event that closes it.
#include "core/services/Analytics/QMEventTrackingManager.h"

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <cmath>

void QMEventTrackingManager::trackPossibleDeletedMediaFulfillmentsListFetched(qint64 count)
{
    // The process count is not touched here; trackMediaRepairCompleted reads and resets it. A
    // count of 25 is sent as "25" and as the range "11 - 25".
    trackEvent(QStringLiteral("possible_deleted_media_fulfillments_list_fetched_from_server"),
        { { QStringLiteral("count"), QString::number(count) },
            { QStringLiteral("batched_count"), countRange(count) } });
    // Overwrites any earlier start, so the elapsed time runs from the latest such call. This
    // happens for a count of 0 too, unlike in the operation below.
    if (QMPrefs* prefs = QMPrefs::sharedPrefs())
        prefs->setCurrentMatchmakingProcessStartDate(QMClock::currentDateUtc());
}

void QMEventTrackingManager::trackMissingMediaFoundQualifyingForLocalMatchmaking(qint64 count)
{
    // Leaving here also keeps the start date of a process that is already running.
    if (count < 1)
        return;
    trackEvent(QStringLiteral("missing_media_found_qualifying_for_local_matchmaking"),
        { { QStringLiteral("count"), QString::number(count) },
            { QStringLiteral("batched_count"), countRange(count) } });
    if (QMPrefs* prefs = QMPrefs::sharedPrefs())
        prefs->setCurrentMatchmakingProcessStartDate(QMClock::currentDateUtc());
}

void QMEventTrackingManager::trackMediaRepairCompleted(QMMissingMediaRepairMethod method)
{
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    // Without preferences the count is 0, so local matchmaking reports nothing while the other
    // methods still send their event with a zero count.
    const qint64 count = prefs ? prefs->currentMatchmakingProcessCount() : 0;
    if (method == QMMissingMediaRepairMethod::localMatchmaking && count <= 0)
        return;
    const QDateTime now = QMClock::currentDateUtc();
    QDateTime started = prefs ? prefs->currentMatchmakingProcessStartDate() : QDateTime();
    // An unknown start gives an elapsed time of 0, hence 0 days and "one_day_or_less".
    if (!started.isValid())
        started = now;
    const double elapsed = double(started.msecsTo(now)) / 1000.0;
    // Rounds up to whole seconds, then to whole days: 90000 seconds are about 1.04 days and give
    // 2. At 86400.5 seconds the result is already 2, while timeRange still answers
    // "one_day_or_less".
    const qint64 days = qint64(std::ceil(std::ceil(elapsed) / 86400.0));
    trackEvent(QStringLiteral("media_repair_completed"),
        { { QStringLiteral("method"), repairMethodName(method) },
            { QStringLiteral("batched_count"), countRange(count) },
            { QStringLiteral("batched_time"), timeRange(elapsed) },
            { QStringLiteral("elapsed_time_in_days_rounded_up"), QString::number(days) },
            { QStringLiteral("count"), QString::number(count) } });
    if (prefs) {
        // Cleared after the event, which needs both values. The invalid date marks that no process
        // is running, as tested above.
        prefs->setCurrentMatchmakingProcessStartDate(QDateTime());
        prefs->setCurrentMatchmakingProcessCount(0);
    }
}

QString QMEventTrackingManager::countRange(qint64 count)
{
    // The texts the dashboards group by, thousands with a comma.
    if (count == 0)
        return QStringLiteral("0");
    static const qint64 bounds[][2] = { { 1, 10 }, { 11, 25 }, { 26, 50 }, { 51, 100 }, { 101, 200 }, { 201, 500 },
        { 501, 1000 }, { 1001, 2000 }, { 2001, 5000 }, { 5001, 10000 }, { 10001, 20000 } };
    // The remainder is padded to three digits, so 2001 becomes "2,001" and not "2,1". One comma is
    // enough for bounds below a million.
    const auto grouped = [](qint64 n) {
        return n < 1000 ? QString::number(n)
                        : QStringLiteral("%1,%2").arg(n / 1000).arg(n % 1000, 3, 10, QLatin1Char('0'));
    };
    // The ranges adjoin without gaps, so each count from 1 to 20000 matches exactly one: 1500
    // gives "1,001 - 2,000". A gap left by an edit would send its counts to the open-ended text
    // below.
    for (const auto& bound : bounds)
        if (count >= bound[0] && count <= bound[1])
            return grouped(bound[0]) + QStringLiteral(" - ") + grouped(bound[1]);
    return QStringLiteral("20,001 +");
}

QString QMEventTrackingManager::timeRange(double seconds)
{
    // Each limit lies one second past the full period, so exactly 86400 seconds, or 86400.9, still
    // count as one day. The month limit is about 30.4 days.
    if (seconds >= 0 && seconds < 86401)
        return QStringLiteral("one_day_or_less");
    if (seconds >= 86401 && seconds < 604801)
        return QStringLiteral("one_week_or_less");
    if (seconds >= 604801 && seconds < 2628001)
        return QStringLiteral("one_month_or_less");
    return QStringLiteral("greater_than_one_month");
}

QString QMEventTrackingManager::repairMethodName(QMMissingMediaRepairMethod method)
{
    switch (method) {
    case QMMissingMediaRepairMethod::serverMatchmaking:
        return QStringLiteral("server_matchmaking");
    case QMMissingMediaRepairMethod::localMatchmaking:
        return QStringLiteral("local_matchmaking");
    case QMMissingMediaRepairMethod::singleMediaLocalMatchmaking:
        return QStringLiteral("single_media_local_matchmaking");
    }
    // Reached only by a value outside the named methods, which yields a null string. A new method
    // needs its own case above.
    return QString();
}
