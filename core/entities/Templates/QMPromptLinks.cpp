// Prompts by identifier or day string: found in the store or asked of the
// content service, one request per key in flight, 12 hours between answers.

#include "core/entities/Templates/QMSuggestedTemplateAndPromptManager.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Templates/QMContentQueries.h"
#include "core/entities/Templates/QMContentRecords.h"
#include "core/entities/Templates/QMPrompt.h"
#include "core/entities/Templates/QMPromptDay.h"
#include "core/entities/Templates/QMPromptSchedule.h"
#include "core/entities/Templates/QMSuggestedTemplateAndPromptManagerState.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

// Outcome of the admission test and what admitPromptLink makes of it: send lets the caller issue
// the request, inFlight re-runs the lookup after a delay, throttled answers null at once.
enum class Admission { send, inFlight, throttled };

// The in-flight test and append happen under one hold of the lock, so two
// simultaneous calls for one key cannot both send. Only an answer starts the
// throttle (`answered`), so a failed request does not silence the key.
Admission admitPromptRequest(std::mutex& mutex, QStringList& inFlight, const QHash<QString, QDateTime>& answered,
    const QString& key, const QDateTime& now)
{
    // The caller passes both containers by reference without locking, so they must be read under
    // this hold and not before it.
    std::lock_guard lock(mutex);
    if (inFlight.contains(key))
        return Admission::inFlight;
    const auto last = answered.constFind(key);
    // The age must reach the throttle in full: with 12 hours, an answer 11:59:59 old still refuses
    // and one exactly 12:00:00 old lets the key through. A recorded time later than `now` gives a
    // negative age and refuses too.
    if (last != answered.constEnd() && last->secsTo(now) < qm_prompt_requests::throttleSeconds)
        return Admission::throttled;
    // From here the key belongs to the request. The answer block has to hand it to
    // finishPromptRequest, or later lookups of this key would go on being re-run without sending.
    inFlight.append(key);
    return Admission::send;
}

// Counterpart of admitPromptRequest. A null `answered` releases the key without recording a time,
// which is how failures are reported; a non-null one releases it and starts the throttle under the
// same hold, so no other call can see the key both free and unrecorded.
void finishPromptRequest(std::mutex& mutex, QStringList& inFlight, QHash<QString, QDateTime>* answered,
    const QString& key, const QDateTime& now)
{
    std::lock_guard lock(mutex);
    inFlight.removeAll(key);
    if (answered)
        answered->insert(key, now);
}

// Reads the relationship on the context's own queue. performAndWait returns after the block has
// run, so capturing the local by reference works; a null schedule yields a null prompt.
QMPrompt* promptOfSchedule(QMPromptSchedule* schedule, platform::ManagedObjectContext& context)
{
    QMPrompt* prompt = nullptr;
    if (schedule)
        context.performAndWait([&] { prompt = schedule->prompt(); });
    return prompt;
}

} // namespace

// On true the caller must send the request and release the key when the answer comes. On false the
// caller just returns: the completion has already been answered, or goes along with the delayed
// re-run.
bool QMSuggestedTemplateAndPromptManager::admitPromptLink(QStringList& inFlight,
    const QHash<QString, QDateTime>& answered, const QString& key, platform::ManagedObjectContext& context,
    const PromptCompletion& completion, PromptLookup lookup)
{
    switch (admitPromptRequest(m_shared->mutex, inFlight, answered, key, m_environment.now())) {
    case Admission::send:
        return true;
    case Admission::inFlight: {
        std::weak_ptr<Shared> weak = m_shared;
        // The context is carried as a bare pointer through the delay, so it has to outlive the
        // wait; the manager is held weakly and may go in the meantime.
        platform::ManagedObjectContext* target = &context;
        m_environment.afterOnMain(qm_prompt_requests::inFlightRetrySeconds, [weak, target, key, completion, lookup] {
            target->perform([weak, target, key, completion, lookup] {
                const std::shared_ptr<Shared> shared = weak.lock();
                // The whole lookup runs again, beginning with the store. If the first request
                // stored a prompt, it is found there; if that request failed, the key is free and
                // this run sends its own; if it is still running, another wait follows.
                if (shared && shared->owner)
                    (shared->owner.load()->*lookup)(key, *target, completion);
            });
        });
        return false;
    }
    case Admission::throttled:
        // Both lookups search the store before they come here, so a throttled key means the
        // service answered recently and the store still has nothing to give.
        completion(nullptr);
        return false;
    }
    return false;
}

