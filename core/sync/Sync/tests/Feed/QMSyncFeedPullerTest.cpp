// The feed puller: status texts, pulls of visible journals from their cursors, start and stop,
// added and hidden journals, targets.
#include "core/sync/Sync/Feed/QMSyncFeedPuller.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/Sync/Journals/QMSyncChangedJournalIDs.h"
#include "core/sync/Sync/tests/QMSyncFeedTestSupport.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/objectstore/store/SaveNotification.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace feed_puller_test {

// Records what the puller reports. Pages are applied at once unless the
// test holds them; a held page's completion is called by the test.
class RecordingDelegate : public QMSyncFeedPullerDelegate {
public:
    // `completion` is set just for a held page; for a page applied at once it stays empty.
    struct Page {
        QString journalID;
        qint64 cursor = 0;
        PageCompletion completion;
    };

    void feedPullerDidBecomeActive(QMSyncFeedPuller&) override
    {
        std::lock_guard lock(mutex);
        ++activations;
    }
    void feedPullerDidReceive(QMSyncFeedPuller&, const QMSyncFeedParser::Records& records, const QString& journalID,
        PageCompletion completion) override
    {
        // The cursor of the last record stands for the whole page, so `records` must not be empty.
        // A last record without a cursor is noted as -1.
        const qint64 cursor = records.last()->cursor.value_or(-1);
        bool hold = false;
        {
            std::lock_guard lock(mutex);
            hold = holdPages;
            pages.append({ journalID, cursor, hold ? completion : PageCompletion() });
        }
        // Called after the lock is released. Should the completion lead back into the delegate on
        // this thread, the non-recursive mutex would otherwise be locked twice.
        if (!hold)
            completion(cursor);
    }
    void feedPullerDidAddJournals(QMSyncFeedPuller&, const QSet<QString>& journalIDs) override
    {
        std::lock_guard lock(mutex);
        addedJournals.append(journalIDs);
    }
    void feedPullerDidFinishWithErrors(QMSyncFeedPuller&, const QList<QMError>& errors) override
    {
        std::lock_guard lock(mutex);
        // Empty error lists are kept too, so the number of reports counts finished cycles and not
        // failures.
        reports.append(errors);
    }

    // One element for each page in order of arrival; a journal with two pages appears twice.
    QStringList pagedJournals()
    {
        std::lock_guard lock(mutex);
        QStringList journals;
        for (const Page& page : pages)
            journals.append(page.journalID);
        return journals;
    }

    // Guards the fields below, since the puller calls the delegate from its own threads while the
    // test reads.
    std::mutex mutex;
    bool holdPages = false;
    int activations = 0;
    QList<Page> pages;
    QList<QSet<QString>> addedJournals;
    QList<QList<QMError>> reports;
};

// One feed request as the server saw it.
struct FeedRequest {
    QString journalID;
    // Empty when the request had no cursor parameter, that is, when the feed was asked for from
    // its beginning.
    std::optional<QString> cursor;
    bool onlyTrashed = false;
};

