#pragma once
// The sync engine's entry work: the dirty scan and the dirty checks with
// their results, entry uploads and their replies, feed batches, single
// entry fetches and the settling of media promises. The engine owns one
// QMSyncEngineParts and implements QMSyncEngineHost for it: the queue, the
// context and the collaborators the work runs on, and the calls it makes
// into the rest of the engine.
//
// Every operation goes on the host's serial queue. Completions hold the
// host and the parts weakly: once the engine is gone nothing more is added.
// The parts are the entry upload client's delegate (the engine passes them
// as the client's delegate); the client calls them on its own queue.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Operations/QMSyncAdvanceOperation.h"
#include "core/sync/Sync/Engine/QMSyncCompletionHelperTypes.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/Operations/QMSyncFetchEntryOperation.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Media/QMSyncUnfulfillPromiseOperation.h"
#include "core/model/UsageEvents/QMMediaTransferEvents.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMCachedJournalsProvider;

// What the entry work needs of the engine. Any thread may call these.
class QMCORESYNC_TESTING_EXPORT QMSyncEngineHost {
public:
    virtual ~QMSyncEngineHost() = default;

    // The engine's serial operation queue and its private store context.
    virtual platform::OperationQueue& syncQueue() = 0;
    virtual std::shared_ptr<platform::ManagedObjectContext> syncContext() = 0;
    virtual std::shared_ptr<QMSyncCryptoService> cryptoService() = 0;
    virtual QMWebSession session() const = 0;
    // Null while the engine has none (before start, or when it failed).
    virtual std::shared_ptr<QMNSEntryUploadClient> entryUploadClient() = 0;
    // The running flag, read under the engine's lock.
    virtual bool isRunning() const = 0;
    // The shared net services' status board; null while there is none.
    virtual std::shared_ptr<QMNetServicesStatus> netServicesStatus() = 0;

    // Adds identifiers to the pending dirty checks and asks the dirty-check
    // throttle to run.
    virtual void addPendingDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers) = 0;
    virtual void syncJournalsNow(bool forceSync) = 0;
    virtual void syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor) = 0;
    // Schedules the status counters' refresh.
    virtual void scheduleStatusCounts() = 0;

    // The media scans.
    virtual void enqueueMediaUploadScan(const QList<QMSyncEntryIdentifier>& entryIDs) = 0;
    virtual void enqueueThumbnailDownloadScan(const QMSyncEntryIdentifier& entryID) = 0;
    // A media download scan for a new request for the entry, with no media
    // list and the reason `sync`.
    virtual void enqueueSyncMediaDownloadScan(const QMSyncEntryIdentifier& entryID) = 0;

    // An upload handed to the upload client, and its end (its reply's
    // advance enqueued, or its failure reported): what a settling pass
    // waits for.
    virtual void noteUploadSubmitted(const QMNSEntryUploadRequest& /*request*/) { }
    virtual void noteUploadEnded(const QMNSEntryUploadRequest& /*request*/) { }
    // Whether this entry's change (its change ID) was handed to the upload
    // client already and has not failed: a dirty check that ran before the
    // reply's advance finds the entry dirty still, and would send it twice.
    virtual bool wasUploadSubmitted(const QMNSEntryUploadRequest& /*request*/) const { return false; }
    // A failed upload: its change may be sent again.
    virtual void noteUploadFailed(const QMNSEntryUploadRequest& /*request*/) { }

    // The completion observers of pending pulls.
    virtual void notePullReceivedData() = 0;
    virtual void notePullError(const QMError& error) = 0;
    virtual void completePullHelpers(QMSyncCompletionHelperType finished) = 0;

    // The engine's clock. Default: the wall clock.
    virtual QDateTime now() const { return QMClock::system()->now(); }

    // Analytics of entry uploads ("mac_entry_upload"; none for want of a
    // connection).
    virtual void trackEntryUploadSuccess() { QMMediaTransferEvents::trackEntryUploadSuccess(); }
    virtual void trackEntryUploadFailedIfNeeded(const QMError& error)
    {
        QMMediaTransferEvents::trackEntryUploadFailedIfNeeded(error);
    }
};

