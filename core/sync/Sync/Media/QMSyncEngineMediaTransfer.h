#pragma once
// The engine's media work: it builds the media scans and turns their
// results into requests of the media clients, resumes the stored downloads,
// and is the delegate of the three media clients (whether a queued transfer
// is still worth starting, the file an upload sends, what a finished upload
// or download changes in the store).
//
// Downloaded media are decrypted into files of a 0700 folder of the
// engine's own ("DecryptedMedia" in its working directory), made with
// mkstemp and removed once their import has ended; media of a journal that
// wants encryption are taken only as sealed blobs.
//
// Life: the engine owns one for its whole life; the clients hold it weakly.
// After stop() (setRunning(false)) nothing here reaches the store: client
// callbacks and scan results that arrive later are dropped.
//
// Threads: every call may come from any thread; store work happens on the
// engine's context, operations go to the engine's queue.

#include "qmcoresync_export.h"
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClient.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMNetServicesSettings;
class QMNetServicesStatus;
class QMNetworkMonitor;
class QMSyncCryptoService;
class QMSyncEngineMediaClient;
class QMSyncMediaUploadScan;
class QMSyncThumbnailDownloadScan;
class QMSyncEntryScanBurst;
struct QMSyncMediaUploadScanResult;

namespace platform {
class ManagedObjectContext;
class Operation;
} // namespace platform

