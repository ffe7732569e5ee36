// The sync engine's life cycle: starting services and work, stops and restarts, work reaching a
// stopped engine, failed clients.
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"
#include "core/sync/Sync/tests/QMSyncEngineTestSupport.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/entities/Journals/QMJournalTombstone.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/WaitUntil.h"

#include <QDir>

#include <condition_variable>
#include <future>

using namespace sync_engine_test;

namespace {

// Names of the operations a start leaves in the queue, in order. They are compared as a whole
// list, so an operation added to or moved within the start work has to be changed here too. The
// poll test also uses these nine names to build the message it expects.
const QStringList kStartWork = {
    "QMSyncDirtyScanOperation",
    "mediaUploadScan",
    "thumbnailDownloadScan",
    "settleUnfulfilledMedia",
    "mediaDownloadScan",
    "QMSyncThumbnailReUploadScan",
    "QMSyncPushUnreadMarkersOperation",
    "QMSyncPullUnreadMarkersOperation",
    "QMSyncUnifiedFeedPullOperation",
};

// Service calls a start makes, in order. A paused engine makes the same calls, because pausing
// holds back the queued work and not the services.
const QStringList kServiceStart = {
    "feed.start",
    "requests.resume",
    "deferred.resume",
    "journals.sync 0",
    "journals.observePolls 1",
};

} // namespace

class QMSyncEngineLifecycle : public QMSyncEngineFixture { };

// Every row builds its own engine. A paused engine counts as running with its observers on but
// queues nothing, while an opted-out one does not run at all; start() still returns ok in both
// cases, so a caller can't tell from its result that sync is off.
TEST_F(QMSyncEngineLifecycle, start_resumes_services_in_order_and_enqueues_the_start_work_unless_sync_is_off)
{
    struct Case {
        const char* name;
        bool optedOut;
        bool paused;
        bool running;
        QStringList services;
        QStringList queued;
        QStringList contextWork;
    };
    const QStringList contextWork = { "context fetchStalePromisedUploads", "context processEntryDownloadRequests",
        "context validateServerMedia" };
    const std::vector<Case> cases = {
        { "sync on", false, false, true, kServiceStart, kStartWork, contextWork },
        { "sync paused", false, true, true, kServiceStart, {}, {} },
        { "opted out", true, false, false, {}, {}, {} },
    };
    for (const Case& c : cases) {
        // A capture for each row, so that the message about paused sync from one row is not found
        // in the next.
        QMSyncLogCapture logs;
        log.clear();
        // Both switches are set before the engine is made, since start() decides by them what to
        // resume and enqueue.
        optedOut = c.optedOut;
        paused = c.paused;
        QMSyncEngine& started = makeEngine();
        ASSERT_TRUE(started.start().ok()) << c.name;
        drainContext();
        EXPECT_EQ(started.isRunning(), c.running) << c.name;
        // Only the service calls are picked out, in the order they were logged; client creation,
        // media resumes and context work are logged in between and are checked separately below.
        QStringList services;
        for (const QString& call : log.calls()) {
            if (call.startsWith("feed.") || call.startsWith("requests.") || call.startsWith("deferred.")
                || call.startsWith("journals."))
                services.append(call);
        }
        EXPECT_EQ(services, c.services) << c.name;
        EXPECT_EQ(queuedNames(), c.queued) << c.name;
        EXPECT_EQ(log.matching("context "), c.contextWork) << c.name;
        EXPECT_EQ(logs.logged("Not starting sync because sync is paused"), c.paused) << c.name;
        EXPECT_EQ(started.observersEnabled(), c.running) << c.name;
        if (c.running) {
            // Media clients resume in order: upload, thumbnails, then
            // full-resolution downloads.
            QStringList resumes;
            // Whole names are compared, which keeps requests.resume and deferred.resume out of the
            // list.
            for (const QString& call : log.calls()) {
                if (call == "upload.resume" || call == "thumbnails.resume" || call == "download.resume")
                    resumes.append(call);
            }
            EXPECT_EQ(resumes, (QStringList { "upload.resume", "thumbnails.resume", "download.resume" })) << c.name;
            EXPECT_EQ(board.statusForCurrentAccount().kind(), QMNetServicesStatusValue::Kind::unknown) << c.name;
        }
        // The engine is stopped and destroyed before the next row clears the log, so its closing
        // calls are not counted for another engine.
        engine->stop();
        engine.reset();
    }
}

