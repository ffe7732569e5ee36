// Finding stored prompts and schedules, and the answered checks.

#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptSchedule.h"

#include "core/model/Store/QMStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Templates/QMPromptDay.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/objectstore/context/FetchRequest.h"

using platform::Expression;

namespace {

// The first object of `request` (limit 1, no order), on the context's queue.
template <class T> T* firstMatch(platform::FetchRequest request, platform::ManagedObjectContext& context)
{
    // The request is a by-value copy, so the limit does not reach the caller's own request.
    request.fetchLimit = 1;
    T* found = nullptr;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        // A failed fetch is not logged here; it, an empty result and an object of another type all
        // leave found null.
        if (result && !result->objects.isEmpty())
            found = dynamic_cast<T*>(result->objects.first());
    });
    return found;
}

// The key belongs to entries: this predicate selects the entries that carry a prompt's ID, not the
// prompt itself.
platform::Predicate promptIDIs(const QString& promptID)
{
    return Expression::keyPath(QMEntryAttributes::promptID()).equalTo(promptID);
}

} // namespace

QMPrompt* QMPrompt::existingPromptWithId(const QString& promptID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMPromptAttributes::id()).equalTo(promptID);
    return firstMatch<QMPrompt>(request, context);
}

QMPrompt* QMPrompt::promptForDate(const QDateTime& date, platform::ManagedObjectContext& context)
{
    // Schedules are looked up by a day string, so the date is turned into one first and the string
    // variant does the rest.
    return promptForDateString(QMPromptDay::dayString(date), context);
}

QMPrompt* QMPrompt::promptForDateString(const QString& dayString, platform::ManagedObjectContext& context)
{
    // The day leads to a schedule and the schedule to its prompt, so nullptr means either no
    // schedule for that day or a schedule without a prompt.
    QMPromptSchedule* schedule = QMPromptSchedule::existingScheduleWithDateString(dayString, context);
    if (!schedule)
        return nullptr;
    QMPrompt* prompt = nullptr;
    context.performAndWait([&] { prompt = schedule->prompt(); });
    return prompt;
}

QStringList QMPrompt::dateStringsForPrompt(QMPrompt& prompt)
{
    platform::ManagedObjectContext* context = prompt.managedObjectContext();
    if (!context)
        return {};
    QStringList days;
    // The inverse relationship holds exactly the schedules a fetch by prompt
    // would find, unsaved ones included.
    context->performAndWait([&] {
        // Schedules without a date are skipped, so the list can be shorter than the relationship.
        // Nothing is sorted here.
        for (QMPromptSchedule* schedule : prompt.schedules()) {
            const QString day = schedule->date();
            if (!day.isNull())
                days.append(day);
        }
    });
    return days;
}

qint64 QMPrompt::countOfEntriesWithPromptID(const QString& promptID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntry::fetchRequest();
    // Journal and date play no part: an entry in the Trash is counted too, unlike in
    // promptHasBeenAnswered.
    request.predicate = promptIDIs(promptID);
    qint64 count = 0;
    context.performAndWait([&] { count = static_cast<qint64>(safeCountForFetchRequest(context, request)); });
    return count;
}

bool QMPrompt::hasBeenAnswered(const QDateTime& now)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    // This prompt supplies only the context; the answer is that of the schedule stored for the day
    // of now, and a day without a schedule counts as unanswered.
    QMPromptSchedule* today = QMPromptSchedule::existingScheduleWithDateString(QMPromptDay::dayString(now), *context);
    return today && today->promptHasBeenAnswered();
}

bool QMPrompt::shouldShowAlternativeJournalPopup()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    // A prompt outside a context falls back on the main context of the shared stack; with no stack
    // either, the answer is false.
    if (!context) {
        const std::shared_ptr<QMStoreStack> dataModel = QMStoreStack::shared();
        if (!dataModel)
            return false;
        context = &dataModel->mainContext();
    }
    bool answer = false;
    context->performAndWait([&] {
        QMJournal* journal = QMJournal::preferredPromptJournal(*context);
        // True only when there is a preferred journal, it is read-only and the current user does
        // not own it.
        answer = journal && journal->readOnlyValue() && !journal->isOwnedByCurrentUser();
    });
    return answer;
}

QMPromptSchedule* QMPromptSchedule::existingScheduleWithId(
    const QString& scheduleID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMPromptScheduleAttributes::id()).equalTo(scheduleID);
    return firstMatch<QMPromptSchedule>(request, context);
}

QMPromptSchedule* QMPromptSchedule::existingScheduleWithDate(
    const QDateTime& date, platform::ManagedObjectContext& context)
{
    return existingScheduleWithDateString(QMPromptDay::dayString(date), context);
}

QMPromptSchedule* QMPromptSchedule::existingScheduleWithDateString(
    const QString& dayString, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMPromptScheduleAttributes::date()).equalTo(dayString);
    return firstMatch<QMPromptSchedule>(request, context);
}

QList<QMPromptSchedule*> QMPromptSchedule::recentSchedules(
    int count, platform::ManagedObjectContext& context, const QDateTime& now)
{
    QList<QMPromptSchedule*> schedules;
    const QMCalendar calendar = QMCalendar::current();
    // Walks back from now one day at a time, so the result is newest first: a count of 3 on 10 May
    // looks up 10, 9 and 8 May. Days without a schedule are left out rather than filled with null,
    // and a count of 0 or less gives an empty list.
    for (int offset = 0; offset < count; ++offset) {
        const std::optional<QDateTime> day = calendar.dateByAdding(QMCalendarUnit::day, -offset, now);
        if (!day)
            continue;
        if (QMPromptSchedule* schedule = existingScheduleWithDateString(QMPromptDay::dayString(*day), context))
            schedules.append(schedule);
    }
    return schedules;
}

// Answered means that at least one entry with the prompt's ID was created in the window and lies
// outside the Trash. For a schedule of 1 May the window runs from 1 May to 11 May, so an entry of
// 10 May counts and one of 12 May does not.
bool QMPromptSchedule::promptHasBeenAnswered()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    bool answered = false;
    context->performAndWait([&] {
        QMPrompt* scheduled = prompt();
        // Without a prompt ID or a date there is nothing to match entries against, and the early
        // return leaves answered false.
        if (!scheduled || scheduled->id().isNull() || date().isNull())
            return;
        const std::optional<QDateTime> start = QMPromptDay::date(date());
        if (!start)
            return;
        // The scheduled day and the nine days after it.
        const std::optional<QDateTime> end = QMCalendar::current().dateByAdding(QMCalendarUnit::day, 10, *start);
        if (!end)
            return;
        QMJournal* trash = QMJournal::trashJournalInContext(*context);
        // These conditions are joined with AND below. The Trash condition is added only if a trash
        // journal was found, since otherwise there is no object ID to compare with.
        QList<platform::Predicate> conditions {
            promptIDIs(scheduled->id()),
            QMEntryQueries::predicateForCreationDateBetweenStartDate(*start, *end),
        };
        // An entry without a journal is not in the Trash either.
        if (trash) {
            const Expression journal = Expression::keyPath(QMEntryRelationships::journal());
            conditions.append(platform::Predicate::orPredicate({ journal.equalTo(QVariant()),
                journal.notEqualTo(QVariant::fromValue(trash->platform::ManagedObject::objectID())) }));
        }
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = platform::Predicate::andPredicate(conditions);
        answered = safeCountForFetchRequest(*context, request) > 0;
    });
    return answered;
}
