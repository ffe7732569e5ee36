#pragma once
// What the individual-day page shows of one day, as the day-summary
// builder gathered it: the entries, how many photo-library media there are
// (and a way to wait for their pictures), the visits, the calendar events
// and the on-this-day entries. The page reads only this; the source object
// it was made from rides along for the actions that need it (new entries
// from an event, a visit or a picked photo).
//
// A source builds one day's data on its own queue and delivers it on the
// main queue; dropping the handle it returns withdraws a build that has not
// started.

#include "Quillmark/DayView/QMXDayViewAnnotations.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMJournal;

namespace platform {
class ManagedObjectContext;
}

struct QMXDayPagePlace {
    // Present only for a coordinate that is not (0, 0).
    std::optional<QMXCoordinate> coordinate;
    std::optional<QDateTime> arrivalDate;
    // Place name and locality, as the place rows show them.
    QString addressText;
};

struct QMXDayPageEvent {
    QString title;
    std::optional<QDateTime> startDate;
    bool isAllDay = false;
};

struct QMXIndividualDayData {
    QList<QMEntry*> entries;
    int mediaCount = 0;
    // Calls back once with the day's pictures (at once when they are
    // there); empty when the source loads none.
    std::function<void(std::function<void(const QList<QImage>&)>)> onImagesLoaded;
    QList<QMXDayPagePlace> visits;
    QList<QMXDayPageEvent> events;
    QList<QMEntry*> onThisDayEntries;
    std::shared_ptr<void> source;
    // The source is the core's day summary (QMXDaySummarySource).
    bool isDaySummary = false;

    // Visits whose place has a usable coordinate.
    int locatedVisitCount() const;
};

class QMXIndividualDaySource {
public:
    using Completion = std::function<void(std::shared_ptr<const QMXIndividualDayData> data)>;
    virtual ~QMXIndividualDaySource() = default;
    // `journals`: none for every journal. The completion runs on the main
    // queue, unless the returned handle was dropped before the build began.
    virtual std::shared_ptr<void> build(const QDateTime& date, const std::optional<QSet<QMJournal*>>& journals,
        platform::ManagedObjectContext* context, Completion completion)
        = 0;
};
