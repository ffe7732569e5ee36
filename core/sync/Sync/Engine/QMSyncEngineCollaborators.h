#pragma once
// The engine's collaborators as the engine drives them: the feed puller,
// the journal updater, the sync-requests processor, the deferred-items
// processor, the user-key fetcher and the three media clients. Each is a
// small interface with the calls the engine makes; the engine gets them
// from a QMSyncEngineCollaboratorFactory when it is built.
//
// The interfaces' own implementations do nothing. The factory makes the
// real feed puller, journal updater, sync-requests processor, deferred-items
// processor, user-key fetcher and media clients
// (QMSyncEngineCollaboratorAdapters.h); tests replace any of them with
// recorders. Every call may come from any thread.
//
// The media work (scans, client requests, imports) is the engine's media
// transfer (QMSyncEngineMediaTransfer.h), handed to the factory with the
// inputs.

#include "qmcoresync_export.h"
#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"

#include "platform/foundation/QMError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMNSEntryUploadClient;
class QMNSEntryUploadClientDelegate;
class QMNetServicesStatus;
class QMSyncEncrypting;
class QMSyncEngineMediaTransfer;
class QMSyncEntryScanBurst;
class QMSyncEngineParts;
class QMSyncFeedPullerDelegate;
class QMSyncJournalUpdaterDelegate;
class UserMasterKey;
struct QMWebSession;

namespace platform {
class ManagedObjectContext;
class NotificationCenter;
class Operation;
class OperationQueue;
class PersistentStoreCoordinator;
} // namespace platform

// Pulls every journal's entry feed by cursor.
class QMCORESYNC_EXPORT QMSyncEngineFeedPulling {
public:
    virtual ~QMSyncEngineFeedPulling() = default;
    virtual void start() { }
    // `stopped` runs once no pull or other work of the puller touches the
    // store any more (at once here).
    virtual void stop(std::function<void()> stopped)
    {
        if (stopped)
            stopped();
    }
    // Both absent: every journal.
    virtual void pullEntries(
        const std::optional<QString>& /*journalID*/, const std::optional<QString>& /*targetCursor*/)
    {
    }
};

// What a journal pass brought.
struct QMSyncJournalPassResult {
    bool updatedLocalJournals = false;
    bool gotNewJournalKeys = false;
};

// Brings the journal list in step with the server.
class QMCORESYNC_EXPORT QMSyncEngineJournalUpdating {
public:
    virtual ~QMSyncEngineJournalUpdating() = default;
    virtual void syncJournals(bool /*force*/) { }
    virtual void cancelAllOperations() { }
    // Registers (true) or removes (false) the updater's own poll observation.
    virtual void setObservesPollNotifications(bool /*observes*/) { }
    // Blocks until the updater's queue holds no operation.
    virtual void waitUntilAllOperationsAreFinished() { }
    // Calls `done` once the operations the updater holds now have ended and
    // its context has run the work queued on it until then (at once here).
    virtual void afterOperationsEnd(std::function<void()> done) { done(); }
    virtual QMSyncJournalPassResult result() const { return {}; }
    virtual void resetJournalSyncCursorIfNecessary() { }
    // Drops the journal-list cursor, master key or not, and starts a pass.
    virtual void resetJournalSyncCursor() { }
};

// Works through the stored sync requests.
class QMCORESYNC_EXPORT QMSyncEngineRequestsProcessing {
public:
    virtual ~QMSyncEngineRequestsProcessing() = default;
    virtual void resume() { }
    virtual void stop() { }
    virtual bool isRunning() const { return false; }
    // Processes now; `completion` once the processor has done so. Only
    // called while isRunning().
    virtual void processNow(std::function<void()> completion)
    {
        if (completion)
            completion();
    }
};

// Replays the stored deferred feed items.
class QMCORESYNC_EXPORT QMSyncEngineDeferredItemsProcessing {
public:
    virtual ~QMSyncEngineDeferredItemsProcessing() = default;
    virtual void resume() { }
    virtual void stop() { }
};

// What fetching the account's user key came to.
struct QMCORESYNC_EXPORT QMUserKeyResult {
    enum class Kind { existingKey, downloadedNewKey, noKeyOnAccount, error };
    Kind kind = Kind::noKeyOnAccount;
    std::optional<QMError> error;

    static QMUserKeyResult failed(const QMError& error) { return { Kind::error, error }; }
    // The master key at hand does not open the account's user key.
    bool masterKeyDoesNotOpenUserKey() const;
};

// Fetches the user's key from the server, decrypts it with the master key
// and imports it; the completion runs on the engine's queue.
class QMCORESYNC_EXPORT QMSyncEngineUserKeyFetching {
public:
    using Completion = std::function<void(const QMUserKeyResult&)>;
    virtual ~QMSyncEngineUserKeyFetching() = default;
    virtual void fetchUserKey(
        const UserMasterKey& /*masterKey*/, const QMWebSession& /*session*/, Completion /*completion*/)
    {
    }
};

// One media upload or download client.
class QMCORESYNC_EXPORT QMSyncEngineMediaClient {
public:
    virtual ~QMSyncEngineMediaClient() = default;
    virtual void resume() { }
    virtual void invalidateAndCancel() { }
    virtual void cancelAllRequests() { }
    virtual int requestCount() const { return 0; }
    // The request's progress; none when the client declines it.
    virtual std::shared_ptr<QMNSProgress> addRequest(const std::shared_ptr<QMNSMediaClientRequest>& /*request*/)
    {
        return nullptr;
    }
};