class QMCORESYNC_TESTING_EXPORT QMSyncEngineParts : public QMNSEntryUploadClientDelegate,
                                                    public std::enable_shared_from_this<QMSyncEngineParts> {
public:
    using Source = QMSyncAdvanceOperation::Source;
    // The completion a feed batch reports its stored cursor to.
    using CursorCompletion = std::function<void(qint64 cursor)>;

    // `host` is held weakly.
    static std::shared_ptr<QMSyncEngineParts> create(std::weak_ptr<QMSyncEngineHost> host);
    explicit QMSyncEngineParts(std::weak_ptr<QMSyncEngineHost> host);

    // ---- Dirty checks and their results ----

    // Enqueues the dirty scan unless one is pending or uploads are in
    // flight (or there is no upload client).
    void enqueueDirtyScan();
    bool hasPendingDirtyScan() const;
    void enqueueDirtyCheck(const QMSyncEntryIdentifier& identifier);
    // On the engine context's queue: up to 200 stored entry download
    // requests become entry fetches (each deleted once its fetch succeeded),
    // at most once every 600 seconds; requests whose feature flags this
    // build does not know stay stored.
    void processEntryDownloadRequests(platform::ManagedObjectContext& context);
    // On the engine context's queue: up to 20 live entries with moments the
    // server must confirm get an attachment validation each.
    void validateServerMedia(platform::ManagedObjectContext& context);
    // The fetch of one entry's server copy. `objectToDelete` is deleted from
    // the engine's context once the fetch has succeeded.
    // Our operation queue has no priorities: `priority` is kept for the
    // callers' sake and the fetch runs in the order it was added.
    // Returns the fetch; null once the engine is gone.
    std::shared_ptr<platform::Operation> enqueueEntryFetch(const QString& journalID, const QString& entryID,
        std::optional<platform::ManagedObjectID> objectToDelete, QMSyncEngine::QueuePriority priority,
        bool forceDropLocalState);
    // ---- Deletions pushed to the server (QMSyncEnginePartsDeletions.cpp) ----

    // The deletion of an identity the dirty check found deleted here. One
    // left behind by a journal move is fetched first, so that an edit made
    // elsewhere meanwhile goes to the moved entry; the deletion follows
    // unless the fetch failed in transit (then a later check asks again) or
    // the identity came back.
    void pushPermanentDeletion(const QMSyncEntryIdentifier& identifier);
    // What the fetch before such a deletion leaves: its revision advanced,
    // then the deletion while the identity is still tombstoned here.
    void handleFetchBeforeDeletion(
        const QMSyncFetchEntryOperation::Result& result, const QMSyncEntryIdentifier& identifier);
    void removeSyncState(const QMSyncEntryIdentifier& identifier);
    void removeRemoteEntry(const QMSyncEntryIdentifier& identifier);
    void enqueueSave();
    // The result hop: `handler` runs as a block operation named `name`,
    // added to the engine's queue, after the work already waiting there.
    // Nothing is added once the engine is gone.
    void enqueueResultOperation(const QString& name, std::function<void()> handler);

    // ---- Uploads (QMSyncEnginePartsUpload.cpp) ----

    // The body of the block operation "entryUploadRequest".
    void submitEntryUploadRequest(
        const QString& journalID, const QString& entryID, const std::shared_ptr<QMNSEntryUploadRequest>& request);
    void enqueueAdvanceFromUpload(const QMNSEntryUploadRequest& request, const QMNSEntryUploadResponse& reply);
    // The advance of a feed record or fetched entry, then a save; its result may enqueue media scans. Returns the
    // advance. `pageLookups`: the look-ups shared by the advances of one feed page.
    std::shared_ptr<QMSyncAdvanceOperation> enqueueAdvance(const QString& journalID, const QString& entryID,
        const QMWebRevision& revision, const Source& source, std::shared_ptr<QMCachedJournalsProvider> journalsCache,
        bool forceDropLocalState, std::shared_ptr<QMSyncFeedPageLookups> pageLookups = nullptr);

    // As the entry upload client's delegate.
    void entryUploadClientDidStartRequest(
        QMNSEntryUploadClient& client, const std::shared_ptr<QMNSEntryUploadRequest>& request) override;
    void entryUploadClientRequestDidSucceed(QMNSEntryUploadClient& client,
        const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMNSEntryUploadResponse& reply) override;
    void entryUploadClientRequestDidFail(QMNSEntryUploadClient& client,
        const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMError& error) override;
    // The engine's crypto service, which seals entries of encrypted
    // journals (and holds back those whose journal key is missing).
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(QMNSEntryUploadClient&) override;
    // Keys were imported: every entry whose upload failed for want of its
    // journal's key is checked again, whichever pass brought the key.
    void recheckEntriesAwaitingKeys();

    // ---- Feed batches, fetches and promises (QMSyncEnginePartsFeed.cpp) ----

    // One batch of a journal's feed (the feed puller's delegate call): an
    // advance per record, the cursor update, a save; `completion` gets the
    // last record's cursor after that save has run. The puller sends only
    // batches whose last record has a cursor; a batch without one is
    // applied and logged, and its completion is not called.
    void feedPullerDidReceive(const QList<std::shared_ptr<QMWebFeedRecordV2>>& records, const QString& journalID,
        CursorCompletion completion);
    // The end of a pull (the feed puller's delegate call). `managedJournalIDs`:
    // the journals the puller manages, whose keys are fetched when the first
    // error points at missing keys.
    void feedPullerDidFinishWithErrors(const QList<QMError>& errors, const QSet<QString>& managedJournalIDs);
    std::shared_ptr<QMSyncAdvanceOperation> enqueueAdvanceFromFeed(const QString& journalID,
        const QMWebFeedRecordV2& record, std::shared_ptr<QMCachedJournalsProvider> journalsCache,
        std::shared_ptr<QMSyncFeedPageLookups> pageLookups = nullptr);
    // The entries whose media went up a while ago and never showed in the
    // feed are fetched again. Call on the context's queue.
    void fetchStalePromisedUploads(platform::ManagedObjectContext& context);
    // Enqueues the withdrawal of one media promise and settles its result.
    // `storedRequest`: its QMPersistentUnfulfillMediaRequest in the engine's
    // context, deleted once the server accepted or refused the withdrawal.
    void enqueueUnfulfillPromise(const QMSyncAttachmentIdentifier& identifier, platform::ManagedObjectID storedRequest);
    // Every stored promise withdrawal that names its journal, entry and
    // moment is sent again (rows lacking one stay as they are). Call on the
    // context's queue.
    void resumeStoredUnfulfillRequests(platform::ManagedObjectContext& context);

    // What a finished fetch leaves: its revision is advanced (and the
    // object to delete deleted), a 404 drops the remote record, anything
    // else is logged.
    void handleEntryFetchResult(const QMSyncFetchEntryOperation::Result& result,
        const QMSyncEntryIdentifier& identifier, const std::optional<platform::ManagedObjectID>& objectToDelete,
        bool forceDropLocalState);
    // What a finished withdrawal leaves: the stored request goes once the
    // server accepted or refused (4xx) it, and stays otherwise.
    void handleUnfulfillPromiseResult(const QMSyncUnfulfillPromiseOperation::Result& result,
        const QMSyncAttachmentIdentifier& identifier, const platform::ManagedObjectID& storedRequest);

private:
    std::shared_ptr<QMSyncEngineHost> host() const { return m_host.lock(); }
    void handleDirtyScanResult(const class QMSyncDirtyScanOperation& scan);
    void handleDirtyCheckResult(const class QMSyncDirtyCheckOperation& check);
    void handleAdvanceResult(const QMSyncAdvanceOperation& advance, const char* label);
    // Stores a request for the journal's keys unless one waits already;
    // with `unlessKeyHeld`, not when the journal's active key is here by
    // the time the context gets to it: the entries awaiting keys are
    // checked again instead.
    void enqueueFetchJournalKeys(const QString& journalID, bool unlessKeyHeld = false);
    // An upload of `identifier` failed for want of its journal's key: it
    // waits for the key, which is asked for unless it came meanwhile.
    void awaitJournalKey(const QMSyncEntryIdentifier& identifier);
    std::shared_ptr<QMSyncAdvanceOperation> makeAdvance(const QString& journalID, const QString& entryID,
        const QMWebRevision& revision, const Source& source, std::shared_ptr<QMCachedJournalsProvider> journalsCache,
        bool forceDropLocalState, const char* label);
    void deleteStoredObject(const platform::ManagedObjectID& objectID, bool throttled);
    void enqueuePermanentDeletion(const QMSyncEntryIdentifier& identifier);
    // On the engine's queue: whether the identity still has a tombstone.
    bool isStillTombstoned(const QMSyncEntryIdentifier& identifier);

    const std::weak_ptr<QMSyncEngineHost> m_host;

    mutable std::mutex m_mutex;
    // The dirty scan in flight; at most one.
    std::shared_ptr<platform::Operation> m_pendingDirtyScan;
    // Entries whose upload failed for want of their journal's key.
    QSet<QMSyncEntryIdentifier> m_entriesAwaitingKeys;

    std::mutex m_downloadRequestsMutex;
    // When stored entry download requests were last enqueued; none yet.
    QDateTime m_lastProcessedEntryDownloadRequests;

    // Shared by every advance the engine makes.
    const std::shared_ptr<QMSyncAdjustedEntries> m_adjustedEntries = std::make_shared<QMSyncAdjustedEntries>();
};
