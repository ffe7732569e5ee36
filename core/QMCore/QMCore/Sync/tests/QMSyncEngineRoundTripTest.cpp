// Two devices of one account meet through the fake sync server: the first
// sends a plain and an encrypted journal with their entries, the second,
// on a store and key store of its own, pulls them all back. Both run the
// engine with its real collaborators; only the upload client's trust in
// the test server and the dirty-check clock are the test's.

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

#include "platform/dispatch/OperationQueue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

using testsupport::QMFakeSyncServer;

namespace engine_round_trip_test {

// Used for the session's token, the signed-in user and the user key alike; the three must agree
// for a device to act for the server's default account.
const QString kRoundTripUserID = QString::fromLatin1(QMFakeSyncServer::defaultUserID);

// Forwards to the engine's entry work and tells the test when uploads end.
class UploadEndsDelegate : public QMNSEntryUploadClientDelegate {
public:
    // Only a weak reference is kept: the engine's delegate may go away while uploads are still
    // ending, and the callbacks then skip the forwarding.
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
        // Announced last, and even when there was no delegate to forward to, so that waitUntilIdle
        // checks the count again after each finished upload.
        noteEnd();
    }
    void entryUploadClientRequestDidFail(QMNSEntryUploadClient& client,
        const std::shared_ptr<QMNSEntryUploadRequest>& request, const QMError& error) override
    {
        if (auto work = m_work.lock())
            work->entryUploadClientRequestDidFail(client, request, error);
        // Failed uploads must wake the waiter as well, since they too can bring the count down to
        // zero.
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
        // The predicate guards against stray wake-ups and against one of several uploads ending:
        // the wait goes on until the count is zero or 30 seconds have passed, which gives false.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return client.uploadCount() == 0; });
    }

private:
    void noteEnd()
    {
        // The lock is held for the notice so that it cannot slip in after a waiter has read a
        // non-zero count but before it sleeps.
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    std::weak_ptr<QMNSEntryUploadClientDelegate> m_work;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// The real collaborators; the upload client trusts the test server.
class RoundTripFactory : public QMSyncEngineCollaboratorFactory {
public:
    std::shared_ptr<QMSyncEngineFeedPulling> makeFeedPuller(const Inputs& inputs) override
    {
        // The base class does the making; the downcast only keeps the adapter reachable so that
        // settle can wait on its puller's two queues.
        feedPuller = std::dynamic_pointer_cast<QMSyncEngineFeedPullerAdapter>(
            QMSyncEngineCollaboratorFactory::makeFeedPuller(inputs));
        return feedPuller;
    }
    std::shared_ptr<QMSyncEngineJournalUpdating> makeJournalUpdater(const Inputs& inputs) override
    {
        // Kept for the same reason: settle and isQuiet need the updater's queue, which the
        // returned interface type need not offer.
        journalUpdater = std::dynamic_pointer_cast<QMSyncEngineJournalUpdaterAdapter>(
            QMSyncEngineCollaboratorFactory::makeJournalUpdater(inputs));
        return journalUpdater;
    }
    QMResult<std::shared_ptr<QMNSEntryUploadClient>> makeEntryUploadClient(const Inputs& inputs,
        const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate) override
    {
        // Must exist before the client is created, as the client is given this wrapper and not the
        // engine's delegate.
        uploadEnds = std::make_shared<UploadEndsDelegate>(std::move(delegate));
        QMURLSessionConfiguration configuration;
        // This trust applies to the upload client's own configuration; the web client for the
        // session gets the certificate separately, in the test body.
        configuration.additionalCACertificates = { QMFakeSyncServer::certificate() };
        QMNSEntryUploadClient::Options options;
        options.syncBlocker = [] { return std::optional<QMError>(); };
        QMResult<std::shared_ptr<QMNSEntryUploadClient>> made
            = QMNSEntryUploadClient::create(configuration, workingDirectory,
                std::make_shared<QMNSWebEntryUploadWebClient>(QMWebClient::clientForWebSession(inputs.session)),
                uploadEnds, nullptr, options);
        // A failed creation leaves the handle null, and the waiting code then skips uploads.
        if (made.ok())
            uploadClient = *made;
        return made;
    }

    std::shared_ptr<QMSyncEngineFeedPullerAdapter> feedPuller;
    std::shared_ptr<QMSyncEngineJournalUpdaterAdapter> journalUpdater;
    std::shared_ptr<UploadEndsDelegate> uploadEnds;
    std::shared_ptr<QMNSEntryUploadClient> uploadClient;
};

// Pins the network conditions to WiFi without low data mode, so the outcome does not vary with the
// host.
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
        QMUser* user = crypto_test::signIn(store, kRoundTripUserID);
        keys->add(CryptoKeyUsage::forUserID(kRoundTripUserID), userKey);
        // Ties the user record to the pair stored under the same user ID one line before; the pair
        // must have a fingerprint.
        user->setUserKeyFingerprint(*userKey->keyFingerprint());
        // The user must be in the store before the engine is built on its coordinator.
        QMTestStore::save(store.mainContext());

        QMSyncEngineEnvironment env;
        env.userHasOptedOutOfSync = [] { return false; };
        env.syncPaused = [] { return false; };
        // Board and settings are handed over by address, so the engine must be gone before they
        // are.
        env.statusBoard = [this] { return &board; };
        env.networkMonitor = std::make_shared<QuietNetworkMonitor>();
        env.settings = &settings;
        env.prefs = [] { return nullptr; };
        env.clock = clock;
        // Running the blocks inline means that no event loop is needed and no work hides in a
        // queue that settle does not know.
        env.dirtyCheckQueue = [](std::function<void()> block) { block(); };
        env.mainQueue = [](std::function<void()> block) { block(); };
        // The user key is already here: nothing to fetch.
        env.masterKeyFromKeychain = [](const QString&) { return std::optional<UserMasterKey>(); };
        env.cryptoService = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
        env.collaborators = factory;
        engine = std::make_shared<QMSyncEngine>(session, store.coordinator(), directory.filePath("Sync"),
            QStringLiteral("com.quillmark.tests.roundtrip"), env);
    }
    // The engine is told to stop first, then its remaining work is drained, and only then is it
    // released, while the members it points to still exist.
    ~Device()
    {
        engine->stop();
        settle();
        engine.reset();
    }

