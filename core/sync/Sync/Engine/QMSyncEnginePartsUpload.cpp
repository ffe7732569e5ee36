// Entry uploads: handing dirty entries to the upload client, the client's
// reports, and the advances that bring the store to the server's replies.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/sync/NetServices/Transfers/QMNSSyncCryptoUploadEncryptor.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/sync/Sync/Engine/QMSyncEngineLogText.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/sync/Sync/Operations/QMSyncEntryUploadRequest.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"

#include <QScopeGuard>

namespace {

// The wire revision behind an upload revision; null for other kinds.
const QMWebRevision* webRevisionOf(const std::shared_ptr<QMNSUploadRevision>& revision)
{
    // Casting a null pointer gives null, so a missing revision needs no check of its own. The
    // result points into the revision object and is valid only as long as the caller's shared
    // pointer keeps that object alive.
    const auto* web = dynamic_cast<const QMNSWebUploadRevision*>(revision.get());
    return web ? &web->webRevision() : nullptr;
}

} // namespace

// Passes a request to the upload client unless the same change of the entry went out before. Each
// request noted as submitted is ended again by noteUploadEnded in the success or failure report;
// until then it counts as work in flight and holds back settling.
void QMSyncEngineParts::submitEntryUploadRequest(
    const QString& journalID, const QString& entryID, const std::shared_ptr<QMNSEntryUploadRequest>& request)
{
    if (!request)
        return;
    QMSyncEngineLogInfo("ENTRY UPLOAD request - %@/%@ - parent: %lld", journalID, entryID,
        static_cast<long long>(request->parentRevisionID().value_or(0)));
    const std::shared_ptr<QMNSUploadRevision> revision = request->proposedRevision();
    // A request without a revision or entry is still submitted. The body size and edit date
    // gathered here serve the log alone and fall back to 0 and the distant past.
    const std::shared_ptr<QMNSUploadEntry> entry = revision ? revision->entry() : nullptr;
    // Bytes of the body as UTF-16: two per code unit.
    const qsizetype bodyBytes = entry ? entry->bodyTextLength() * 2 : 0;
    QDateTime editDate = revision ? revision->editDate() : QDateTime();
    if (!editDate.isValid())
        editDate = QMDistantPast();
    QMLogVerbose("ENTRY UPLOAD entry text: %lld editDate: %@", static_cast<long long>(bodyBytes), editDate);
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // The check compares change IDs per entry: if change A was submitted, a second request with A
    // is dropped and one with B goes through. A request without a change ID never counts as sent,
    // and a failure makes the engine forget the change, so it can be sent again.
    if (engine->wasUploadSubmitted(*request)) {
        QMSyncEngineLogInfo("ENTRY UPLOAD skipped - %@/%@ - this change was sent already", journalID, entryID);
        return;
    }
    // Without a client nothing is noted. Otherwise the engine would count an upload that no report
    // ever ends, and would refuse the same change later.
    if (const std::shared_ptr<QMNSEntryUploadClient> client = engine->entryUploadClient()) {
        // Noted first: the reply may come before addRequest returns.
        engine->noteUploadSubmitted(*request);
        client->addRequest(request);
    }
}

void QMSyncEngineParts::entryUploadClientDidStartRequest(
    QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    if (const auto status = engine->netServicesStatus())
        status->setEntryUploadState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active));
    engine->scheduleStatusCounts();
}

