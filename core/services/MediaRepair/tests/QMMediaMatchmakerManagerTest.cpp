// Which repair the matchmaker manager runs, how it paces passes, and the
// server phase's status.

#include "core/services/MediaRepair/QMMediaMatchmakerManager.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using ManagerCheckStatus = QMPrefs::DeletedMediaFulfillmentsCheckStatus;

namespace {

// Reports a fixed authorization status while canAccess stays true even for Denied. The Limited and
// Denied rows of the phase test can therefore differ from the Authorized one only through
// authorizationStatus.
class ManagerFixedAccess : public PhotoLibraryAccessChecker {
public:
    explicit ManagerFixedAccess(platform::PhotoAuthorizationStatus status)
        : m_status(status)
    {
    }
    bool canAccess() const override { return true; }
    platform::PhotoAuthorizationStatus authorizationStatus() const override { return m_status; }

private:
    platform::PhotoAuthorizationStatus m_status;
};

// Shared setup for the manager tests: a store, net services that start signed out, captured
// analytics events, and preferences put back afterwards. Managers made here hold callbacks that
// point into the fixture, so a test declares the fixture first and the manager after it; the
// manager is then destroyed before the state it reads.
struct ManagerFixture {
    QMTestStore store;
    // Built from the store's coordinator, so it must stay declared after store. The loopback URL
    // keeps any real request on this machine; the tests supply their own server callbacks instead.
    std::shared_ptr<QMBaseNetServices> services
        = QMBaseNetServices::create(store.coordinator(), QUrl(QStringLiteral("https://127.0.0.1:1")));
    QMPrefs* prefs = nullptr;
    QString savedStatus;
    bool savedReporting = false;
    std::mutex mutex;
    QList<QMPathlogEvent> events;
    // Its callback writes to mutex and events. Being declared after them, it is destroyed before
    // them.
    QMAnalyticsSubscription subscription;
    // Low-data mode holds back passes, never the decision.
    std::atomic<bool> lowData { false };

    ManagerFixture()
    {
        prefs = QMPrefs::sharedPrefs();
        // The shared preferences outlive a fixture: the first one to find none creates them, and
        // later fixtures reuse the same object. That is why the constructor saves values and the
        // destructor writes them back.
        if (!prefs) {
            auto created = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.matchmaker"), QStringLiteral("QM"));
            EXPECT_TRUE(created.ok());
            QMPrefs::setSharedPrefs(*created);
            prefs = QMPrefs::sharedPrefs();
        }
        // Saved as the raw string, not the enum, so that a value the enum has no name for is
        // restored unchanged.
        savedStatus = prefs->_deletedMediaFulfillmentsCheckStatus();
        savedReporting = prefs->reportUsageMetrics();
        prefs->setReportUsageMetrics(true);
        subscription = QMAnalyticsEventPublisher::shared()->subscribe([this](const QMPathlogEvent& event) {
            // Events can arrive while a test thread is reading the list, so appending and reading
            // take the same lock.
            const std::lock_guard lock(mutex);
            events.append(event);
        });
    }
    ~ManagerFixture()
    {
        prefs->set_deletedMediaFulfillmentsCheckStatus(savedStatus);
        prefs->setReportUsageMetrics(savedReporting);
    }
    // Copies the names out under the lock, so a caller can search the result while more events
    // arrive. The mutex is not recursive: a test that already holds it must read events directly
    // instead of calling this.
    QStringList eventNames()
    {
        const std::lock_guard lock(mutex);
        QStringList names;
        for (const QMPathlogEvent& event : events)
            names.append(event.name);
        return names;
    }
    // Builds a manager without starting it. Tests that need a phase decision call start()
    // themselves, and the others drive passes directly with pollNow(). Sign-in and status should
    // be set up before either call.
    std::unique_ptr<QMMediaMatchmakerManager> manager(QMMediaMatchmakerManager::ServerPhase server = {},
        platform::PhotoAuthorizationStatus access = platform::PhotoAuthorizationStatus::Authorized)
    {
        QMMediaMatchmakerManager::Dependencies dependencies;
        dependencies.server = std::move(server);
        // Asked for through a callback, which hands out a shared pointer to the fixture's own
        // services; a later signIn() on them is therefore visible to the manager.
        dependencies.netServices = [this] { return services; };
        dependencies.isLowDataMode = [this] { return lowData.load(); };
        // An empty folder: local passes find nothing.
        dependencies.local.library = platform::PhotoLibrary(
            QStringLiteral("/nonexistent-library"), QStringLiteral("/nonexistent-library/index.json"));
        return std::make_unique<QMMediaMatchmakerManager>(
            store.coordinator(), std::make_shared<ManagerFixedAccess>(access), std::move(dependencies));
    }
    void signIn()
    {
        services->setAuthToken(QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("T"), std::nullopt });
    }
};

} // namespace

