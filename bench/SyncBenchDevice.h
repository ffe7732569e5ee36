#pragma once
// One signed-in device of the sync benchmark: a fresh store file of the
// shipped model with the user, a key store in memory holding the user key,
// and a sync engine with its real collaborators on them, talking to the
// fake sync server. Only the upload client's trust in the server's
// certificate, the network monitor and the dirty-check clock are the
// benchmark's own.

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/tests/QMSyncRealCollaborators.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace syncbench {

// The mean of the timed runs of one benchmark, in milliseconds.
struct BenchMean {
    double totalMilliseconds = 0;
    qint64 runs = 0;
    void add(double milliseconds)
    {
        totalMilliseconds += milliseconds;
        ++runs;
    }
    double value() const { return runs ? totalMilliseconds / double(runs) : 0; }
};

// Points the home and the data, configuration and cache folders of the
// process into `home`, so nothing a device writes stays behind; before the
// application object is made.
void useScratchHome(const QString& home);

// Registers the benchmarks (milliseconds of wall time, `runs` iterations,
// 3 when 0) and runs them with the command line's options.
void runBenchmarks(int& argc, char** argv,
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>>& benchmarks, int runs);

// A store file in a scratch directory with a main-queue context; the
// calling thread is the main thread.
class BenchStore {
public:
    BenchStore();
    ~BenchStore();

    platform::PersistentStoreCoordinator& coordinator() { return *m_coordinator; }
    QMManagedObjectContext& mainContext() { return *m_mainContext; }
    std::unique_ptr<QMManagedObjectContext> newPrivateContext();
    // Saves the main context; a failure ends the program.
    void save();
    // Entries in the store, read on a context of its own.
    qint64 entryCount();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<platform::PersistentStoreCoordinator> m_coordinator;
    std::unique_ptr<QMManagedObjectContext> m_mainContext;
};

class BenchDevice {
public:
    BenchDevice(const QMWebSession& session, std::shared_ptr<CryptoKeyPair> userKey);
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    BenchStore& store() { return m_store; }
    QMSyncCryptoService& cryptoService() { return *m_cryptoService; }
    QMSyncEngine& engine() { return *m_engine; }

    // Starts the engine; a failure ends the program.
    void start();
    // Stops the engine and waits until its last save is in the store.
    void stop();
    // One journal pass, then one entry pass, each until every queue of the
    // engine and its collaborators is empty.
    void syncOnce();

private:
    void settle();
    bool isQuiet() const;

    BenchStore m_store;
    QTemporaryDir m_directory;
    std::shared_ptr<crypto_test::MemoryKeyStore> m_keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> m_cryptoService;
    std::shared_ptr<sync_device_support::RealCollaboratorsFactory> m_collaborators;
    std::shared_ptr<timing_test::FakeClock> m_clock = std::make_shared<timing_test::FakeClock>();
    QMNetServicesSettings m_settings;
    // Shared with the engine's environment.
    std::shared_ptr<QMNetServicesStatus> m_board = sync_device_support::makeDeviceStatusBoard();
    std::shared_ptr<QMSyncEngine> m_engine;
};

// Ends the program with `message` (set-up failures are not measurements).
[[noreturn]] void benchFailure(const QString& message);

} // namespace syncbench