// Connects a puller to a fake server that answers by journal, a recording delegate and a fake
// clock. A test adds journals, starts the puller, calls settle() and then compares the requests
// the server saw with what the delegate was told.
class QMSyncFeedPullerTest : public ::testing::Test {
protected:
    QMSyncFeedPullerTest()
    {
        session.baseURL = server.baseURL();
        session.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("puller-token"), std::nullopt };
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
        server.setHandler([this](const QMFakeRequest& request) { return answer(request); });
        // The puller is created but not started, so a test can add journals and script replies
        // before the first pull.
        puller = QMSyncFeedPuller::create(session, store.coordinator(), decryptor, delegate, clock);
    }
    ~QMSyncFeedPullerTest() override
    {
        // Opened first, because an answer still waiting at the gate would otherwise block its
        // server thread. The stop then cancels what is left, and settle() lets it drain while the
        // members are still alive.
        releaseGate();
        puller->stop();
        settle();
    }

    // Every feed answers with one entry at cursor 10, unless the test says
    // otherwise for the journal.
    QMFakeReply answer(const QMFakeRequest& request)
    {
        const QStringList parts = QString::fromLatin1(request.path).split(QLatin1Char('/'));
        // The path "/api/v2p5/sync/entries/J1/feed" starts with a slash, so part 0 is empty and
        // part 5 is "J1". A shorter path gives an empty journal ID.
        const QString journalID = parts.size() > 5 ? parts.at(5) : QString();
        const QUrlQuery query(QString::fromLatin1(request.query));
        std::shared_future<void> wait;
        std::optional<QMFakeReply> scripted;
        {
            std::lock_guard lock(mutex);
            FeedRequest feed { journalID, std::nullopt, query.hasQueryItem(QStringLiteral("excludeActive")) };
            if (query.hasQueryItem(QStringLiteral("cursor")))
                feed.cursor = query.queryItemValue(QStringLiteral("cursor"));
            // Recorded before the request waits at the gate, so a test can see that a held request
            // has arrived.
            feeds.append(feed);
            // Scripted replies are used up in order by the journal's requests, whether ordinary or
            // for trashed entries; once they are gone, the default entry is served.
            if (!replies[journalID].isEmpty())
                scripted = replies[journalID].takeFirst();
            if (gatedJournal == journalID && (!gateOnlyTrashed || feed.onlyTrashed))
                wait = gate;
        }
        // Waits on a copy of the gate, outside the lock. releaseGate() needs the same mutex, so
        // waiting inside the lock would block the release for good.
        if (wait.valid())
            wait.wait();
        if (scripted)
            return *scripted;
        return QMFakeReply::bytes(200, feed_test::entryRecord(10, "E-" + journalID.toUtf8()), "text/plain");
    }

    void script(const QString& journalID, const QMFakeReply& reply)
    {
        std::lock_guard lock(mutex);
        replies[journalID].append(reply);
    }
    // The journal's feed requests wait until releaseGate().
    void holdRequestsOf(const QString& journalID)
    {
        std::lock_guard lock(mutex);
        // One journal can be held at a time, and a request that arrived earlier is not held back
        // any more.
        gatedJournal = journalID;
    }
    void releaseGate()
    {
        std::lock_guard lock(mutex);
        // A promise can be fulfilled just once, and a second set_value would throw. Clearing the
        // name makes a repeated release do nothing, so the destructor may call this after a test
        // did. A fixture can therefore hold and release once.
        if (!gatedJournal.isEmpty())
            gateOpener.set_value();
        gatedJournal.clear();
    }

    QList<FeedRequest> feedRequests(const QString& journalID, bool onlyTrashed)
    {
        // Returns a copy made under the lock, as the server may add requests while the test looks
        // at the result.
        std::lock_guard lock(mutex);
        QList<FeedRequest> matching;
        for (const FeedRequest& feed : feeds) {
            if (feed.journalID == journalID && feed.onlyTrashed == onlyTrashed)
                matching.append(feed);
        }
        return matching;
    }
    void clearFeedRequests()
    {
        std::lock_guard lock(mutex);
        feeds.clear();
    }

    struct JournalSetup {
        QString syncID;
        std::optional<QString> cursor = std::nullopt;
        bool hidden = false;
        bool placeholder = false;
        // True by default, so a test that is not about trashed entries sees no extra trash-only
        // request.
        bool trashedSynced = true;
    };
    void addJournal(const JournalSetup& setup)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(setup.syncID);
        journal->setHiddenValue(setup.hidden);
        journal->setPlaceholderForEncryptedJournalValue(setup.placeholder);
        // A recorded date tells the puller that the trashed entries have been read already;
        // without it the ordinary pull is followed by a trash-only one.
        if (setup.trashedSynced)
            journal->setLastTrashedEntriesSyncDate(QDateTime::currentDateTimeUtc());
        if (setup.cursor) {
            QMRemoteJournal* remote = QMRemoteJournal::journalWithID(setup.syncID, store.mainContext(), true);
            remote->setCursor(*setup.cursor);
        }
        // Journal and cursor go into one save, so a puller watching saves never sees the journal
        // without its cursor.
        QMTestStore::save(store.mainContext());
    }
    void setHidden(const QString& syncID, bool hidden)
    {
        QMJournal::journalWithSyncJournalID(syncID, &store.mainContext())->setHiddenValue(hidden);
        // The save is the signal: the puller learns of the change by observing it, not by a call
        // from the test.
        QMTestStore::save(store.mainContext());
    }
    QDateTime trashedSyncDate(const QString& syncID)
    {
        // A new context reads what has been saved, independent of objects the main context already
        // holds. An unknown journal or a missing date gives an invalid QDateTime.
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        QDateTime recorded;
        reader->performAndWait([&] {
            if (QMJournal* journal = QMJournal::journalWithSyncJournalID(syncID, reader.get()))
                recorded = journal->lastTrashedEntriesSyncDate();
        });
        return recorded;
    }
    bool trashedSyncRecorded(const QString& syncID) { return trashedSyncDate(syncID).isValid(); }

    // Waits until the puller has nothing queued and its context is idle.
    void settle()
    {
        // One pass is not enough: scheduling work can queue requests, and a finished request can
        // leave work for the context or the queues. The rounds repeat until both queues are empty.
        // A request that is held or never answered has to be released or cancelled, or the wait
        // here blocks.
        for (int round = 0; round < 100; ++round) {
            puller->workQueue().waitUntilAllOperationsAreFinished();
            puller->requestQueue().waitUntilAllOperationsAreFinished();
            // The empty block runs behind the blocks the context already has, so returning from it
            // means they are done.
            puller->context().performAndWait([] {});
            if (puller->workQueue().operationCount() == 0 && puller->requestQueue().operationCount() == 0)
                return;
        }
        ADD_FAILURE() << "the puller did not settle";
    }

    int reportCount()
    {
        std::lock_guard lock(delegate->mutex);
        return int(delegate->reports.size());
    }
    // Joins the errors of all reports. An empty result does not show that a report arrived;
    // reportCount() does.
    QList<QMError> reportedErrors()
    {
        std::lock_guard lock(delegate->mutex);
        QList<QMError> errors;
        for (const QList<QMError>& report : delegate->reports)
            errors += report;
        return errors;
    }

    QMFakeHTTPSServer server;
    QMTestStore store;
    QMWebSession session;
    std::shared_ptr<feed_test::FakeDecryptor> decryptor = std::make_shared<feed_test::FakeDecryptor>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Its dates lie years before the wall clock's.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    std::shared_ptr<QMSyncFeedPuller> puller;

    std::mutex mutex;
    QList<FeedRequest> feeds;
    QHash<QString, QList<QMFakeReply>> replies;
    // Empty means that no journal is held; releaseGate() relies on this.
    QString gatedJournal;
    // The gate holds only the journal's trashed-entries feeds.
    bool gateOnlyTrashed = false;
    std::promise<void> gateOpener;
    // Taken from `gateOpener` and so declared after it. A shared future lets several requests wait
    // at the same gate.
    std::shared_future<void> gate = gateOpener.get_future().share();
};

} // namespace feed_puller_test

