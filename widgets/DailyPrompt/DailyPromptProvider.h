#pragma once
// The Daily Prompt widget's data: the prompt schedules of today and the two
// days before (days without one left out), newest first. A timeline holds
// an entry for every half hour until the coming midnight, each with a fresh
// fetch, and is rebuilt once its last entry has passed.
//
// The entries carry the store's schedules themselves; the views read their
// prompts while they draw, on the context's queue (the host's main
// context). Every operation answers synchronously.

#include "qmwidgets_export.h"
#include "widgets/QMWidgetTimeline.h"

#include <QDateTime>
#include <QList>

#include <functional>

class QMPromptSchedule;

struct DailyPromptEntry {
    QDateTime date;
    // At most three, today's first; empty without a store or a schedule.
    QList<QMPromptSchedule*> promptSchedules;
};

class QMWIDGETS_TESTING_EXPORT DailyPromptProvider {
public:
    explicit DailyPromptProvider(QMWidgetContextProvider contextProvider, QMWidgetClock clock = QMSystemWidgetClock());

    // Now and no schedules; reads nothing.
    DailyPromptEntry placeholder(const QMWidgetContext& context) const;
    void getSnapshot(const QMWidgetContext& context, std::function<void(const DailyPromptEntry&)> completion) const;
    void getTimeline(
        const QMWidgetContext& context, std::function<void(const QMTimeline<DailyPromptEntry>&)> completion) const;

    // The recent schedules as of now.
    QList<QMPromptSchedule*> fetchSchedules() const;

    static constexpr int scheduleCount = 3;

private:
    QMWidgetContextProvider m_contextProvider;
    QMWidgetClock m_clock;
};