// Counts of one after two starts, and again after two stops, show that the second call of each
// pair changes nothing. Clearing the log before the last start makes the later counts those of the
// restart alone: clients kept from the first run would give 0.
TEST_F(QMSyncEngineLifecycle, start_and_stop_take_effect_once_and_a_restart_makes_fresh_clients)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    ASSERT_TRUE(e.start().ok());
    EXPECT_EQ(log.matching("make entryUploads").size(), 1);
    EXPECT_EQ(log.matching("feed.start").size(), 1);
    EXPECT_EQ(log.matching("make ").size(), 4); // entry uploads and three media clients

    e.stop();
    e.stop();
    EXPECT_FALSE(e.isRunning());
    EXPECT_FALSE(e.observersEnabled());
    EXPECT_EQ(log.matching("feed.stop").size(), 1);
    EXPECT_EQ(log.matching("journals.cancel"), QStringList { "journals.cancel" });
    EXPECT_EQ(log.matching("journals.observePolls 0").size(), 1);
    // The three invalidations are counted together, 1 + 1 + 1 = 3; their order is not looked at
    // here.
    EXPECT_EQ((log.matching("upload.invalidate") + log.matching("thumbnails.invalidate")
                  + log.matching("download.invalidate"))
                  .size(),
        3);
    EXPECT_EQ(monitor->cancels.load(), 1);
    EXPECT_EQ(board.statusForCurrentAccount().kind(), QMNetServicesStatusValue::Kind::disabled);
    // The fixture's queue is suspended, so start work that has not run can still be listed after
    // the stop; whatever is listed must be cancelled.
    for (const auto& operation : e.operationQueue()->operations())
        EXPECT_TRUE(operation->isCancelled()) << operation->name().toStdString();
    EXPECT_FALSE(QDir(e.workingDirectory()).exists());

    log.clear();
    ASSERT_TRUE(e.start().ok());
    EXPECT_EQ(log.matching("make entryUploads").size(), 1);
    EXPECT_EQ(log.matching("make upload").size(), 1);
    EXPECT_EQ(log.matching("make download").size(), 1);
    EXPECT_EQ(log.matching("make thumbnails").size(), 1);
    EXPECT_EQ(log.matching("download.resume").size(), 1);
}

// Work handed over between a stop and the next start belongs to no run and must be dropped, not
// merely held: held work would run after the restart, against a store that may have been closed
// since.
TEST_F(QMSyncEngineLifecycle, work_that_reaches_a_stopped_engine_never_runs_and_a_restart_runs_new_work)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    e.operationQueue()->setSuspended(false);
    std::atomic<bool> stopped = false;
    e.stop([&] { stopped = true; });
    // The wait runs the main queue meanwhile, so that a completion handed to that queue can be
    // delivered.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return stopped.load(); }, testsupport::kWaitLimit));
    // Like the media scans an upload's reply asks for as the stop ends: the
    // program may be closing the store by now.
    std::atomic<bool> lateRan = false;
    e.addOperation([&] { lateRan = true; });

    ASSERT_TRUE(e.start().ok());
    std::atomic<bool> newRan = false;
    e.addOperation([&] { newRan = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return newRan.load(); }));
    // Looked at only after the new work has run, because it is the restart, not the stop, that
    // would let go of an operation that was merely held.
    EXPECT_FALSE(lateRan.load()) << "work of the stopped run ran";
    e.stop();
}

// The order is fixed by hand: work begins and blocks, the stop is asked for, the engine starts
// again, and only then is the work released. The old stop therefore ends inside the new run and
// must not hold the new run's queue.
TEST_F(QMSyncEngineLifecycle, a_start_that_comes_while_a_stop_waits_for_running_work_keeps_the_queue_running)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    e.operationQueue()->setSuspended(false);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> firstRunning = false;
    // The operation captures its own copy of the shared future, so it can wait without relying on
    // the test's local variable.
    e.addOperation([&firstRunning, released] {
        firstRunning = true;
        released.wait();
    });
    // Without this wait the stop could cancel the operation before it began, and nothing would
    // keep the stop waiting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return firstRunning.load(); }));
    std::atomic<bool> stopped = false;
    e.stop([&] { stopped = true; });
    ASSERT_TRUE(e.start().ok());
    release.set_value();
    // The completion of the overtaken stop is still called, even though the engine has been
    // started again.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return stopped.load(); }, testsupport::kWaitLimit));
    std::atomic<bool> laterRan = false;
    // Added after the old stop has finished, so it runs only if that ending left the queue open.
    e.addOperation([&] { laterRan = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return laterRan.load(); })) << "the restarted engine's queue stayed held";
    e.stop();
}

TEST_F(QMSyncEngineLifecycle, a_failed_entry_upload_client_stops_the_engine_and_fails_the_start)
{
    // The error's code has to come back unchanged from start(), which shows that the caller gets
    // the client's own error.
    factory->entryUploadError = QMError::fromRecord(QStringLiteral("test"), 7);
    QMSyncEngine& e = makeEngine();
    const QMStatus started = e.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().code(), 7);
    EXPECT_FALSE(e.isRunning());
    // No feed start is logged, so the entry upload client comes before the services: when it
    // fails, none of them has to be taken back.
    EXPECT_TRUE(log.matching("feed.start").isEmpty());
    EXPECT_EQ(board.statusForCurrentAccount().kind(), QMNetServicesStatusValue::Kind::disabled);
}

TEST_F(QMSyncEngineLifecycle, without_a_media_upload_endpoint_the_upload_client_is_tried_again_on_next_use)
{
    factory->uploadEndpoint = false;
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    // The client was asked for but not resumed, and the start still succeeded: a missing media
    // endpoint, unlike a failed entry upload client, does not stop the engine.
    EXPECT_EQ(log.matching("make upload").size(), 1);
    EXPECT_TRUE(log.matching("upload.resume").isEmpty());
    factory->uploadEndpoint = true;
    // Changing the cellular setting serves as the next use, since it rebuilds the media clients.
    // The log is not cleared, so the count goes from 1 to 2 while the resumes go from 0 to 1.
    settings.setAllowsMediaNetworkingOverCellular(true);
    EXPECT_EQ(log.matching("make upload").size(), 2);
    EXPECT_EQ(log.matching("upload.resume").size(), 1);
}

