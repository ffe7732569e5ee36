// When the engine runs its media work, and that the work reaches its media
// clients: a user's media request, the network's hold on it, and the stored
// downloads an entry pass resumes; what turning on storage optimisation
// stops and shows.

#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/Sync/tests/QMSyncEngineTestSupport.h"

using namespace sync_engine_test;

// Adds a queue-draining helper to the shared engine fixture. The tests read either the engine's
// queue (how many operations, which name is last) or the calls its clients leave in log, so what
// start queues has to be counted or run off before the step under test.
class QMSyncEngineMediaWork : public QMSyncEngineFixture {
protected:
    // Runs the engine's queue until it is empty.
    void runQueue()
    {
        // Waiting on a suspended queue that still holds operations would not return, so the queue
        // is released first. It stays released afterwards: work queued later can begin before the
        // next call here.
        engine->operationQueue()->setSuspended(false);
        engine->operationQueue()->waitUntilAllOperationsAreFinished();
        drainContext();
    }
};

TEST_F(QMSyncEngineMediaWork, a_media_request_queues_a_scan_only_while_running_and_the_network_allows_it)
{
    const QMMediaDownloadRequest asked = QMMediaDownloadRequest::allMedia(QMMediaDownloadRequest::Reason::userRequest);
    const QMMediaDownloadRequest bySync = QMMediaDownloadRequest::allMedia(QMMediaDownloadRequest::Reason::sync);
    const QMMediaDownloadRequest opportunistic
        = QMMediaDownloadRequest::allMedia(QMMediaDownloadRequest::Reason::userOpportunistic);
    QMSyncEngine& e = makeEngine();
    EXPECT_EQ(e.requestMedia(asked), nullptr) << "a stopped engine queues nothing";
    ASSERT_TRUE(e.start().ok());
    drainContext();

    // The request member is a reference to one of the locals above, which therefore have to
    // outlive the table.
    struct Case {
        const char* name;
        bool wifi;
        bool lowData;
        const QMMediaDownloadRequest& request;
        bool queued;
    };
    const std::vector<Case> cases = {
        { "a user's request on Wi-Fi", true, false, asked, true },
        { "a sync download on Wi-Fi", true, false, bySync, true },
        { "a sync download in low-data mode", true, true, bySync, false },
        { "an opportunistic one without Wi-Fi", false, false, opportunistic, false },
        { "a sync download without Wi-Fi or cellular", false, false, bySync, false },
    };
    for (const Case& c : cases) {
        // Both switches are set for each case, so no network state carries over from the case
        // before.
        monitor->wifi = c.wifi;
        monitor->lowData = c.lowData;
        // Operations from start or from earlier cases may still be queued, so the difference is
        // compared and not the total.
        const int before = e.operationCount();
        const std::shared_ptr<QMNSProgress> progress = e.requestMedia(c.request);
        EXPECT_EQ(progress != nullptr, c.queued) << c.name;
        EXPECT_EQ(e.operationCount() - before, c.queued ? 1 : 0) << c.name;
        if (c.queued) {
            EXPECT_EQ(queuedNames().last(), QStringLiteral("mediaDownloadScan")) << c.name;
        }
    }
}

TEST_F(QMSyncEngineMediaWork, an_entry_pass_hands_the_stored_downloads_to_their_clients)
{
    // The media type decides the client: the attachment is expected at download, the thumbnail at
    // thumbnails.
    const struct {
        const char* momentID;
        const char* mediaType;
        const char* client;
    } stored[] = {
        { "M1", "attachment", "download" },
        { "M2", "thumbnail", "thumbnails" },
    };
    for (const auto& s : stored) {
        QMPersistentMediaDownloadRequest* request
            = QMPersistentMediaDownloadRequest::insertInManagedObjectContext(&context());
        request->setMomentID(QString::fromLatin1(s.momentID));
        request->setMediaType(QString::fromLatin1(s.mediaType));
        request->setRemoteFileHash(QStringLiteral("hash-") + QString::fromLatin1(s.momentID));
    }
    save();
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    drainContext();
    runQueue();
    // Whatever start itself sent to the clients is dropped here, so the counts below belong to the
    // entry pass alone.
    log.clear();
    e.syncEntriesNow(std::nullopt, std::nullopt);
    runQueue();
    for (const auto& s : stored) {
        // The second argument fills both %2 places: M2 gives "thumbnails.add download/M2/hash-M2".
        // A request sent to the wrong client, or sent twice, fails the count of one.
        const QString line = QStringLiteral("%1.add download/%2/hash-%2")
                                 .arg(QString::fromLatin1(s.client), QString::fromLatin1(s.momentID));
        EXPECT_EQ(log.matching(line).size(), 1) << line.toStdString() << "\n" << log.calls().join('\n').toStdString();
    }
}

TEST_F(QMSyncEngineMediaWork, optimizing_storage_cancels_downloads_and_dates_the_idle_media_state_by_the_engines_clock)
{
    auto prefs = QMPrefsAbstract::createWithSuiteName<QMPrefs>(
        QStringLiteral("com.quillmark.tests.mediawork.optimize"), QStringLiteral("QM"));
    ASSERT_TRUE(prefs.ok());
    std::shared_ptr<QMPrefs> shared = *prefs;
    QMSyncEngineEnvironment env = environment();
    // The lambda holds its own shared pointer, so the raw pointer it returns stays valid for as
    // long as the environment keeps the lambda.
    env.prefs = [shared] { return shared.get(); };
    engine = std::make_shared<QMSyncEngine>(session, *context().persistentStoreCoordinator(), dir.filePath("Sync"),
        QStringLiteral("com.quillmark.tests.session"), env);
    // This engine is built by hand to get its own preferences, so the queue is also suspended by
    // hand, before start can run anything.
    engine->operationQueue()->setSuspended(true);
    ASSERT_TRUE(engine->start().ok());
    drainContext();
    runQueue();

    // Moves the clock away from the startup time, so an idle date left over from startup cannot
    // equal clock->now() below.
    clock->advance(std::chrono::minutes(10));
    log.clear();
    // Changing the preference is the sole trigger; no sync or media request is made after it.
    shared->setOptimizeDeviceStorage(true);
    runQueue();
    EXPECT_EQ(log.matching(QStringLiteral("download.cancelAll")).size(), 1) << log.calls().join('\n').toStdString();
    const QMNetServicesStatusValue summary = board.summaryStatus();
    EXPECT_EQ(summary.kind(), QMNetServicesStatusValue::Kind::idle) << summary.description(clock->now()).toStdString();
    EXPECT_EQ(summary.date(), std::optional<QDateTime>(clock->now()));
}
