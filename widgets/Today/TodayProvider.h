#pragma once
// The Today widget's data: the summary of one day (its entries, visits,
// calendar events, photos and videos) and up to four of its photos. Before
// 11:00 an entry shows the day before. A timeline holds one entry and is
// reloaded half an hour later, or at the coming midnight when that comes
// first.
//
// Snapshot and timeline return once the summary is queued; the completion
// runs on the main queue once the photos are in (at once, on the calling
// thread, without a store).

#include "qmwidgets_export.h"
#include "widgets/QMWidgetTimeline.h"

#include "core/entities/EntryContext/QMDaySummary.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QMDaySummaryBuilder;

struct QMWIDGETS_EXPORT TodayEntry {
    QDateTime date;
    // `date`, or the day before when `date` lies before 11:00.
    QDateTime representedDate;
    // None in the placeholder and without a store.
    std::shared_ptr<QMDaySummary> daySummary;
    // The day's display photos (at most four).
    QList<QImage> images;

    // Something to list: a visit, an event, a photo or an entry.
    bool hasDetail() const;
    // The represented day named relative to `now` ("Today", "Yesterday",
    // "2 Days Ago"), capitalised word by word.
    QString dateText(const QDateTime& now = QMClock::currentDateLocal()) const;
    // Places, events, photos, videos and entries, five lines in this order
    // (zero counts included); none without a summary. The same for every
    // family.
    QStringList detailStrings(QMWidgetFamily family) const;
};

class QMWIDGETS_EXPORT TodayProvider {
public:
    // Sets up a builder before it runs (tests give their own sources).
    using BuilderSetup = std::function<void(QMDaySummaryBuilder& builder)>;

    explicit TodayProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock = QMSystemWidgetClock(),
        BuilderSetup builderSetup = {});

    // Now, no summary, no photos; reads nothing.
    TodayEntry placeholder(const QMWidgetContext& context) const;
    void getSnapshot(const QMWidgetContext& context, std::function<void(const TodayEntry&)> completion) const;
    void getTimeline(
        const QMWidgetContext& context, std::function<void(const QMTimeline<TodayEntry>&)> completion) const;

    // The entry for `date`; the completion runs exactly once.
    void getEntry(const QDateTime& date, std::function<void(const TodayEntry&)> completion) const;

    // The day an entry built at `date` shows.
    static QDateTime representedDate(const QDateTime& date, const QMCalendar& calendar = QMCalendar::current());

    static QSize imageSize() { return QSize(350, 350); }

private:
    QMWidgetContextProvider m_contextProvider;
    QMWidgetClock m_clock;
    BuilderSetup m_builderSetup;
};