TEST_F(QMSyncEngineLifecycle, user_key_results_never_delete_the_master_key)
{
    struct Case {
        const char* name;
        QMUserKeyResult result;
        bool masterKeyRequired;
        QStringList journalCalls;
    };
    // Only a user key that does not decrypt asks for the master key, and only a newly downloaded
    // key makes the journals start over. Every other result, including another failure, leaves the
    // account without an error and the cursor alone.
    const std::vector<Case> cases = {
        { "does not decrypt", QMUserKeyResult::failed(QMSyncErrorMake(QMSyncError::decryptionFailed)), true, {} },
        { "other error", QMUserKeyResult::failed(QMError(QMWebErrorDomain, QMWebErrorCode(500))), false, {} },
        { "new key", { QMUserKeyResult::Kind::downloadedNewKey, std::nullopt }, false,
            { "journals.resetCursor", "journals.sync 0" } },
        { "existing key", { QMUserKeyResult::Kind::existingKey, std::nullopt }, false, {} },
        { "no key on account", { QMUserKeyResult::Kind::noKeyOnAccount, std::nullopt }, false, {} },
    };
    const UserMasterKey stored = UserMasterKey::randomKey(QStringLiteral("ada"));
    ASSERT_TRUE(stored.saveToKeychain().ok());
    for (const Case& c : cases) {
        // The board outlives the engines of the single rows, so an error left by one row would
        // spoil the check of the next.
        board.clearErrorForAccount();
        board.setAccountState(QMNetServicesStatusValue::idle());
        factory->keyFetcher->answer = c.result;
        // The engine reads the stored key as the process does.
        masterKey = UserMasterKey::fromKeychain(QStringLiteral("ada"));
        ASSERT_TRUE(masterKey.has_value());
        QMSyncEngine& e = makeEngine();
        ASSERT_TRUE(e.start().ok()) << c.name;
        EXPECT_EQ(log.matching("keys.fetch").size(), 1) << c.name;
        const QMNetServicesStatusValue account = board.statusForCurrentAccount();
        if (c.masterKeyRequired) {
            ASSERT_EQ(account.kind(), QMNetServicesStatusValue::Kind::error) << c.name;
            EXPECT_EQ(account.errorValue()->domain(), QMSyncErrorDomain) << c.name;
            EXPECT_EQ(account.errorValue()->code(), 12) << c.name;
        } else {
            EXPECT_NE(account.kind(), QMNetServicesStatusValue::Kind::error) << c.name;
        }
        // After the start's own journal pass.
        QStringList journalCalls = log.matching("journals.resetCursor");
        // For a new key the start logs one journal pass and the reset a second one. mid(1) drops
        // the first, which leaves "journals.resetCursor", "journals.sync 0" as the row expects.
        if (!journalCalls.isEmpty())
            journalCalls.append(log.matching("journals.sync").mid(1));
        EXPECT_EQ(journalCalls, c.journalCalls) << c.name;
        const std::optional<UserMasterKey> after = UserMasterKey::fromKeychain(QStringLiteral("ada"));
        ASSERT_TRUE(after.has_value()) << c.name;
        // The strings are compared too, because a key that had been replaced by another would also
        // have a value here.
        EXPECT_EQ(after->userString(), stored.userString()) << c.name;
        engine->stop();
        engine.reset();
        log.clear();
    }
    (void)stored.deleteFromKeychain();
}

class QMSyncEngineEntryPoints : public QMSyncEngineFixture { };

TEST_F(QMSyncEngineEntryPoints, a_stopped_engine_logs_and_does_nothing)
{
    QMSyncLogCapture logs;
    QMSyncEngine& e = makeEngine();
    e.syncEntriesNow(std::nullopt, std::nullopt);
    e.syncJournalsNow(true);
    std::atomic<int> answers = 0;
    // Starts as true so that the false found below must have come from the engine.
    std::atomic<bool> answer = true;
    e.syncJournalsNowAndWait(false, [&](bool value) {
        answer = value;
        ++answers;
    });
    // A waiting caller is answered at once and exactly once even though nothing runs; otherwise it
    // would wait without end.
    EXPECT_EQ(answers.load(), 1);
    EXPECT_FALSE(answer.load());
    EXPECT_TRUE(log.matching("journals.").isEmpty());
    EXPECT_TRUE(log.matching("feed.").isEmpty());
    EXPECT_TRUE(queuedNames().isEmpty());
    EXPECT_TRUE(
        logs.logged("Received a call to QMSyncEngine.syncEntriesNow(); ignoring because sync is not configured"));
    EXPECT_TRUE(
        logs.logged("Received a call to QMSyncEngine.syncJournalsNow(); ignoring because sync is not configured"));
}

// The updater has two calls for starting over, and the engine must use the one that does not
// depend on a master key. Clearing the log after the start leaves just the journal pass caused by
// the reset.
TEST_F(QMSyncEngineEntryPoints, a_cursor_reset_drops_the_journal_cursor_whether_or_not_a_master_key_is_here)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    drainContext();
    log.clear();
    e.resetJournalSyncCursor();
    EXPECT_EQ(log.matching("journals.dropCursor").size(), 1);
    EXPECT_TRUE(log.matching("journals.resetCursor").isEmpty()) << "the form that wants a master key was used";
    EXPECT_EQ(log.matching("journals.sync"), QStringList { "journals.sync 0" });
}

