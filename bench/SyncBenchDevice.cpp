// A sync benchmark device: a fresh store, an in-memory key store and a real sync engine talking to
// the fake server.
#include "SyncBenchDevice.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace syncbench {

void runBenchmarks(int& argc, char** argv,
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>>& benchmarks, int runs)
{
    // The fixed iteration count keeps the library from choosing its own, which matters as each
    // iteration builds a whole store. Real time is used because much of the work runs on other
    // threads, which the calling thread's CPU time would miss.
    for (const auto& [name, body] : benchmarks)
        benchmark::RegisterBenchmark(name, body)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(runs > 0 ? runs : 3);
    // Takes the library's own options out of the argument list, which is why the count is passed
    // by reference.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

void useScratchHome(const QString& home)
{
    qputenv("QUILLMARK_HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/xdg-data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/xdg-config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/xdg-cache")).toUtf8());
}

void benchFailure(const QString& message)
{
    std::fprintf(stderr, "sync_bench: %s\n", qPrintable(message));
    // Does not unwind: callers need no error path, and the destructors of their local objects do
    // not run.
    std::exit(1);
}

// ---- The store ----

BenchStore::BenchStore()
    : m_coordinator(std::make_unique<platform::PersistentStoreCoordinator>(QMQuillmarkModel()))
{
    // Registered before the store is added, so the transformers are in place before any context
    // reads or writes a value.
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

BenchStore::~BenchStore()
{
    // The context was given a plain pointer to the coordinator, so it goes first. The coordinator
    // follows, and the scratch directory with the store file goes last.
    m_mainContext.reset();
}

// The caller owns the context but must release it before this store, whose coordinator it uses.
std::unique_ptr<QMManagedObjectContext> BenchStore::newPrivateContext()
{
    auto context
        = std::make_unique<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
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

// Gives -1 when the count fails, which no expected total can equal. Changes still unsaved in the
// main context are not counted.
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

// ---- The device ----

BenchDevice::BenchDevice(const QMWebSession& session, std::shared_ptr<CryptoKeyPair> userKey)
    : m_collaborators(std::make_shared<sync_device_support::RealCollaboratorsFactory>())
{
    const QString userID = session.authToken ? session.authToken->userID : QString();
    QMUser* user = QMUser::insertInManagedObjectContext(&m_store.mainContext());
    user->setUserID(userID);
    // The same key goes into the key store and, as a fingerprint, onto the user. Both are in place
    // and saved before the engine is made, whose contexts see only what is in the store.
    m_keys->add(CryptoKeyUsage::forUserID(userID), userKey);
    user->setUserKeyFingerprint(*userKey->keyFingerprint());
    m_store.save();

    m_cryptoService = std::make_shared<QMSyncCryptoService>(m_store.coordinator(), m_keys);
    QMSyncEngineEnvironment env;
    env.userHasOptedOutOfSync = [] { return false; };
    env.syncPaused = [] { return false; };
    // The lambda holds its own share of the board, so the plain pointer it returns stays valid as
    // long as the environment does.
    env.statusBoard = [board = m_board] { return board.get(); };
    env.networkMonitor = std::make_shared<sync_device_support::ReachableNetworkMonitor>();
    // A plain pointer into this device, so the engine must have stopped before the members are
    // destroyed.
    env.settings = &m_settings;
    env.prefs = [] { return nullptr; };
    env.clock = m_clock;
    // Both queues run their block at once on the calling thread, so no work is left waiting there.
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
    // A device may have been stopped already, as after a timed sync. The engine is then asked
    // again, and its callback awaited again.
    stop();
}

void BenchDevice::stop()
{
    // The stop flushes the engine's pending save; it also goes on on other
    // threads that read this device's settings.
    std::atomic<bool> stopped = false;
    // The callback writes to a local variable, so this method returns only once it has run; on a
    // timeout the program ends instead.
    m_engine->stop([&stopped] { stopped = true; });
    // At least 30 seconds in all: 6000 rounds of 5 ms. The calling thread is the main thread, so
    // main-queue work proceeds only when drained here.
    for (int round = 0; round < 6000 && !stopped; ++round) {
        platform::DispatchQueue::drainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!stopped)
        benchFailure(QStringLiteral("the engine's stop never ended"));
}

void BenchDevice::start()
{
    if (const QMStatus started = m_engine->start(); !started.ok())
        benchFailure(started.error().description());
}

void BenchDevice::syncOnce()
{
    // Journals come first and must settle, so that the entry pass finds them, and the key of an
    // encrypted one, already on the device.
    m_engine->syncJournalsNow(false);
    settle();
    m_engine->syncEntriesNow(std::nullopt, std::nullopt);
    settle();
}

void BenchDevice::settle()
{
    // The clock moves before the wait, so checks that fall due are queued and waited for in the
    // same round. Work that queues more work takes further rounds, up to 1000.
    for (int round = 0; round < 1000; ++round) {
        // Lets the dirty checks that are due run.
        m_clock->advance(10);
        m_collaborators->waitForQueues(*m_engine);
        if (isQuiet())
            return;
    }
    benchFailure(QStringLiteral("the engine never went quiet"));
}

bool BenchDevice::isQuiet() const
{
    return m_collaborators->isQuiet(*m_engine);
}

} // namespace syncbench