using namespace feed_puller_test;

TEST(QMSyncFeedPullerStatus, describes_each_status)
{
    EXPECT_EQ(QMSyncFeedPullerStatusDescription(QMSyncFeedPullerStatus::idle), QStringLiteral("Idle"));
    EXPECT_EQ(QMSyncFeedPullerStatusDescription(QMSyncFeedPullerStatus::active), QStringLiteral("Active"));
    EXPECT_EQ(QMSyncFeedPullerStatusDescription(QMSyncFeedPullerStatus::suspended), QStringLiteral("Suspended"));
    // Pins the numeric values as well, so that reordering the enumerators does not go unnoticed.
    EXPECT_EQ(int(QMSyncFeedPullerStatus::idle), 0);
    EXPECT_EQ(int(QMSyncFeedPullerStatus::active), 1);
    EXPECT_EQ(int(QMSyncFeedPullerStatus::suspended), 2);
}

TEST_F(QMSyncFeedPullerTest, start_pulls_every_visible_journal_from_its_stored_cursor)
{
    addJournal({ .syncID = "J1", .cursor = QStringLiteral("5") });
    addJournal({ .syncID = "J2" });
    addJournal({ .syncID = "HIDDEN", .hidden = true });
    // A placeholder differs from a hidden journal: it belongs to the managed set, yet no request
    // is sent for it.
    addJournal({ .syncID = "PLACEHOLDER", .placeholder = true });
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::suspended);

    puller->start();
    settle();

    EXPECT_EQ(puller->managedJournalIDs(), QSet<QString>({ "J1", "J2", "PLACEHOLDER" }));
    const QList<feed_puller_test::FeedRequest> first = feedRequests("J1", false);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().cursor, QStringLiteral("5"));
    const QList<feed_puller_test::FeedRequest> second = feedRequests("J2", false);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second.first().cursor, std::nullopt);
    EXPECT_TRUE(feedRequests("HIDDEN", false).isEmpty());
    EXPECT_TRUE(feedRequests("PLACEHOLDER", false).isEmpty()) << "placeholders are managed but never pulled";

    QStringList paged = delegate->pagedJournals();
    // The two pulls may finish in either order, so the names are sorted before comparing.
    paged.sort();
    EXPECT_EQ(paged, QStringList({ "J1", "J2" }));
    EXPECT_TRUE(puller->activeCursors("J1").empty()) << "applied pages release their cursors";
    // Only lower bounds here and for the reports: how many cycles a start makes depends on how the
    // two pulls overlap.
    EXPECT_GE(delegate->activations, 1);
    EXPECT_GE(reportCount(), 1);
    EXPECT_TRUE(reportedErrors().isEmpty());
    EXPECT_TRUE(delegate->addedJournals.isEmpty()) << "the start's update is not a forced one";
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::idle);
}