TEST_F(QMSyncEngineEntryPoints, an_entry_pass_enqueues_its_work_in_order)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    drainContext();
    // The start's own scan is still pending, so the pass skips its dirty scan.
    const int before = e.operationCount();
    log.clear();
    e.syncEntriesNow(QStringLiteral("J1"), QStringLiteral("c9"));
    drainContext();
    // mid(before) skips the operations the start left in the suspended queue: with nine of them,
    // the list begins at the tenth. The pass's context work is not in this queue and is compared
    // separately below.
    EXPECT_EQ(queuedNames().mid(before),
        (QStringList { "thumbnailDownloadScan", "resumeStoredMediaDownloads", "mediaDownloadScan", "mediaUploadScan",
            "QMSyncPullUnreadMarkersOperation", "QMSyncUnifiedFeedPullOperation" }));
    // Both arguments of the call reach the feed pull unchanged.
    EXPECT_EQ(log.matching("feed.pull"), QStringList { "feed.pull J1 c9" });
    EXPECT_EQ(log.matching("context "),
        (QStringList { "context processEntryDownloadRequests", "context validateServerMedia" }));
}

TEST_F(QMSyncEngineEntryPoints, journal_wait_answers_from_the_updaters_result)
{
    struct Case {
        const char* name;
        QMSyncJournalPassResult result;
        bool expected;
    };
    // The answer is true when either flag of the result is set, so new keys alone count as a
    // change even if no journal was updated.
    const std::vector<Case> cases = {
        { "nothing changed", { false, false }, false },
        { "journals updated", { true, false }, true },
        { "new keys", { false, true }, true },
    };
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    for (const Case& c : cases) {
        factory->journals->passResult = c.result;
        std::mutex mutex;
        std::condition_variable done;
        std::optional<bool> answer;
        // The handler may run on another thread, hence the mutex. Notifying while it is held keeps
        // the waiter from leaving the loop body and destroying the condition variable during the
        // call.
        e.syncJournalsNowAndWait(true, [&](bool value) {
            std::lock_guard lock(mutex);
            answer = value;
            done.notify_all();
        });
        // The lock is taken only after the call: held across it, it would deadlock if the handler
        // ran on this thread. An answer that came early is not missed, since the wait checks the
        // condition first.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); })) << c.name;
        EXPECT_EQ(*answer, c.expected) << c.name;
    }
    // One pass for each of the three rows, all with the flag as 1. The start's own pass is logged
    // with 0 and does not count.
    EXPECT_EQ(log.matching("journals.sync 1").size(), 3);
}

// A handler for a media session becomes an operation in the queue; one for another session adds
// nothing and is not called either.
TEST_F(QMSyncEngineEntryPoints, background_session_handlers_are_kept_only_for_the_media_sessions)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    const int before = e.operationCount();
    bool called = false;
    e.handleEventsForBackgroundURLSession(QStringLiteral("com.fern.other"), [&] { called = true; });
    EXPECT_EQ(e.operationCount(), before);
    e.handleEventsForBackgroundURLSession(QStringLiteral("com.fern.media-upload"), [] {});
    e.handleEventsForBackgroundURLSession(QStringLiteral("com.fern.media-download"), [] {});
    EXPECT_EQ(
        queuedNames().mid(before), (QStringList { "backgroundURLSessionHandler", "backgroundURLSessionHandler" }));
    EXPECT_FALSE(called);
}

// Each value is put on the board, an observer is registered, and the status notification is
// posted. Whether the observer must then have been called depends on the kind of the board's
// summary, not on the value that went in.
TEST_F(QMSyncEngineEntryPoints, the_status_reaction_finishes_the_overall_pass_only_when_the_summary_settles)
{
    using Kind = QMNetServicesStatusValue::Kind;
    const std::vector<QMNetServicesStatusValue> values = {
        QMNetServicesStatusValue::idle(),
        QMNetServicesStatusValue::error(QMError::fromRecord(QStringLiteral("test"), 1)),
        QMNetServicesStatusValue::of(Kind::disabled),
        QMNetServicesStatusValue::of(Kind::unknown),
        QMNetServicesStatusValue::of(Kind::checking),
        QMNetServicesStatusValue::of(Kind::active),
        QMNetServicesStatusValue::of(Kind::pending),
        QMNetServicesStatusValue::uploading(2),
    };
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok()); // the suspended queue keeps the start's work
    int settled = 0;
    int busy = 0;
    for (const QMNetServicesStatusValue& value : values) {
        board.markAllServices(value);
        // The board summarises; the reaction follows the summary's kind.
        const Kind summary = board.summaryStatus().kind();
        // Paused counts as settled although no value above sets it directly; checking, active,
        // pending and uploading leave the pass open.
        const bool completes = summary == Kind::idle || summary == Kind::error || summary == Kind::paused
            || summary == Kind::disabled || summary == Kind::unknown;
        (completes ? settled : busy)++;
        std::atomic<bool> finished = false;
        // Registered before the notification is posted, since it is that notification which has to
        // finish it.
        e.observeNextSyncCompletion([&](QMSyncCompletionHelperStatus) { finished = true; });
        center.post(QMNetServicesStatusChangedNotification, &board);
        // Completion is handed to the main queue.
        for (int i = 0; i < 5; ++i)
            platform::DispatchQueue::drainMainQueue();
        EXPECT_EQ(finished.load(), completes) << static_cast<int>(summary);
        // An observer that was not called still holds a reference to this round's finished.
        // Completing it by hand and draining the main queue ends it before that variable goes away
        // and before the next round posts.
        if (!finished)
            e.completePullHelpers(QMSyncCompletionHelperType::Overall);
        for (int i = 0; i < 5; ++i)
            platform::DispatchQueue::drainMainQueue();
    }
    // Both outcomes must have occurred; if every summary fell on one side, the loop would have
    // checked only half of the rule.
    EXPECT_GT(settled, 0);
    EXPECT_GT(busy, 0);
}