    // Until every queue of the engine and its collaborators is empty and no
    // upload is in flight; each round first lets the dirty checks due run.
    void settle()
    {
        // At most 50 rounds, which move the clock by 500 seconds in all. Running out of rounds is
        // not reported here, so the checks of the test have to show it.
        for (int round = 0; round < 50; ++round) {
            clock->advance(10);
            engine->operationQueue()->waitUntilAllOperationsAreFinished();
            factory->journalUpdater->waitUntilAllOperationsAreFinished();
            factory->feedPuller->puller().workQueue().waitUntilAllOperationsAreFinished();
            factory->feedPuller->puller().requestQueue().waitUntilAllOperationsAreFinished();
            // The client exists only once the engine has asked for it and its creation succeeded.
            if (factory->uploadClient && factory->uploadEnds)
                factory->uploadEnds->waitUntilIdle(*factory->uploadClient);
            if (isQuiet())
                return;
        }
    }
    bool isQuiet() const
    {
        // A snapshot of all the places where work can wait, including dirty checks, which are due
        // only when the clock moves.
        return engine->operationCount() == 0 && factory->journalUpdater->updater().queue().operationCount() == 0
            && factory->feedPuller->puller().requestQueue().operationCount() == 0
            && factory->feedPuller->puller().workQueue().operationCount() == 0
            && (!factory->uploadClient || factory->uploadClient->uploadCount() == 0)
            && engine->pendingDirtyCheckCount() == 0;
    }
    // Journal passes and entry passes until nothing moves any more.
    void syncUntilQuiet(int passes = 4)
    {
        // The number of passes is fixed: four passes make four journal syncs and four entry syncs,
        // each settled before the next begins, so later passes can pick up what earlier ones made
        // possible.
        for (int pass = 0; pass < passes; ++pass) {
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
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        // The call blocks until the block has run, which makes it sound to fill the local map by
        // reference.
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
            if (!fetched.ok())
                return;
            for (platform::ManagedObject* object : fetched->objects) {
                auto* entry = static_cast<QMEntry*>(object);
                const QString journal = entry->journal() ? entry->journal()->name() : QStringLiteral("(none)");
                // Keyed by journal name and then UUID, the shape of the expected data in the test,
                // so that the two maps compare directly.
                texts[journal][entry->uuid()] = entry->markdownText();
            }
        });
        return texts;
    }

    QMTestStore store;
    QTemporaryDir directory;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<RoundTripFactory> factory = std::make_shared<RoundTripFactory>();
    std::shared_ptr<netservices_test::FakeTimedQueueClock> clock
        = std::make_shared<netservices_test::FakeTimedQueueClock>();
    QMNetServicesSettings settings;
    QMNetServicesStatus board { QMNetServicesStatus::Environment {
        [] { return true; }, [] { return std::optional<QDateTime>(); }, {}, {} } };
    std::shared_ptr<QMSyncEngine> engine;
};

// Reads the name from the raw body the server got, before any decryption. A missing body, a body
// that is not JSON and a name that is not a string all give an empty string.
QString journalNameAsReceived(const QMFakeSyncServer& server, const QString& journalID)
{
    const std::optional<QByteArray> body = server.journalAsReceived(journalID);
    return body ? QJsonDocument::fromJson(*body).object().value(QStringLiteral("name")).toString() : QString();
}

} // namespace engine_round_trip_test

using namespace engine_round_trip_test;

