// The base net services: token validation, launch starts, shared journal cleanup, sign-in token
// saving and token change notices.
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/entities/Journals/QMJournal.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/CallRecorder.h"

#include <gtest/gtest.h>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace base_net_services_test {

// The services under test reach the keychain under this name through keychainServiceName(), and
// the tests read and write it directly. Both sides have to use the same name, or a saved token
// would not be found.
const QString kService = QStringLiteral("Quillmark Net Services Test");
// The user ID "42" is also the id in the accepted replies and the store user of the matching rows,
// and "tok" is what RecordingService writes into its "start a tok" lines. Changing either means
// changing those expectations too.
const QMWebAuthToken kToken { QStringLiteral("42"), QStringLiteral("tok"), QStringLiteral("ada@example.com") };

using net_services_test_support::drainUntil;

class Lines : public testsupport::CallRecorder<QString> {
public:
    void append(const QString& line) { record(line); }
    QStringList lines() const { return calls(); }
    // Compares whole lines, not parts of them: "start a tok" is not counted for "start a".
    int count(const QString& line) const { return int(lines().count(line)); }
    // On any thread.
    int countAnywhere(const QString& name) const { return count(name) + count(name + " (off main)"); }
};

// Stands in for a real service: it logs the call and completes before returning, so the order of
// the log lines is the order in which the net services made the calls.
class RecordingService : public QMNetService, public std::enable_shared_from_this<RecordingService> {
public:
    RecordingService(QString name, Lines& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void start(const QMWebSession& session, Completion completion) override
    {
        // The token goes into the line so that a test can see which session the service was
        // started with. A session without a token logs "start a " with nothing after the space.
        m_log.append("start " + m_name + " " + (session.authToken ? session.authToken->token : QString()));
        completion();
    }
    void stop(Completion completion) override
    {
        m_log.append("stop " + m_name);
        completion();
    }
    void reset(Completion completion) override
    {
        m_log.append("reset " + m_name);
        completion();
    }
    QString description() const override { return m_name; }

protected:
    // Works only for an object already held by a shared_ptr, hence the make_shared in SetUp().
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    QString m_name;
    Lines& m_log;
};

// Replaces two hooks of the base class by counters, so a test can tell that a hook was reached and
// how often without the hook doing anything further.
class TestNetServices : public QMBaseNetServices {
public:
    using QMBaseNetServices::QMBaseNetServices;
    QString keychainServiceName() const override { return kService; }
    void startUnauthenticated() override { ++unauthenticatedStarts; }
    void handleServicesBeganAfterAutoSignIn() override { ++autoSignIns; }
    // Atomic, so a test can read the count on its own thread whichever thread ran the hook.
    std::atomic<int> unauthenticatedStarts { 0 };
    std::atomic<int> autoSignIns { 0 };
};

class QMBaseNetServicesTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        net_services_test_support::ensureSharedPrefs();
        // The preferences are shared by the whole process, so a pause set by an earlier test is
        // cleared before the services are made.
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        store = std::make_unique<QMTestStore>();
        services = QMBaseNetServices::create<TestNetServices>(store->coordinator(), server().baseURL());
        // "a" is registered before "b", and both after the services that the constructor registers
        // itself. The expected log lines depend on this order.
        services->registerService(std::make_shared<RecordingService>("a", log));
        services->registerService(std::make_shared<RecordingService>("b", log));
        // Only posts whose sender is this services object are recorded; a second instance made
        // inside a test does not add to the log.
        for (const QString& name : { QMNetServicesSignedInStateChanged, QMNetServicesStartIfSignedInFinished }) {
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, services.get(), {}, [this, name](const platform::Notification&) {
                    // The suffix marks a post made off the main thread. Comparing lines() with the
                    // bare names therefore also checks the thread, while countAnywhere() accepts
                    // either.
                    notifications.append(name + (platform::DispatchQueue::isMainThread() ? "" : " (off main)"));
                }));
        }
    }
    void TearDown() override
    {
        // Stopped services apply no reply that is still on the way.
        std::atomic<bool> stopped = false;
        services->stopServices([&] { stopped = true; });
        // The completion writes to a local by reference, so it is waited for before this function
        // goes on.
        EXPECT_TRUE(drainUntil([&] { return stopped.load(); }));
        // A key transfer may still be running after the stop; the services and the store it works
        // with are kept until it has ended.
        EXPECT_TRUE(drainUntil([&] { return !services->cryptoKeySyncer()->isTransferring(); }));
        // The observers were registered with the address of the services as sender, so they are
        // removed while that object still exists.
        observers.clear();
        services.reset();
        // Blocks already queued on the main queue run here, while the store is still there.
        platform::DispatchQueue::drainMainQueue();
        store.reset();
        SharedKeychainTest::TearDown();
    }
    // A new store, keychain, services and logs for the next case of a table.
    void fresh()
    {
        // gtest has run SetUp() once before the test body, so each case starts by taking the
        // previous set-up down. The order matters: the logs are cleared after TearDown(), whose
        // stop may add lines, and the new server exists before SetUp() asks for its URL. The last
        // case is taken down by gtest itself.
        TearDown();
        m_server = std::make_unique<QMFakeHTTPSServer>();
        log.clear();
        notifications.clear();
        SetUp();
    }

    // The client the validation will use trusts the fake server().
    void trust(const QMWebAuthToken& token)
    {
        // The client is looked up by server URL and token together. As fresh() brings a server
        // with a new port, this has to be called again after it, and with the same token that the
        // start will use.
        QMWebClient::clientForWebSession({ server().baseURL(), token })
            ->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    }
    // Counts by exact path, so requests that other services send to the same server do not disturb
    // the number.
    int accountRequests() const
    {
        int count = 0;
        for (const testsupport::QMFakeRequest& request : server().requests())
            count += request.path == "/api/users" ? 1 : 0;
        return count;
    }
    void recordServer(const QUrl& url)
    {
        store->mainContext().performAndWait([&] {
            // Saved at once, so that the services find the URL in the store when they read it
            // through a context of their own.
            QMSyncGlobals::globalsInContext(store->mainContext())->setServerURL(url);
            QMTestStore::save(store->mainContext());
        });
    }
    QUrl recordedServer()
    {
        QUrl url;
        auto context = store->newPrivateContext();
        context->performAndWait([&] { url = QMSyncGlobals::globalsInContext(*context)->serverURL(); });
        return url;
    }
    // Runs `begin` with a completion and waits for it and the main queue.
    std::optional<QMError> run(const std::function<void(QMBaseNetServices::Completion)>& begin)
    {
        std::atomic<bool> done = false;
        std::optional<QMError> result;
        begin([&](std::optional<QMError> error) {
            // The result is stored before the flag is set, because the waiting side reads it as
            // soon as it sees the flag, and the completion may run on another thread.
            result = std::move(error);
            done = true;
        });
        // A completion that never came would leave an empty result, which reads just like success.
        // This expectation tells the two apart.
        EXPECT_TRUE(drainUntil([&] { return done.load(); }));
        return result;
    }

    QMFakeHTTPSServer& server() const { return *m_server; }

    std::unique_ptr<QMTestStore> store;
    // A new server (and port) for each case: a request the last case's
    // services still had on the way never reaches the next case's server.
    std::unique_ptr<QMFakeHTTPSServer> m_server = std::make_unique<QMFakeHTTPSServer>();
    // Declared before `services`, so it is destroyed after them: the recording services keep a
    // reference to it.
    Lines log;
    Lines notifications;
    std::vector<platform::ObserverToken> observers;
    std::shared_ptr<TestNetServices> services;
};