// Errors enter through the delegate the engine gave to the journal updater, as they would at the
// end of a real pass. Cloud look-ups are kept unanswered in a list until a test answers them, so
// the state in between can be checked.
class QMSyncEngineJournalErrors : public QMSyncEngineFixture {
protected:
    // Reports `errors` as the end of a failed journal pass.
    void reportPass(const QList<QMError>& errors)
    {
        // The factory holds the delegate weakly, so this fails once the engine side is gone. A
        // failed assertion here leaves only this helper; the calling test goes on.
        std::shared_ptr<QMSyncJournalUpdaterDelegate> delegate = factory->journalDelegate.lock();
        ASSERT_TRUE(delegate);
        delegate->handleJournalSyncErrors(errors);
    }
    // Answers the oldest cloud look-up not yet answered.
    void answerCloud(std::optional<UserMasterKey> key, std::optional<QMError> error)
    {
        CloudCompletion completion;
        {
            std::lock_guard lock(cloudMutex);
            ASSERT_FALSE(cloudCompletions.empty());
            completion = std::move(cloudCompletions.front());
            cloudCompletions.erase(cloudCompletions.begin());
        }
        // Called after the lock is released, because what it sets off may reach the state that
        // cloudMutex guards, such as the saved master keys, and would then wait for itself.
        completion(std::move(key), std::move(error));
    }
    int lookups()
    {
        std::lock_guard lock(cloudMutex);
        return int(cloudLookups.size());
    }
    std::optional<QMSyncError> reported() const
    {
        const std::optional<QMError> error = board.summaryError();
        return error ? QMSyncErrorFromError(*error) : std::nullopt;
    }
};

// The same two errors are reported in both orders. A missing user key has to be noticed wherever
// it stands in the list, also where the other error is the last one. One fetch for each pass gives
// 2, as the start's own fetch was cleared from the log.
TEST_F(QMSyncEngineJournalErrors, a_missing_user_key_is_fetched_again_with_the_master_key_and_nothing_is_reported)
{
    const QMError offline(QMURLErrorDomain, QMURLErrorCode(-1009));
    const QMError noUserKey = QMSyncErrorMake(QMSyncError::encryptionKeyNotFound);
    // Set before the engine is made, so that the start and both passes find a master key.
    masterKey = UserMasterKey::randomKey(QStringLiteral("ada"));
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    log.clear();
    for (const QList<QMError>& errors :
        { QList<QMError> { noUserKey, offline }, QList<QMError> { offline, noUserKey } }) {
        reportPass(errors);
        EXPECT_EQ(reported(), std::nullopt);
    }
    EXPECT_EQ(log.matching("keys.fetch").size(), 2);
    EXPECT_EQ(lookups(), 0) << "the keychain had the master key";
}

// The first failed pass only starts a look-up, and reporting waits for its outcome. After an empty
// answer the second pass does not ask again but reports masterKeyRequired, also in the row whose
// pass never named that error.
TEST_F(QMSyncEngineJournalErrors, without_a_master_key_the_cloud_is_asked_once_then_the_missing_master_key_is_reported)
{
    struct Case {
        const char* name;
        QList<QMError> errors;
    };
    const QMError offline(QMURLErrorDomain, QMURLErrorCode(-1009));
    const std::vector<Case> cases = {
        { "offline, then no user key", { offline, QMSyncErrorMake(QMSyncError::encryptionKeyNotFound) } },
        { "master key required", { QMSyncErrorMake(QMSyncError::masterKeyRequired) } },
    };
    for (const Case& c : cases) {
        QMSyncLogCapture logs;
        QMSyncEngine& e = makeEngine();
        ASSERT_TRUE(e.start().ok());
        bool failed = false;
        // This stands for a caller waiting on the sync; it should fail when the error is reported,
        // not stay open.
        e.trackCompletion([] {},
            [&](QMSyncCompletionHelperStatus status) { failed = status == QMSyncCompletionHelperStatus::failed; });

        reportPass(c.errors);
        EXPECT_TRUE(logs.logged("Checking CloudKit for master key")) << c.name;
        EXPECT_EQ(lookups(), 1) << c.name;
        EXPECT_EQ(reported(), std::nullopt) << c.name << ": nothing is reported while the cloud is asked";
        answerCloud(std::nullopt, std::nullopt);
        EXPECT_TRUE(logs.logged("No master key found in CloudKit")) << c.name;

        reportPass(c.errors);
        EXPECT_EQ(lookups(), 1) << c.name << ": the cloud is asked once per engine";
        EXPECT_EQ(reported(), QMSyncError::masterKeyRequired) << c.name;
        // The failure reaches the waiting caller through the main queue, and one delivered block
        // may queue another, hence several drains.
        for (int i = 0; i < 5; ++i)
            platform::DispatchQueue::drainMainQueue();
        EXPECT_TRUE(failed) << c.name << ": the waiting pass hears the error";
        // A user key is not fetched while there is no master key, neither by the start nor by the
        // two passes.
        EXPECT_TRUE(log.matching("keys.fetch").isEmpty()) << c.name;

        engine->stop();
        engine.reset();
        // The board and the look-up list are shared by the rows. Left as they are, the reported
        // error would break the next row's check for no error, and its look-up count would be 2
        // instead of 1.
        board.markAllServices(QMNetServicesStatusValue::idle());
        std::lock_guard lock(cloudMutex);
        cloudLookups.clear();
    }
}