// Enqueues the advance for the reply before it ends the upload. Ending it schedules a settle
// check, which must find the advance on the queue; in the reverse order a pass could count as
// settled before the reply was applied.
void QMSyncEngineParts::entryUploadClientRequestDidSucceed(QMNSEntryUploadClient& client,
    const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMNSEntryUploadResponse& reply)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // A reply that reaches a stopped engine is not applied to the store, but its upload is still
    // ended below.
    if (engine->isRunning() && request) {
        engine->trackEntryUploadSuccess();
        const QMWebRevision* revision = webRevisionOf(reply.revision);
        QDateTime editDate = revision && revision->editDate ? *revision->editDate : QDateTime();
        if (!editDate.isValid())
            editDate = QMDistantPast();
        // A length of -1 means that the reply holds no web revision, which sets it apart from an
        // empty text with length 0.
        QMSyncEngineLogInfo("ENTRY UPLOAD response - %@/%@ - %@, Revision: %lld, Revision Edit Date: %@, markdown "
                            "length: %lld, rich text length: %lld",
            request->journalID(), request->entryID(), reply.outcome,
            static_cast<long long>(revision ? revision->revisionID.value_or(0) : 0), editDate,
            static_cast<long long>(revision ? QMSyncRevisionMarkdownLength(*revision) : -1),
            static_cast<long long>(revision ? QMSyncRevisionRichTextLength(*revision) : -1));
        enqueueAdvanceFromUpload(*request, reply);
        if (const auto status = engine->netServicesStatus()) {
            // While the client still counts uploads the state stays active; the reply that finds
            // the count at 0 sets it to idle with the current time.
            if (client.uploadCount() != 0)
                status->setEntryUploadState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active));
            else
                status->setEntryUploadState(QMNetServicesStatusValue::idle(engine->now()));
        }
    }
    if (request)
        engine->noteUploadEnded(*request);
    engine->scheduleStatusCounts();
}

// Turns a reply into an advance and a save on the sync queue. If the request has no change ID or
// the reply no web revision, it logs an error and enqueues nothing, leaving the stored entry as it
// was.
void QMSyncEngineParts::enqueueAdvanceFromUpload(
    const QMNSEntryUploadRequest& request, const QMNSEntryUploadResponse& reply)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const QString& journalID = request.journalID();
    const QString& entryID = request.entryID();
    // The change ID travels with the advance as part of its source, which ties the reply to the
    // change that was sent rather than to whatever the entry holds by now.
    const std::optional<QString> changeID = QMSyncEntryUploadRequestChangeID(request);
    if (!changeID) {
        QMSyncEngineLogError(
            "Could not enqueueAdvanceFromUpload because no changeID was found for %@/%@", journalID, entryID);
        return;
    }
    const QMWebRevision* revision = webRevisionOf(reply.revision);
    if (!revision) {
        QMSyncEngineLogError(
            "Could not enqueueAdvanceFromUpload because the reply for %@/%@ holds no revision", journalID, entryID);
        return;
    }
    QMSyncEngineLogDebug("Save entry response for %@, markdown length: %lld, richText length: %lld",
        revision->entryID.value_or(QStringLiteral("(null)")),
        static_cast<long long>(QMSyncRevisionMarkdownLength(*revision)),
        static_cast<long long>(QMSyncRevisionRichTextLength(*revision)));
    // Set only for the outcome "clean": such a reply with revision 42 gives 42, while any other
    // outcome leaves it empty, as does a clean reply whose revision has no ID.
    std::optional<qint64> cleanRevisionID;
    if (reply.outcome == QLatin1String("clean"))
        cleanRevisionID = revision->revisionID;
    auto advance = makeAdvance(journalID, entryID, *revision, Source::upload(*changeID, cleanRevisionID), nullptr,
        false, "ADVANCE (upload) Result - ");
    QMSyncEngineLogVerbose("ADVANCE (upload) Enqueued - %@/%@", journalID, entryID);
    engine->syncQueue().addOperation(advance);
    // Queued behind the advance, whose changes it is there to save.
    engine->syncQueue().addOperation(std::make_shared<QMSyncSaveOperation>(engine->syncContext()));
}

// Builds an advance for either road and wires its result to handleAdvanceResult, but leaves adding
// it to the queue to the caller. The label is kept as a bare pointer until the completion runs, so
// it must be a string literal or live equally long.
std::shared_ptr<QMSyncAdvanceOperation> QMSyncEngineParts::makeAdvance(const QString& journalID, const QString& entryID,
    const QMWebRevision& revision, const Source& source, std::shared_ptr<QMCachedJournalsProvider> journalsCache,
    bool forceDropLocalState, const char* label)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return nullptr;
    // The advance borrows the context; its completion keeps it alive.
    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    auto advance = std::make_shared<QMSyncAdvanceOperation>(
        *context, revision, journalID, entryID, source, std::move(journalsCache), nullptr, forceDropLocalState);
    advance->setAdjustedEntries(m_adjustedEntries);
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    // Weak, because the operation owns the block: a strong pointer would keep the advance, and the
    // context captured beside it, alive for good.
    std::weak_ptr<QMSyncAdvanceOperation> weakAdvance = advance;
    advance->setCompletionBlock([weakSelf, weakAdvance, context, label] {
        const auto self = weakSelf.lock();
        const auto finished = weakAdvance.lock();
        if (self && finished)
            self->handleAdvanceResult(*finished, label);
    });
    return advance;
}