TEST_F(QMSyncFeedPullerTest, start_and_stop_change_the_status_only_from_their_own_states)
{
    addJournal({ .syncID = "J1" });
    // A stop before the first start must leave the puller suspended and not install or fail
    // anything.
    puller->stop();
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::suspended);
    EXPECT_FALSE(puller->observesSaves());

    puller->start();
    puller->start();
    EXPECT_TRUE(puller->observesSaves());
    EXPECT_TRUE(puller->observesPollNotifications());
    settle();
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::idle);
    EXPECT_EQ(feedRequests("J1", false).size(), 1) << "the second start does nothing";

    puller->stop();
    settle();
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::suspended);
    EXPECT_FALSE(puller->observesSaves());
    EXPECT_FALSE(puller->observesPollNotifications());
    // A stop forgets the managed journals; the next start has to collect them again from the
    // store.
    EXPECT_TRUE(puller->managedJournalIDs().isEmpty());
    puller->stop();
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::suspended);
}

TEST_F(QMSyncFeedPullerTest, a_save_that_adds_a_journal_pulls_it_once_and_tells_the_delegate)
{
    addJournal({ .syncID = "J1" });
    puller->start();
    settle();
    // Drops the requests made by the start, so the checks below see just what the save of J2
    // caused.
    clearFeedRequests();

    // Held before the journal is saved, so the first pull of J2 cannot finish between the two
    // schedulings. If it did, the second could rightly pull again and the count of one would
    // depend on timing.
    holdRequestsOf("J2");
    addJournal({ .syncID = "J2" });
    // Both schedulings (the forced update's and the save's) have run while
    // the first pull of J2 is still waiting for its answer.
    puller->workQueue().waitUntilAllOperationsAreFinished();
    releaseGate();
    settle();

    EXPECT_EQ(feedRequests("J2", false).size(), 1);
    EXPECT_TRUE(feedRequests("J1", false).isEmpty()) << "a save of J2 pulls J2 only";
    std::lock_guard lock(delegate->mutex);
    ASSERT_EQ(delegate->addedJournals.size(), 1);
    EXPECT_EQ(delegate->addedJournals.first(), QSet<QString>({ "J2" }));
}

TEST_F(QMSyncFeedPullerTest, hiding_a_journal_removes_it_and_cancels_its_queued_pull)
{
    addJournal({ .syncID = "J1" });
    addJournal({ .syncID = "J2" });
    // J1 never gets an answer, so its pull can end by cancellation alone. If hiding the journal
    // did not cancel it, settle() would keep waiting for it.
    script("J1", QMFakeReply::noAnswer());
    puller->start();
    // Both pulls have reached the server by now, so hiding J1 meets a pull that is under way.
    ASSERT_TRUE(server.waitForRequests(2));
    puller->workQueue().waitUntilAllOperationsAreFinished();

    setHidden("J1", true);
    settle();

    EXPECT_EQ(puller->managedJournalIDs(), QSet<QString>({ "J2" }));
    EXPECT_EQ(puller->requestQueue().operationCount(), 0) << "the waiting pull of J1 was cancelled";
    EXPECT_TRUE(reportedErrors().isEmpty()) << "a cancelled pull reports no error";
    EXPECT_FALSE(delegate->pagedJournals().contains("J1"));

    puller->pullEntries(QStringLiteral("J1"), std::nullopt);
    settle();
    // The one request is the cancelled pull from the start; naming the hidden journal added none.
    EXPECT_EQ(feedRequests("J1", false).size(), 1) << "hidden journals are not pulled even when named";
}

