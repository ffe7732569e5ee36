// The sync front end: one engine per session, repeated starts, opting out and in, error 6,
// stopping, and requests without an engine.
#include "core/sync/Sync/QMSyncer.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

namespace syncer_test {

const QMWebSession kAda { QUrl(QStringLiteral("https://sync.example.com")), QMWebAuthToken { "ada", "t1", {} } };
// Shares kAda's user and differs in the token alone, while kBob changes the user too, so the
// repeated start is tried with a renewed token and with another account.
const QMWebSession kAdaAgain { QUrl(QStringLiteral("https://sync.example.com")), QMWebAuthToken { "ada", "t2", {} } };
const QMWebSession kBob { QUrl(QStringLiteral("https://sync.example.com")), QMWebAuthToken { "bob", "t3", {} } };
constexpr auto kNewData = QMSyncCompletionHelperStatus::newData;

// Stands in for the real engine and logs each request as a line of text. Blocks handed to it run
// on the caller's thread before the call returns, so a test can compare the whole call order right
// after a request, without waiting.
class FakeEngine : public QMSyncEngine {
public:
    QMStatus start() override
    {
        // Counted before the error check, so a failed start counts too; running then stays false.
        ++starts;
        if (startError)
            return *startError;
        running = true;
        return {};
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    bool isRunning() const override { return running; }
    // The flag is formatted as a number, so an unforced sync logs "journals 0".
    void syncJournalsNow(bool forceSync) override { calls << QStringLiteral("journals %1").arg(forceSync); }
    void syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor) override
    {
        // A dash marks an absent argument: a sync of all journals logs "entries - -", a pull of
        // one journal "entries journal cursor".
        calls << QStringLiteral("entries %1 %2").arg(journalID.value_or("-"), cursor.value_or("-"));
    }
    void addOperation(std::function<void()> block) override
    {
        calls << "operation";
        block();
    }
    // Runs the action first and then reports new data whatever the action did, so the action's own
    // log lines follow "track" and the caller has its status before this returns.
    void trackCompletion(std::function<void()> action, StatusCallback completion) override
    {
        calls << "track";
        action();
        completion(kNewData);
    }
    // The completion and the priority are dropped. A test can check that a fetch was asked for,
    // but nothing here tells that it ended.
    void enqueueEntryFetch(const QString& journalID, const QString& entryID, std::function<void()>, QueuePriority,
        bool forceDropLocalState) override
    {
        calls << QStringLiteral("fetch %1/%2 drop %3").arg(journalID, entryID).arg(forceDropLocalState);
    }

    std::optional<QMError> startError;
    std::atomic<bool> running = false;
    // These counters and the call log are not atomic, so a test reads them after the step that
    // changes them has completed.
    int starts = 0;
    int stops = 0;
    QStringList calls;
    QMWebSession session;
};

class QMSyncerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        // The preferences are shared by all tests in the process. A pause date left in them would
        // make the resync tests see no fetch, so each test begins with an invalid date, meaning no
        // pause.
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
    }
    // Builds a syncer whose engine factory and opt-out check both capture the fixture, so the
    // syncer must not outlive it. The factory runs when the syncer needs an engine, not here,
    // which is why engines is still empty after this returns.
    std::shared_ptr<QMSyncer> makeSyncer(std::shared_ptr<QMClock> clock = nullptr)
    {
        return std::make_shared<QMSyncer>(
            store.coordinator(),
            [this](const QMWebSession& session, platform::PersistentStoreCoordinator&, const QString& directory,
                const QString& identifier) {
                auto engine = std::make_shared<FakeEngine>();
                engine->session = session;
                // Copied when the engine is made: nextStartError has to be set before the start,
                // and changing it later leaves existing engines as they are.
                engine->startError = nextStartError;
                workingDirectory = directory;
                sessionIdentifiers << identifier;
                // The fixture keeps its own reference, so an engine can still be inspected after
                // the syncer has let go of it, as the stop test does.
                engines.push_back(engine);
                return engine;
            },
            [this] { return optedOut.load(); }, std::move(clock));
    }
    // start or stop, waited for on the syncer queue.
    void run(const std::function<void(QMNetService::Completion)>& step)
    {
        std::atomic<bool> done = false;
        step([&] { done = true; });
        // On a timeout the assertion fails the test but returns from this helper alone; the
        // calling test goes on with its next line.
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    }

    QMTestStore store;
    // Atomic because the syncer reads it through its closure, possibly on its own queue, while the
    // test changes it.
    std::atomic<bool> optedOut = false;
    std::optional<QMError> nextStartError;
    std::vector<std::shared_ptr<FakeEngine>> engines;
    QStringList sessionIdentifiers;
    QString workingDirectory;
};

