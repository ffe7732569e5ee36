// The entry work's upkeep beside the upload and feed roads: the stored
// entry download requests and promise withdrawals, and the validation of
// media the server must confirm.

#include "core/entities/Attachments/Records/QMPersistentUnfulfillMediaRequest.h"
#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/sync/Sync/Operations/QMSyncValidateAttachmentsOperation.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/objectstore/context/FetchRequest.h"

namespace {

// At most this many requests are fetched per round.
constexpr int kEntryDownloadRequestBatch = 200;
// Requests already enqueued get this long to clear out before more go.
constexpr qint64 kEntryDownloadRequestPauseSeconds = 600;
// At most this many entries have their server media validated per round.
constexpr int kServerMediaValidationBatch = 20;

// A request whose flags this build cannot apply waits for one that can. An
// empty text means no flags; one that does not parse counts as none unknown.
bool waitsForANewerBuild(const QString& featureFlagsString)
{
    const std::optional<QMEntryFeatureFlags> flags = QMEntryFeatureFlags::fromString(featureFlagsString);
    return flags && flags->hasUnknownFlags();
}

} // namespace

// Takes one batch of stored requests and enqueues a fetch for each usable one. The rows stay in
// the store meanwhile, so a round that followed at once would meet the same rows and enqueue them
// again; the pause checked under the mutex prevents that.
void QMSyncEngineParts::processEntryDownloadRequests(platform::ManagedObjectContext& context)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    platform::FetchRequest request = QMEntryDownloadRequest::fetchRequest();
    // With 450 rows stored, one round takes 200 at most and the rest wait for later rounds. The
    // request sets no sort order, so which rows come first is left to the store.
    request.fetchLimit = kEntryDownloadRequestBatch;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMSyncEngineLogWarn("Unable to fetch entry download requests: %@", fetched.error().localizedDescription());
        return;
    }
    // Leaving before the time is stamped means an empty round starts no pause: a request stored a
    // minute later can be taken up by the next call.
    if (fetched->objects.isEmpty())
        return;
    const QDateTime now = engine->now();
    {
        // The check and the stamp share one lock, so of two rounds running at once only one gets
        // past the pause.
        std::lock_guard lock(m_downloadRequestsMutex);
        // An invalid time means that no round has got this far yet. With a last round at 12:00:00,
        // a call at 12:09:59 sees 599 seconds and is skipped, while one at 12:10:00 sees 600 and
        // goes on.
        if (m_lastProcessedEntryDownloadRequests.isValid()
            && m_lastProcessedEntryDownloadRequests.secsTo(now) < kEntryDownloadRequestPauseSeconds) {
            QMSyncEngineLogInfo("Skipping processing download requests because we already processed some recently; "
                                "we want to give the existing ones time to clear out.");
            return;
        }
        m_lastProcessedEntryDownloadRequests = now;
    }
    QMSyncEngineLogInfo("Enqueuing download requests for %@ entries", QString::number(fetched->objects.size()));
    for (platform::ManagedObject* object : fetched->objects) {
        // The cast is unchecked and relies on the request above asking for this entity.
        auto* stored = static_cast<QMEntryDownloadRequest*>(object);
        // A request passed over here is neither changed nor deleted, so a later round finds it
        // again.
        if (waitsForANewerBuild(stored->featureFlagsString()))
            continue;
        const QString journalID = stored->journalID();
        const QString entryID = stored->entryID();
        if (journalID.isEmpty() || entryID.isEmpty())
            continue;
        // The request is deleted once its fetch has succeeded.
        enqueueEntryFetch(journalID, entryID, stored->platform::ManagedObject::objectID(),
            QMSyncEngine::QueuePriority::veryLow, false);
    }
}

