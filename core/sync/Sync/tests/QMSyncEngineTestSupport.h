#pragma once
// An engine over a small store with every outside part replaced: the
// collaborators record what the engine asks of them, the network monitor,
// clock, status board and notification centre are the test's own, and
// sync is off or on as the test says. The engine's queue is suspended from
// the start, so a test reads what was enqueued before anything runs.

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/NetServices/tests/QMFakeURLSession.h"
#include "core/sync/NetServices/tests/QMNSEntryUploadFakes.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/Journals/QMSyncJournalUpdater.h"
#include "core/sync/Sync/tests/QMSyncEntryFixture.h"
#include "core/sync/Sync/tests/QMSyncRealCollaborators.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace sync_engine_test {

// Every call the collaborators receive, in order.
class CallLog : public testsupport::CallRecorder<QString> {
public:
    void add(const QString& call) { record(call); }
    // This name hides the base's matching(), which takes a predicate, so the call below has to
    // name CallRecorder; without that it would look up this prefix version again.
    QStringList matching(const QString& prefix) const
    {
        return CallRecorder::matching([&](const QString& call) { return call.startsWith(prefix); });
    }
};

// Keeps a reference to the log, so the log has to outlive the client. The name goes in front of
// each line and tells the upload, download and thumbnail clients apart in the shared log.
class RecordingMediaClient : public QMSyncEngineMediaClient {
public:
    RecordingMediaClient(CallLog& log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void resume() override { m_log.add(m_name + ".resume"); }
    void invalidateAndCancel() override { m_log.add(m_name + ".invalidate"); }
    void cancelAllRequests() override { m_log.add(m_name + ".cancelAll"); }
    int requestCount() const override { return count; }
    // Logged as "<name>.add <request identifier>".
    std::shared_ptr<QMNSProgress> addRequest(const std::shared_ptr<QMNSMediaClientRequest>& request) override
    {
        // A null request is logged as "null" instead of being dereferenced, so a test sees the
        // faulty call in the log rather than a crash.
        m_log.add(m_name + ".add " + (request ? request->requestIdentifier() : QStringLiteral("null")));
        return std::make_shared<QMNSProgress>(1);
    }
    // What requestCount() reports. It is set by the test and does not follow addRequest(), so
    // adding a request leaves it as it was.
    std::atomic<int> count = 0;

private:
    CallLog& m_log;
    QString m_name;
};

class RecordingFactory : public QMSyncEngineCollaboratorFactory {
public:
    struct Feed : QMSyncEngineFeedPulling {
        CallLog& log;
        explicit Feed(CallLog& log)
            : log(log)
        {
        }
        void start() override { log.add("feed.start"); }
        void stop(std::function<void()> stopped) override
        {
            log.add("feed.stop");
            // Reports the end at once, on the caller's thread and before stop() returns, so a
            // caller that waits for the feed to stop is not held up.
            if (stopped)
                stopped();
        }
        void pullEntries(const std::optional<QString>& journalID, const std::optional<QString>& cursor) override
        {
            // Both values go into one arg() call, which fills the places in a single pass: a "%2"
            // inside a journal ID stays as text. Missing values show as "-", as in "feed.pull -
            // -".
            log.add(QStringLiteral("feed.pull %1 %2").arg(journalID.value_or("-"), cursor.value_or("-")));
        }
    };
    struct Journals : QMSyncEngineJournalUpdating {
        CallLog& log;
        // What result() returns; syncJournals() does not change it, so a test sets the outcome it
        // wants the engine to read.
        QMSyncJournalPassResult passResult;
        explicit Journals(CallLog& log)
            : log(log)
        {
        }
        // The flag prints as a number: a forced pass reads "journals.sync 1", a normal one
        // "journals.sync 0".
        void syncJournals(bool force) override { log.add(QStringLiteral("journals.sync %1").arg(force)); }
        void cancelAllOperations() override { log.add("journals.cancel"); }
        void setObservesPollNotifications(bool observes) override
        {
            log.add(QStringLiteral("journals.observePolls %1").arg(observes));
        }
        QMSyncJournalPassResult result() const override { return passResult; }
        void resetJournalSyncCursorIfNecessary() override { log.add("journals.resetCursor"); }
        void resetJournalSyncCursor() override { log.add("journals.dropCursor"); }
    };
    struct Requests : QMSyncEngineRequestsProcessing {
        CallLog& log;
        explicit Requests(CallLog& log)
            : log(log)
        {
        }
        void resume() override { log.add("requests.resume"); }
        void stop() override { log.add("requests.stop"); }
    };
    struct Deferred : QMSyncEngineDeferredItemsProcessing {
        CallLog& log;
        explicit Deferred(CallLog& log)
            : log(log)
        {
        }
        void resume() override { log.add("deferred.resume"); }
        void stop() override { log.add("deferred.stop"); }
    };
    struct KeyFetcher : QMSyncEngineUserKeyFetching {
        CallLog& log;
        // Left empty, a fetch is logged but its completion is not called, which keeps the fetch
        // pending. With a value, the completion runs inside fetchUserKey(), before that call
        // returns.
        std::optional<QMUserKeyResult> answer;
        explicit KeyFetcher(CallLog& log)
            : log(log)
        {
        }
        void fetchUserKey(const UserMasterKey&, const QMWebSession&, Completion completion) override
        {
            log.add("keys.fetch");
            if (answer && completion)
                completion(*answer);
        }
    };