// What makes a token invalid is the exact reply: 401 or 403 with the body "Token is invalid" gives
// credentialsProblem. One full stop more, and the same status comes back as a plain web error with
// code 401. A 500 or a dropped connection says nothing about the token, so the start goes on. A
// store of another user or server is refused before anything is sent.
TEST_F(QMBaseNetServicesTest, token_validation_table)
{
    struct Case {
        const char* name;
        std::optional<QMFakeReply> reply; // none: no request may be sent
        // None leaves the store without a signed-in user, which is the case where any user ID is
        // accepted.
        std::optional<QString> storeUser;
        std::optional<QUrl> recordedServer;
        QString errorDomain; // empty: no error
        int errorCode = 0;
        bool started = false;
    };
    // A host other than the fake server's, so the start has to fail although user and token fit
    // the store.
    const QUrl elsewhere(QStringLiteral("https://sync.elsewhere.example"));
    const std::vector<Case> cases = {
        { "accepted", QMFakeReply::json(200, R"({"id":"42"})"), "42", {}, {}, 0, true },
        { "store without user accepts any user", QMFakeReply::json(200, R"({"id":"42"})"), {}, {}, {}, 0, true },
        { "401 invalid token", QMFakeReply::bytes(401, "Token is invalid", "text/plain"), "42", {}, QMSyncErrorDomain,
            int(QMSyncError::credentialsProblem), false },
        { "403 invalid token", QMFakeReply::bytes(403, "Token is invalid", "text/plain"), "42", {}, QMSyncErrorDomain,
            int(QMSyncError::credentialsProblem), false },
        { "401 with another body", QMFakeReply::bytes(401, "Token is invalid.", "text/plain"), "42", {},
            QMWebErrorDomain, 401, false },
        { "403 with another body", QMFakeReply::bytes(403, "Forbidden", "text/plain"), "42", {}, QMWebErrorDomain, 403,
            false },
        { "server failure keeps the token", QMFakeReply::bytes(500, "oops", "text/plain"), "42", {}, {}, 0, true },
        { "dropped connection keeps the token", QMFakeReply::dropped(), "42", {}, {}, 0, true },
        { "store of another user", std::nullopt, "7", {}, QMNetServicesErrorDomain, QMNetServicesErrorUserMismatch,
            false },
        { "store of another server, same user", std::nullopt, "42", elsewhere, QMNetServicesErrorDomain,
            QMNetServicesErrorHostMismatch, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.storeUser)
            crypto_test::signIn(*store, *c.storeUser);
        if (c.recordedServer)
            recordServer(*c.recordedServer);
        if (c.reply)
            server().enqueue(*c.reply);
        trust(kToken);

        const std::optional<QMError> error
            = run([&](QMBaseNetServices::Completion done) { services->start(kToken, done); });

        // A started session also fetches the account once more: the user
        // refresher's first poll, sent at its own pace.
        const int expectedRequests = !c.reply ? 0 : c.started ? 2 : 1;
        // The poll may come after the completion, so two requests have to be waited for. With one
        // or none expected, the validation is already over when run() returns. For example,
        // "accepted" expects 2, "403 with another body" 1 and "store of another user" 0.
        if (expectedRequests == 2) {
            EXPECT_TRUE(drainUntil([&] { return accountRequests() >= 2; }));
        }
        EXPECT_EQ(accountRequests(), expectedRequests);
        if (c.errorDomain.isEmpty()) {
            EXPECT_FALSE(error) << error->description().toStdString();
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), c.errorDomain);
            EXPECT_EQ(error->code(), c.errorCode);
        }
        EXPECT_EQ(services->signedIn(), c.started);
        EXPECT_EQ(log.count("start a tok"), c.started ? 1 : 0);
        if (c.started) {
            // A start first stops the registered services and only then starts them, both times in
            // the order of registration.
            EXPECT_EQ(log.lines(), (QStringList { "stop a", "stop b", "start a tok", "start b tok" }));
            // A successful start ties the store to its server, also when the server could not
            // confirm the token, as in the 500 and dropped rows.
            EXPECT_EQ(QMBaseNetServices::normalizedHost(recordedServer()), server().baseURL().host());
        }
        // Separates two kinds of failure: a token refused by the server leads to an
        // unauthenticated start and an account error, while a store that does not fit (an error
        // without a reply) must not cause that start.
        const bool rejectedByServer = c.reply && !c.errorDomain.isEmpty();
        EXPECT_EQ(services->unauthenticatedStarts.load(), rejectedByServer ? 1 : 0);
        if (rejectedByServer) {
            const std::optional<QMError> account = services->status().accountError();
            ASSERT_TRUE(account);
            EXPECT_EQ(account->code(), c.errorCode);
        }
    }
}

