// The Today widget's data: one day's summary and up to four photos, the day before until 11:00,
// reloaded half-hourly or at midnight.
#include "widgets/Today/TodayProvider.h"

#include "widgets/QMWidgetBundle.h"

#include "core/entities/Entries/Days/QMDaySummaryBuilder.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QLocale>
#include <QTimeZone>

bool TodayEntry::hasDetail() const
{
    if (!daySummary)
        return false;
    return !daySummary->visits.isEmpty() || !daySummary->events.isEmpty() || !images.isEmpty()
        || !daySummary->entries.isEmpty();
}

QString TodayEntry::dateText(const QDateTime& now) const
{
    return QMCalendar::current().daysAgoString(representedDate, now);
}

QStringList TodayEntry::detailStrings(QMWidgetFamily) const
{
    if (!daySummary)
        return {};
    return {
        QMWidgetsLocalizedCount(daySummary->visits.size(), QStringLiteral("%lld Place"), QStringLiteral("%lld Places")),
        QMWidgetsLocalizedCount(daySummary->events.size(), QStringLiteral("%lld Event"), QStringLiteral("%lld Events")),
        QMWidgetsLocalizedCount(daySummary->photoCount(), QStringLiteral("%lld Photo"), QStringLiteral("%lld Photos")),
        QMWidgetsLocalizedCount(daySummary->videoCount(), QStringLiteral("%lld Video"), QStringLiteral("%lld Videos")),
        QMWidgetsLocalizedCount(
            daySummary->entries.size(), QStringLiteral("%lld Entry"), QStringLiteral("%lld Entries")),
    };
}

TodayProvider::TodayProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock, BuilderSetup builderSetup)
    : m_contextProvider(std::move(contextProvider))
    , m_clock(std::move(clock))
    , m_builderSetup(std::move(builderSetup))
{
}

QDateTime TodayProvider::representedDate(const QDateTime& date, const QMCalendar& calendar)
{
    const QDateTime local = date.toTimeZone(calendar.timeZone());
    // Qt moves a time a gap skips to the next one that exists, and takes
    // the first of a time a fall-back repeats.
    const QDateTime eleven(local.date(), QTime(11, 0), calendar.timeZone());
    if (date < eleven)
        return calendar.dateByAdding(QMCalendarUnit::day, -1, date).value_or(date.addDays(-1));
    return date;
}

TodayEntry TodayProvider::placeholder(const QMWidgetContext&) const
{
    const QDateTime now = m_clock();
    return { now, now, nullptr, {} };
}

void TodayProvider::getSnapshot(const QMWidgetContext&, std::function<void(const TodayEntry&)> completion) const
{
    getEntry(m_clock(), std::move(completion));
}

void TodayProvider::getTimeline(
    const QMWidgetContext&, std::function<void(const QMTimeline<TodayEntry>&)> completion) const
{
    const QDateTime refresh = QMNextHalfHourOrMidnight(m_clock());
    getEntry(m_clock(), [refresh, completion = std::move(completion)](const TodayEntry& entry) {
        completion({ { entry }, QMTimelineReloadPolicy::after(refresh) });
    });
}

void TodayProvider::getEntry(const QDateTime& date, std::function<void(const TodayEntry&)> completion) const
{
    const QDateTime represented = representedDate(date);
    platform::ManagedObjectContext* context = m_contextProvider ? m_contextProvider() : nullptr;
    if (!context) {
        completion({ date, represented, nullptr, {} });
        return;
    }
    QMDaySummaryBuilder builder(represented, imageSize(), std::nullopt, context);
    if (m_builderSetup)
        m_builderSetup(builder);
    // Releasing the build's handle would withdraw it, and releasing the
    // summary its picture requests: both are held until the entry is
    // delivered, then let go on a later turn (the summary is still calling
    // back when the entry goes out).
    struct Pending {
        std::shared_ptr<QMDaySummaryOperation> operation;
        std::shared_ptr<QMDaySummary> summary;
    };
    auto pending = std::make_shared<Pending>();
    pending->operation = builder.buildDaySummary(
        [pending, date, represented, completion](const std::shared_ptr<QMDaySummary>& summary) {
            pending->summary = summary;
            // The pictures are asked for and delivered on the main thread.
            platform::DispatchQueue::main().async([pending, date, represented, completion] {
                const std::weak_ptr<QMDaySummary> weakSummary = pending->summary;
                pending->summary->onImagesLoaded(
                    [pending, weakSummary, date, represented, completion](const QList<QImage>& images) {
                        QList<QImage> loaded;
                        for (const QImage& image : images) {
                            if (!image.isNull())
                                loaded.append(image);
                        }
                        completion({ date, represented, weakSummary.lock(), loaded });
                        platform::DispatchQueue::main().async([pending] { *pending = {}; });
                    });
            });
        });
}