TEST_F(QMSyncEngineJournalErrors, a_master_key_found_in_the_cloud_is_kept_and_fetches_the_user_key)
{
    QMSyncLogCapture logs;
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    log.clear();
    reportPass({ QMSyncErrorMake(QMSyncError::encryptionKeyNotFound) });
    const UserMasterKey found = UserMasterKey::randomKey(QStringLiteral("ada"));
    // The found key has to be saved and then used in the same step: the user key is fetched
    // without waiting for another journal pass.
    answerCloud(found, std::nullopt);
    EXPECT_TRUE(logs.logged("Downloaded master key from CloudKit."));
    {
        std::lock_guard lock(cloudMutex);
        EXPECT_EQ(savedMasterKeys, QStringList { found.userString() });
    }
    EXPECT_EQ(log.matching("keys.fetch").size(), 1);
    EXPECT_EQ(reported(), std::nullopt);
}

TEST_F(QMSyncEngineJournalErrors, other_errors_are_reported_as_the_last_of_the_pass)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    // The two errors differ so that the result shows which one was taken: the last, paused, and
    // not the first. Neither concerns a missing key, so the cloud is not asked.
    reportPass({ QMSyncErrorMake(QMSyncError::decryptionFailed), QMSyncErrorMake(QMSyncError::paused) });
    EXPECT_EQ(reported(), QMSyncError::paused);
    EXPECT_EQ(lookups(), 0);
}

class QMSyncEngineTriggers : public QMSyncEngineFixture { };

// Every row makes one change and one save, then compares three counters. The numbers are running
// totals, since neither the log nor the pending identifiers are cleared in between, so a row added
// in the middle shifts the ones after it.
TEST_F(QMSyncEngineTriggers, saves_add_entry_identifiers_and_start_journal_and_marker_work)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    QMJournal* synced = makeJournal("J1");
    QMJournal* local = makeJournal(QString());
    save();
    log.clear();
    // The start has already queued a push of unread markers; counting from here leaves it out.
    const int before = e.operationCount();

    struct Case {
        const char* name;
        std::function<void()> change;
        int pending;
        int journalPasses;
        int pushes;
    };
    // Filled by the first row and used by later ones through a captured reference, so the rows
    // depend on their order.
    QMEntry* kept = nullptr;
    // Drafts and entries of a journal without a sync identifier add nothing pending. E1 is already
    // waiting when it is updated, so the count stays at 1; T1 then brings it to 2. The update
    // touches no relationship, which is why the journal passes stay at 3 for that row alone among
    // the entry rows.
    const std::vector<Case> cases = {
        // A new or deleted entry or tombstone changes its journal's
        // relationships too, so that journal is in the save as well.
        { "entry in a synced journal", [&] { kept = makeEntry(synced, "E1", "c1"); }, 1, 1, 0 },
        { "draft", [&] { makeEntry(synced, "D1", "c1")->setIsDraftValue(true); }, 1, 2, 0 },
        { "journal without sync identifier", [&] { makeEntry(local, "L1", "c1"); }, 1, 3, 0 },
        { "updated entry", [&] { kept->setChangeID("c2"); }, 1, 3, 0 },
        { "tombstone", [&] { makeTombstone(synced, "T1", "c3"); }, 2, 4, 0 },
        { "deleted entry only", [&] { context().deleteObject(kept); }, 2, 5, 0 },
        { "journal change", [&] { synced->setName("Renamed"); }, 2, 6, 0 },
        { "unread marker", [&] { QMSyncUnreadMarker::insertInManagedObjectContext(&context()); }, 2, 6, 1 },
    };
    for (const Case& c : cases) {
        c.change();
        save();
        EXPECT_EQ(e.pendingDirtyCheckCount(), c.pending) << c.name;
        EXPECT_EQ(log.matching("journals.sync 0").size(), c.journalPasses) << c.name;
        EXPECT_EQ(queuedNames().mid(before).count("QMSyncPushUnreadMarkersOperation"), c.pushes) << c.name;
    }

    // Saves of the engine's own context are not changes to send.
    e.managedObjectContext()->performAndWait([&] {
        platform::ManagedObjectContext& own = *e.managedObjectContext();
        // The engine's context posts to the same center as the main one, so its save can be heard
        // and must be ignored for what it is. Without this the check below would show nothing.
        own.setNotificationCenter(center);
        auto* entry = QMEntry::insertInManagedObjectContext(&own);
        entry->setUuid("OWN");
        // The journal belongs to the main context, so it is looked up here by its object ID;
        // objects of two contexts must not be linked.
        entry->setJournal(static_cast<QMJournal*>(own.objectWithID(synced->objectID())));
        ASSERT_TRUE(own.save().ok());
    });
    EXPECT_EQ(e.pendingDirtyCheckCount(), 2);

    // While sync is paused saves are not watched.
    paused = true;
    makeEntry(synced, "P1", "c1");
    save();
    EXPECT_EQ(e.pendingDirtyCheckCount(), 2);
}

