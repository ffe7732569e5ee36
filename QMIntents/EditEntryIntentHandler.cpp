// The edit-entry shortcut: resolving the entry and continuing in the application with its editing
// activity.
#include "QMIntents/EditEntryIntentHandler.h"

#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"

// Resolving accepts the given entry object as it is, and handle() alone checks it against the
// store before it answers with the editing activity.
void EditEntryIntentHandler::resolveEntry(
    const EditEntryIntent& intent, QMCompletion<QMEntryIntentResolutionResult> completion)
{
    completion(intent.entry ? QMEntryIntentResolutionResult::success(*intent.entry)
                            : QMEntryIntentResolutionResult::notRequired());
}

void EditEntryIntentHandler::handle(const EditEntryIntent& intent, QMCompletion<EditEntryIntentResponse> completion)
{
    QMTrackIntentRunNow(analyticsIdentifier);
    context().performAndWait([&] {
        // This stays unset when no entry was given, when the store no longer holds it, or when its
        // uuid is empty. All three still continue in the application, so this handler has no
        // failure answer.
        std::optional<QString> uuid;
        if (intent.entry) {
            if (QMEntry* entry = QMExistingEntry(*intent.entry, context()); entry && !entry->uuid().isEmpty())
                uuid = entry->uuid();
        }
        completion(EditEntryIntentResponse(QMIntentResponseCode::continueInApp, editEntry(uuid)));
    });
}
