#pragma once
// The engine's real collaborators for a device that talks to the fake sync
// server, for tests and benchmarks alike (no test framework here): the
// factory keeps what it made so the caller can wait on it, the upload
// client and the sync-requests processor's own web client trust the
// server's certificate, and a delegate tells when uploads end.

#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaboratorAdapters.h"
#include "core/sync/Sync/Requests/QMSyncRequestsProcessor.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/OperationQueue.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace sync_device_support {

// Forwards to the engine's entry work and tells the caller when uploads end.
class UploadEndsDelegate : public QMNSEntryUploadClientDelegate {
public:
    explicit UploadEndsDelegate(std::weak_ptr<QMNSEntryUploadClientDelegate> work)
        : m_work(std::move(work))
    {
    }
    void entryUploadClientDidStartRequest(
        QMNSEntryUploadClient& client, const std::shared_ptr<QMNSEntryUploadRequest>& request) override
    {
        if (auto work = m_work.lock())
            work->entryUploadClientDidStartRequest(client, request);
    }
    void entryUploadClientRequestDidSucceed(QMNSEntryUploadClient& client,
        const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMNSEntryUploadResponse& reply) override
    {
        if (auto work = m_work.lock())
            work->entryUploadClientRequestDidSucceed(client, request, reply);
        noteEnd();
    }
    void entryUploadClientRequestDidFail(QMNSEntryUploadClient& client,
        const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMError& error) override
    {
        if (auto work = m_work.lock())
            work->entryUploadClientRequestDidFail(client, request, error);
        noteEnd();
    }
    void entryUploadClientDidFinishReconnectingToSession(QMNSEntryUploadClient& client) override
    {
        if (auto work = m_work.lock())
            work->entryUploadClientDidFinishReconnectingToSession(client);
    }
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(
        QMNSEntryUploadClient& client) override
    {
        auto work = m_work.lock();
        return work ? work->encryptionServiceForEntryUploadClient(client) : nullptr;
    }
    // Waits (30 s at most) until `client` has no upload in flight.
    bool waitUntilIdle(const QMNSEntryUploadClient& client)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return client.uploadCount() == 0; });
    }

private:
    void noteEnd()
    {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    std::weak_ptr<QMNSEntryUploadClientDelegate> m_work;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The real collaborators, kept for the waits.
class RealCollaboratorsFactory : public QMSyncEngineCollaboratorFactory {
public:
    std::shared_ptr<QMSyncEngineFeedPulling> makeFeedPuller(const Inputs& inputs) override
    {
        feedPuller = std::dynamic_pointer_cast<QMSyncEngineFeedPullerAdapter>(
            QMSyncEngineCollaboratorFactory::makeFeedPuller(inputs));
        return feedPuller;
    }
    std::shared_ptr<QMSyncEngineJournalUpdating> makeJournalUpdater(const Inputs& inputs) override
    {
        journalUpdater = std::dynamic_pointer_cast<QMSyncEngineJournalUpdaterAdapter>(
            QMSyncEngineCollaboratorFactory::makeJournalUpdater(inputs));
        return journalUpdater;
    }
    std::shared_ptr<QMSyncEngineRequestsProcessing> makeSyncRequestsProcessor(const Inputs& inputs) override
    {
        auto client = std::make_shared<QMWebClient>(inputs.session);
        client->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });
        auto processor = std::make_shared<QMSyncRequestsProcessor>(
            SyncRequestContext { &inputs.context, std::move(client), inputs.cryptoService });
        requestsProcessor = processor;
        return processor;
    }
    QMResult<std::shared_ptr<QMNSEntryUploadClient>> makeEntryUploadClient(const Inputs& inputs,
        const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate) override
    {
        uploadEnds = std::make_shared<UploadEndsDelegate>(std::move(delegate));
        QMURLSessionConfiguration configuration;
        configuration.additionalCACertificates = { testsupport::QMFakeSyncServer::certificate() };
        QMNSEntryUploadClient::Options options;
        options.syncBlocker = [] { return std::optional<QMError>(); };
        QMResult<std::shared_ptr<QMNSEntryUploadClient>> made
            = QMNSEntryUploadClient::create(configuration, workingDirectory,
                std::make_shared<QMNSWebEntryUploadWebClient>(QMWebClient::clientForWebSession(inputs.session)),
                uploadEnds, nullptr, options);
        if (made.ok())
            uploadClient = *made;
        return made;
    }

    // Waits for every queue of the engine and of these collaborators once.
    void waitForQueues(QMSyncEngine& engine) const
    {
        engine.operationQueue()->waitUntilAllOperationsAreFinished();
        if (journalUpdater)
            journalUpdater->waitUntilAllOperationsAreFinished();
        if (feedPuller) {
            feedPuller->puller().workQueue().waitUntilAllOperationsAreFinished();
            feedPuller->puller().requestQueue().waitUntilAllOperationsAreFinished();
        }
        if (uploadClient && uploadEnds)
            uploadEnds->waitUntilIdle(*uploadClient);
        // An upload refused before it was sent (its sealing failed, say)
        // never counts as one: only its report on this queue ends it.
        if (uploadClient)
            uploadClient->delegateQueue()->waitUntilAllOperationsAreFinished();
        // A stored request's attempt runs on the processor's own queues.
        if (const std::shared_ptr<QMSyncRequestsProcessor> processor = requestsProcessor.lock()) {
            processor->waitForControlQueue();
            processor->waitForWorkerQueue();
        }
    }
    // Whether the engine and these collaborators have nothing left to do.
    bool isQuiet(const QMSyncEngine& engine) const
    {
        return engine.operationCount() == 0
            && (!journalUpdater || journalUpdater->updater().queue().operationCount() == 0)
            && (!feedPuller
                || (feedPuller->puller().requestQueue().operationCount() == 0
                    && feedPuller->puller().workQueue().operationCount() == 0))
            && (!uploadClient
                || (uploadClient->uploadCount() == 0 && uploadClient->delegateQueue()->operationCount() == 0))
            && engine.pendingDirtyCheckCount() == 0;
    }

    std::shared_ptr<QMSyncEngineFeedPullerAdapter> feedPuller;
    std::shared_ptr<QMSyncEngineJournalUpdaterAdapter> journalUpdater;
    std::shared_ptr<UploadEndsDelegate> uploadEnds;
    std::shared_ptr<QMNSEntryUploadClient> uploadClient;
    // Weak: the processor holds the engine's context, which ends with the engine.
    std::weak_ptr<QMSyncRequestsProcessor> requestsProcessor;
};

// A status board for a test device: always online, never synced before,
// reading the given clock (the engine's, so its idle ages follow the test).
// Held by a shared pointer, so the engine's environment can keep it for a
// status refresh that still runs after the engine's stop ended.
inline std::shared_ptr<QMNetServicesStatus> makeDeviceStatusBoard(std::shared_ptr<QMClock> clock = nullptr)
{
    return std::make_shared<QMNetServicesStatus>(QMNetServicesStatus::Environment {
        [] { return true; }, [] { return std::optional<QDateTime>(); }, {}, {}, std::move(clock) });
}

// A network that is always reachable and never in low-data mode.
class ReachableNetworkMonitor : public QMNetworkMonitor {
public:
    bool isReachableViaWiFi() const override { return true; }
    bool isLowDataModeEnabled() const override { return false; }
    void reset() override { }
    void cancelPathMonitor() override { }
};

} // namespace sync_device_support