// A launch signs in only if the store has a user and the keychain has a token. The error names
// what is lacking: notSignedIn without a user, even if a token is there, and credentialsProblem
// for a user whose token is absent or refused.
TEST_F(QMBaseNetServicesTest, launch_start_table)
{
    struct Case {
        const char* name;
        bool user;
        bool savedToken;
        std::optional<QMFakeReply> reply;
        std::optional<int> syncError;
        // Posts of QMNetServicesSignedInStateChanged over the whole launch: 0 for a user without a
        // token, up to 3 for a token that is rejected.
        int signedInChanges;
        // Also the expected signedIn() at the end, and what decides between one and two account
        // requests below.
        bool autoSignIn;
    };
    const std::vector<Case> cases = {
        { "empty store and keychain", false, false, {}, int(QMSyncError::notSignedIn), 1, false },
        { "token without user stays unused", false, true, {}, int(QMSyncError::notSignedIn), 1, false },
        { "user without token", true, false, {}, int(QMSyncError::credentialsProblem), 0, false },
        { "user and token, accepted", true, true, QMFakeReply::json(200, R"({"id":"42"})"), {}, 2, true },
        { "user and token, server unreachable", true, true, QMFakeReply::dropped(), {}, 2, true },
        { "user and token, rejected", true, true, QMFakeReply::bytes(401, "Token is invalid", "text/plain"),
            int(QMSyncError::credentialsProblem), 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.user)
            crypto_test::signIn(*store, kToken.userID);
        if (c.savedToken) {
            ASSERT_TRUE(QMWebAuthTokenKeychain::save(kToken, kService, QMBaseNetServices::keychainAccessGroup()));
        }
        if (c.reply)
            server().enqueue(*c.reply);
        trust(kToken);

        const std::optional<QMError> error
            = run([&](QMBaseNetServices::Completion done) { services->startIfSignedIn(done); });
        // Some posts follow the completion, the token observer's arrive on
        // the main queue.
        EXPECT_TRUE(drainUntil([&] {
            // Waiting for "at least" lets the late posts arrive; the exact counts are compared
            // further down, where a surplus post that has arrived fails the test.
            return notifications.countAnywhere(QMNetServicesStartIfSignedInFinished) >= 1
                && notifications.countAnywhere(QMNetServicesSignedInStateChanged) >= c.signedInChanges;
        }));

        if (c.syncError) {
            ASSERT_TRUE(error);
            EXPECT_TRUE(QMSyncErrorIs(*error, QMSyncError(*c.syncError))) << error->description().toStdString();
            const std::optional<QMError> account = services->status().accountError();
            ASSERT_TRUE(account);
            EXPECT_EQ(account->code(), *c.syncError);
        } else {
            EXPECT_FALSE(error);
        }
        // A started session also fetches the account once more: the user
        // refresher's first poll, sent at its own pace.
        const int expectedRequests = !c.reply ? 0 : c.autoSignIn ? 2 : 1;
        if (expectedRequests == 2) {
            EXPECT_TRUE(drainUntil([&] { return accountRequests() >= 2; }));
        }
        EXPECT_EQ(accountRequests(), expectedRequests);
        // Launch counts as completed whatever its outcome, so this holds for the rows that end in
        // an error too.
        EXPECT_TRUE(services->netServicesStartupCompletedAfterLaunch());
        EXPECT_EQ(notifications.countAnywhere(QMNetServicesStartIfSignedInFinished), 1);
        EXPECT_EQ(notifications.countAnywhere(QMNetServicesSignedInStateChanged), c.signedInChanges);
        EXPECT_EQ(services->autoSignIns.load(), c.autoSignIn ? 1 : 0);
        EXPECT_EQ(services->signedIn(), c.autoSignIn);
        // Only the row "token without user stays unused" gets here. The launch must neither use
        // that token nor delete it.
        if (!c.user && c.savedToken) {
            const auto kept = QMWebAuthTokenKeychain::savedToken(kService, QMBaseNetServices::keychainAccessGroup());
            ASSERT_TRUE(kept);
            EXPECT_EQ(*kept, kToken) << "a token without a user stays in the keychain";
        }
    }
}