TEST_F(QMSyncFeedPullerTest, pull_entries_with_a_target_pulls_only_journals_not_yet_there)
{
    addJournal({ .syncID = "AT", .cursor = QStringLiteral("9") });
    addJournal({ .syncID = "BEHIND", .cursor = QStringLiteral("4") });
    puller->start();
    settle();
    clearFeedRequests();

    // AT is stored at "9" and asked for target "9", so nothing is fetched. BEHIND is stored at
    // "4", differs from its target and is pulled from "4".
    puller->pullEntries(QStringLiteral("AT"), QStringLiteral("9"));
    puller->pullEntries(QStringLiteral("BEHIND"), QStringLiteral("9"));
    puller->pullEntries(QStringLiteral("UNKNOWN"), std::nullopt);
    settle();

    EXPECT_TRUE(feedRequests("AT", false).isEmpty());
    const QList<feed_puller_test::FeedRequest> behind = feedRequests("BEHIND", false);
    ASSERT_EQ(behind.size(), 1);
    // The pull at the start delivered an entry at cursor 10, but the recording delegate writes
    // nothing to the store, so the stored cursor is still the one from the setup.
    EXPECT_EQ(behind.first().cursor, QStringLiteral("4"));
    EXPECT_TRUE(feedRequests("UNKNOWN", false).isEmpty()) << "journals outside the managed set are not pulled";
}

TEST_F(QMSyncFeedPullerTest, while_a_page_is_being_applied_its_journal_is_not_pulled_again)
{
    addJournal({ .syncID = "J1" });
    addJournal({ .syncID = "J2" });
    {
        std::lock_guard lock(delegate->mutex);
        // Set before the start, so the first pages are already held and their completions stay
        // with the test.
        delegate->holdPages = true;
    }
    puller->start();
    settle();
    // The default reply holds one entry at cursor 10. That cursor stays active until the page's
    // completion is called.
    EXPECT_EQ(puller->activeCursors("J1"), std::set<qint64>({ 10 }));
    EXPECT_EQ(puller->activeCursors("J2"), std::set<qint64>({ 10 }));

    // J2's page is applied; J1's is still under way.
    feed_puller_test::RecordingDelegate::Page applied;
    {
        std::lock_guard lock(delegate->mutex);
        // New pages are applied at once again, so the pull of J2 that follows does not stay open.
        delegate->holdPages = false;
        for (const feed_puller_test::RecordingDelegate::Page& page : delegate->pages) {
            if (page.journalID == "J2")
                applied = page;
        }
    }
    ASSERT_TRUE(applied.completion);
    // Called outside the lock with the page's own cursor, as the delegate does for pages it
    // applies at once. This frees J2 for the next pull.
    applied.completion(applied.cursor);
    EXPECT_TRUE(puller->activeCursors("J2").empty());
    clearFeedRequests();

    // Polls through the notification and not through pollNow(), so the puller's observer is
    // covered as well.
    platform::NotificationCenter::defaultCenter().post(QMCryptoKeySyncer::pollNowNotificationName());
    settle();
    EXPECT_TRUE(feedRequests("J1", false).isEmpty()) << "J1's stored cursor is not final yet";
    EXPECT_EQ(feedRequests("J2", false).size(), 1);
}

TEST_F(QMSyncFeedPullerTest, trashed_entries_are_pulled_once_per_feed_cycle_until_one_succeeds)
{
    addJournal({ .syncID = "J1", .cursor = QStringLiteral("3"), .trashedSynced = false });
    // The order of the scripts matters: the ordinary feed comes first and takes the entry at
    // cursor 4, and the trash-only request after it takes the 500.
    script("J1", QMFakeReply::bytes(200, feed_test::entryRecord(4, "E4"), "text/plain"));
    script("J1", QMFakeReply::errorDocument(500, 500, "Trash unavailable"));
    puller->start();
    settle();

    const QList<feed_puller_test::FeedRequest> trashed = feedRequests("J1", true);
    ASSERT_EQ(trashed.size(), 1) << "a failing trashed pull is not retried before the next feed cycle";
    // The stored cursor is "3", but it belongs to the ordinary feed and must not be sent with the
    // trash-only request.
    EXPECT_EQ(trashed.first().cursor, std::nullopt) << "the trashed entries are read from the start";
    EXPECT_FALSE(trashedSyncRecorded("J1"));
    ASSERT_EQ(reportedErrors().size(), 1);
    EXPECT_EQ(reportedErrors().first().code(), 500);

    // Moves the fake clock, so the recorded date can be compared exactly with its new time. The
    // scripts are used up by now, so the second trash-only request gets the default reply and
    // succeeds.
    clock->advance(std::chrono::minutes(5));
    puller->pollNow();
    settle();
    EXPECT_EQ(feedRequests("J1", true).size(), 2);
    EXPECT_EQ(trashedSyncDate("J1"), clock->now()) << "dated by the puller's clock";

    puller->pollNow();
    settle();
    EXPECT_EQ(feedRequests("J1", true).size(), 2) << "once recorded, trashed entries are not pulled again";
}

