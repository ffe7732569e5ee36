// Revisions that did not come from this device's uploads: feed batches, the
// end of a feed pull, single entry fetches, and the follow-ups of media
// promises (stale uploads fetched again, withdrawals settled).

#include "core/entities/Journals/QMCachedJournalsProvider.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/sync/Sync/Engine/QMSyncEngineLogText.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Feed/QMSyncFeedPageLookups.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullOperation.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"
#include "core/sync/Sync/Feed/QMSyncUpdateJournalCursor.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <functional>
#include <set>
#include <utility>

namespace {

// Codes mean something only within their domain, so callers test this before they read a code as
// an HTTP status.
bool isWebError(const QMError& error)
{
    return error.domain() == QMWebErrorDomain;
}

// Calls `done` once `context` holds no unsaved change: at once when it has
// none, else after its next save. The check and the sign-up both run on the
// context's queue, where its saves run, so no save slips between them.
void afterChangesSaved(const std::shared_ptr<platform::ManagedObjectContext>& context, std::function<void()> done)
{
    // Returns at once; `done` runs later on the context's queue, so it must own whatever it uses.
    // The block keeps the context alive until then.
    context->perform([context, done = std::move(done)] {
        // A context without changes may not save again for a long time, so waiting for a
        // notification here could hold `done` back indefinitely.
        if (!context->hasChanges()) {
            done();
            return;
        }
        // The token is shared because the observer's closure needs it to unsubscribe, and the
        // closure is built before addObserver has returned the token.
        auto token = std::make_shared<platform::ObserverToken>();
        *token = context->notificationCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            context.get(), {}, [token, done](const platform::Notification&) {
                // The first save after the sign-up wrote the page.
                if (!token->isValid())
                    return;
                // Unsubscribing makes this a one-shot: later saves of the same context must not
                // report the same page again.
                token->reset();
                done();
            });
    });
}

} // namespace

// Queues the batch as a chain: one advance per usable record in feed order, then the cursor
// update, then the save. The cursor must not be stored ahead of the records it covers, or a pull
// resumed from it would skip them.
void QMSyncEngineParts::feedPullerDidReceive(
    const QList<std::shared_ptr<QMWebFeedRecordV2>>& records, const QString& journalID, CursorCompletion completion)
{
    // An empty batch changes nothing, and its `completion` is not called.
    if (records.isEmpty())
        return;
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    if (const auto status = engine->netServicesStatus())
        status->setEntryDownloadState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active));
    // This tells the pull observers that data has arrived, not that it has been applied: the
    // advances are queued only further down.
    engine->notePullReceivedData();

    // The last record's cursor stands for the whole batch: with cursors 5, 6 and 9, the completion
    // gets 9. The text form goes to the stored journal cursor, the number to the completion. A
    // null last record yields neither.
    const std::optional<qint64> lastCursor = records.last() ? records.last()->cursor : std::nullopt;
    const std::optional<QString> lastCursorText = records.last() ? records.last()->cursorString() : std::nullopt;
    QMSyncEngineLogInfo("JOURNAL FEED %@ - received %i entries up to cursor %@", journalID,
        static_cast<int>(records.size()), lastCursorText.value_or(QStringLiteral("(nil)")));

    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    // Created before the advances so that each can be added as a dependency, but queued only after
    // the loop, when its dependencies are complete.
    auto cursorUpdate = std::make_shared<QMSyncUpdateJournalCursor>(context, journalID, lastCursorText);
    auto save = std::make_shared<QMSyncSaveOperation>(context);
    // One cache of journal lookups for every advance of the batch; the
    // advances hold it, and it borrows the context they keep alive.
    auto journalsCache = std::make_shared<QMCachedJournalsProvider>(*context, journalID);
    // And one look-up of the page's entries and remote entries.
    QStringList entryIDs;
    for (const std::shared_ptr<QMWebFeedRecordV2>& record : records) {
        // The same conditions enqueueAdvanceFromFeed sets for a record, so the look-ups cover the
        // entries that will get an advance.
        if (record && record->revision && record->revision->entryID && !record->revision->entryID->isEmpty())
            entryIDs.append(*record->revision->entryID);
    }
    auto pageLookups = std::make_shared<QMSyncFeedPageLookups>(journalID, entryIDs);

    for (const std::shared_ptr<QMWebFeedRecordV2>& record : records) {
        if (!record)
            continue;
        // A record that can't be applied returns null and adds no dependency, so it doesn't hold
        // up the cursor. Of three records whose second lacks an entry ID, two are advanced and the
        // third's cursor is still stored.
        if (auto advance = enqueueAdvanceFromFeed(journalID, *record, journalsCache, pageLookups))
            cursorUpdate->addDependency(advance);
    }
    save->addDependency(cursorUpdate);
    // Weak because the save operation owns the completion block that captures this pointer.
    std::weak_ptr<QMSyncSaveOperation> weakSave = save;
    save->setCompletionBlock([weakSave, completion, lastCursor, journalID, context] {
        // The save operation only schedules the throttled save: the page is
        // released once its cursor is in the store, or the puller's next
        // pull would start from the cursor before it and apply it again.
        if (lastCursor && completion)
            afterChangesSaved(context, [completion, cursor = *lastCursor] { completion(cursor); });
        else if (!lastCursor)
            QMSyncEngineLogError("JOURNAL FEED %@ - a batch ended without a cursor", journalID);
        // Clearing the block releases what it captured, including the context and the puller's
        // completion, even if the operation object lives on.
        if (const auto finished = weakSave.lock())
            finished->setCompletionBlock({});
    });
    engine->syncQueue().addOperation(cursorUpdate);
    engine->syncQueue().addOperation(save);
}