    explicit RecordingFactory(CallLog& log)
        : log(log)
        , journals(std::make_shared<Journals>(log))
        , keyFetcher(std::make_shared<KeyFetcher>(log))
    {
    }

    std::shared_ptr<QMSyncEngineFeedPulling> makeFeedPuller(const Inputs&) override
    {
        return std::make_shared<Feed>(log);
    }
    std::shared_ptr<QMSyncEngineJournalUpdating> makeJournalUpdater(const Inputs& inputs) override
    {
        // Kept so that a test can report to the engine as the journal updater would. It is empty
        // until the engine has asked for its updater.
        journalDelegate = inputs.journalUpdaterDelegate;
        return journals;
    }
    std::shared_ptr<QMSyncEngineRequestsProcessing> makeSyncRequestsProcessor(const Inputs&) override
    {
        return std::make_shared<Requests>(log);
    }
    std::shared_ptr<QMSyncEngineDeferredItemsProcessing> makeDeferredItemsProcessor(const Inputs&) override
    {
        return std::make_shared<Deferred>(log);
    }
    std::shared_ptr<QMSyncEngineUserKeyFetching> makeUserKeyFetcher(const Inputs&) override { return keyFetcher; }
    std::shared_ptr<QMSyncEngineMediaClient> makeMediaClient(
        const Inputs&, MediaClientKind kind, bool cellular) override
    {
        // Indexed by the value of MediaClientKind, so the order here has to follow that
        // enumeration; a new kind needs a name as well, or the index runs past the end.
        static const char* names[] = { "upload", "download", "thumbnails" };
        const QString name = QString::fromLatin1(names[static_cast<int>(kind)]);
        // Logged before the endpoint check, so a refused upload client still leaves its line, for
        // instance "make upload cellular 1".
        log.add(QStringLiteral("make %1 cellular %2").arg(name).arg(cellular));
        // Without an upload endpoint the upload client alone is refused; the download and
        // thumbnail clients are still made.
        if (kind == MediaClientKind::upload && !uploadEndpoint)
            return nullptr;
        auto client = std::make_shared<RecordingMediaClient>(log, name);
        // The engine may ask for clients on another thread than the one the test reads from, so
        // take this mutex to read madeClients while the engine is working.
        std::lock_guard lock(mutex);
        madeClients.push_back(client);
        return client;
    }
    void runOnContext(const Inputs&, ContextWork work) override
    {
        // Indexed by the value of ContextWork, in that enumeration's order. The work is logged by
        // name and not run, so a test sees that it was asked for but finds no changes from it in
        // the store.
        static const char* names[]
            = { "fetchStalePromisedUploads", "processEntryDownloadRequests", "validateServerMedia" };
        log.add(QStringLiteral("context %1").arg(QString::fromLatin1(names[static_cast<int>(work)])));
    }
    QMResult<std::shared_ptr<QMNSEntryUploadClient>> makeEntryUploadClient(
        const Inputs&, const QString& directory, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate) override
    {
        // The attempt is logged first, so it shows up whether the client is made or
        // entryUploadError is returned in its place.
        log.add("make entryUploads");
        if (entryUploadError)
            return *entryUploadError;
        QMNSEntryUploadClient::Options options;
        // The client gets a clock of its own, so moving the fixture's clock does not move this
        // one. The session factory is given the address of `sessions`, so this factory object has
        // to live as long as the client may open sessions.
        options.sessionOptions
            = { std::make_shared<timing_test::FakeClock>(), netservices_test::FakeURLSession::factory(&sessions) };
        // Returns no error, so nothing blocks the uploads from this side; the fixture's optedOut
        // and paused flags are not consulted here.
        options.syncBlocker = [] { return std::optional<QMError>(); };
        return QMNSEntryUploadClient::create(QMURLSessionConfiguration::defaultConfiguration(), directory,
            std::make_shared<netservices_test::FakeEntryUploadWebClient>(), std::move(delegate), nullptr, options);
    }