TEST_F(QMSyncFeedPullerTest, with_sync_paused_saves_start_nothing_while_polls_and_requests_still_pull)
{
    addJournal({ .syncID = "J1" });
    puller->start();
    settle();
    clearFeedRequests();

    // The preferences are shared by the whole process, so another test may have set them already;
    // they are created only when absent.
    if (!QMPrefs::sharedPrefs()) {
        auto prefs = QMPrefs::createWithSuiteName<QMPrefs>(
            QStringLiteral("com.quillmark.tests.feedpuller"), QStringLiteral("QM"));
        ASSERT_TRUE(prefs.ok());
        QMPrefs::setSharedPrefs(*prefs);
    }
    // Paused for a day on the puller's clock; on the wall clock that day
    // is long over.
    QMPrefs::sharedPrefs()->setPauseSyncUntilDate(clock->now().addDays(1));
    // Serves as a scope guard: a shared_ptr built with a deleter runs it even for a null pointer.
    // The pause is lifted also when an ASSERT leaves the test early, so it cannot leak into later
    // tests through the shared preferences.
    const std::shared_ptr<void> unpause(
        nullptr, [](void*) { QMPrefs::sharedPrefs()->setPauseSyncUntilDate(QDateTime()); });
    ASSERT_TRUE(QMBaseNetServices::syncPaused(*clock));
    addJournal({ .syncID = "J2" });
    settle();
    // The save made during the pause does not even add J2 to the managed set, which is why the
    // poll below does not pull it either.
    EXPECT_FALSE(puller->managedJournalIDs().contains("J2"));
    EXPECT_TRUE(feedRequests("J2", false).isEmpty());

    puller->pollNow();
    puller->pullEntries(QStringLiteral("J1"), std::nullopt);
    settle();
    // The poll and the named request may each pull J1 or share one pull, so at least one request
    // is expected.
    EXPECT_GE(feedRequests("J1", false).size(), 1);
    EXPECT_TRUE(feedRequests("J2", false).isEmpty());

    // 25 hours pass the pause of one day by an hour. The end of the pause starts nothing here; the
    // save of J3 does.
    clock->advance(std::chrono::hours(25));
    addJournal({ .syncID = "J3" });
    settle();
    EXPECT_TRUE(puller->managedJournalIDs().contains("J3")) << "the pause is over on the puller's clock";
    EXPECT_EQ(feedRequests("J3", false).size(), 1);
}

TEST_F(QMSyncFeedPullerTest, after_stop_nothing_is_pulled_until_the_next_start_resumes_from_the_stored_cursor)
{
    addJournal({ .syncID = "J1", .cursor = QStringLiteral("7") });
    // The first pull stays open without an answer, so the stop meets a running request, and the
    // next start gets the default reply.
    script("J1", QMFakeReply::noAnswer());
    puller->start();
    ASSERT_TRUE(server.waitForRequests(1));

    puller->stop();
    settle();
    EXPECT_EQ(puller->requestQueue().operationCount(), 0) << "the waiting pull was cancelled";
    EXPECT_TRUE(reportedErrors().isEmpty());

    puller->pollNow();
    puller->pullEntries(QStringLiteral("J1"), std::nullopt);
    addJournal({ .syncID = "J2" });
    // Checked before settle(), which would drain the queue and hide work that was scheduled while
    // suspended.
    EXPECT_EQ(puller->workQueue().operationCount(), 0) << "nothing is scheduled while suspended";
    settle();
    // Still the one request from before the stop.
    EXPECT_EQ(feedRequests("J1", false).size(), 1);
    EXPECT_TRUE(feedRequests("J2", false).isEmpty());

    puller->start();
    settle();
    const QList<feed_puller_test::FeedRequest> resumed = feedRequests("J1", false);
    ASSERT_EQ(resumed.size(), 2);
    // The interrupted pull brought no records, so the resumed one asks from the same stored
    // cursor. The start also finds J2, whose save was ignored while the puller was suspended.
    EXPECT_EQ(resumed.last().cursor, QStringLiteral("7"));
    EXPECT_EQ(feedRequests("J2", false).size(), 1);
}