// Returns null, after a warning, for a record without a revision or entry ID. The caller must
// expect that and carry on with the rest of the page.
std::shared_ptr<QMSyncAdvanceOperation> QMSyncEngineParts::enqueueAdvanceFromFeed(const QString& journalID,
    const QMWebFeedRecordV2& record, std::shared_ptr<QMCachedJournalsProvider> journalsCache,
    std::shared_ptr<QMSyncFeedPageLookups> pageLookups)
{
    if (!record.revision) {
        QMSyncEngineLogWarn("Feed record found without a revision!");
        return nullptr;
    }
    const QMWebRevision& revision = *record.revision;
    QMSyncEngineLogDebug("Feed received update for entry %@, markdown length: %lld, richText length: %lld",
        revision.entryID.value_or(QStringLiteral("(null)")),
        static_cast<long long>(QMSyncRevisionMarkdownLength(revision)),
        static_cast<long long>(QMSyncRevisionRichTextLength(revision)));
    // Every advance names its entry; a revision without one has nothing to
    // apply to, and the cursor moves past it.
    if (!revision.entryID || revision.entryID->isEmpty()) {
        QMSyncEngineLogWarn("Feed record found without an entry ID!");
        return nullptr;
    }
    // `false` is forceDropLocalState: a revision arriving through the feed does not force this
    // device's own state out.
    return enqueueAdvance(journalID, *revision.entryID, revision, Source::feed(), std::move(journalsCache), false,
        std::move(pageLookups));
}