// Signed in with any status but "complete" gives the server phase. Signed out, or signed in with
// "complete", gives the local phase, and that one also needs Authorized access: Limited and Denied
// leave both phases off.
TEST(QMMediaMatchmakerManager, the_phase_follows_sign_in_status_and_photo_access)
{
    const struct {
        const char* name;
        bool signedIn;
        const char* status;
        platform::PhotoAuthorizationStatus access;
        bool server;
        bool local;
    } cases[] = {
        { "signed in, ready", true, "ready", platform::PhotoAuthorizationStatus::Authorized, true, false },
        { "signed in, list fetched", true, "initialFullfillmentsListFetched",
            platform::PhotoAuthorizationStatus::Authorized, true, false },
        { "signed in, unknown status reads as ready", true, "Complete", platform::PhotoAuthorizationStatus::Authorized,
            true, false },
        { "signed in, complete", true, "complete", platform::PhotoAuthorizationStatus::Authorized, false, true },
        { "signed out", false, "ready", platform::PhotoAuthorizationStatus::Authorized, false, true },
        { "signed out, limited access", false, "ready", platform::PhotoAuthorizationStatus::Limited, false, false },
        { "signed out, denied", false, "ready", platform::PhotoAuthorizationStatus::Denied, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row starts signed out again and restores the stored status before
        // the next row sets its own.
        ManagerFixture f;
        f.lowData = true;
        if (c.signedIn)
            f.signIn();
        // The raw setter is needed for the "Complete" row, whose capital C matches no known status
        // and so must read as ready, not as complete.
        f.prefs->set_deletedMediaFulfillmentsCheckStatus(QString::fromLatin1(c.status));
        // Set before start(), so that the decision is made within start() and the two checks below
        // can read it without waiting.
        f.services->setNetServicesStartupCompletedAfterLaunch(true);
        auto manager = f.manager({}, c.access);
        manager->start();
        EXPECT_EQ(manager->isServerMatchmakingActive(), c.server);
        EXPECT_EQ(manager->isLocalMatchmakingActive(), c.local);
        manager->stop();
    }
}

// Leaves the startup flag unset, so start() only marks the manager as started. The decision comes
// with the notification; as the fixture is signed out with Authorized access, it must be the local
// phase.
TEST(QMMediaMatchmakerManager, nothing_is_decided_before_the_net_services_started)
{
    ManagerFixture f;
    f.lowData = true;
    auto manager = f.manager();
    manager->start();
    EXPECT_TRUE(manager->isStarted());
    EXPECT_FALSE(manager->isLocalMatchmakingActive());
    EXPECT_FALSE(manager->isServerMatchmakingActive());
    // Posted after start(), since the manager has to be listening by then. The result is waited
    // for because it need not be there when post() returns.
    platform::NotificationCenter::defaultCenter().post(QMNetServicesStartIfSignedInFinished);
    EXPECT_TRUE(testsupport::waitUntil([&] { return manager->isLocalMatchmakingActive(); }));
    manager->stop();
}

// A 404 from the list request means "not yet": the status stays ready, so the next poll asks
// again. Here the first call gets the 404 and the second returns 3, which moves the status on and
// gives one fetched event and no error event.
TEST(QMMediaMatchmakerManager, a_list_not_ready_keeps_the_status_and_is_not_reported)
{
    ManagerFixture f;
    f.signIn();
    f.prefs->setDeletedMediaFulfillmentsCheckStatus(ManagerCheckStatus::ready);
    std::atomic<int> calls { 0 };
    QMMediaMatchmakerManager::ServerPhase server;
    server.fetchPossibleFulfillments
        = [&calls](const std::shared_ptr<QMWebClient>&, platform::ManagedObjectContext&) -> QMResult<qint64> {
        // The server is still making its list the first time.
        if (calls++ == 0)
            return QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(404), QStringLiteral("Not Found"));
        return qint64(3);
    };
    // A poll of the loop below may still be queued when the list arrives and
    // start a batch pass; a batch that fails leaves the status as the list
    // left it, so such a pass does not hide what this test reads.
    server.processBatch = [](const std::shared_ptr<QMWebClient>&, const QString&,
                              const std::shared_ptr<platform::ManagedObjectContext>&,
                              int) -> QMResult<QList<QMMediaMatchmakerManager::ServerOutcome>> {
        return QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(503), QStringLiteral("Service Unavailable"));
    };
    auto manager = f.manager(server);

    manager->pollNow();
    // Shows that the first fetch has begun, not that its pass has ended, which is why the second
    // poll below has to be repeated.
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }));
    // A poll that comes while the first pass is still ending is dropped (at
    // most one pass runs), as a repeater's would be; the next one gets
    // through once it has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (calls < 2)
            manager->pollNow();
        return calls == 2;
    }));
    // The fetch callback returns before the manager stores the new status, so calls reaching 2 is
    // not enough to read it at once.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return f.prefs->deletedMediaFulfillmentsCheckStatus() == ManagerCheckStatus::initialFullfillmentsListFetched;
    }));
    // Taken once, without waiting, so the fetched event must already have been published when the
    // status changes.
    const QStringList names = f.eventNames();
    EXPECT_EQ(names.count(QStringLiteral("possible_deleted_media_fulfillments_list_fetched_from_server")), 1);
    EXPECT_FALSE(names.contains(QStringLiteral("error_in_media_matchmaking_process")));
}