TEST_F(QMBaseNetServicesTest, a_launch_without_a_signed_in_user_removes_the_shared_journals_left_behind)
{
    struct Case {
        const char* name;
        bool user;
        QStringList journalsLeft;
    };
    // The names are in alphabetical order, as the list read back is sorted before the comparison.
    const Case cases[] = {
        { "nobody signed in", false, { "Mine" } },
        { "a user signed in", true, { "Family", "Mine", "Walks" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.user)
            crypto_test::signIn(*store, kToken.userID);
        QMManagedObjectContext& main = store->mainContext();
        for (const auto& [name, type] : { std::pair { "Mine", QMJournalType::personal },
                 std::pair { "Family", QMJournalType::shared }, std::pair { "Walks", QMJournalType::shared } }) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(QString::fromLatin1(name));
            journal->setJournalType(type);
        }
        QMTestStore::save(main);

        // The result is ignored on purpose: neither row has a saved token, so both launches end in
        // an error, as in the launch table. The clean-up depends on the missing user, not on a
        // start that succeeds.
        run([&](QMBaseNetServices::Completion done) { services->startIfSignedIn(done); });

        QStringList left;
        std::unique_ptr<QMManagedObjectContext> reader = store->newPrivateContext();
        reader->performAndWait([&] {
            for (QMJournal* journal : QMJournal::allJournalsInContext(*reader))
                left << journal->name();
        });
        left.sort();
        EXPECT_EQ(left, c.journalsLeft);
    }
}