// Hands every complete stored withdrawal to the queue again. There is no batch limit and no pause
// here, so each call enqueues all such rows anew. The row's object ID goes along, which ties the
// work to its stored request.
void QMSyncEngineParts::resumeStoredUnfulfillRequests(platform::ManagedObjectContext& context)
{
    // A failed fetch counts as no rows; the next start tries again.
    const QMResult<platform::FetchRequestResult> fetched
        = context.executeFetchRequest(QMPersistentUnfulfillMediaRequest::fetchRequest());
    if (!fetched)
        return;
    for (platform::ManagedObject* object : fetched->objects) {
        auto* stored = static_cast<QMPersistentUnfulfillMediaRequest*>(object);
        const QString journalID = stored->journalID();
        const QString entryID = stored->entryID();
        const QString momentID = stored->momentID();
        // The three IDs together name one moment; a row lacking one of them cannot be addressed
        // and is left as it is.
        if (journalID.isEmpty() || entryID.isEmpty() || momentID.isEmpty())
            continue;
        QMSyncEngineLogInfo("Triggering unfulfill for persistent request: %@/%@/%@", journalID, entryID, momentID);
        enqueueUnfulfillPromise({ journalID, entryID, momentID }, stored->platform::ManagedObject::objectID());
    }
}

// Starts one validation operation per entry and returns without waiting; the outcomes arrive in
// the completion blocks. The flag that selects the entries is not cleared here, so an entry still
// carrying it is picked again by a later call.
void QMSyncEngineParts::validateServerMedia(platform::ManagedObjectContext& context)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    platform::FetchRequest request = QMRemoteEntry::fetchRequest();
    // One flagged moment is enough: an entry with five moments of which one needs validation
    // matches. Entries marked as deleted are left out.
    request.predicate = platform::Expression::keyPath(QMRemoteEntryAttributes::isDeletedEntry()).equalTo(false)
        && platform::Expression::keyPath(QStringLiteral("moments.needsValidation")).any().equalTo(true);
    request.fetchLimit = kServerMediaValidationBatch;
    const QMResult<QList<QMRemoteEntry*>> entries = QMFetchRecords<QMRemoteEntry>(context, request);
    if (!entries) {
        QMSyncEngineLogWarn("Unable to fetch entries for server media validation: %@", entries.error().description());
        return;
    }
    if (entries->isEmpty())
        return;
    QMSyncEngineLogInfo("Starting server media validation for %d entries", int(entries->size()));
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    for (QMRemoteEntry* entry : *entries) {
        // An entry may have no journal; the ID then stays empty and the check below skips the
        // entry.
        QMRemoteJournal* journal = entry->journal();
        const QString journalID = journal ? journal->journalID() : QString();
        if (journalID.isEmpty() || entry->uuid().isEmpty())
            continue;
        auto validation = std::make_shared<QMSyncValidateAttachmentsOperation>(engine->syncContext(), engine->session(),
            QMSyncEntryIdentifier(journalID, entry->uuid()), engine->cryptoService());
        validation->setName(QStringLiteral("QMSyncValidateAttachmentsOperation"));
        // The operation holds its completion block, so a strong pointer to itself in that block
        // would form a cycle and keep it from being freed.
        std::weak_ptr<QMSyncValidateAttachmentsOperation> weakValidation = validation;
        validation->setCompletionBlock([weakSelf, weakValidation] {
            auto self = weakSelf.lock();
            auto finished = weakValidation.lock();
            if (!self || !finished)
                return;
            using Kind = QMSyncValidateAttachmentsOperation::OperationResult::Kind;
            const QMSyncValidateAttachmentsOperation::OperationResult result = finished->result();
            switch (result.kind) {
            case Kind::incomplete:
                // Only logged: nothing is enqueued again from here.
                QMSyncEngineLogWarn("Server attachment validation finished in 'incomplete' state");
                break;
            case Kind::madeChanges:
                // The one outcome that asks for a save, so that the changes made in the context
                // reach the store.
                self->enqueueSave();
                break;
            case Kind::error:
                QMSyncEngineLogError(
                    "Error validating server attachments: %@", result.error ? result.error->description() : QString());
                break;
            case Kind::complete:
                break;
            }
        });
        // Added last, because the queue may start the operation at once and its name and
        // completion block must be in place by then.
        engine->syncQueue().addOperation(validation);
    }
}
