// The find-entries shortcut: resolving tags, limit, journal and day, then the matching entries
// newest first.
#include "QMIntents/FindEntriesIntentHandler.h"

#include "QMIntents/CreateEntryIntentHandler.h"
#include "QMIntents/JournalResolver.h"
#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Tags/QMTag.h"

#include <QTimeZone>

// A search is built from optional filters, each adding a condition only when it is given and
// usable, and the entries fetched are returned as shortcut objects. The resolvers pass values on
// with little checking; only the entry limit can be refused. handle() therefore does its own
// lookups for tags and journal and its own date conversion, all inside the context's block. This
// helper turns a list of texts into one success each, and a missing list into an empty one.
QList<QMStringResolutionResult> QMResolvedTexts(const std::optional<QStringList>& texts)
{
    QList<QMStringResolutionResult> results;
    for (const QString& text : texts.value_or(QStringList()))
        results.append(QMStringResolutionResult::success(text));
    return results;
}

void FindEntriesIntentHandler::resolveTags(
    const FindEntriesIntent& intent, QMCompletion<QList<QMStringResolutionResult>> completion)
{
    completion(QMResolvedTexts(intent.tags));
}

// Both ends of the range are allowed: 0 and maximumEntryLimit succeed, while -1 and
// maximumEntryLimit + 1 are refused, each with a reason of its own. A missing limit is not asked
// for.
void FindEntriesIntentHandler::resolveEntryLimit(
    const FindEntriesIntent& intent, QMCompletion<FindEntriesEntryLimitResolutionResult> completion)
{
    if (!intent.entryLimit)
        completion(FindEntriesEntryLimitResolutionResult::notRequired());
    else if (*intent.entryLimit < 0)
        completion(unsupportedForReason(FindEntriesEntryLimitUnsupportedReason::negativeNumbersNotSupported));
    else if (*intent.entryLimit > maximumEntryLimit)
        completion(unsupportedForReason(FindEntriesEntryLimitUnsupportedReason::greaterThanMaximumValue));
    else
        completion(FindEntriesEntryLimitResolutionResult::success(*intent.entryLimit));
}

void FindEntriesIntentHandler::resolveJournal(
    const FindEntriesIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion)
{
    // No look-up: a journal chosen earlier and deleted since still resolves,
    // and the search runs without it.
    if (!intent.journal || !intent.journal->identifier)
        completion(QMJournalIntentResolutionResult::notRequired());
    else
        completion(QMJournalIntentResolutionResult::success(*intent.journal));
}

// The handler has no journal resolver of its own. These options come from a shared function that
// also takes the handler's context.
void FindEntriesIntentHandler::provideJournalOptions(
    const FindEntriesIntent&, QMOptionsCompletion<QMJournalIntent> completion)
{
    QMProvideJournalOptionsWithAny(context(), completion);
}

void FindEntriesIntentHandler::provideJournalOptionsCollection(
    const FindEntriesIntent&, QMCollectionCompletion<QMJournalIntent> completion)
{
    QMProvideJournalOptionsCollectionWithAny(context(), completion);
}

void FindEntriesIntentHandler::resolveDate(
    const FindEntriesIntent& intent, QMCompletion<QMDateComponentsResolutionResult> completion)
{
    completion(intent.date ? QMDateComponentsResolutionResult::success(*intent.date)
                           : QMDateComponentsResolutionResult::notRequired());
}

void FindEntriesIntentHandler::handle(
    const FindEntriesIntent& intent, QMCompletion<FindEntriesIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    QMManagedObjectContext& store = context();
    store.performAndWait([&] {
        QList<platform::Predicate> conditions;
        // Names are turned into tag objects first, because the condition compares tags and not
        // their names.
        if (intent.tags) {
            const QSet<QMTag*> tags = QMTag::tagsWithNames(*intent.tags, store);
            conditions.append(QMEntryQueries::predicateForHasAnyTagInSet(QList<QMTag*>(tags.begin(), tags.end())));
        }
        // An object without an identifier adds no condition, in line with resolveJournal(), which
        // treats it as no journal at all.
        if (intent.journal && intent.journal->identifier) {
            if (QMJournal* journal = QMExistingJournal(*intent.journal, store))
                conditions.append(QMEntryQueries::predicateForInAnyJournal(QList<QMJournal*> { journal }));
        }
        if (intent.date) {
            // The conversion is the one the create-entry shortcut uses, so year, month and day are
            // all needed; without them the search runs with no day filter. A time of day, if
            // given, does not narrow the match within the day.
            if (const std::optional<QDateTime> day = QMDateFromComponents(*intent.date, QTimeZone::systemTimeZone()))
                conditions.append(QMEntryQueries::predicateForInSameDayAsDate(*day));
        }
        // With no filters the list of conditions is empty. The limit set below is forced into the
        // range of int before the cast: 3000000000 becomes 2147483647, and -5 becomes 0.
        platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicates(conditions, true);
        // The store reads 0 as no limit; refusing values out of range is
        // the resolution's task.
        if (intent.entryLimit)
            request.fetchLimit = int(std::clamp<qint64>(*intent.entryLimit, 0, std::numeric_limits<int>::max()));
        const QMResult<platform::FetchRequestResult> fetched = store.executeFetchRequest(request);
        // A failed fetch answers failure, which keeps it apart from a search that matches nothing.
        if (!fetched) {
            completion(FindEntriesIntentResponse(QMIntentResponseCode::failure, std::nullopt));
            QMLogError("Error fetching entries for Find Entries Intent: %@", fetched.error().description());
            return;
        }
        // One locale object serves all the conversions, so every entry in the answer is converted
        // under the same settings.
        QLocale locale;
        QList<QMEntryIntent> found;
        for (platform::ManagedObject* object : fetched->objects) {
            if (auto* entry = dynamic_cast<QMEntry*>(object))
                found.append(QMEntryIntentFromEntry(*entry, locale));
        }
        QMLogInfo("Found entries for Siri shortcut. Entry count: %d", int(found.size()));
        // Finding nothing is a success too, with an empty list of entries.
        FindEntriesIntentResponse response(QMIntentResponseCode::success, std::nullopt);
        response.entries = found;
        completion(response);
    });
}