TEST_F(QMSyncerTest, a_start_makes_and_starts_one_engine_for_the_session)
{
    auto syncer = makeSyncer();
    run([&](auto done) { syncer->start(kAda, done); });
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0]->session, kAda);
    EXPECT_EQ(engines[0]->starts, 1);
    EXPECT_TRUE(syncer->syncEnabled());
    EXPECT_EQ(syncer->webSession(), kAda);
    EXPECT_TRUE(workingDirectory.endsWith("/Sync"));
    EXPECT_FALSE(sessionIdentifiers.first().isEmpty());
}

TEST_F(QMSyncerTest, a_second_start_while_running_keeps_the_engine_and_session)
{
    for (const QMWebSession& second : { kAdaAgain, kBob }) {
        // Each round makes a new syncer and so a new engine. Without the clear, the second round
        // would count two engines and compare against the first round's.
        engines.clear();
        auto syncer = makeSyncer();
        run([&](auto done) { syncer->start(kAda, done); });
        run([&](auto done) { syncer->start(second, done); });
        EXPECT_EQ(engines.size(), 1u) << second.authToken->userID.toStdString();
        EXPECT_EQ(syncer->engine(), engines[0]);
        EXPECT_EQ(syncer->webSession(), kAda);
    }
}

// Follows one engine through the cycle: made while opted out (0 starts), opted in (1 start), opted
// out (stopped, but kept), opted in again (2 starts). The toggles are checked without a wait, so
// their effect must be in place when the call returns.
TEST_F(QMSyncerTest, opting_out_and_in_stops_and_restarts_the_same_engine)
{
    optedOut = true;
    auto syncer = makeSyncer();
    run([&](auto done) { syncer->start(kAda, done); });
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0]->starts, 0) << "made, not started, while opted out";
    EXPECT_FALSE(syncer->syncEnabled());

    optedOut = false;
    syncer->toggleSyncIfNeeded();
    EXPECT_TRUE(syncer->syncEnabled());
    optedOut = true;
    syncer->toggleSyncIfNeeded();
    EXPECT_FALSE(syncer->syncEnabled());
    EXPECT_EQ(syncer->engine(), engines[0]) << "the engine stays for opting back in";
    EXPECT_EQ(syncer->webSession(), kAda);
    optedOut = false;
    syncer->toggleSyncIfNeeded();
    EXPECT_EQ(engines[0]->starts, 2);
    EXPECT_EQ(engines.size(), 1u);
}

TEST_F(QMSyncerTest, an_engine_that_cannot_start_puts_error_6_on_the_account_state)
{
    auto services = QMBaseNetServices::create(store.coordinator(), kAda.baseURL);
    // makeSyncer hands over no net services, so the shared instance is what connects the syncer to
    // the status read below.
    QMBaseNetServices::setSharedNetServices(services);
    nextStartError = QMError::fromRecord(QStringLiteral("Engine"), 77);
    auto syncer = makeSyncer();
    run([&](auto done) { syncer->start(kAda, done); });
    const std::optional<QMError> account = services->status().accountError();
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and would
    // leave these services shared with the tests after it. The account error was copied out
    // beforehand.
    QMBaseNetServices::setSharedNetServices(nullptr);
    ASSERT_TRUE(account);
    EXPECT_TRUE(QMSyncErrorIs(*account, QMSyncError::failedToStart));
    // The syncer's own error wraps the engine's: the outer one says that the start failed, the
    // inner one keeps code 77 as the cause.
    ASSERT_TRUE(account->underlyingError());
    EXPECT_EQ(account->underlyingError()->code(), 77);
    EXPECT_TRUE(syncer->engine()) << "kept for a later start";
}

