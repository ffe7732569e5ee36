#include "SyncBenchDevice.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/NetServices/QMNSEntryUploadClient.h"
#include "QMCore/NetServices/QMNSWebEntryUpload.h"
#include "QMCore/NetServices/QMNetworkMonitor.h"
#include "QMCore/Store/QMQuillmarkModel.h"
#include "QMCore/Sync/QMSyncEngineCollaboratorAdapters.h"
#include "QMCore/Sync/tests/QMFakeSyncServer.h"
#include "QMCore/Transformers/QMArchiveTransformers.h"
#include "QMCore/Users/QMUser.h"
#include "QMCore/WebClient/QMWebClient.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <cstdio>
#include <cstdlib>

namespace syncbench {

void benchFailure(const QString& message)
{
    std::fprintf(stderr, "sync_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// ---- The store ----

BenchStore::BenchStore()
    : m_coordinator(std::make_unique<platform::PersistentStoreCoordinator>(QMQuillmarkModel()))
{
    QMRegisterValueTransformers();
    if (!m_directory.isValid())
        benchFailure(QStringLiteral("no scratch directory"));
    auto added = m_coordinator->addPersistentStore(
        platform::SQLiteStoreType, m_directory.filePath(QStringLiteral("Quillmark.sqlite")), {});
    if (!added.ok())
        benchFailure(added.error().description());
    m_mainContext = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::MainQueue);
    m_mainContext->setPersistentStoreCoordinator(m_coordinator.get());
}

BenchStore::~BenchStore() { m_mainContext.reset(); }

std::unique_ptr<QMManagedObjectContext> BenchStore::newPrivateContext()
{
    auto context = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(m_coordinator.get());
    return context;
}

void BenchStore::save()
{
    m_mainContext->performAndWait([&] {
        if (const QMStatus saved = m_mainContext->save(); !saved.ok())
            benchFailure(saved.error().description());
    });
}

qint64 BenchStore::entryCount()
{
    qint64 count = -1;
    std::unique_ptr<QMManagedObjectContext> reader = newPrivateContext();
    reader->performAndWait([&] {
        const QMResult<qint64> counted = reader->countForFetchRequest(QMEntry::fetchRequest());
        count = counted.ok() ? *counted : -1;
    });
    return count;
}

// ---- The engine's surroundings ----

namespace {

    class ReachableNetwork : public QMNetworkMonitor {
    public:
        bool isReachableViaWiFi() const override { return true; }
        bool isLowDataModeEnabled() const override { return false; }
        void reset() override { }
        void cancelPathMonitor() override { }
    };

} // namespace

// The real collaborators, kept for the waits; the upload client trusts the
// fake server's certificate.
class BenchCollaborators : public QMSyncEngineCollaboratorFactory {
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
    QMResult<std::shared_ptr<QMNSEntryUploadClient>> makeEntryUploadClient(const Inputs& inputs,
        const QString& workingDirectory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate) override
    {
        QMURLSessionConfiguration configuration;
        configuration.additionalCACertificates = { testsupport::QMFakeSyncServer::certificate() };
        QMNSEntryUploadClient::Options options;
        options.syncBlocker = [] { return std::optional<QMError>(); };
        QMResult<std::shared_ptr<QMNSEntryUploadClient>> made = QMNSEntryUploadClient::create(configuration,
            workingDirectory,
            std::make_shared<QMNSWebEntryUploadWebClient>(QMWebClient::clientForWebSession(inputs.session)),
            std::move(delegate), nullptr, options);
        if (made.ok())
            uploadClient = *made;
        return made;
    }

    std::shared_ptr<QMSyncEngineFeedPullerAdapter> feedPuller;
    std::shared_ptr<QMSyncEngineJournalUpdaterAdapter> journalUpdater;
    std::shared_ptr<QMNSEntryUploadClient> uploadClient;
};

// ---- The device ----

BenchDevice::BenchDevice(const QMWebSession& session, std::shared_ptr<CryptoKeyPair> userKey)
    : m_collaborators(std::make_shared<BenchCollaborators>())
{
    const QString userID = session.authToken ? session.authToken->userID : QString();
    QMUser* user = QMUser::insertInManagedObjectContext(&m_store.mainContext());
    user->setUserID(userID);
    m_keys->add(CryptoKeyUsage::forUserID(userID), userKey);
    user->setUserKeyFingerprint(*userKey->keyFingerprint());
    m_store.save();

    m_cryptoService = std::make_shared<QMSyncCryptoService>(m_store.coordinator(), m_keys);
    QMSyncEngineEnvironment env;
    env.userHasOptedOutOfSync = [] { return false; };
    env.syncPaused = [] { return false; };
    env.statusBoard = [this] { return &m_board; };
    env.networkMonitor = std::make_shared<ReachableNetwork>();
    env.settings = &m_settings;
    env.prefs = [] { return nullptr; };
    env.clock = m_clock;
    env.dirtyCheckQueue = [](std::function<void()> block) { block(); };
    env.mainQueue = [](std::function<void()> block) { block(); };
    // The user key is already in the key store: nothing to fetch.
    env.masterKeyFromKeychain = [](const QString&) { return std::optional<UserMasterKey>(); };
    env.cryptoService = m_cryptoService;
    env.collaborators = m_collaborators;
    m_engine = std::make_shared<QMSyncEngine>(session, m_store.coordinator(),
        m_directory.filePath(QStringLiteral("Sync")), QStringLiteral("com.quillmark.bench.sync"), env);
}

BenchDevice::~BenchDevice()
{
    m_engine->stop();
    settle();
    m_engine.reset();
}

void BenchDevice::start()
{
    if (const QMStatus started = m_engine->start(); !started.ok())
        benchFailure(started.error().description());
}

void BenchDevice::syncOnce()
{
    m_engine->syncJournalsNow(false);
    settle();
    m_engine->syncEntriesNow(std::nullopt, std::nullopt);
    settle();
}

void BenchDevice::settle()
{
    for (int round = 0; round < 1000; ++round) {
        // Lets the dirty checks that are due run.
        m_clock->advance(10);
        m_engine->operationQueue()->waitUntilAllOperationsAreFinished();
        if (m_collaborators->journalUpdater)
            m_collaborators->journalUpdater->waitUntilAllOperationsAreFinished();
        if (m_collaborators->feedPuller) {
            m_collaborators->feedPuller->puller().workQueue().waitUntilAllOperationsAreFinished();
            m_collaborators->feedPuller->puller().requestQueue().waitUntilAllOperationsAreFinished();
        }
        if (isQuiet())
            return;
    }
    benchFailure(QStringLiteral("the engine never went quiet"));
}

bool BenchDevice::isQuiet() const
{
    const BenchCollaborators& parts = *m_collaborators;
    return m_engine->operationCount() == 0
        && (!parts.journalUpdater || parts.journalUpdater->updater().queue().operationCount() == 0)
        && (!parts.feedPuller
            || (parts.feedPuller->puller().requestQueue().operationCount() == 0
                && parts.feedPuller->puller().workQueue().operationCount() == 0))
        && (!parts.uploadClient || parts.uploadClient->uploadCount() == 0) && m_engine->pendingDirtyCheckCount() == 0;
}

} // namespace syncbench