// One save leaves 250 identifiers waiting. The first batch is due at once and the next two at 10
// and 20 seconds, so the queue holds 100, 200 and then 250 checks, with 150, 50 and 0 remaining.
// The suspended queue keeps the checks, so the counts add up.
TEST_F(QMSyncEngineTriggers, dirty_checks_are_enqueued_in_batches_of_a_hundred_ten_seconds_apart)
{
    QMSyncLogCapture logs;
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    QMJournal* synced = makeJournal("J1");
    for (int i = 0; i < 250; ++i)
        makeEntry(synced, QStringLiteral("E%1").arg(i), "c1");
    save();
    ASSERT_EQ(e.pendingDirtyCheckCount(), 250);
    const auto checks = [&] { return static_cast<int>(queuedNames().count("QMSyncDirtyCheckOperation")); };

    clock->advance(0);
    EXPECT_EQ(checks(), 100);
    // Just short of the interval nothing may be added; the further 0.1 makes the ten seconds full.
    clock->advance(9.9);
    EXPECT_EQ(checks(), 100);
    clock->advance(0.1);
    EXPECT_EQ(checks(), 200);
    clock->advance(10);
    EXPECT_EQ(checks(), 250);
    EXPECT_EQ(e.pendingDirtyCheckCount(), 0);
    for (const char* line : { "DIRTY QUEUE - Queueing up dirty check for 100 entries - [Remaining 150]",
             "DIRTY QUEUE - Queueing up dirty check for 100 entries - [Remaining 50]",
             "DIRTY QUEUE - Queueing up dirty check for 50 entries - [Remaining 0]" })
        EXPECT_TRUE(logs.logged(QString::fromLatin1(line))) << line;
}

// With 0.5 kept from the making of the engine, the batches fall at 0, 0.5 and 1.0 seconds. Had the
// later 30 been used, the second count of 200 would not be reached within this test.
TEST_F(QMSyncEngineTriggers, the_spacing_of_dirty_check_batches_is_the_one_its_settings_had_when_it_was_made)
{
    settings.setDirtyCheckInterval(0.5);
    QMSyncEngine& e = makeEngine();
    // Read when the engine was made: a later change is for the next engine.
    settings.setDirtyCheckInterval(30);
    ASSERT_TRUE(e.start().ok());
    QMJournal* synced = makeJournal("J1");
    for (int i = 0; i < 250; ++i)
        makeEntry(synced, QStringLiteral("E%1").arg(i), "c1");
    save();
    const auto checks = [&] { return static_cast<int>(queuedNames().count("QMSyncDirtyCheckOperation")); };

    clock->advance(0);
    EXPECT_EQ(checks(), 100);
    clock->advance(0.4);
    EXPECT_EQ(checks(), 100);
    clock->advance(0.1);
    EXPECT_EQ(checks(), 200);
    clock->advance(0.5);
    EXPECT_EQ(checks(), 250);
    EXPECT_EQ(e.pendingDirtyCheckCount(), 0);
}

TEST_F(QMSyncEngineTriggers, while_sync_is_off_a_batch_takes_nothing_and_the_identifiers_wait)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    QMJournal* synced = makeJournal("J1");
    makeEntry(synced, "E1", "c1");
    save();
    paused = true;
    // The batch comes due while sync is paused. It must not take E1 out of the waiting
    // identifiers, because no check is queued that would look at it.
    clock->advance(0);
    EXPECT_EQ(e.pendingDirtyCheckCount(), 1);
    EXPECT_EQ(queuedNames().count("QMSyncDirtyCheckOperation"), 0);
    paused = false;
    makeEntry(synced, "E2", "c1");
    save();
    clock->advance(10);
    // One check for E1, which waited through the pause, and one for E2. A count of 1 would mean
    // that E1 had been lost.
    EXPECT_EQ(queuedNames().count("QMSyncDirtyCheckOperation"), 2);
}

