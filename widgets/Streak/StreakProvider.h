#pragma once
// The Streak widget's data: the current writing streak and the six days
// ending on the entry's day (newest first), from the core's streak
// calculator over the widget's context. One entry per timeline, rebuilt
// every half hour and right at midnight.
//
// Snapshot and timeline return at once; the entry is built on a global
// queue (the store read on the context's own queue) and handed to the
// completion there.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetTimeline.h"

#include "core/entities/ModelExtensions/QMStreakCalculator.h"

#include <QDateTime>
#include <QList>

#include <functional>

struct StreakEntry {
    QDateTime date;
    // 0 without a store or a streak.
    qint64 streakCount = 0;
    // The six days ending on the day of `date`, newest first; empty without a store.
    QList<StreakDay> journaledDays;
};

class QMWIDGETS_TESTING_EXPORT StreakProvider {
public:
    explicit StreakProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock = QMSystemWidgetClock());

    // Now, a streak of 0 and no days; reads nothing.
    StreakEntry placeholder(const QMWidgetContext& context) const;
    void getSnapshot(const QMWidgetContext& context, std::function<void(const StreakEntry&)> completion) const;
    // One entry for the moment the work runs, reloaded after the earlier of
    // half an hour from now and the coming midnight.
    void getTimeline(
        const QMWidgetContext& context, std::function<void(const QMTimeline<StreakEntry>&)> completion) const;

    // The entry for `date`; the completion runs once, on any thread.
    void getStreakWidgetTimelineEntry(const QDateTime& date, std::function<void(StreakEntry)> completion) const;

    static constexpr qint64 dayCount = 6;

private:
    QMWidgetContextProvider m_contextProvider;
    QMWidgetClock m_clock;
};