// Queues an advance followed by its save and returns the advance, so that the caller can refer to
// it. The result is null when the engine is gone.
std::shared_ptr<QMSyncAdvanceOperation> QMSyncEngineParts::enqueueAdvance(const QString& journalID,
    const QString& entryID, const QMWebRevision& revision, const Source& source,
    std::shared_ptr<QMCachedJournalsProvider> journalsCache, bool forceDropLocalState,
    std::shared_ptr<QMSyncFeedPageLookups> pageLookups)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return nullptr;
    auto advance = makeAdvance(journalID, entryID, revision, source, std::move(journalsCache), forceDropLocalState,
        "ADVANCE (feed) Result - ");
    auto save = std::make_shared<QMSyncSaveOperation>(engine->syncContext());
    if (advance && pageLookups) {
        // The lookups are attached before anything is queued, since an operation may start as soon
        // as it is added. The save is registered with them as one of the page's own operations.
        advance->setFeedPageLookups(pageLookups);
        pageLookups->addOwnOperation(save);
    }
    engine->syncQueue().addOperation(advance);
    engine->syncQueue().addOperation(save);
    return advance;
}

// Runs from the advance's completion block and starts the follow-up work. The remote and local
// results are judged separately, so one advance can ask for both an upload scan and the download
// scans.
void QMSyncEngineParts::handleAdvanceResult(const QMSyncAdvanceOperation& advance, const char* label)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const QMSyncEntryIdentifier& identifier = advance.entryID();
    const QMSyncAdvanceOperation::Result& result = advance.result();
    QMSyncEngineLogVerbose(
        "%@%@ - %@", QString::fromLatin1(label), identifier.description(), QMSyncAdvanceResultDescription(result));
    // Stands before the check for a moved entry, so this scan is requested even when the content
    // moved away.
    if (result.remote == QMSyncAdvanceOperation::RemoteAdvanceResult::updated)
        engine->enqueueMediaUploadScan({ identifier });
    // The content went to the entry that moved away: it goes up from there,
    // and nothing is left here to fetch media for.
    if (const std::optional<QMSyncEntryIdentifier>& moved = advance.movedEntryID()) {
        engine->addPendingDirtyChecks({ *moved });
        return;
    }
    // Thumbnails and media are looked for only if the advance changed the local entry; other local
    // results start no download scans.
    if (result.local == QMSyncAdvanceOperation::LocalAdvanceResult::updated) {
        engine->enqueueThumbnailDownloadScan(identifier);
        engine->enqueueSyncMediaDownloadScan(identifier);
    }
}

// Sorts failures into three kinds: a key not downloaded yet parks the entry, a missing active key
// may lead to new keys, and everything else is logged and shown in the status.
void QMSyncEngineParts::entryUploadClientRequestDidFail(
    QMNSEntryUploadClient& client, const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMError& error)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // Ended once its failure is handled, whatever the handling enqueued.
    const auto ended = qScopeGuard([&engine, &request] {
        // Runs on every return path below, so the settle check it schedules comes after the dirty
        // checks or other work the handling set off. Capturing by reference is sound because both
        // variables outlive the guard.
        if (request)
            engine->noteUploadEnded(*request);
    });
    // Comes before the running check, so a stopped engine forgets the failed change too. Only a
    // matching change is forgotten: if A fails after B was submitted for the same entry, B stays
    // noted.
    if (request)
        engine->noteUploadFailed(*request);
    // A stopped engine does no more store work for a failed upload.
    if (!engine->isRunning())
        return;
    engine->trackEntryUploadFailedIfNeeded(error);
    const std::shared_ptr<QMNetServicesStatus> status = engine->netServicesStatus();
    if (status)
        status->setEntryUploadCount(client.uploadCount());
    if (QMSyncErrorIs(error, QMSyncError::journalKeyNotDownloaded)) {
        QMSyncEngineLogInfo("Unable to upload entry because we do not have the current journal key. Triggering "
                            "journal sync to get the current key.");
        if (request)
            awaitJournalKey(QMSyncEntryIdentifier(request->journalID(), request->entryID()));
        // Returning here keeps a key that is merely awaited from appearing as an upload error in
        // the status.
        return;
    }
    if (QMSyncErrorIs(error, QMSyncError::noActiveJournalKey)) {
        const std::shared_ptr<QMSyncCryptoService> crypto = engine->cryptoService();
        // Journals are synced only when the call reports true; without a crypto service, or on
        // false, nothing more is started.
        if (crypto && crypto->generateJournalKeysIfNeeded())
            engine->syncJournalsNow(false);
        return;
    }
    QMSyncEngineLogError(
        "ENTRY UPLOAD error - %@ - %@", request ? request->entryID() : QStringLiteral("(null)"), error.description());
    if (status)
        status->setErrorForEntryUpload(error);
}

