#pragma once
// The day page's days from the core's day-summary builder: one build per
// request on the builder's queue, its summary turned into the page's data
// on the main queue (the visits' places read there, in the main context),
// with pictures at 400 × 400 points. The summary rides along as the data's
// source for the new entries made from it.

#include "Quillmark/DayView/QMXIndividualDayData.h"

class QMDaySummary;

class QMXDaySummarySource : public QMXIndividualDaySource {
public:
    std::shared_ptr<void> build(const QDateTime& date, const std::optional<QSet<QMJournal*>>& journals,
        platform::ManagedObjectContext* context, Completion completion) override;

    // What the page reads of a summary. Main thread.
    static std::shared_ptr<const QMXIndividualDayData> dataFrom(const std::shared_ptr<QMDaySummary>& summary);
    // The summary a day's data was made from; null for data of another source.
    static std::shared_ptr<QMDaySummary> summaryOf(const QMXIndividualDayData& data);
};