// Makes the collaborators of one engine. Each make… call happens once per
// engine, except the media clients, made again after stop() and after a
// change of the cellular setting.
class QMCORESYNC_EXPORT QMSyncEngineCollaboratorFactory {
public:
    // What the collaborators are built on: the engine's session, store and
    // crypto service, its context and queue, and the engine itself in the
    // roles its collaborators report to.
    struct Inputs {
        const QMWebSession& session;
        platform::PersistentStoreCoordinator& coordinator;
        platform::ManagedObjectContext& context;
        // The same context, for operations that keep it alive.
        std::shared_ptr<platform::ManagedObjectContext> sharedContext;
        platform::OperationQueue& queue;
        std::shared_ptr<QMSyncEncrypting> cryptoService;
        // The engine as the feed puller's and the journal updater's
        // delegate (held weakly by them).
        std::weak_ptr<QMSyncFeedPullerDelegate> feedPullerDelegate;
        std::weak_ptr<QMSyncJournalUpdaterDelegate> journalUpdaterDelegate;
        // The engine's entry work: dirty checks, uploads, feed batches,
        // fetches and media promises.
        std::shared_ptr<QMSyncEngineParts> entryWork;
        // Where the engine observes notifications.
        platform::NotificationCenter& center;
        // The engine's view of whether sync is off, and its status board.
        std::function<bool()> syncIsOff;
        std::function<QMNetServicesStatus*()> statusBoard;
        // The engine's media work, the delegate of its media clients.
        std::shared_ptr<QMSyncEngineMediaTransfer> media;
        // The engine's clock; null: the wall clock.
        std::shared_ptr<QMClock> clock;
    };
    enum class MediaClientKind { upload, download, thumbnailDownload };

    virtual ~QMSyncEngineCollaboratorFactory() = default;

    virtual std::shared_ptr<QMSyncEngineFeedPulling> makeFeedPuller(const Inputs&);
    virtual std::shared_ptr<QMSyncEngineJournalUpdating> makeJournalUpdater(const Inputs&);
    virtual std::shared_ptr<QMSyncEngineRequestsProcessing> makeSyncRequestsProcessor(const Inputs&);
    virtual std::shared_ptr<QMSyncEngineDeferredItemsProcessing> makeDeferredItemsProcessor(const Inputs&);
    virtual std::shared_ptr<QMSyncEngineUserKeyFetching> makeUserKeyFetcher(const Inputs&);
    // Null when the client cannot be made now (a media upload client
    // without the user's media upload endpoint); asked again on next use.
    // `allowsCellularAccess` is the cellular setting for media.
    virtual std::shared_ptr<QMSyncEngineMediaClient> makeMediaClient(
        const Inputs&, MediaClientKind kind, bool allowsCellularAccess);
    // The scans and pulls the engine enqueues by name; the media scans here
    // cover every entry.
    enum class Work {
        thumbnailDownloadScan,
        resumeStoredMediaDownloads,
        mediaDownloadScan,
        mediaUploadScan,
        settleUnfulfilledMedia,
        thumbnailReUploadScan,
        pullUnreadMarkers,
        pushUnreadMarkers,
        unifiedFeedPull,
    };
    static QString workName(Work work);
    virtual std::shared_ptr<platform::Operation> makeOperation(const Inputs&, Work work);

    // The media scans of the engine's queue for some entries (every entry
    // when none are given); the download scan is null when the network or
    // the settings hold it back.
    virtual std::shared_ptr<platform::Operation> makeMediaUploadScan(
        const Inputs&, const std::optional<QList<QMSyncEntryIdentifier>>& entryIDs);
    virtual std::shared_ptr<platform::Operation> makeThumbnailDownloadScan(
        const Inputs&, const std::optional<QMSyncEntryIdentifier>& entryID);
    virtual std::shared_ptr<platform::Operation> makeMediaDownloadScan(
        const Inputs&, const QMMediaDownloadRequest& request);
    // The same for the entries a burst holds when the scan starts.
    virtual std::shared_ptr<platform::Operation> makeMediaUploadScan(
        const Inputs&, std::shared_ptr<QMSyncEntryScanBurst> burst);
    virtual std::shared_ptr<platform::Operation> makeThumbnailDownloadScan(
        const Inputs&, std::shared_ptr<QMSyncEntryScanBurst> burst);
    virtual std::shared_ptr<platform::Operation> makeMediaDownloadScan(
        const Inputs&, const QMMediaDownloadRequest& request, std::shared_ptr<QMSyncEntryScanBurst> burst);

    // Store follow-ups the engine runs on its context without waiting.
    // Called on the context's queue.
    enum class ContextWork { fetchStalePromisedUploads, processEntryDownloadRequests, validateServerMedia };
    virtual void runOnContext(const Inputs&, ContextWork work);

    // The progress of a user's media request, enqueued with its download
    // scan; none when nothing was queued.
    virtual std::shared_ptr<QMNSProgress> mediaDownloadScan(const Inputs&, const QMMediaDownloadRequest& request);
    // The entry upload client over `workingDirectory` reporting to
    // `delegate`; made by every start.
    virtual QMResult<std::shared_ptr<QMNSEntryUploadClient>> makeEntryUploadClient(
        const Inputs&, const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate);
};
