/*
 * Sets up one self-contained sync participant whose engine a test can drive step by step and bring
 * to rest. The device builds the engine from an environment of inline queues, a clock moved by
 * hand and a factory. That factory lets its base class make the feed puller and journal updater,
 * builds the upload client itself, and keeps a handle on each. Settling waits through those
 * handles, so the engine must have asked for its feed puller and journal updater first. Upload
 * results pass through a forwarding delegate that wakes the waiting test after the engine's own
 * handler has run.
 */
#pragma once
// One device of the test account on the fake sync server: a store with the
// signed-in user, a key store holding the user key, and an engine running
// its real collaborators. Only the upload client's trust in the test server
// and the engine's clock are the test's.

#include "QMCore/Encryption/QMSyncCryptoService.h"
#include "QMCore/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/NetServices/QMNSEntryUploadClient.h"
#include "QMCore/NetServices/QMNSWebEntryUpload.h"
#include "QMCore/NetServices/QMNetServicesSettings.h"
#include "QMCore/NetServices/QMNetServicesStatus.h"
#include "QMCore/NetServices/QMNetworkMonitor.h"
#include "QMCore/NetServices/tests/QMFakeTimedQueueClock.h"
#include "QMCore/Sync/QMSyncEngine.h"
#include "QMCore/Sync/QMSyncEngineCollaboratorAdapters.h"
#include "QMCore/Sync/tests/QMFakeSyncServer.h"
#include "QMCore/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace engine_device_test {

using testsupport::QMFakeSyncServer;

// The same ID the fake server uses by default, so the signed-in user matches the server's account.
// Being inline, it is one object across all files that include this header.
inline const QString kDeviceUserID = QString::fromLatin1(QMFakeSyncServer::defaultUserID);

// Forwards to the engine's entry work and tells the test when uploads end.
class UploadEndsDelegate : public QMNSEntryUploadClientDelegate {
public:
    // Holds the engine's delegate weakly, so this wrapper never keeps it alive. Each callback
    // locks it anew: once it is gone nothing is forwarded, but the end of an upload is still
    // announced.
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
        // Comes after the forwarded call, so a waiter woken by it finds the engine's handler
        // already done.
        noteEnd();
    }
    void entryUploadClientRequestDidFail(QMNSEntryUploadClient& client,
        const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMError& error) override
    {
        if (auto work = m_work.lock())
            work->entryUploadClientRequestDidFail(client, request, error);
        // A failure ends an upload just as a success does; without this notice a waiter could
        // sleep on until its time limit.
        noteEnd();
    }
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(
        QMNSEntryUploadClient& client) override
    {
        auto work = m_work.lock();
        return work ? work->encryptionServiceForEntryUploadClient(client) : nullptr;
    }
    // Waits until `client` has no upload in flight.
    bool waitUntilIdle(const QMNSEntryUploadClient& client)
    {
        std::unique_lock lock(m_mutex);
        // The count is checked before any sleep, so an idle client returns at once. The result is
        // false if uploads remain after 30 seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return client.uploadCount() == 0; });
    }

