// The append-to-entry shortcut's resolution and handling: text and files added to every named
// entry, all saved together or none.
#include "QMIntents/AppendToEntryIntentHandler.h"

#include "QMIntents/QMIntentAttachments.h"
#include "QMIntents/QMIntentObjectConversions.h"
#include "QMIntents/QMIntentRunTracking.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"

// Each resolver answers its completion exactly once, and handle() then edits the named entries in
// the handler's one context. The resolvers only vet the request and change nothing, so handle()
// looks every entry up again and copes with missing values itself. Its loop leaves all edits
// pending in the context, and a single save after the loop commits them together. An early return
// on a missing or unreadable entry skips that save. Other processes are told only after the save
// has succeeded.
void AppendToEntryIntentHandler::resolveEntries(
    const AppendToEntryIntent& intent, QMCompletion<QList<QMEntryIntentResolutionResult>> completion)
{
    QList<QMEntryIntentResolutionResult> results;
    context().performAndWait([&] {
        // A missing list makes the shortcut ask for entries, while a list that is present but
        // empty is refused outright.
        if (!intent.entries) {
            results.append(QMEntryIntentResolutionResult::needsValue());
            return;
        }
        if (intent.entries->isEmpty()) {
            results.append(QMEntryIntentResolutionResult::unsupported());
            return;
        }
        // There is one result per entry, in the order given, so results line up with the request.
        // With three entries of which the second no longer exists, the answer is success,
        // unsupported, success.
        for (const QMEntryIntent& entry : *intent.entries) {
            results.append(QMExistingEntry(entry, context()) ? QMEntryIntentResolutionResult::success(entry)
                                                             : QMEntryIntentResolutionResult::unsupported());
        }
    });
    completion(results);
}

// Text is optional: without it the shortcut can still add files, so its absence is never asked
// about.
void AppendToEntryIntentHandler::resolveContent(
    const AppendToEntryIntent& intent, QMCompletion<QMStringResolutionResult> completion)
{
    completion(
        intent.content ? QMStringResolutionResult::success(*intent.content) : QMStringResolutionResult::notRequired());
}

void AppendToEntryIntentHandler::resolveImages(
    const AppendToEntryIntent& intent, QMCompletion<QList<AppendToEntryImagesResolutionResult>> completion)
{
    QList<AppendToEntryImagesResolutionResult> results;
    context().performAndWait([&] {
        // A missing list gives an empty result list, and each given file is accepted without being
        // opened here. A file that yields no attachment is dropped later, in handle().
        for (const QMIntentFile& file : intent.images.value_or(QList<QMIntentFile>()))
            results.append(AppendToEntryImagesResolutionResult::success(file));
    });
    completion(results);
}

void AppendToEntryIntentHandler::resolveNewParagraph(
    const AppendToEntryIntent& intent, QMCompletion<QMBooleanResolutionResult> completion)
{
    // An unset choice is asked for here, whereas handle() reads one that is still unset as false
    // and joins the text to the last line.
    completion(intent.newParagraph ? QMBooleanResolutionResult::success(*intent.newParagraph)
                                   : QMBooleanResolutionResult::needsValue());
}

void AppendToEntryIntentHandler::handle(
    const AppendToEntryIntent& intent, QMCompletion<AppendToEntryIntentResponse> completion)
{
    // The run is counted before any work, so runs that end in failure are counted too.
    QMTrackIntentRunNow(analyticsIdentifier);
    QMManagedObjectContext& store = context();
    store.performAndWait([&] {
        // An entry named twice is edited twice and so gets the text twice. A missing list runs the
        // loop zero times and goes straight to the save.
        for (const QMEntryIntent& named : intent.entries.value_or(QList<QMEntryIntent>())) {
            QMEntry* entry = QMExistingEntry(named, store);
            if (!entry) {
                // Nothing is saved: what earlier entries got goes with the context.
                completion(AppendToEntryIntentResponse(QMIntentResponseCode::failure, std::nullopt));
                QMLogError("Error appending to entry in Siri shortcut. Unable to find existing entry.");
                return;
            }
            // Its stored text is what this version cannot read: appending
            // would have to write a body over it, so the shortcut fails
            // and says why.
            if (const std::optional<QMError> refusal = entry->bodyChangeRefusal()) {
                // This is the one failure that carries a reason of its own; the others answer with
                // the bare code.
                AppendToEntryIntentResponse refused(QMIntentResponseCode::failure, std::nullopt);
                refused.failureReason = refusal->localizedDescription();
                completion(refused);
                QMLogError(
                    "Error appending to entry (%@) in shortcut: its rich text JSON does not decode.", entry->uuid());
                // This leaves only the block, but nothing follows the block in handle(), so the
                // completion is not called a second time.
                return;
            }
            if (intent.content) {
                if (intent.newParagraph.value_or(false))
                    entry->appendMarkdownOnNewLine(*intent.content);
                else
                    entry->appendMarkdown(*intent.content, false);
            }
            if (intent.images) {
                // Each entry gets attachments of its own, also of the same file.
                QList<QMAttachment*> attachments;
                // A file that yields no attachment is skipped without failing the run, so an entry
                // may get fewer attachments than there were files.
                for (const QMIntentFile& file : *intent.images) {
                    if (QMAttachment* attachment = QMAttachmentWithPendingMedia(file, store))
                        attachments.append(attachment);
                }
                entry->appendAttachments(attachments);
            }
        }
        // The save must stay outside the loop: saving per entry would keep the first edits when a
        // later entry fails.
        if (const QMStatus saved = store.save(); !saved) {
            completion(AppendToEntryIntentResponse(QMIntentResponseCode::failure, std::nullopt));
            QMLogError("Error saving while appending to entry in shortcut. Error: %@", saved.error().description());
            return;
        }
        dataModel()->notifyGroupProcessesOfInsertion();
        AppendToEntryIntentResponse response(QMIntentResponseCode::success, std::nullopt);
        // The answer repeats the entry objects of the request; they are not rebuilt from the
        // changed entries.
        response.entries = intent.entries;
        completion(response);
    });
}
