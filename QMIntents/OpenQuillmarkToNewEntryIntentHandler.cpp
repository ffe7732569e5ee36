// The open-to-new-entry shortcut: continue-in-app when the chosen journal still exists, failure
// otherwise.
#include "QMIntents/OpenQuillmarkToNewEntryIntentHandler.h"

#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

void OpenQuillmarkToNewEntryIntentHandler::handle(
    const OpenQuillmarkToNewEntryIntent& intent, QMCompletion<OpenQuillmarkToNewEntryIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    context().performAndWait([&] {
        const bool found = intent.journal && QMExistingJournal(*intent.journal, context());
        completion(OpenQuillmarkToNewEntryIntentResponse(
            found ? QMIntentResponseCode::continueInApp : QMIntentResponseCode::failure, std::nullopt));
    });
}