    CallLog& log;
    std::shared_ptr<Journals> journals;
    // Set `answer` on this object before the engine fetches the user key; each call to
    // makeUserKeyFetcher() returns the same one.
    std::shared_ptr<KeyFetcher> keyFetcher;
    // The engine in the role the journal updater reports to.
    std::weak_ptr<QMSyncJournalUpdaterDelegate> journalDelegate;
    std::atomic<bool> uploadEndpoint = true;
    std::optional<QMError> entryUploadError;
    std::mutex mutex;
    // Held here as well as by the engine, so a test can still look at a client after the engine
    // has let go of it.
    std::vector<std::shared_ptr<RecordingMediaClient>> madeClients;
    std::vector<std::shared_ptr<netservices_test::FakeURLSession>> sessions;
};

// Starts as reachable over Wi-Fi with low data mode off. The values are atomic because the engine
// may read them on its own threads while a test changes them; changing one notifies nobody. The
// two counters tell how often the engine reset or cancelled the monitor.
class FakeNetworkMonitor : public QMNetworkMonitor {
public:
    bool isReachableViaWiFi() const override { return wifi; }
    bool isLowDataModeEnabled() const override { return lowData; }
    void reset() override { ++resets; }
    void cancelPathMonitor() override { ++cancels; }
    std::atomic<bool> wifi = true;
    std::atomic<bool> lowData = false;
    std::atomic<int> resets = 0;
    std::atomic<int> cancels = 0;
};

class QMSyncEngineFixture : public QMSyncEntryFixture {
protected:
    void SetUp() override
    {
        QMSyncEntryFixture::SetUp();
        // The test's context posts to the same centre that the engine gets through env.center, so
        // the engine can see the test's saves and other tests' centres stay out of it.
        context().setNotificationCenter(center);
    }
    void TearDown() override
    {
        // A test that did not call makeEngine() has nothing to stop.
        if (engine) {
            // The stop goes on on other threads and reads this fixture (the
            // settings, the centre): the fixture lives until it ended.
            std::atomic<bool> stopped = false;
            engine->stop([&stopped] { stopped = true; });
            EXPECT_TRUE(platform::runMainQueueUntil([&stopped] { return stopped.load(); }, testsupport::kWaitLimit))
                << "the engine's stop never ended";
            engine.reset();
        }
        // Comes last because the engine works on the store coordinator taken from the base
        // fixture's context.
        QMSyncEntryFixture::TearDown();
    }