// The counterpart of the 404 case: a 500 leaves the status at ready too, but gives an error event
// naming the step that failed.
TEST(QMMediaMatchmakerManager, another_list_failure_is_reported_and_keeps_the_status)
{
    ManagerFixture f;
    f.signIn();
    f.prefs->setDeletedMediaFulfillmentsCheckStatus(ManagerCheckStatus::ready);
    std::atomic<int> calls { 0 };
    QMMediaMatchmakerManager::ServerPhase server;
    server.fetchPossibleFulfillments
        = [&calls](const std::shared_ptr<QMWebClient>&, platform::ManagedObjectContext&) -> QMResult<qint64> {
        ++calls;
        return QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(500), QStringLiteral("Server Error"));
    };
    auto manager = f.manager(server);
    manager->pollNow();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return f.eventNames().contains(QStringLiteral("error_in_media_matchmaking_process")); }));
    EXPECT_EQ(f.prefs->deletedMediaFulfillmentsCheckStatus(), ManagerCheckStatus::ready);
    // Held for the whole loop because the events are read in place for their properties. Calling
    // eventNames() from here would deadlock.
    const std::lock_guard lock(f.mutex);
    for (const QMPathlogEvent& event : f.events)
        if (event.name == QStringLiteral("error_in_media_matchmaking_process")) {
            // An assertion that ends the test, because the next lines dereference the optional.
            ASSERT_TRUE(event.properties.has_value());
            EXPECT_EQ(event.properties->value(QStringLiteral("process")),
                QStringLiteral("creating_possible_deleted_media_fulfillment_list"));
            // The error's domain and code joined by " - ", so code 500 gives "QMWebErrorDomain -
            // 500".
            EXPECT_EQ(
                event.properties->value(QStringLiteral("domain_and_code")), QStringLiteral("QMWebErrorDomain - 500"));
        }
}

