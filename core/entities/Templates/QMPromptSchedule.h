#pragma once
// A stored "PromptSchedule" record: the day (a day string, QMPromptDay) for
// which the content service scheduled a prompt. The same rules as QMPrompt
// for lookups and inserts.

#include "qmcoreentities_export.h"
#include "_QMPromptSchedule.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct QMContentScheduleRecord;

class QMCOREENTITIES_EXPORT QMPromptSchedule : public _QMPromptSchedule {
public:
    static QMPromptSchedule* existingScheduleWithId(const QString& scheduleID, platform::ManagedObjectContext& context);
    static QMPromptSchedule* existingScheduleWithDate(const QDateTime& date, platform::ManagedObjectContext& context);
    static QMPromptSchedule* existingScheduleWithDateString(
        const QString& dayString, platform::ManagedObjectContext& context);
    // The schedules of today and the count - 1 days before, newest first,
    // days without one left out. `now` is the moment taken as today.
    static QList<QMPromptSchedule*> recentSchedules(
        int count, platform::ManagedObjectContext& context, const QDateTime& now = QMClock::currentDateLocal());

    // A new schedule for the record's day, linked to the stored prompt of the
    // record's prompt identifier, else to a new prompt from the record (or to
    // none); nothing when the record has no date. Does not save.
    static QMPromptSchedule* insertSchedule(
        const QMContentScheduleRecord& record, platform::ManagedObjectContext& context);

    // Whether an entry outside the Trash answers this schedule's prompt within
    // the scheduled day and the nine days after it.
    bool promptHasBeenAnswered();

    // Applies a record of this schedule (day and prompt) and saves the
    // context when that changed anything; nothing without a context, a date
    // or a prompt in the record. The id is kept.
    void update(const QMContentScheduleRecord& record);
};