void QMSyncEngineParts::feedPullerDidFinishWithErrors(
    const QList<QMError>& errors, const QSet<QString>& managedJournalIDs)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // The status board may be null. Only the status updates depend on it; the key requests and the
    // observers' calls go ahead without it.
    const std::shared_ptr<QMNetServicesStatus> status = engine->netServicesStatus();
    if (!errors.isEmpty()) {
        // The first error alone decides how the pull is reported; the rest of the list is not
        // examined.
        const QMError& first = errors.first();
        const bool missingKeys = first.is(QMSyncFeedPullErrorDomain, QMSyncFeedPullError::unableToDecrypt)
            || QMSyncErrorIs(first, QMSyncError::journalKeyNotDownloaded);
        // Missing keys are not shown as a download error on the status board. Keys are asked for
        // in every managed journal instead, and enqueueFetchJournalKeys adds no second request
        // where one already waits.
        if (missingKeys) {
            for (const QString& journalID : managedJournalIDs)
                enqueueFetchJournalKeys(journalID);
        } else if (status) {
            status->setErrorForEntryDownload(first);
        }
        // The observers get the error in both cases, missing keys included.
        engine->notePullError(first);
    } else if (status) {
        status->setEntryDownloadState(QMNetServicesStatusValue::idle(engine->now()));
    }
    // Runs after success and failure alike, and after the error has been passed on, so that
    // helpers waiting for the entry pull are not left waiting when it fails.
    engine->completePullHelpers(QMSyncCompletionHelperType::EntryPull);
}

void QMSyncEngineParts::handleEntryFetchResult(const QMSyncFetchEntryOperation::Result& result,
    const QMSyncEntryIdentifier& identifier, const std::optional<platform::ManagedObjectID>& objectToDelete,
    bool forceDropLocalState)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const QString text = QStringLiteral("ENTRY FETCH Result - %1 - %2")
                             .arg(identifier.description(), QMSyncFetchEntryResultDescription(result));
    using Kind = QMSyncFetchEntryOperation::Result::Kind;
    if (result.kind == Kind::revision && result.revision) {
        // No journals cache is passed, since a single fetch has no page to share one with. The
        // caller's forceDropLocalState goes through unchanged.
        enqueueAdvance(identifier.journalID, identifier.UUID, *result.revision, Source::individualEntryRequest(),
            nullptr, forceDropLocalState);
        // Asked for after the advance has been queued, so that the entry's media is looked at in
        // light of the fetched revision.
        engine->enqueueMediaUploadScan({ identifier });
        QMSyncEngineLogVerbose("%@", text);
        // The stored object goes on this path only. After a 404 or another failure it stays in the
        // store.
        if (objectToDelete)
            deleteStoredObject(*objectToDelete, false);
        return;
    }
    // The domain is checked along with the code, so a 404 from another error domain is not taken
    // for the server's answer. An incomplete fetch matches neither branch and ends in the warning
    // below.
    if (result.kind == Kind::error && result.error && isWebError(*result.error)
        && result.error->code() == QMHTTPStatusNotFound) {
        removeRemoteEntry(identifier);
        return;
    }
    QMSyncEngineLogWarn("%@", text);
}

// `throttled` selects two things: how the context is saved and whether the caller waits. True
// means a throttled save and a blocking call, false a direct save and an immediate return.
void QMSyncEngineParts::deleteStoredObject(const platform::ManagedObjectID& objectID, bool throttled)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    // Everything is captured by value, because with perform the block runs after this method has
    // returned and the caller's `objectID` reference may be gone.
    auto remove = [context, objectID, throttled] {
        // The object is looked up by ID on the context's queue because it may have been deleted
        // since the request was made. A failed look-up or a null object ends the block without a
        // save.
        QMResult<platform::ManagedObject*> object = context->existingObjectWithID(objectID);
        if (!object || !*object)
            return;
        context->deleteObject(*object);
        if (throttled)
            saveThrottled(*context);
        else
            saveIfPossible(*context);
    };
    // A fetch's clean-up need not wait; a settled promise is gone before the
    // completion returns.
    if (throttled)
        context->performAndWait(remove);
    else
        context->perform(remove);
}