// Holds the first batch at a gate so that further calls surely arrive while a pass is running,
// then opens the gate and polls until another batch starts.
TEST(QMMediaMatchmakerManager, two_quick_polls_start_one_pass)
{
    ManagerFixture f;
    f.signIn();
    f.prefs->setDeletedMediaFulfillmentsCheckStatus(ManagerCheckStatus::initialFullfillmentsListFetched);
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> batches { 0 };
    QMMediaMatchmakerManager::ServerPhase server;
    server.processBatch = [&](const std::shared_ptr<QMWebClient>&, const QString&,
                              const std::shared_ptr<platform::ManagedObjectContext>&,
                              int size) -> QMResult<QList<QMMediaMatchmakerManager::ServerOutcome>> {
        EXPECT_EQ(size, 5);
        // Counted before the wait, so the test can see that the batch is running while it is still
        // blocked.
        ++batches;
        std::unique_lock lock(gate);
        // The predicate lets a batch through when the gate was opened before it got here. As open
        // stays true, later batches do not block.
        opened.wait(lock, [&] { return open; });
        return QList<QMMediaMatchmakerManager::ServerOutcome> { QMMediaMatchmakerManager::ServerOutcome::success };
    };
    auto manager = f.manager(server);

    manager->pollNow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return batches == 1; }));
    // The second poll arrives while the first pass runs: dropped, not queued.
    manager->pollNow();
    manager->localTick();
    {
        // Changing open under the gate's mutex keeps the wakeup from falling between the batch's
        // check of the predicate and its wait.
        const std::lock_guard lock(gate);
        open = true;
    }
    opened.notify_all();
    // A poll after the pass ended runs the next batch.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Polled again on each try, since a poll is dropped until the first pass has fully ended.
        // Several may get through, hence at least 2 and not exactly 2.
        manager->pollNow();
        return batches >= 2;
    }));
    // A batch that returned an outcome does not finish the list, so the status must not move to
    // complete.
    EXPECT_EQ(f.prefs->deletedMediaFulfillmentsCheckStatus(), ManagerCheckStatus::initialFullfillmentsListFetched);
}

// An empty list of outcomes means that no matches are left. The status becomes complete, and the
// manager switches to the local phase although the user is still signed in.
TEST(QMMediaMatchmakerManager, an_exhausted_server_list_completes_the_phase_and_turns_local)
{
    ManagerFixture f;
    f.signIn();
    f.services->setNetServicesStartupCompletedAfterLaunch(true);
    f.prefs->setDeletedMediaFulfillmentsCheckStatus(ManagerCheckStatus::initialFullfillmentsListFetched);
    QMMediaMatchmakerManager::ServerPhase server;
    server.processBatch = [&f](const std::shared_ptr<QMWebClient>&, const QString& folder,
                              const std::shared_ptr<platform::ManagedObjectContext>&,
                              int) -> QMResult<QList<QMMediaMatchmakerManager::ServerOutcome>> {
        EXPECT_TRUE(folder.endsWith(QStringLiteral("serverMatchmakerFiles")));
        // The local phase that follows stays installed without ticking.
        f.lowData = true;
        return QList<QMMediaMatchmakerManager::ServerOutcome>();
    };
    auto manager = f.manager(server);
    manager->start();
    ASSERT_TRUE(manager->isServerMatchmakingActive());
    // Posted instead of calling pollNow(), which also covers the observer of an active server
    // phase; it works only after start().
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("QMNetServicesPollNowNotification"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return manager->isLocalMatchmakingActive(); }));
    EXPECT_EQ(f.prefs->deletedMediaFulfillmentsCheckStatus(), ManagerCheckStatus::complete);
    EXPECT_FALSE(manager->isServerMatchmakingActive());
    manager->stop();
}