TEST_F(QMSyncerTest, stop_drops_the_engine_and_session_and_completes_without_one)
{
    auto syncer = makeSyncer();
    // No start came before, so this shows that the completion is called even when there is nothing
    // to stop.
    run([&](auto done) { syncer->stop(done); });
    EXPECT_FALSE(syncer->webSession());
    run([&](auto done) { syncer->start(kAda, done); });
    run([&](auto done) { syncer->stop(done); });
    EXPECT_EQ(engines[0]->stops, 1);
    EXPECT_FALSE(syncer->engine());
    EXPECT_FALSE(syncer->webSession());
    EXPECT_FALSE(syncer->syncEnabled());
}

TEST_F(QMSyncerTest, requests_without_an_engine_answer_at_once_with_no_data)
{
    auto syncer = makeSyncer();
    std::vector<int> statuses;
    auto record = [&](QMSyncCompletionHelperStatus status) { statuses.push_back(int(status)); };
    syncer->syncNow(record);
    syncer->pullEntriesNow("j", "c", record);
    syncer->syncJournalsNow(true, record);
    syncer->syncJournalsNowAwaiting(true, record);
    syncer->observeNextSyncCompletion(record);
    // One zero per request: each callback ran exactly once, and before its request returned, since
    // nothing here waits.
    EXPECT_EQ(statuses, (std::vector<int> { 0, 0, 0, 0, 0 }));
    bool handled = false;
    syncer->handleEventsForBackgroundURLSession("session", [&] { handled = true; });
    EXPECT_TRUE(handled);
    EXPECT_FALSE(syncer->requestMedia(QMMediaDownloadRequest::allMedia(QMMediaDownloadRequest::Reason::userRequest)));
}

TEST_F(QMSyncerTest, requests_reach_the_engine_directly_or_tracked)
{
    auto syncer = makeSyncer();
    run([&](auto done) { syncer->start(kAda, done); });
    FakeEngine& engine = *engines[0];
    // Without a completion there is nothing to track, so the log holds the two sync calls and
    // neither "operation" nor "track".
    syncer->syncNow();
    EXPECT_EQ(engine.calls, (QStringList { "journals 0", "entries - -" }));

    engine.calls.clear();
    std::optional<int> status;
    syncer->pullEntriesNow("journal", "cursor", [&](QMSyncCompletionHelperStatus s) { status = int(s); });
    // The order shows the nesting: the pull is queued as an operation, which opens the tracking,
    // and the entry sync runs as the tracked action. The fake then completes with new data, which
    // reads as 1.
    EXPECT_EQ(engine.calls, (QStringList { "operation", "track", "entries journal cursor" }));
    EXPECT_EQ(status, 1);

    engine.calls.clear();
    syncer->resyncEntry("journal", "entry");
    EXPECT_EQ(engine.calls, (QStringList { "fetch journal/entry drop 1" }));
    engine.calls.clear();
    QMBaseNetServices::pauseSync(1);
    syncer->resyncEntry("journal", "entry");
    // The pause is lifted before opting out, so the second resync is held back by the opt-out
    // alone. The log is not cleared in between; a fetch from either call would show.
    QMBaseNetServices::unpauseSync();
    optedOut = true;
    syncer->resyncEntry("journal", "entry");
    EXPECT_EQ(engine.calls, QStringList {}) << "paused or opted out: no fetch";
}

TEST_F(QMSyncerTest, a_resync_waits_out_a_pause_on_the_syncers_clock)
{
    // The fake's dates lie years before the wall clock's, so a pause read
    // on the wall clock would be over already.
    auto clock = std::make_shared<timing_test::FakeClock>();
    auto syncer = makeSyncer(clock);
    run([&](auto done) { syncer->start(kAda, done); });
    FakeEngine& engine = *engines[0];
    // Drops anything logged during the start, so the checks below see the resync's calls alone.
    engine.calls.clear();

    QMBaseNetServices::pauseSync(1, *clock);
    // A shared_ptr runs its deleter even for a null pointer, so the pause is lifted when the test
    // ends, also if an assertion leaves it early.
    const std::shared_ptr<void> unpause(nullptr, [](void*) { QMBaseNetServices::unpauseSync(); });
    syncer->resyncEntry("journal", "entry");
    EXPECT_EQ(engine.calls, QStringList {}) << "paused until a day after the clock's now";

    // The pause lasts 24 hours from the clock's now; 25 hours puts the clock an hour past its end.
    clock->advance(std::chrono::hours(25));
    syncer->resyncEntry("journal", "entry");
    EXPECT_EQ(engine.calls, (QStringList { "fetch journal/entry drop 1" })) << "the pause is over on the clock";
}

