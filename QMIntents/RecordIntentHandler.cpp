// The record shortcut: resolving media, journal and tags, then continuing in the application to
// start the recorder.
#include "QMIntents/RecordIntentHandler.h"

#include "QMIntents/FindEntriesIntentHandler.h"
#include "QMIntents/JournalResolver.h"
#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

#include "core/entities/Journals/QMJournal.h"

// Answers the host's questions about a recording request, then passes the request on to the
// application. The default journal and both kinds of journal options are read through the
// handler's own context. handle() takes nothing from the intent: it records the run and answers
// continue-in-app without an activity of its own.
void RecordIntentHandler::resolveMedia(const RecordIntent& intent, QMCompletion<MediaTypeResolutionResult> completion)
{
    // Whatever it is, 0 included: the application reads it.
    completion(MediaTypeResolutionResult::success(static_cast<MediaType>(intent.media)));
}

void RecordIntentHandler::resolveJournal(
    const RecordIntent& intent, QMCompletion<QMJournalIntentResolutionResult> completion)
{
    if (intent.journal) {
        completion(QMJournalIntentResolutionResult::success(*intent.journal));
        return;
    }
    std::optional<QMJournalIntent> fallback;
    // The journal belongs to this context's queue, so it is turned into a plain value inside the
    // block and only that value leaves it. Without a default journal, fallback stays empty and the
    // parameter is answered as not required.
    context().performAndWait([&] {
        if (QMJournal* journal = QMJournal::defaultJournalInContext(context()))
            fallback = QMJournalIntentFromJournal(*journal);
    });
    completion(fallback ? QMJournalIntentResolutionResult::success(*fallback)
                        : QMJournalIntentResolutionResult::notRequired());
}

void RecordIntentHandler::resolveTags(
    const RecordIntent& intent, QMCompletion<QList<QMStringResolutionResult>> completion)
{
    completion(QMResolvedTexts(intent.tags));
}

void RecordIntentHandler::provideJournalOptions(const RecordIntent&, QMOptionsCompletion<QMJournalIntent> completion)
{
    QMProvideJournalOptionsWithAny(context(), completion);
}

void RecordIntentHandler::provideJournalOptionsCollection(
    const RecordIntent&, QMCollectionCompletion<QMJournalIntent> completion)
{
    QMProvideJournalOptionsCollectionWithAny(context(), completion);
}

void RecordIntentHandler::handle(const RecordIntent&, QMCompletion<RecordIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    // The block is waited for, so the completion has been called by the time handle() returns.
    context().performAndWait(
        [&] { completion(RecordIntentResponse(QMIntentResponseCode::continueInApp, std::nullopt)); });
}