// One temporaryError is enough to suspend the phase, even next to a success in the same batch.
// Unlike an exhausted list, it does not turn the manager local: both phases end up off, and the
// kept status still asks for the server phase at a later decision.
TEST(QMMediaMatchmakerManager, a_temporary_error_suspends_the_server_phase)
{
    ManagerFixture f;
    f.signIn();
    f.services->setNetServicesStartupCompletedAfterLaunch(true);
    f.prefs->setDeletedMediaFulfillmentsCheckStatus(ManagerCheckStatus::initialFullfillmentsListFetched);
    QMMediaMatchmakerManager::ServerPhase server;
    server.processBatch = [](const std::shared_ptr<QMWebClient>&, const QString&,
                              const std::shared_ptr<platform::ManagedObjectContext>&,
                              int) -> QMResult<QList<QMMediaMatchmakerManager::ServerOutcome>> {
        return QList<QMMediaMatchmakerManager::ServerOutcome> { QMMediaMatchmakerManager::ServerOutcome::success,
            QMMediaMatchmakerManager::ServerOutcome::temporaryError };
    };
    auto manager = f.manager(server);
    manager->start();
    ASSERT_TRUE(manager->isServerMatchmakingActive());
    manager->pollNow();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !manager->isServerMatchmakingActive(); }));
    EXPECT_FALSE(manager->isLocalMatchmakingActive());
    EXPECT_EQ(f.prefs->deletedMediaFulfillmentsCheckStatus(), ManagerCheckStatus::initialFullfillmentsListFetched);
}

// Resetting has two effects, both checked: the status goes from complete back to ready, and the
// stored match is deleted.
TEST(QMMediaMatchmakerManager, reset_forgets_the_stored_matches)
{
    ManagerFixture f;
    f.prefs->setDeletedMediaFulfillmentsCheckStatus(ManagerCheckStatus::complete);
    QMPossibleDeletedMediaFulfillmentMatch::insertInManagedObjectContext(&f.store.mainContext());
    // Saved so that the match reaches the store, where the manager's own context can find it.
    QMTestStore::save(f.store.mainContext());
    auto manager = f.manager();
    ASSERT_TRUE(manager->resetServerMatchmaking().ok());
    EXPECT_EQ(f.prefs->deletedMediaFulfillmentsCheckStatus(), ManagerCheckStatus::ready);
    // Starts at 1, and a failed count also gives 1, so neither an error nor a block that did not
    // run can pass for an empty store.
    quint64 left = 1;
    // The context is used from inside its own block. The call waits for the block to finish, so
    // capturing left by reference is sound.
    manager->context().performAndWait([&] {
        left = manager->context()
                   .countForFetchRequest(QMPossibleDeletedMediaFulfillmentMatch::fetchRequest())
                   .valueOr(1);
    });
    EXPECT_EQ(left, 0u);
}

// Upper bounds belong to their range: 10 is still "1 - 10" and 11 starts "11 - 25". A negative
// count or time falls through to the last, open-ended range.
TEST(QMMediaMatchmakerManager, count_and_time_ranges)
{
    const struct {
        qint64 count;
        const char* range;
    } counts[] = { { 0, "0" }, { 1, "1 - 10" }, { 10, "1 - 10" }, { 11, "11 - 25" }, { 1000, "501 - 1,000" },
        { 1001, "1,001 - 2,000" }, { 20000, "10,001 - 20,000" }, { 20001, "20,001 +" }, { -1, "20,001 +" } };
    for (const auto& c : counts)
        EXPECT_EQ(QMEventTrackingManager::countRange(c.count), QString::fromLatin1(c.range)) << c.count;
    // Part of a second past the bound does not count: 86400.5 is still one day, 86401 is not. A
    // week is 7 x 86400 = 604800 seconds, so 604801 lands in the month range.
    const struct {
        double seconds;
        const char* range;
    } times[] = { { 0, "one_day_or_less" }, { 86400.5, "one_day_or_less" }, { 86401, "one_week_or_less" },
        { 604801, "one_month_or_less" }, { 2628001, "greater_than_one_month" }, { -1, "greater_than_one_month" } };
    for (const auto& t : times)
        EXPECT_EQ(QMEventTrackingManager::timeRange(t.seconds), QString::fromLatin1(t.range)) << t.seconds;
}