class QMCORESYNC_TESTING_EXPORT QMSyncEngineMediaTransfer
    : public QMNSMediaUploadClientDelegate,
      public std::enable_shared_from_this<QMSyncEngineMediaTransfer> {
public:
    enum class ClientKind { upload, download, thumbnailDownload };

    // What the engine lends: each call may come from any thread and does
    // nothing once the engine is gone.
    struct Host {
        std::shared_ptr<platform::ManagedObjectContext> context;
        std::function<void(std::shared_ptr<platform::Operation>)> addOperation;
        std::function<std::shared_ptr<QMSyncEngineMediaClient>(ClientKind)> mediaClient;
        std::function<std::shared_ptr<QMSyncCryptoService>()> cryptoService;
        std::function<QMNetServicesStatus*()> statusBoard;
        // The engine's clock, which dates the idle media state, uploads and
        // their grace period (default: the wall clock).
        std::shared_ptr<QMClock> clock;
        std::function<void()> scheduleStatusCounts;
        std::function<void()> syncJournalsNow;
        // Calls and forgets the handler kept for the background session.
        std::function<void(const QString& identifier)> finishSessionEvents;
        std::shared_ptr<QMNetworkMonitor> networkMonitor;
        QMNetServicesSettings* settings = nullptr;
        std::function<bool()> optimizesDeviceStorage;
        // Where decrypted media are written.
        QString decryptedMediaDirectory;
    };

    explicit QMSyncEngineMediaTransfer(Host host);
    ~QMSyncEngineMediaTransfer() override;

    // Off: every later callback and result is dropped (stop()); on again
    // at start(), which also removes decrypted files a crash left behind.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }

    // ---- Scans (QMSyncEngineMediaScans.cpp) ----
    // Not queued: the caller adds them to the engine's queue.
    std::shared_ptr<platform::Operation> makeMediaUploadScan(std::optional<QList<QMSyncEntryIdentifier>> entryIDs);
    std::shared_ptr<platform::Operation> makeMediaUploadScan(std::shared_ptr<QMSyncEntryScanBurst> burst);
    std::shared_ptr<platform::Operation> makeThumbnailDownloadScan(std::optional<QMSyncEntryIdentifier> entryID);
    // Scans of the entries a burst holds when they start (QMSyncEntryScanBurst.h).
    std::shared_ptr<platform::Operation> makeThumbnailDownloadScan(std::shared_ptr<QMSyncEntryScanBurst> burst);
    // Null when the network or the settings hold the download back.
    std::shared_ptr<platform::Operation> makeMediaDownloadScan(const QMMediaDownloadRequest& request);
    // `request` for each journal's entries of the burst.
    std::shared_ptr<platform::Operation> makeMediaDownloadScan(
        const QMMediaDownloadRequest& request, std::shared_ptr<QMSyncEntryScanBurst> burst);
    // Gate, look-up of a download under way, scan: the overall progress of
    // the request, or none when nothing was queued.
    std::shared_ptr<QMNSProgress> enqueueMediaDownloadScan(const QMMediaDownloadRequest& request);
    bool mayDownloadMedia(const QMMediaDownloadRequest& request) const;
    // The stored download requests go to the media download client.
    void resumeStoredMediaDownloads();
    // Imports of downloaded data: each queues the operation and a save; the
    // file is removed once the import has ended.
    void enqueueUpdateAttachmentData(const QString& md5, const QUrl& dataURL,
        const std::optional<QMSyncAttachmentIdentifier>& attachmentID, const QString& bareMomentID,
        std::function<void()> completion);
    void enqueueUpdateThumbnailData(
        const QString& md5, const QMSyncAttachmentIdentifier& attachmentID, const QUrl& dataURL);
    bool isAwaitingImport(const QString& md5) const;
    bool uploadsWaitForWifi() const { return m_uploadsWaitForWifi; }

    // ---- Media client delegate (QMSyncEngineMediaTransfer.cpp) ----
    bool mediaClientShouldStartRequest(
        QMNSMediaClient& client, const std::shared_ptr<QMNSMediaClientRequest>& request) override;
    void mediaClientDidStartRequest(
        QMNSMediaClient& client, const std::shared_ptr<QMNSMediaClientRequest>& request) override;
    void mediaClientDidCompleteRequest(QMNSMediaClient& client, const std::shared_ptr<QMNSMediaClientRequest>& request,
        const std::shared_ptr<QMNSMediaClientResponse>& response) override;
    void mediaClientDidFinishReconnectingToSession(QMNSMediaClient& client) override;
    void mediaClientDidFinishEventsForBackgroundURLSession(QMNSMediaClient& client) override;
    QMResult<QMMediaUploadContents> contentsForUploadRequest(const QMNSMediaUploadClientRequest& request) override;

    // The same decisions for the engine's own callers and tests.
    bool shouldStartRequest(const QMNSMediaClientRequest& request);
    void handleCompletedRequest(int remainingRequests, const std::shared_ptr<QMNSMediaClientRequest>& request,
        const std::shared_ptr<QMNSMediaClientResponse>& response);
    // On the context's queue: the upload file of `request`.
    QMResult<QMMediaUploadContents> prepareMediaUploadContents(const QMNSMediaUploadClientRequest& request);
    // The content type an upload of an unencrypted attachment carries.
    static QString contentType(const QString& momentType, const QString& attachmentType);
    // A new empty file (mode 0600) in the decrypted-media folder, which is
    // made (mode 0700) when missing; refused when the folder is a link,
    // another user's or open to others.
    QMResult<QString> newDecryptedMediaFile() const;

private:
    // `progress` gets a child per download; `scanned` is done once the
    // scan's requests were handed to the client. Both may be null.
    std::shared_ptr<platform::Operation> makeMediaDownloadScan(const QMMediaDownloadRequest& request,
        std::shared_ptr<QMNSProgress> progress, std::shared_ptr<QMNSProgress> scanned,
        std::shared_ptr<QMSyncEntryScanBurst> burst = nullptr);
    std::shared_ptr<platform::Operation> finishMediaUploadScan(std::shared_ptr<QMSyncMediaUploadScan> scan);
    std::shared_ptr<platform::Operation> finishThumbnailDownloadScan(std::shared_ptr<QMSyncThumbnailDownloadScan> scan);
    void handleUploadScanResult(const QMSyncMediaUploadScan& scan);
    void handleMediaUploadResponse(
        const QMNSMediaUploadClientRequest& request, const std::shared_ptr<QMNSMediaClientResponse>& response);
    void handleMediaDownloadResponse(const std::shared_ptr<QMNSMediaDownloadClientRequest>& request,
        const std::shared_ptr<QMNSMediaClientResponse>& response);
    // The downloaded bytes, opened and written to a decrypted-media file;
    // handed to the import. False when nothing could be imported.
    bool importDownloadedFile(const std::shared_ptr<QMNSMediaDownloadClientRequest>& request,
        const QString& downloadedPath, std::function<void()> importEnded);
    void removeMissingMedia(const QMNSMediaDownloadClientRequest& request);
    void deleteOriginatingPersistentRequest(const std::shared_ptr<QMNSMediaDownloadClientRequest>& request);
    void addToClient(
        ClientKind kind, const std::shared_ptr<QMNSMediaDownloadClientRequest>& request, const QString& what);
    void addOperation(std::shared_ptr<platform::Operation> operation) const;
    void enqueueSave() const;
    void setMediaState(bool active) const;
    void addPendingImport(const QString& md5);
    void removePendingImport(const QString& md5);

    const Host m_host;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_uploadsWaitForWifi = false;

    mutable std::mutex m_pendingLock; // guards m_pendingImportMD5s and m_uploadsAwaitingMark
    QHash<QString, int> m_pendingImportMD5s;
    // Uploads that went up but whose moment the store does not mark yet:
    // the mark waits for the store's queue, and a scan meanwhile would send
    // the file again.
    QSet<QString> m_uploadsAwaitingMark;
    mutable std::mutex m_progressLock; // guards m_downloadProgresses
    QHash<QString, std::shared_ptr<QMNSProgress>> m_downloadProgresses;
};