// The first device lives in an inner block and is destroyed before the second is built. The two
// share only the session, the user key pair and the server, so whatever the second one reads must
// have come through the server.
TEST(QMSyncEngineRoundTrip, a_second_device_pulls_back_a_plain_and_an_encrypted_journal_with_every_entry)
{
    QMFakeSyncServer server;
    const QMWebSession session { server.baseURL(),
        QMWebAuthToken { kRoundTripUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    // Must come before either engine starts, since their requests go to a server whose certificate
    // is not otherwise known to this web client.
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    // Both devices get this one pair. The second has no other key to begin with, so its access to
    // the encrypted journal rests on it.
    const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();

    // The maps keep their keys sorted, which the comparison of entry IDs further down relies on.
    const std::map<QString, std::map<QString, QString>> written = {
        { QStringLiteral("Field notes"),
            { { QStringLiteral("E1"), QStringLiteral("Heron at the weir") },
                { QStringLiteral("E2"), QStringLiteral("Rain all afternoon") } } },
        { QStringLiteral("Private letters"),
            { { QStringLiteral("E3"), QStringLiteral("Dear Ada, the garden is overgrown") },
                { QStringLiteral("E4"), QStringLiteral("The key is under the third stone") } } },
    };
    {
        Device first(session, userKey);
        QMManagedObjectContext& main = first.store.mainContext();
        for (const auto& [name, entries] : written) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(name);
            journal->setHiddenValue(false);
            // True for the second journal only, so one run covers both the plain and the sealed
            // path.
            journal->setWantsEncryptionValue(name == QStringLiteral("Private letters"));
            for (const auto& [uuid, text] : entries) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
                entry->setUuid(uuid);
                entry->setJournal(journal);
                entry->setMarkdownText(text);
                entry->setChangeID(uuid + QStringLiteral("-c1"));
            }
        }
        // Saved before the engine starts, so that the journals and entries are in the store when
        // its first pass looks for them.
        QMTestStore::save(main);

        ASSERT_TRUE(first.engine->start().ok());
        first.syncUntilQuiet();

        // The server holds both journals and every entry; the encrypted
        // journal's name and entries only sealed.
        const QStringList journalIDs = server.journalIDs();
        // Exactly two journals are needed for the next loop, which identifies the encrypted one by
        // elimination.
        ASSERT_EQ(journalIDs.size(), 2) << "journals on the server";
        std::map<QString, QString> idByName;
        for (const QString& journalID : journalIDs) {
            const QString name = journalNameAsReceived(server, journalID);
            // A sealed name cannot be matched by its text, so any name other than the plain one is
            // taken for the encrypted journal. Were the plain name sealed too, both IDs would land
            // under the other key and the count check below would fail.
            if (name == QStringLiteral("Field notes"))
                idByName[name] = journalID;
            else
                idByName[QStringLiteral("Private letters")] = journalID;
        }
        ASSERT_EQ(idByName.count(QStringLiteral("Field notes")), 1u) << "the plain journal keeps its name";
        const QString sealedID = idByName[QStringLiteral("Private letters")];
        // Searches the whole body and not just its name field, so the name may not leak through
        // any other field either.
        EXPECT_FALSE(server.journalAsReceived(sealedID)->contains("Private letters"));
        for (const auto& [name, entries] : written) {
            const QString journalID = idByName[name];
            QStringList expected;
            for (const auto& [uuid, text] : entries)
                expected.append(uuid);
            // The server's order is not part of the check, so the IDs are sorted to match the
            // map's order: for the plain journal both lists must read E1, E2. A missing or extra
            // entry fails too.
            QStringList stored = server.entryIDs(journalID);
            stored.sort();
            EXPECT_EQ(stored, expected) << name.toStdString();
            for (const auto& [uuid, text] : entries) {
                const QList<QMFakeSyncServer::StoredRevision> revisions = server.revisions(journalID, uuid);
                // Stops the test here because calling last on an empty list is not allowed.
                ASSERT_FALSE(revisions.isEmpty()) << uuid.toStdString();
                const bool sealed = journalID == sealedID;
                EXPECT_EQ(revisions.last().encrypted, sealed) << uuid.toStdString();
                // The expectation flips with the journal: E1 is plain, so its payload must contain
                // its text; E3 is sealed, so its payload must not.
                EXPECT_EQ(revisions.last().payload.contains(text.toUtf8()), !sealed) << uuid.toStdString();
                // Holds for plain entries as well: the text belongs in the payload and never in
                // the envelope.
                EXPECT_FALSE(revisions.last().envelope.contains(text.toUtf8())) << uuid.toStdString();
            }
        }
    }

    // Starts with an empty store apart from the user, and with a key store holding the user key
    // alone.
    Device second(session, userKey);
    ASSERT_TRUE(second.engine->start().ok());
    second.syncUntilQuiet();
    // One comparison covers journal names, UUIDs and texts. A missing, extra or misfiled entry
    // fails it, as does a name or text that was not decrypted.
    EXPECT_EQ(second.entryTexts(), written);
}