// The token is written after the start has succeeded, so a refused sign-in leaves nothing that the
// next launch would pick up.
TEST_F(QMBaseNetServicesTest, sign_in_saves_the_token_only_after_a_start_without_error)
{
    crypto_test::signIn(*store, kToken.userID);
    trust(kToken);
    server().enqueue(QMFakeReply::bytes(401, "Token is invalid", "text/plain"));
    std::optional<QMError> error
        = run([&](QMBaseNetServices::Completion done) { services->saveTokenAndInitializeServices({}, kToken, done); });
    ASSERT_TRUE(error);
    auto saved = QMWebAuthTokenKeychain::savedToken(kService, QMBaseNetServices::keychainAccessGroup());
    EXPECT_FALSE(saved) << "nothing saved: the keychain has no item of the service";

    // The second attempt uses the same services object, which shows that a refused sign-in does
    // not stand in the way of a later one.
    server().enqueue(QMFakeReply::json(200, R"({"id":"42"})"));
    error
        = run([&](QMBaseNetServices::Completion done) { services->saveTokenAndInitializeServices({}, kToken, done); });
    EXPECT_FALSE(error);
    saved = QMWebAuthTokenKeychain::savedToken(kService, QMBaseNetServices::keychainAccessGroup());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, kToken);
}