private:
    void noteEnd()
    {
        // Taking the mutex keeps the notice from falling between a waiter's check of the count and
        // its going to sleep, where it would be lost.
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    std::weak_ptr<QMNSEntryUploadClientDelegate> m_work;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The real collaborators; the upload client trusts the test server.
class RealCollaboratorsFactory : public QMSyncEngineCollaboratorFactory {
public:
    std::shared_ptr<QMSyncEngineFeedPulling> makeFeedPuller(const Inputs& inputs) override
    {
        // The cast recovers the concrete adapter, whose puller and queues settle needs. If the
        // base class made another type, both the handle and the returned pointer would be null.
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
    QMResult<std::shared_ptr<QMNSEntryUploadClient>> makeEntryUploadClient(const Inputs& inputs,
        const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate) override
    {
        // The wrapper takes the place of the engine's delegate at the client, and is kept here
        // because settle waits on it.
        uploadEnds = std::make_shared<UploadEndsDelegate>(std::move(delegate));
        QMURLSessionConfiguration configuration;
        configuration.additionalCACertificates = { QMFakeSyncServer::certificate() };
        QMNSEntryUploadClient::Options options;
        // An empty optional reports no blocking error, so nothing holds uploads back.
        options.syncBlocker = [] { return std::optional<QMError>(); };
        QMResult<std::shared_ptr<QMNSEntryUploadClient>> made
            = QMNSEntryUploadClient::create(configuration, workingDirectory,
                std::make_shared<QMNSWebEntryUploadWebClient>(QMWebClient::clientForWebSession(inputs.session)),
                uploadEnds, nullptr, options);
        // On failure the handle is left as it was, which is why settle and isQuiet test it for
        // null; the engine still receives the error.
        if (made.ok())
            uploadClient = *made;
        return made;
    }

    // The handles are null until the engine asks the factory for the matching collaborator.
    std::shared_ptr<QMSyncEngineFeedPullerAdapter> feedPuller;
    std::shared_ptr<QMSyncEngineJournalUpdaterAdapter> journalUpdater;
    std::shared_ptr<UploadEndsDelegate> uploadEnds;
    std::shared_ptr<QMNSEntryUploadClient> uploadClient;
};

// Gives fixed answers, WiFi reachable and no low data mode, so that a run does not depend on the
// network of the machine it runs on.
class QuietNetworkMonitor : public QMNetworkMonitor {
public:
    bool isReachableViaWiFi() const override { return true; }
    bool isLowDataModeEnabled() const override { return false; }
    void reset() override { }
    void cancelPathMonitor() override { }
};

// One device: a store with the signed-in user, a key store holding the
// user key, and an engine on them.
struct Device {
    Device(const QMWebSession& session, std::shared_ptr<CryptoKeyPair> userKey)
    {
        QMUser* user = crypto_test::signIn(store, kDeviceUserID);
        keys->add(CryptoKeyUsage::forUserID(kDeviceUserID), userKey);
        // The fingerprint must belong to the pair just added to the key store. The pair must have
        // one, as the result is dereferenced unchecked.
        user->setUserKeyFingerprint(*userKey->keyFingerprint());
        // Saved before the engine exists, because the engine works through the store's coordinator
        // and not through the main context.
        QMTestStore::save(store.mainContext());

        QMSyncEngineEnvironment env;
        env.userHasOptedOutOfSync = [] { return false; };
        env.syncPaused = [] { return false; };
        // The engine gets bare pointers to board and settings, so both must outlive it and the
        // device must stay at one address.
        env.statusBoard = [this] { return &board; };
        env.networkMonitor = std::make_shared<QuietNetworkMonitor>();
        env.settings = &settings;
        env.prefs = [] { return nullptr; };
        env.clock = clock;
        // Blocks run at once on the calling thread instead of waiting in a queue, so settle has no
        // further queue to drain for them.
        env.dirtyCheckQueue = [](std::function<void()> block) { block(); };
        env.mainQueue = [](std::function<void()> block) { block(); };
        // The user key is already here: nothing to fetch.
        env.masterKeyFromKeychain = [](const QString&) { return std::optional<UserMasterKey>(); };
        env.cryptoService = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
        env.collaborators = factory;
        engine = std::make_shared<QMSyncEngine>(session, store.coordinator(), directory.filePath("Sync"),
            QStringLiteral("com.quillmark.tests.roundtrip"), env);
    }
    ~Device()
    {
        // Atomic, so that the completion may set it from another thread while waitUntil polls it.
        std::atomic<bool> stopped = false;
        engine->stop([&stopped] { stopped = true; });
        // The main queue is drained while waiting, so a completion that is delivered there can
        // run.
        EXPECT_TRUE(waitUntil([&stopped] { return stopped.load(); })) << "the engine's stop never ended";
        settle();
        // Released by hand while board, settings and the temporary directory are still alive.
        engine.reset();
    }

    // Lets the main queue work until `done` holds; false when it never did.
    template <typename Done> static bool waitUntil(Done done)
    {
        // With 6000 rounds of 5 ms the wait lasts at least 30 seconds before giving up. The
        // condition is asked once more at the end, so a change made by the last round still
        // counts.
        for (int round = 0; round < 6000 && !done(); ++round) {
            platform::DispatchQueue::drainMainQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Until every queue of the engine and its collaborators is empty and no
    // upload is in flight; each round first moves the clock by
    // `secondsPerRound` so that the dirty checks due run.
    void settle(double secondsPerRound = 10)
    {
        // The clock moves at most 50 steps, 500 seconds at the default of 10. If work is still
        // left then, the method returns without a signal, and isQuiet can tell.
        for (int round = 0; round < 50; ++round) {
            clock->advance(secondsPerRound);
            // Work ending on one queue may add work to another already waited for, so a single
            // sweep proves nothing; isQuiet looks at all of them together before the loop ends.
            engine->operationQueue()->waitUntilAllOperationsAreFinished();
            factory->journalUpdater->waitUntilAllOperationsAreFinished();
            factory->feedPuller->puller().workQueue().waitUntilAllOperationsAreFinished();
            factory->feedPuller->puller().requestQueue().waitUntilAllOperationsAreFinished();
            if (factory->uploadClient && factory->uploadEnds)
                factory->uploadEnds->waitUntilIdle(*factory->uploadClient);
            if (isQuiet())
                return;
        }
    }
    bool isQuiet() const
    {
        // Pending dirty checks count as work although they sit in no operation queue: they wait
        // for the clock to move.
        return engine->operationCount() == 0 && factory->journalUpdater->updater().queue().operationCount() == 0
            && factory->feedPuller->puller().requestQueue().operationCount() == 0
            && factory->feedPuller->puller().workQueue().operationCount() == 0
            && (!factory->uploadClient || factory->uploadClient->uploadCount() == 0)
            && engine->pendingDirtyCheckCount() == 0;
    }
    // Journal passes and entry passes until nothing moves any more.
    void syncUntilQuiet(int passes = 4)
    {
        for (int pass = 0; pass < passes; ++pass) {
            // The entry pass starts after the journal pass has been settled, so it can build on
            // the journals that pass handled.
            engine->syncJournalsNow(false);
            settle();
            engine->syncEntriesNow(std::nullopt, std::nullopt);
            settle();
        }
    }

    // Entry texts by journal name, read on a context of the store's own.
    std::map<QString, std::map<QString, QString>> entryTexts()
    {
        std::map<QString, std::map<QString, QString>> texts;
        // A fresh context reads what was saved to the store, not objects another context still
        // holds unsaved. A failed fetch yields an empty map.
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
            if (!fetched.ok())
                return;
            for (platform::ManagedObject* object : fetched->objects) {
                auto* entry = static_cast<QMEntry*>(object);
                // An entry without a journal is filed under a name of its own, so it shows up in a
                // comparison instead of vanishing.
                const QString journal = entry->journal() ? entry->journal()->name() : QStringLiteral("(none)");
                texts[journal][entry->uuid()] = entry->markdownText();
            }
        });
        return texts;
    }

    QMTestStore store;
    QTemporaryDir directory;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<RealCollaboratorsFactory> factory = std::make_shared<RealCollaboratorsFactory>();
    std::shared_ptr<netservices_test::FakeTimedQueueClock> clock
        = std::make_shared<netservices_test::FakeTimedQueueClock>();
    QMNetServicesSettings settings;
    QMNetServicesStatus board { QMNetServicesStatus::Environment {
        [] { return true; }, [] { return std::optional<QDateTime>(); }, {}, {} } };
    // Declared last, so it would also be destroyed first, before the members it points to.
    std::shared_ptr<QMSyncEngine> engine;
};

} // namespace engine_device_test