void QMSuggestedTemplateAndPromptManager::fetchPromptForDateString(
    const QString& rawDayString, platform::ManagedObjectContext& context, PromptCompletion completion)
{
    QString day = rawDayString;
    // Done before anything else because `day` serves as store key, in-flight key and query
    // argument. Both spellings of a day thus share one request and one throttle entry.
    day.replace(QChar(0x2013), QLatin1Char('-'));
    if (QMPrompt* stored = promptOfSchedule(QMPromptSchedule::existingScheduleWithDateString(day, context), context)) {
        completion(stored);
        return;
    }
    // Parsing and the next-day step come before admission, so a string that is no day answers null
    // without occupying a key or reaching the service.
    const std::optional<QDateTime> start = QMPromptDay::date(day);
    if (!start) {
        completion(nullptr);
        return;
    }
    // Calendar arithmetic carries over month and year ends: 29 February 2020 gives 1 March 2020 as
    // the next day.
    const std::optional<QDateTime> next = QMCalendar::current().dateByAdding(QMCalendarUnit::day, 1, *start);
    if (!next) {
        completion(nullptr);
        return;
    }
    if (!admitPromptLink(m_shared->promptDatesCurrentlyFetching, m_shared->fetchedDates, day, context, completion,
            &QMSuggestedTemplateAndPromptManager::fetchPromptForDateString))
        return;
    std::weak_ptr<Shared> weak = m_shared;
    platform::ManagedObjectContext* target = &context;
    PromptForDateQuery query;
    query.day = day;
    query.nextDay = QMPromptDay::dayString(*next);
    m_client->fetch(query.operation(), [weak, target, day, completion](QMResult<QMGraphQLAnswer> result) {
        // The block keeps no strong reference while it waits. Once the manager is gone, the answer
        // is dropped without touching the context.
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || !shared->owner)
            return;
        const QDateTime now = shared->owner.load()->m_environment.now();
        if (!result) {
            QMLogError("%@",
                QStringLiteral("Error fetching daily prompt from date string: ") + day + QStringLiteral(". Error: ")
                    + result.error().localizedDescription());
            // The key is still in flight while this completion runs, so a caller that asks again
            // from inside it is put on the delayed re-run and does not send at once.
            completion(nullptr);
            finishPromptRequest(shared->mutex, shared->promptDatesCurrentlyFetching, nullptr, day, now);
            return;
        }
        // An answer without data is treated like an empty list: no prompt, but still an answer
        // that starts the throttle.
        const QList<QMContentScheduleRecord> records
            = result->data ? dailyPromptSchedules(*result->data) : QList<QMContentScheduleRecord>();
        QMPrompt* found = nullptr;
        if (!records.isEmpty()) {
            const QMContentScheduleRecord& first = records.first();
            QMPromptSchedule* existing = QMPromptSchedule::existingScheduleWithId(first.id(), *target);
            // A schedule already stored with a prompt is updated in place, so objects that refer
            // to that prompt keep it. Otherwise insertSchedule builds one, and it may return null
            // or a schedule without a prompt.
            if (existing && existing->prompt()) {
                existing->update(first);
                found = existing->prompt();
                if (const auto promptRecord = first.prompt()) {
                    // A record without content leaves the stored text as it is.
                    if (const std::optional<QString> content = promptRecord->content())
                        found->setContent(*content);
                }
            } else if (QMPromptSchedule* inserted = QMPromptSchedule::insertSchedule(first, *target)) {
                found = inserted->prompt();
            }
        }
        // Runs for an empty result too, so a day the service has nothing for is not requested
        // again until the throttle has passed. It precedes the completion, which may itself call a
        // lookup and take the mutex.
        finishPromptRequest(shared->mutex, shared->promptDatesCurrentlyFetching, &shared->fetchedDates, day, now);
        completion(found);
    });
}

// Same course as fetchPromptForDateString, with its own in-flight list and answer times. The
// identifier is used exactly as given, so two spellings count as two keys.
void QMSuggestedTemplateAndPromptManager::fetchPromptForPromptID(
    const QString& promptID, platform::ManagedObjectContext& context, PromptCompletion completion)
{
    if (QMPrompt* stored = QMPrompt::existingPromptWithId(promptID, context)) {
        completion(stored);
        return;
    }
    if (!admitPromptLink(m_shared->promptIDsCurrentlyFetching, m_shared->fetchedIds, promptID, context, completion,
            &QMSuggestedTemplateAndPromptManager::fetchPromptForPromptID))
        return;
    std::weak_ptr<Shared> weak = m_shared;
    platform::ManagedObjectContext* target = &context;
    PromptForIdQuery query;
    query.id = promptID;
    m_client->fetch(query.operation(), [weak, target, promptID, completion](QMResult<QMGraphQLAnswer> result) {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || !shared->owner)
            return;
        const QDateTime now = shared->owner.load()->m_environment.now();
        if (!result) {
            QMLogError("%@",
                QStringLiteral("Error fetching daily prompt from prompt ID: ") + promptID + QStringLiteral(". Error: ")
                    + result.error().localizedDescription());
            completion(nullptr);
            finishPromptRequest(shared->mutex, shared->promptIDsCurrentlyFetching, nullptr, promptID, now);
            return;
        }
        const QList<QMContentPromptRecord> records
            = result->data ? prompts(*result->data) : QList<QMContentPromptRecord>();
        // Recorded before the callback so a caller re-asking from it is throttled.
        finishPromptRequest(shared->mutex, shared->promptIDsCurrentlyFetching, &shared->fetchedIds, promptID, now);
        if (records.isEmpty()) {
            completion(nullptr);
            return;
        }
        // Takes the first record and ignores further ones. Insertion and completion share one
        // block on the context's queue, so the caller receives the new prompt where it may be
        // used; `found` and `records` need no copying because the call waits.
        target->performAndWait([&] { completion(QMPrompt::insertPrompt(records.first(), *target)); });
    });
}