    QMSyncEngineEnvironment environment()
    {
        QMSyncEngineEnvironment env;
        // This and the next callback read the flag at each call, so a test can switch sync off or
        // pause it after the engine was made.
        env.userHasOptedOutOfSync = [this] { return optedOut.load(); };
        env.syncPaused = [this] { return paused.load(); };
        // The callback returns a plain pointer, so it holds a share of the board to keep it alive
        // for as long as the environment exists.
        env.statusBoard = [owner = boardOwner] { return owner.get(); };
        env.networkMonitor = monitor;
        env.settings = &settings;
        env.prefs = [] { return nullptr; };
        env.clock = clock;
        // Both queues run the block at once on the calling thread, so its effects are there when
        // the call returns and a test needs no extra wait. The block also runs under whatever
        // locks the caller holds.
        env.dirtyCheckQueue = [](std::function<void()> block) { block(); };
        env.mainQueue = [](std::function<void()> block) { block(); };
        env.center = &center;
        // Read at each call; an empty masterKey plays a keychain without the key.
        env.masterKeyFromKeychain = [this](const QString&) { return masterKey; };
        env.masterKeyFromCloudKit = [this](const QString& userID, CloudCompletion completion) {
            // The completion is stored and not called, so the look-up stays open until the test
            // calls it. The user ID and the completion are added under one lock, which keeps
            // cloudLookups[i] and cloudCompletions[i] a pair.
            std::lock_guard lock(cloudMutex);
            cloudLookups.append(userID);
            cloudCompletions.push_back(std::move(completion));
        };
        env.saveMasterKey = [this](const UserMasterKey& key) {
            std::lock_guard lock(cloudMutex);
            savedMasterKeys.append(key.userString());
        };
        env.collaborators = factory;
        return env;
    }
    // An engine whose queue does not run until the test resumes it.
    QMSyncEngine& makeEngine()
    {
        // The engine shares the store coordinator with the test's context, so each sees what the
        // other has saved. Its files go into the temporary directory, which is removed with the
        // fixture.
        engine = std::make_shared<QMSyncEngine>(session, *context().persistentStoreCoordinator(), dir.filePath("Sync"),
            QStringLiteral("com.quillmark.tests.session"), environment());
        engine->operationQueue()->setSuspended(true);
        return *engine;
    }
    // Needs an engine from makeEngine(), and gives a stable answer while the queue is suspended;
    // once it runs, operations can finish between two calls.
    QStringList queuedNames() const
    {
        QStringList names;
        for (const auto& operation : engine->operationQueue()->operations())
            names.append(operation->name());
        return names;
    }
    // Waits for the blocks queued on the engine's context so far.
    void drainContext()
    {
        // This waits for the context alone. Operations held in the suspended queue stay where they
        // are.
        engine->managedObjectContext()->performAndWait([] {});
    }

    QTemporaryDir dir;
    platform::NotificationCenter center;
    // Declared before the factory, which keeps a reference to it. Members are destroyed in reverse
    // order, so the log outlives the factory and its collaborators; `engine` stands last and goes
    // first for the same reason.
    CallLog log;
    std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>(log);
    std::shared_ptr<FakeNetworkMonitor> monitor = std::make_shared<FakeNetworkMonitor>();
    // Has to stay above boardOwner, whose initialiser takes this clock; the engine and the board
    // then read the same time.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    QMNetServicesSettings settings;
    // Shared with the engine's environment.
    std::shared_ptr<QMNetServicesStatus> boardOwner = sync_device_support::makeDeviceStatusBoard(clock);
    QMNetServicesStatus& board = *boardOwner;
    std::atomic<bool> optedOut = false;
    std::atomic<bool> paused = false;
    std::optional<UserMasterKey> masterKey;
    // The cloud look-ups asked for, answered by the test.
    using CloudCompletion = std::function<void(std::optional<UserMasterKey>, std::optional<QMError>)>;
    // Guards the look-ups, their completions and the saved keys, which the engine's callbacks may
    // fill on other threads. Move a completion out and release the lock before calling it: if the
    // engine then looks up or saves a key on the same thread, it takes this mutex again.
    std::mutex cloudMutex;
    QStringList cloudLookups;
    std::vector<CloudCompletion> cloudCompletions;
    QStringList savedMasterKeys;
    QMWebSession session { QUrl(QStringLiteral("https://127.0.0.1:9")), QMWebAuthToken { "ada", "t1", {} } };
    std::shared_ptr<QMSyncEngine> engine;
};

} // namespace sync_engine_test