TEST_F(QMBaseNetServicesTest, a_sign_in_takes_its_record_sync_state_afresh_and_a_plain_start_keeps_it)
{
    struct Case {
        const char* name;
        bool signIn;
    };
    const Case cases[] = { { "sign-in saving the token", true }, { "start with a handed-in token", false } };
    // Far enough back that a kept date and a renewed one cannot be confused.
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        crypto_test::signIn(*store, kToken.userID);
        trust(kToken);
        QMManagedObjectContext& main = store->mainContext();
        QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(main);
        globals->setLastJuniperResetDate(old);
        globals->setLastBasaltResetDate(old);
        // One record of each kind is enough: a count of 1 afterwards means kept, 0 means removed.
        QMRemoteRecord::insertInManagedObjectContext(&main);
        QMSyncCursor::insertInManagedObjectContext(&main);
        QMSyncTombstone::insertInManagedObjectContext(&main);
        QMTestStore::save(main);
        // Taken one second early, so that a reset date cut to whole seconds still passes. At
        // 12:00:05.7 the limit is 12:00:04.7, and a date stored as 12:00:05 is not before it.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

        server().enqueue(QMFakeReply::json(200, R"({"id":"42"})"));
        const std::optional<QMError> error = run([&](QMBaseNetServices::Completion done) {
            if (c.signIn)
                services->saveTokenAndInitializeServices({}, kToken, done);
            else
                services->start(kToken, done);
        });
        EXPECT_FALSE(error);

        std::unique_ptr<QMManagedObjectContext> reader = store->newPrivateContext();
        reader->performAndWait([&] {
            const auto count = [&](const QString& entity) {
                platform::FetchRequest request;
                request.entityName = entity;
                return *reader->countForFetchRequest(request);
            };
            const qint64 records = c.signIn ? 0 : 1;
            EXPECT_EQ(count(QMRemoteRecord::entityName()), records);
            EXPECT_EQ(count(QMSyncCursor::entityName()), records);
            EXPECT_EQ(count(QMSyncTombstone::entityName()), records);
            // Exactly one globals record in both rows: taking the state afresh must not leave a
            // second one beside the first.
            EXPECT_EQ(count(QMSyncGlobals::entityName()), 1);
            QMSyncGlobals* now = QMSyncGlobals::existingGlobalsInContext(*reader);
            // A failed ASSERT returns from this lambda only, which is enough, since the lines that
            // use `now` are all inside it.
            ASSERT_NE(now, nullptr);
            for (const QDateTime& date : { now->lastJuniperResetDate(), now->lastBasaltResetDate() }) {
                if (c.signIn)
                    EXPECT_GE(date, before);
                else
                    EXPECT_EQ(date, old);
            }
            EXPECT_EQ(now->serverURL().host(), server().baseURL().host()) << "the store belongs to the server again";
        });
    }
}

TEST_F(QMBaseNetServicesTest, token_changes_post_on_the_main_queue_and_equal_tokens_post_nothing)
{
    services->setAuthToken(std::nullopt); // already absent
    drainUntil([] { return true; });
    EXPECT_EQ(notifications.lines(), QStringList {});

    // Three assignments, two changes: absent to token, the same token again, token to absent. Both
    // changes are posted although the token ends where it began, so notices are not merged.
    services->setAuthToken(kToken);
    services->setAuthToken(kToken); // equal
    services->setAuthToken(std::nullopt);
    EXPECT_EQ(notifications.lines(), QStringList {}) << "posted later, not inside the assignment";
    drainUntil([&] { return notifications.lines().size() >= 2; });
    // The names carry no " (off main)" suffix, so this comparison checks the thread as well as the
    // number of posts.
    EXPECT_EQ(
        notifications.lines(), (QStringList { QMNetServicesSignedInStateChanged, QMNetServicesSignedInStateChanged }));
}

TEST_F(QMBaseNetServicesTest, sessions_follow_the_sign_in_state_and_server_url)
{
    // Signed out, a plain session can still be made and simply has no token, whereas an authorized
    // session is not given at all.
    EXPECT_FALSE(services->createSession().authToken);
    EXPECT_FALSE(services->createAuthorizedSession());
    EXPECT_FALSE(services->createUnauthenticatedClient()->authToken());

    services->setAuthToken(kToken);
    const QUrl moved(QStringLiteral("https://moved.example.com"));
    // The URL is changed after construction: sessions and clients created from now on use the new
    // one, without a restart of the services.
    services->setServerURL(moved);
    ASSERT_TRUE(services->createAuthorizedSession());
    EXPECT_EQ(*services->createAuthorizedSession(), (QMWebSession { moved, kToken }));
    EXPECT_EQ(services->createClient()->baseURL(), moved);
    EXPECT_EQ(services->createClient()->authToken(), kToken);
    EXPECT_FALSE(services->createUnauthenticatedClient()->authToken());
    EXPECT_EQ(services->cryptoKeySyncer()->clientURL(), server().baseURL()) << "the key syncer keeps its URL";
}