void QMSyncEngineParts::fetchStalePromisedUploads(platform::ManagedObjectContext& context)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // A set of journal and entry IDs, since several moments can belong to one entry: three stale
    // moments in the same entry lead to one fetch, not three.
    std::set<std::pair<QString, QString>> pairs;
    for (QMRemoteMoment* moment :
        QMRemoteMoment::promisedRemoteMomentsThatWereUploadedAWhileAgoInContext(context, engine->now())) {
        QMRemoteEntry* entry = moment->entry();
        QMRemoteJournal* journal = entry ? entry->journal() : nullptr;
        // A fetch needs both IDs, so a moment that has lost its entry or journal, or whose IDs are
        // empty, is passed over.
        if (!entry || !journal || entry->uuid().isEmpty() || journal->journalID().isEmpty())
            continue;
        pairs.emplace(journal->journalID(), entry->uuid());
    }
    for (const auto& [journalID, entryID] : pairs) {
        QMSyncEngineLogInfo("We uploaded images to entry %@ a while ago and have not seen them appear in the feed. "
                            "Downloading the latest revision to see if they've already appeared.",
            journalID + QLatin1Char('/') + entryID);
        // No stored object hangs on this fetch, hence nullopt, and `false` keeps local state from
        // being forcibly dropped.
        enqueueEntryFetch(journalID, entryID, std::nullopt, QMSyncEngine::QueuePriority::normal, false);
    }
}

void QMSyncEngineParts::enqueueUnfulfillPromise(
    const QMSyncAttachmentIdentifier& identifier, platform::ManagedObjectID storedRequest)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    auto withdrawal = std::make_shared<QMSyncUnfulfillPromiseOperation>(
        engine->session(), QMSyncEntryIdentifier(identifier.journalID, identifier.entryID), identifier.attachmentID);
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    std::weak_ptr<QMSyncUnfulfillPromiseOperation> weakWithdrawal = withdrawal;
    // The block carries the stored request's object ID, not the object, which belongs to the
    // context's queue. deleteStoredObject resolves the ID there.
    withdrawal->setCompletionBlock([weakSelf, weakWithdrawal, identifier, storedRequest] {
        const auto self = weakSelf.lock();
        const auto finished = weakWithdrawal.lock();
        if (self && finished)
            self->handleUnfulfillPromiseResult(finished->result(), identifier, storedRequest);
    });
    engine->syncQueue().addOperation(withdrawal);
}

// Decides whether the stored request is kept. As long as the row exists,
// resumeStoredUnfulfillRequests can send the withdrawal again, so it is deleted only when
// repeating it would serve no purpose.
void QMSyncEngineParts::handleUnfulfillPromiseResult(const QMSyncUnfulfillPromiseOperation::Result& result,
    const QMSyncAttachmentIdentifier& identifier, const platform::ManagedObjectID& storedRequest)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    using Kind = QMSyncUnfulfillPromiseOperation::Result::Kind;
    switch (result.kind) {
    // No outcome is known, so the row stays for a later attempt.
    case Kind::incomplete:
        return;
    case Kind::success:
        QMSyncEngineLogInfo(
            "Unfulfilled promise %@/%@/%@", identifier.journalID, identifier.entryID, identifier.attachmentID);
        // The withdrawal changed the entry on the server, so its journal's entries are synced now;
        // nullopt means no particular cursor is given.
        engine->syncEntriesNow(identifier.journalID, std::nullopt);
        deleteStoredObject(storedRequest, true);
        return;
    case Kind::error:
        break;
    }
    // An error result may come without error details; an empty QMError then stands in, so the code
    // below always has one to read.
    const QMError error = result.error.value_or(QMError());
    // A client error is the server's final word, and the same request would be refused again. A
    // 404 therefore deletes the row, while a 503 or a lost connection falls through to the
    // warning.
    if (isWebError(error) && QMHTTPStatusIsClientError(error.code())) {
        QMSyncEngineLogInfo("Tried to unfulfill promise %@/%@/%@, but the server said %@", identifier.journalID,
            identifier.entryID, identifier.attachmentID, error.localizedDescription());
        deleteStoredObject(storedRequest, true);
        return;
    }
    // The row is left in place here, so the withdrawal can still be resumed.
    QMSyncEngineLogWarn("Error unfulfilling promise %@/%@/%@: %@", identifier.journalID, identifier.entryID,
        identifier.attachmentID, error.localizedDescription());
}