TEST_F(QMSyncFeedPullerTest, a_request_that_queues_no_pull_still_ends_the_cycle_once)
{
    struct Case {
        const char* name;
        std::optional<QString> journalID;
        std::optional<QString> target;
    };
    // Each case ends without a request for a different reason. A caller that waits for the report
    // must get one all the same, or it would wait for a cycle that never ends.
    const std::vector<Case> cases = {
        { "every journal, none managed but a hidden one", std::nullopt, std::nullopt },
        { "a journal outside the managed set", QStringLiteral("UNKNOWN"), std::nullopt },
        { "a hidden journal named", QStringLiteral("HIDDEN"), std::nullopt },
        { "a placeholder named", QStringLiteral("PLACEHOLDER"), std::nullopt },
        { "a journal already at its target", QStringLiteral("PLACEHOLDER"), QStringLiteral("4") },
    };
    addJournal({ .syncID = "HIDDEN", .hidden = true });
    addJournal({ .syncID = "PLACEHOLDER", .cursor = QStringLiteral("4"), .placeholder = true });
    puller->start();
    settle();
    ASSERT_EQ(puller->managedJournalIDs(), QSet<QString>({ "PLACEHOLDER" }));
    for (const Case& c : cases) {
        // The start has reported too, so each case is measured by the difference. Exactly one more
        // is expected: none would leave the cycle open, and two would end it twice.
        const int before = reportCount();
        puller->pullEntries(c.journalID, c.target);
        settle();
        EXPECT_EQ(reportCount(), before + 1) << c.name;
        EXPECT_TRUE(reportedErrors().isEmpty()) << c.name;
    }
    EXPECT_EQ(server.requestCount(), 0) << "nothing was pulled";
}

TEST_F(QMSyncFeedPullerTest, a_request_that_finds_a_pull_running_leaves_the_report_to_that_pull)
{
    addJournal({ .syncID = "J1" });
    // Held before the start, so the pull is certain to be running when the second request for J1
    // is made.
    holdRequestsOf("J1");
    puller->start();
    // The start's pull of J1 is queued and cannot end before the gate opens.
    puller->workQueue().waitUntilAllOperationsAreFinished();

    puller->pullEntries(QStringLiteral("J1"), std::nullopt);
    puller->workQueue().waitUntilAllOperationsAreFinished();
    // The second request queued nothing, but it may not report the end of the cycle while the pull
    // it found is still at work.
    EXPECT_EQ(reportCount(), 0) << "the running pull has not ended";

    releaseGate();
    settle();
    EXPECT_EQ(reportCount(), 1) << "one report, from the pull that drained the queue";
    EXPECT_EQ(feedRequests("J1", false).size(), 1);
}

TEST(QMSyncChangedJournalIDs, lists_inserted_then_updated_journals_and_tombstones_with_a_sync_identifier)
{
    QMTestStore store;
    QMJournal* updated = QMJournal::insertInManagedObjectContext(&store.mainContext());
    updated->setSyncJournalID(QStringLiteral("UPDATED"));
    // Saved before the observer is added, so this journal counts as updated in the next save and
    // the first save is not in `seen`.
    QMTestStore::save(store.mainContext());

    QList<QStringList> seen;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, &store.mainContext(), {},
        [&](const platform::Notification& notification) { seen.append(QMSyncChangedJournalIDs(notification)); });

    updated->setName(QStringLiteral("renamed"));
    QMJournal* inserted = QMJournal::insertInManagedObjectContext(&store.mainContext());
    inserted->setSyncJournalID(QStringLiteral("INSERTED"));
    QMJournal::insertInManagedObjectContext(&store.mainContext()); // no sync identifier
    QMJournalTombstone* tombstone = QMJournalTombstone::insertInManagedObjectContext(&store.mainContext());
    tombstone->setSyncJournalID(QStringLiteral("TOMBSTONE"));
    QMTestStore::save(store.mainContext());

    ASSERT_EQ(seen.size(), 1);
    // The two insertions come first, but their order to each other is not fixed, so just this part
    // is sorted. The journal without an identifier is left out, which the exact rest of the list
    // confirms.
    QStringList insertedPart = seen.first().mid(0, 2);
    insertedPart.sort();
    EXPECT_EQ(insertedPart, QStringList({ "INSERTED", "TOMBSTONE" }));
    EXPECT_EQ(seen.first().mid(2), QStringList({ "UPDATED" }));

    // A notification without changed objects gives an empty list.
    EXPECT_TRUE(QMSyncChangedJournalIDs(
        platform::Notification { platform::ManagedObjectContextDidSaveNotification, nullptr,
            {} }).isEmpty());
}