TEST_F(QMBaseNetServicesTest, construction_registers_the_base_services_first_and_installs_nothing)
{
    const std::vector<std::shared_ptr<QMNetService>> registered = services->netServicesRegister().services();
    // Three services registered by the constructor plus the two added in SetUp(). The names below
    // give the order, which is also the order of stopping and starting.
    ASSERT_EQ(registered.size(), 5u);
    QStringList names;
    for (const auto& service : registered)
        names << service->description();
    EXPECT_EQ(names, (QStringList { "QMCryptoKeySyncer", "QMNetPollingManager", "QMUserRefresher", "a", "b" }));
    EXPECT_NE(QMSyncCryptoService::shared(), services->cryptoKeyService());

    // A second instance on the same store, to show that making one replaces none of the
    // process-wide objects and that each instance has a key service of its own.
    auto second = QMBaseNetServices::create<TestNetServices>(store->coordinator(), server().baseURL());
    EXPECT_NE(QMSyncCryptoService::shared(), second->cryptoKeyService());
    EXPECT_NE(QMWebRecordCrypting::shared(), second->cryptoKeyService());
    EXPECT_NE(QMBaseNetServices::sharedNetServices(), second);
    EXPECT_NE(second->cryptoKeyService(), services->cryptoKeyService());
    EXPECT_EQ(&services->status(), services->statusBoard().get()) << "one board for the life of the services";
    EXPECT_TRUE(QMBaseNetServices::accountCache().cache) << "crash reports learn the account";
}

TEST_F(QMBaseNetServicesTest, construction_installs_the_sync_error_texts)
{
    // As in a process where nothing installed them yet.
    QMError::setUserInfoValueProvider(QMSyncErrorDomain, {});
    // Makes sure that the provider is really gone: the text is the generic one with the bare code.
    // Without this check the expectations below could pass on texts installed earlier.
    ASSERT_EQ(QMError(QMSyncErrorDomain, QMSyncError::notSignedIn).localizedDescription(),
        QStringLiteral("The operation couldn't be completed. (QMCore.QMSyncError error 5.)"));
    // Creating the services is enough to install the texts; they are not started here.
    auto made = QMBaseNetServices::create<TestNetServices>(store->coordinator(), server().baseURL());
    EXPECT_EQ(QMError(QMSyncErrorDomain, QMSyncError::notSignedIn).localizedDescription(),
        QStringLiteral("No user is currently signed in."));
    EXPECT_EQ(QMError(QMSyncErrorDomain, QMSyncError::paused).localizedDescription(),
        QStringLiteral("Sync has been paused."));
}

TEST_F(QMBaseNetServicesTest, the_master_key_of_the_current_user_is_the_signed_in_token_s)
{
    const UserMasterKey key(kToken.userID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));
    // The key is in the keychain before the first lookup, so only the sign-in can explain why the
    // second lookup finds it and the first does not.
    ASSERT_TRUE(key.saveToKeychain());
    EXPECT_FALSE(UserMasterKey::keyForCurrentUser()) << "signed out";
    services->setAuthToken(kToken);
    const std::optional<UserMasterKey> found = UserMasterKey::keyForCurrentUser();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userString(), key.userString());
}

TEST_F(QMBaseNetServicesTest, discard_stops_then_resets_every_service_then_signs_out_on_the_main_queue)
{
    recordServer(QUrl(QStringLiteral("https://sync.example.com")));
    // Signs in without starting anything, which is why the expected log has no start lines.
    services->setAuthToken(kToken);
    std::atomic<bool> done = false;
    // Both flags begin with the opposite of the expected value, so they pass only if the
    // completion has set them.
    bool signedInAtCompletion = true;
    bool onMain = false;
    services->discardAllSyncState([&] {
        // Read inside the completion, not after it, to show that the sign-out is already done when
        // the caller is told.
        signedInAtCompletion = services->signedIn();
        onMain = platform::DispatchQueue::isMainThread();
        done = true;
    });
    ASSERT_TRUE(drainUntil([&] { return done.load(); }));
    // The last stop comes before the first reset, so no service is reset while another is still
    // running.
    EXPECT_EQ(log.lines(), (QStringList { "stop a", "stop b", "reset a", "reset b" }));
    EXPECT_FALSE(signedInAtCompletion);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(recordedServer().isEmpty()) << "the next start accepts any server";
}