// Stores a request for the journal's keys. With unlessKeyHeld set, it first looks for an active
// key and, if there is one, sends the waiting entries back to the dirty checks instead.
void QMSyncEngineParts::enqueueFetchJournalKeys(const QString& journalID, bool unlessKeyHeld)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    // A null service turns the look-up off, so the request is stored directly both when
    // unlessKeyHeld is false and when no service is available.
    const std::shared_ptr<QMSyncCryptoService> crypto = unlessKeyHeld ? engine->cryptoService() : nullptr;
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    // The key look-up and the new request both use the context, so they run through its perform.
    // The block holds the context strongly and this object weakly.
    context->perform([weakSelf, context, crypto, journalID] {
        // Another pass (a journal pass, the stored key request) brought the
        // key after the upload was sealed: the waiting entries go up again
        // now, and no request is stored for a key already here.
        if (crypto && crypto->activeKeyPair(journalID, *context)) {
            if (const auto self = weakSelf.lock())
                self->recheckEntriesAwaitingKeys();
            return;
        }
        FetchJournalKeysHandler::enqueueRequest(journalID, *context);
        // Saved, so the sync-requests processor (which reads the store) sees it.
        if (const auto self = weakSelf.lock())
            self->enqueueSave();
    });
}

void QMSyncEngineParts::awaitJournalKey(const QMSyncEntryIdentifier& identifier)
{
    // Noted before the key is looked for: a key imported after the look-up
    // finds the entry here, one imported before it is found by the look-up.
    {
        // The entries form a set, so an entry that fails repeatedly for want of a key waits here
        // once.
        std::lock_guard lock(m_mutex);
        m_entriesAwaitingKeys.insert(identifier);
    }
    // Called with the mutex released, because recheckEntriesAwaitingKeys, which the look-up may
    // lead to, takes the same mutex.
    enqueueFetchJournalKeys(identifier.journalID, true);
}

// Hands over all waiting entries, whatever their journal. One whose key is still missing fails its
// next upload in the same way and returns to the set through awaitJournalKey.
void QMSyncEngineParts::recheckEntriesAwaitingKeys()
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    // Checked before the set is emptied, so the entries are not taken out when there is no engine
    // to receive them.
    if (!engine)
        return;
    QList<QMSyncEntryIdentifier> waiting;
    {
        std::lock_guard lock(m_mutex);
        // Copying and clearing under one lock means that each entry is handed over once and that
        // one added just afterwards stays for the next call.
        waiting = m_entriesAwaitingKeys.values();
        m_entriesAwaitingKeys.clear();
    }
    if (waiting.isEmpty())
        return;
    QMSyncEngineLogInfo("Checking %@ entries again that waited for a journal key", QString::number(waiting.size()));
    engine->addPendingDirtyChecks(waiting);
}

// Makes a new encryptor around the shared crypto service on each call. The client gets null when
// the engine or its crypto service is gone.
std::shared_ptr<QMNSEntryUploadEncryptor> QMSyncEngineParts::encryptionServiceForEntryUploadClient(
    QMNSEntryUploadClient&)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    const std::shared_ptr<QMSyncCryptoService> crypto = engine ? engine->cryptoService() : nullptr;
    return crypto ? std::make_shared<QMNSSyncCryptoUploadEncryptor>(crypto) : nullptr;
}