TEST_F(QMSyncerTest, the_net_services_basalt_reset_resets_the_syncer_and_dates_it_by_their_clock)
{
    auto clock = std::make_shared<timing_test::FakeClock>(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
    auto services = QMNetServices::create(store.coordinator(), QUrl(QStringLiteral("https://sync.example.com")), clock);
    auto syncer = makeSyncer();
    services->setSyncer(syncer);
    platform::ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal::insertInManagedObjectContext(&context);
    QMTestStore::save(context);
    // Moved on after the services were created, so the stored date tells the time of the reset
    // from that of the creation: 07:08:09.010 plus three minutes is the 07:11:09.010 expected
    // below.
    clock->advance(std::chrono::minutes(3));

    std::atomic<bool> done = false;
    services->resetBasaltSyncState([&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));

    // A separate context reads what was saved to the store, not objects the main context still
    // holds from the setup.
    auto check = store.newPrivateContext();
    check->performAndWait([&] {
        EXPECT_EQ(*check->countForFetchRequest(QMRemoteJournal::fetchRequest()), 0) << "the syncer was reset";
        QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(*check);
        ASSERT_NE(globals, nullptr);
        EXPECT_EQ(globals->lastBasaltResetDate(), QDateTime(QDate(2023, 5, 6), QTime(7, 11, 9, 10), Qt::UTC));
        EXPECT_FALSE(globals->lastJuniperResetDate().isValid());
    });
    EXPECT_TRUE(engines.empty()) << "signed out: the syncer stays stopped";
    clock->stop();
}

TEST_F(QMSyncerTest, reset_deletes_sync_bookkeeping_placeholders_and_hidden_journals)
{
    platform::ManagedObjectContext& context = store.mainContext();
    // Gives every journal a sync ID, a vault key and a set checked flag, so that the reset has
    // something to clear on the one it keeps. The two flags passed in decide whether the journal
    // should survive.
    auto journal = [&](const QString& name, const QString& syncID, bool placeholder, bool hidden) {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&context);
        made->setName(name);
        made->setSyncJournalID(syncID);
        made->setVaultKey(QByteArrayLiteral("vault"));
        made->setHasCheckedForRemoteJournalValue(true);
        made->setPlaceholderForEncryptedJournalValue(placeholder);
        made->setHiddenValue(hidden);
        return made;
    };
    journal("Kept", "J1", false, false);
    journal("Placeholder", "J2", true, false);
    journal("Hidden", "J3", false, true);
    QMRemoteJournal::insertInManagedObjectContext(&context);
    QMSyncRequest::insertInManagedObjectContext(&context);
    // Belongs to no journal, so deleting the placeholder and the hidden journal cannot take it
    // along.
    QMEntry::insertInManagedObjectContext(&context);
    QMTestStore::save(context);

    auto syncer = makeSyncer();
    std::atomic<bool> done = false;
    syncer->reset([&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));

    auto check = store.newPrivateContext();
    check->performAndWait([&] {
        const QList<QMJournal*> journals = QMJournal::allJournalsInContext(*check);
        ASSERT_EQ(journals.size(), 1);
        EXPECT_EQ(journals[0]->name(), "Kept");
        EXPECT_TRUE(journals[0]->syncJournalID().isEmpty());
        EXPECT_TRUE(journals[0]->vaultKey().isEmpty());
        // Compared with a present false, so a flag that was merely emptied would fail here.
        EXPECT_EQ(journals[0]->hasCheckedForRemoteJournal(), std::optional(false));
        EXPECT_EQ(*check->countForFetchRequest(QMRemoteJournal::fetchRequest()), 0);
        EXPECT_EQ(*check->countForFetchRequest(QMSyncRequest::fetchRequest()), 0);
        EXPECT_EQ(*check->countForFetchRequest(QMEntry::fetchRequest()), 1) << "entries stay";
    });
}

} // namespace syncer_test