TEST_F(QMSyncEngineTriggers, a_poll_starts_an_entry_pass_only_with_thirty_or_fewer_queued_operations)
{
    // The two values stand on either side of the limit: with 30 operations the poll still starts a
    // pass, with 31 it does not.
    for (const int queued : { 30, 31 }) {
        QMSyncLogCapture logs;
        log.clear();
        QMSyncEngine& e = makeEngine();
        ASSERT_TRUE(e.start().ok());
        // Empty operations fill the queue up to the wanted size. They stay there because the queue
        // is suspended; running, it would empty and the count would not hold.
        for (int i = e.operationCount(); i < queued; ++i)
            e.addOperation([] {});
        ASSERT_EQ(e.operationCount(), queued);
        center.post(QStringLiteral("QMNetServicesPollNowNotification"));
        EXPECT_EQ(log.matching("feed.pull").size(), queued <= 30 ? 1 : 0) << queued;
        // The first ten operations are the nine of the start and one filler. The filler was given
        // no name, so after the nine names only a line break follows.
        const QString refused
            = QStringLiteral("Not kicking off a new sync because there are already 31 operations pending. (First 10 "
                             "printed below): \n")
            + kStartWork.join('\n') + QStringLiteral("\n");
        if (queued == 31) {
            EXPECT_TRUE(logs.logged(refused)) << logs.messages().join("|").toStdString();
        }
        engine->stop();
        engine.reset();
    }
}

// A registration left over from an earlier run would answer the poll as well, so after two
// restarts one poll could give up to three pulls. The log is not cleared after the last stop: the
// count staying at 1 shows that a stopped engine no longer hears polls.
TEST_F(QMSyncEngineTriggers, stopping_and_starting_leaves_one_registration_per_notification)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    e.stop();
    ASSERT_TRUE(e.start().ok());
    e.stop();
    ASSERT_TRUE(e.start().ok());
    log.clear();
    center.post(QStringLiteral("QMNetServicesPollNowNotification"));
    EXPECT_EQ(log.matching("feed.pull").size(), 1);
    e.stop();
    center.post(QStringLiteral("QMNetServicesPollNowNotification"));
    EXPECT_EQ(log.matching("feed.pull").size(), 1);
}

TEST_F(QMSyncEngineTriggers, turning_the_cellular_setting_rebuilds_the_media_clients)
{
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    drainContext();
    log.clear();
    settings.setAllowsMediaNetworkingOverCellular(true);
    // The whole log is compared, so the order counts: all three old clients are invalidated before
    // the first new one is made, and each new client is resumed before the next is made. The 1
    // shows that the clients are made with the new setting.
    EXPECT_EQ(log.calls(),
        (QStringList { "upload.invalidate", "thumbnails.invalidate", "download.invalidate", "make upload cellular 1",
            "upload.resume", "make thumbnails cellular 1", "thumbnails.resume", "make download cellular 1",
            "download.resume" }))
        << log.calls().join(", ").toStdString();
    log.clear();
    settings.setAllowsMediaNetworkingOverCellular(true); // no change, no rebuild
    EXPECT_TRUE(log.calls().isEmpty());
    settings.setAllowsMediaNetworkingOverCellular(false);
    EXPECT_EQ(log.matching("make upload cellular 0").size(), 1);
}

TEST_F(QMSyncEngineTriggers, low_data_mode_turned_off_starts_a_media_upload_scan_when_media_may_move)
{
    struct Case {
        const char* name;
        bool lowData;
        bool wifi;
        bool cellular;
        bool scans;
    };
    // A scan needs low data mode off and a way for media to travel, either Wi-Fi or permitted
    // cellular. The first row has both ways open and still starts nothing, because low data mode
    // is on.
    const std::vector<Case> cases = {
        { "still on", true, true, true, false },
        { "off on wifi", false, true, false, true },
        { "off on cellular, allowed", false, false, true, true },
        { "off on cellular, not allowed", false, false, false, false },
    };
    QMSyncEngine& e = makeEngine();
    ASSERT_TRUE(e.start().ok());
    for (const Case& c : cases) {
        settings.setAllowsMediaNetworkingOverCellular(c.cellular);
        monitor->lowData = c.lowData;
        monitor->wifi = c.wifi;
        // Counted after the cellular setting has changed, so that anything the rebuilt clients
        // enqueue is not taken for the effect of the notifications.
        const int before = e.operationCount();
        center.post(QMLowDataModeStatusDidChangeNotification);
        // Without uploads held back for Wi-Fi, reachability changes start nothing.
        center.post(QMReachabilityStatusDidChangeNotification);
        EXPECT_EQ(queuedNames().mid(before), c.scans ? QStringList { "mediaUploadScan" } : QStringList {}) << c.name;
    }
}

// The list is worked out from the save notification alone, so no engine is made. One save holds a
// synced journal, a journal without a sync identifier and a tombstone; only the one without an
// identifier is left out.
TEST(QMSyncEngineJournalChanges, changed_journal_ids_list_synced_journals_and_tombstones_in_order)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    platform::NotificationCenter center;
    context.setNotificationCenter(center);
    QStringList seen;
    // The identifiers are read while the notification is being delivered, as the engine's own
    // observer would meet it.
    platform::ObserverToken token = center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
        [&](const platform::Notification& n) { seen = QMSyncEngine::changedJournalIDs(n); });
    auto* synced = QMJournal::insertInManagedObjectContext(&context);
    synced->setName("A");
    synced->setSyncJournalID("J1");
    QMJournal::insertInManagedObjectContext(&context)->setName("Local");
    QMJournalTombstone::insertInManagedObjectContext(&context)->setSyncJournalID("J0");
    QMTestStore::save(context);
    // Sorting makes the comparison independent of the order in which the saved objects were
    // listed.
    seen.sort();
    EXPECT_EQ(seen, (QStringList { "J0", "J1" }));
}
