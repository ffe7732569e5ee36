#pragma once
// One device of the test account on the fake sync server: a store with the
// signed-in user, a key store holding the user key, and an engine running
// its real collaborators. Only the upload client's trust in the test server
// and the engine's clock are the test's.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/Sync/tests/QMSyncRealCollaborators.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace engine_device_test {

using testsupport::QMFakeSyncServer;

inline const QString kDeviceUserID = QString::fromLatin1(QMFakeSyncServer::defaultUserID);

using sync_device_support::ReachableNetworkMonitor;
using sync_device_support::RealCollaboratorsFactory;

// One device: a store with the signed-in user, a key store holding the
// user key, and an engine on them.
struct Device {
    Device(const QMWebSession& session, std::shared_ptr<CryptoKeyPair> userKey)
    {
        QMUser* user = crypto_test::signIn(store, kDeviceUserID);
        keys->add(CryptoKeyUsage::forUserID(kDeviceUserID), userKey);
        user->setUserKeyFingerprint(*userKey->keyFingerprint());
        QMTestStore::save(store.mainContext());

        QMSyncEngineEnvironment env;
        env.userHasOptedOutOfSync = [] { return false; };
        env.syncPaused = [] { return false; };
        env.statusBoard = [owner = boardOwner] { return owner.get(); };
        env.networkMonitor = std::make_shared<ReachableNetworkMonitor>();
        env.settings = &settings;
        env.prefs = [] { return nullptr; };
        env.clock = clock;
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
        std::atomic<bool> stopped = false;
        engine->stop([&stopped] { stopped = true; });
        EXPECT_TRUE(waitUntil([&stopped] { return stopped.load(); })) << "the engine's stop never ended";
        settle();
        engine.reset();
    }

    // Lets the main queue work until `done` holds; false when it never did.
    template <typename Done> static bool waitUntil(Done done)
    {
        return platform::runMainQueueUntil(done, testsupport::kWaitLimit);
    }

    // Until every queue of the engine and its collaborators is empty and no
    // upload is in flight; each round first moves the clock by
    // `secondsPerRound` so that the dirty checks due run.
    void settle(double secondsPerRound = 10)
    {
        for (int round = 0; round < 50; ++round) {
            clock->advance(secondsPerRound);
            factory->waitForQueues(*engine);
            if (isQuiet())
                return;
        }
    }
    bool isQuiet() const { return factory->isQuiet(*engine); }
    // Journal passes and entry passes until nothing moves any more.
    void syncUntilQuiet(int passes = 4)
    {
        for (int pass = 0; pass < passes; ++pass) {
            engine->syncJournalsNow(false);
            settle();
            engine->syncEntriesNow(std::nullopt, std::nullopt);
            settle();
        }
    }

    // Whether the engine's context holds changes its delayed save has not
    // written yet.
    bool engineHasUnsavedChanges()
    {
        platform::ManagedObjectContext* context = engine->managedObjectContext();
        bool changes = false;
        context->performAndWait([&] { changes = context->hasChanges(); });
        return changes;
    }
    // The entry texts once the engine's delayed save has written what the
    // passes applied: a quiet engine may still wait for that save.
    std::map<QString, std::map<QString, QString>> savedEntryTexts()
    {
        EXPECT_TRUE(waitUntil([this] { return !engineHasUnsavedChanges(); })) << "the engine never saved";
        return entryTexts();
    }

    // Entry texts by journal name, read on a context of the store's own.
    std::map<QString, std::map<QString, QString>> entryTexts()
    {
        std::map<QString, std::map<QString, QString>> texts;
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
            if (!fetched.ok())
                return;
            for (platform::ManagedObject* object : fetched->objects) {
                auto* entry = static_cast<QMEntry*>(object);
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
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    QMNetServicesSettings settings;
    // Shared with the engine's environment.
    std::shared_ptr<QMNetServicesStatus> boardOwner = sync_device_support::makeDeviceStatusBoard(clock);
    QMNetServicesStatus& board = *boardOwner;
    std::shared_ptr<QMSyncEngine> engine;
};

} // namespace engine_device_test