TEST_F(QMSyncFeedPullerTest, a_stop_ends_after_the_finished_pulls_end_of_pull_step_which_then_does_nothing)
{
    addJournal({ .syncID = "J1", .trashedSynced = false });
    {
        std::lock_guard lock(mutex);
        // Lets the ordinary feed pass and stops the trash-only one, whose success would record a
        // date. Set before the journal is held, so no request meets the gate half configured.
        gateOnlyTrashed = true;
    }
    holdRequestsOf("J1");
    std::atomic<int> pullerSaves = 0;
    // Saves count only from just before the stop; those the puller made while running are allowed.
    std::atomic<bool> countSaves = false;
    platform::ObserverToken saves = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, &puller->context(), {}, [&](const platform::Notification&) {
            if (countSaves)
                ++pullerSaves;
        });
    puller->start();
    const auto trashedPullAsked = [&] { return feedRequests("J1", true).size() == 1; };
    ASSERT_TRUE(testsupport::waitUntil(trashedPullAsked));
    const int reportsBefore = reportCount();

    // The trashed pull succeeds while the puller's context is busy: its
    // end-of-pull step waits behind the busy block.
    std::promise<void> contextFree;
    std::shared_future<void> contextFreed = contextFree.get_future().share();
    // Occupies the puller's context until contextFree is set. It must be queued before the gate
    // opens, or the end-of-pull step could run ahead of it and the test would miss the overlap it
    // is about.
    puller->context().perform([contextFreed] { contextFreed.wait(); });
    releaseGate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reportCount() > reportsBefore; }))
        << "the trashed pull never ended";

    countSaves = true;
    std::atomic<bool> stopped = false;
    // Stops from a thread of its own, because the call may itself wait for the busy context. On
    // the test's thread that would block the line that frees the context.
    std::thread stopper([&] { puller->stop([&stopped] { stopped = true; }); });
    // The status changes as soon as the stop begins, while its completion has to wait for the step
    // still queued on the context.
    EXPECT_TRUE(testsupport::waitUntil([&] { return puller->status() == QMSyncFeedPullerStatus::suspended; }));
    EXPECT_FALSE(stopped.load()) << "the stop ended while the pull's end-of-pull step still waited";
    contextFree.set_value();
    stopper.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stopped.load(); })) << "the stop never ended";

    settle();
    // The trash-only pull did succeed, but its end-of-pull step ran after the stop and must leave
    // the store alone. The next start can then read the trashed entries again.
    EXPECT_FALSE(trashedSyncRecorded("J1")) << "the stopped puller recorded the trashed-entries sync";
    EXPECT_EQ(pullerSaves.load(), 0) << "the puller saved after its stop";
    EXPECT_EQ(puller->status(), QMSyncFeedPullerStatus::suspended);
}

TEST_F(QMSyncFeedPullerTest, a_stop_during_a_pull_ends_once_the_pull_is_over_and_no_later_page_is_delivered)
{
    addJournal({ .syncID = "J1" });
    holdRequestsOf("J1");
    puller->start();
    // The request is recorded before it waits at the gate, so from here on the pull is running and
    // cannot get its answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !feedRequests("J1", false).isEmpty(); }));
    ASSERT_EQ(feedRequests("J1", false).size(), 1);

    std::atomic<bool> stopped = false;
    // The gate is still closed, so the stop can complete only by cancelling the pull, not by
    // waiting for its reply.
    puller->stop([&stopped] { stopped = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return stopped.load(); }))
        << "a stop waits for the pull's end, not for the server";
    EXPECT_EQ(puller->requestQueue().operationCount(), 0) << "the pull had ended when the stop did";

    // The server now sends its entry after all. The pull is already over, so this late page must
    // not reach the delegate.
    releaseGate();
    settle();
    EXPECT_TRUE(delegate->pagedJournals().isEmpty()) << "a page reached the delegate after the stop";
    EXPECT_TRUE(reportedErrors().isEmpty()) << "a cancelled pull reports nothing";
}