TEST(QMBaseNetServicesPause, a_pause_runs_out_as_the_clock_moves)
{
    // The pause tests do without the fixture and have to provide the shared preferences
    // themselves.
    net_services_test_support::ensureSharedPrefs();
    timing_test::FakeClock clock;
    // Half a day is 43200 seconds. The pause still holds at 43199 and is over at 43200, so its end
    // date no longer belongs to it.
    QMBaseNetServices::pauseSync(0.5, clock);
    EXPECT_EQ(QMPrefs::shared().pauseSyncUntilDate(), clock.now().addSecs(43200)) << "dated by the clock";
    EXPECT_TRUE(QMBaseNetServices::syncPaused(clock));
    clock.advance(std::chrono::seconds(43199));
    EXPECT_TRUE(QMBaseNetServices::syncPaused(clock));
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(QMBaseNetServices::syncPaused(clock)) << "over at its date";
    // The clock now stands 43200 seconds before the pause began. It still counts as paused,
    // because only the end date is compared.
    clock.setCurrentDate(clock.now().addDays(-1));
    EXPECT_TRUE(QMBaseNetServices::syncPaused(clock)) << "a clock set back is inside the pause again";
    // The clock is still before the end date, so it must be the removal that ends the pause.
    QMBaseNetServices::unpauseSync();
    EXPECT_FALSE(QMBaseNetServices::syncPaused(clock));
}

TEST(QMBaseNetServicesPause, pause_table)
{
    net_services_test_support::ensureSharedPrefs();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        double days;
        qint64 checkAfterSeconds;
        bool paused;
    };
    // Zero or negative days put the end at or before `now`, so there is no pause. One day is 86400
    // seconds: paused at 86399, over at 86400.
    const std::vector<Case> cases = {
        { 0, 0, false },
        { -1, 0, false },
        { 1, 0, true },
        { 1, 86399, true },
        { 1, 86400, false },
        { 0.5, 43199, true },
    };
    for (const Case& c : cases) {
        // Start and check are both derived from the same `now`, so the time the loop takes cannot
        // change a result. Each round overwrites the pause of the one before.
        QMBaseNetServices::pauseSync(c.days, now);
        EXPECT_EQ(QMBaseNetServices::syncPaused(now.addSecs(c.checkAfterSeconds)), c.paused)
            << c.days << " days, checked after " << c.checkAfterSeconds << " s";
    }
    QMBaseNetServices::pauseSync(1, now);
    // Lifts the pause at its first moment, when it would otherwise hold as in the row { 1, 0, true
    // }, and leaves the shared preferences without one.
    QMBaseNetServices::unpauseSync();
    EXPECT_FALSE(QMBaseNetServices::syncPaused(now));
}

TEST(QMBaseNetServicesHost, legacy_hosts_count_as_the_current_server)
{
    const QString current = QMBaseNetServices::normalizedHost(QUrl(QStringLiteral("https://api.quillmark.app")));
    // The path plays no part, only the host is compared. A store that recorded one of the older
    // hosts is thus not refused as belonging to another server.
    EXPECT_EQ(QMBaseNetServices::normalizedHost(QUrl(QStringLiteral("https://api.quillmarkapp.com/v1"))), current);
    EXPECT_EQ(QMBaseNetServices::normalizedHost(QUrl(QStringLiteral("https://quillmarkapp.com"))), current);
    // The counter-check: if unknown hosts were mapped to the current one as well, the two
    // comparisons above would still pass.
    EXPECT_NE(QMBaseNetServices::normalizedHost(QUrl(QStringLiteral("https://other.example.com"))), current);
}

} // namespace base_net_services_test
