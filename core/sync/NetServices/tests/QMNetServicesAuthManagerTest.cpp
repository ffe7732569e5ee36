// The sign-in flows against the fake sync server: the e-mail sign-in, the
// web sign-in round trip, the token in the keychain, and the refusals.
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"

#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMBundleDecoding.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QUrlQuery>

#include <algorithm>
#include <future>
#include <mutex>

namespace auth_manager_test {

using net_services_test_support::drainUntil;
using testsupport::QMFakeSyncServer;

// The services under test write their token under this name and savedToken() reads under it, so
// both have to use the same constant for the keychain checks to mean anything.
const QString kService = QStringLiteral("Quillmark Sign-In Test");

class TestNetServices : public QMBaseNetServices {
public:
    using QMBaseNetServices::QMBaseNetServices;
    QString keychainServiceName() const override { return kService; }
};

// Runs the services against an in-process server and a fresh store for each test. The manager
// answers through completions, so the helpers below wrap each call in a promise and let wait()
// drain the main queue until the answer is there. That makes the flows read as plain calls that
// return a result.
class QMNetServicesAuthManagerTest : public keychain_test::SharedKeychainTest {
protected:
    // The order matters: the preferences have to exist before the pause date is written, and the
    // store before the services that are built on its coordinator.
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        net_services_test_support::ensureSharedPrefs();
        // The preferences are shared by the whole process, so a pause date could outlive the test
        // that set it. A null date clears it.
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        store = std::make_unique<QMTestStore>();
        services = QMBaseNetServices::create<TestNetServices>(store->coordinator(), server.baseURL());
        server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
        server.setPassword(QStringLiteral("secret"));
        // The sign-in request itself goes out before there is a token, so the client of the
        // session without one has to accept the server's certificate too.
        trust(std::nullopt);
        // installTracker() hands back the tracker it replaces. That one is kept in gate, and
        // TearDown() puts it back. The lock lets events be recorded from another thread while the
        // test reads the list.
        gate = QMUsageEvents::installTracker([this](const QMPathlogEvent& event, bool) {
            std::lock_guard lock(eventsMutex);
            events.append(event.name);
        });
    }
    // Takes things down in the reverse order of their dependencies: the tracker, the key transfer,
    // the services with the work they left behind, and the store last.
    void TearDown() override
    {
        // The installed tracker captures this fixture, so it has to be gone before the fixture is.
        QMUsageEvents::installTracker(std::move(gate));
        services->cryptoKeySyncer()->stop({});
        // Stopping the syncer does not by itself mean that a transfer has ended, so the services
        // are kept until none is running.
        EXPECT_TRUE(drainUntil([&] { return !services->cryptoKeySyncer()->isTransferring(); }));
        // A user reply still being applied on a worker keeps the refresher,
        // and with it a context of the store, until it is done.
        const std::weak_ptr<QMUserRefresher> refresher = services->userRefresher();
        // Only a weak pointer to the refresher is held at this point. After this reset, its expiry
        // shows that no worker is using it any more and that the store can go.
        services.reset();
        platform::DispatchQueue::drainMainQueue();
        EXPECT_TRUE(drainUntil([&] { return refresher.expired(); }));
        store.reset();
        SharedKeychainTest::TearDown();
    }
    // The client of a session with `token` trusts the fake server.
    void trust(const std::optional<QMWebAuthToken>& token)
    {
        // Clients belong to a session, which is the server address together with the token. Each
        // token a test uses therefore needs a call of its own, made before the first request with
        // that token.
        QMWebClient::clientForWebSession({ server.baseURL(), token })
            ->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }
    // The token the next sign-in is issued, trusted in advance.
    QMWebAuthToken expectIssued(int number)
    {
        // The server numbers the tokens it issues from 1, so the first successful sign-in gets
        // issued-token-1 and the next issued-token-2. Refused sign-ins and tokens added by hand do
        // not use up a number. All three fields have to match, since the tests compare whole
        // tokens.
        const QMWebAuthToken token { QStringLiteral("U1"), QStringLiteral("issued-token-%1").arg(number),
            QStringLiteral("ada@example.org") };
        trust(token);
        return token;
    }
    // Polls with a zero timeout instead of blocking in get(), because a completion that arrives
    // through the main queue can run only while this thread drains it. The result is nullopt if
    // the answer does not come before drainUntil() gives up.
    template <typename T> std::optional<T> wait(std::future<T>& future)
    {
        if (!drainUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
            return std::nullopt;
        return future.get();
    }
    QMResult<QMWebUser> signInWithPassword(const QString& password)
    {
        std::promise<QMResult<QMWebUser>> promise;
        auto future = promise.get_future();
        services->authManager()->authenticate(QStringLiteral("ada@example.org"), password,
            [&](QMResult<QMWebUser> user) { promise.set_value(std::move(user)); });
        // A completion that does not arrive in time turns into an error of the domain "test".
        // Tests that expect success then fail, and so do those that check for a particular domain.
        return wait(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    }
    QMResult<QMWebUser> redirect(const QUrl& url)
    {
        std::promise<QMResult<QMWebUser>> promise;
        auto future = promise.get_future();
        services->authManager()->authenticateWithSignInWithAppleRedirectFromWeb(
            url, [&](QMResult<QMWebUser> user) { promise.set_value(std::move(user)); });
        return wait(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    }
    QMResult<QMWebUser> signInWithAppleID(const QMAppleIDCredential& credential)
    {
        std::promise<QMResult<QMWebUser>> promise;
        auto future = promise.get_future();
        services->authManager()->authenticateWithAppleIDCredential(
            credential, [&](QMResult<QMWebUser> user) { promise.set_value(std::move(user)); });
        return wait(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    }
    std::optional<QMError> unlink()
    {
        std::promise<std::optional<QMError>> promise;
        auto future = promise.get_future();
        services->authManager()->unlinkAppleID(
            [&](std::optional<QMError> error) { promise.set_value(std::move(error)); });
        // The optionals are nested here. An empty inner one is the manager's report of success,
        // while an empty outer one means that no answer came, and only the latter is replaced by
        // the test error.
        return wait(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    }
    // A token the server knows, held by the services without starting them.
    void holdToken()
    {
        server.addToken("held-token");
        const QMWebAuthToken token { QStringLiteral("U1"), QStringLiteral("held-token"),
            QStringLiteral("ada@example.org") };
        trust(token);
        // Setting the token directly skips the login request, so no sign-in event is recorded and
        // the next sign-in is still issued number 1.
        services->setAuthToken(token);
    }
    // Writes the account record as the store's current user.
    void storeCurrentUser(const QByteArray& json)
    {
        // ASSERT macros return from the function they stand in, which is why this helper returns
        // void. Inside the block below they leave only the lambda.
        QMResult<QMWebUser> account = QMWebUser::fromJSON(json);
        ASSERT_TRUE(account.ok());
        // This is the manager's own context, so the manager finds the user here when it looks for
        // the current one.
        QMManagedObjectContext& context = services->authManager()->context();
        context.performAndWait([&] {
            ASSERT_TRUE(QMUser::updateOrCreateCurrentUserWithWebUser(*account, context).ok());
            ASSERT_TRUE(context.save().ok());
        });
    }
    QStringList storedAuthTypes()
    {
        QStringList types;
        QMManagedObjectContext& context = services->authManager()->context();
        // The raw values are copied out inside the block, because the user object belongs to the
        // context and should be touched only there. Without a current user the list stays empty,
        // just as for a user without sign-in types.
        context.performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(context)) {
                for (const QMUserAuthType& type : user->typedAuthTypes())
                    types.append(type.rawValue);
            }
        });
        return types;
    }
    // "METHOD path" of the requests whose path holds one of `parts`, in
    // arrival order (the started services send requests of their own).
    QList<QByteArray> requestLines(const QList<QByteArray>& parts) const
    {
        QList<QByteArray> lines;
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            // A part matches anywhere in the path, so "unlink" finds both
            // /api/users/cloudkit/unlink and /api/users/siwa/unlink. A request that holds several
            // of the parts is still listed once.
            if (std::any_of(
                    parts.begin(), parts.end(), [&](const QByteArray& part) { return request.path.contains(part); }))
                lines.append(request.method + ' ' + request.path);
        }
        return lines;
    }
    std::optional<QMWebAuthToken> savedToken() const
    {
        QMResult<std::optional<QMWebAuthToken>> saved
            = QMWebAuthTokenKeychain::savedToken(kService, QMBaseNetServices::keychainAccessGroup());
        // A failed keychain read gives nullopt, the same as a keychain without a token.
        return saved ? *saved : std::nullopt;
    }
    QStringList recordedEvents()
    {
        std::lock_guard lock(eventsMutex);
        return events;
    }

    // Declared first, so it is destroyed after the other members and is still there for whatever
    // talks to it.
    QMFakeSyncServer server;
    std::unique_ptr<QMTestStore> store;
    std::shared_ptr<TestNetServices> services;
    // Guards events, which the tracker appends to and recordedEvents() copies under the same lock.
    std::mutex eventsMutex;
    QStringList events;
    QMUsageEvents::Tracker gate;
};

// The token has to be the same in the running services and in the keychain. The events are
// compared as a whole list, so a second sign-in event would fail the test as well.
TEST_F(QMNetServicesAuthManagerTest, email_sign_in_stores_the_token_and_records_the_event_once)
{
    const QMWebAuthToken issued = expectIssued(1);
    QMResult<QMWebUser> user = signInWithPassword(QStringLiteral("secret"));
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(services->authToken(), issued);
    EXPECT_EQ(savedToken(), issued);
    EXPECT_EQ(recordedEvents(), QStringList { QStringLiteral("mac_user_sign_in") });
}

TEST_F(QMNetServicesAuthManagerTest, email_sign_in_of_the_same_user_replaces_the_token)
{
    // The second sign-in starts from a session that already holds issued-token-1. Both the
    // services and the keychain have to move on to issued-token-2, or the next launch would read a
    // token other than the one in use.
    const QMWebAuthToken first = expectIssued(1);
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    ASSERT_EQ(services->authToken(), first);
    const QMWebAuthToken second = expectIssued(2);
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    EXPECT_EQ(services->authToken(), second);
    EXPECT_EQ(savedToken(), second);
}

TEST_F(QMNetServicesAuthManagerTest, a_wrong_password_stores_nothing)
{
    // SetUp() made "secret" the password, so the server turns this one down. The error comes from
    // the web domain, and no sign-in event is recorded for the attempt.
    QMResult<QMWebUser> user = signInWithPassword(QStringLiteral("wrong"));
    ASSERT_FALSE(user.ok());
    EXPECT_EQ(user.error().domain(), QMWebErrorDomain);
    EXPECT_FALSE(services->authToken().has_value());
    EXPECT_FALSE(savedToken().has_value());
    EXPECT_TRUE(recordedEvents().isEmpty());
}

TEST_F(QMNetServicesAuthManagerTest, email_sign_in_failures_of_the_server_store_nothing)
{
    using Fault = QMFakeSyncServer::InjectedFault;
    // The domain tells the kinds of failure apart. The first three faults surface as
    // QMWebErrorDomain with a code of their own, while a dropped connection gives no reply to read
    // and surfaces as a URL loading error.
    const struct {
        const char* name;
        std::optional<Fault> fault;
        QString domain;
        int code;
    } cases[] = {
        { "invalidToken", Fault::invalidToken, QMWebErrorDomain, 401 },
        { "deletedUser", Fault::deletedUser, QMWebErrorDomain, -101 },
        { "serverError", Fault::serverError, QMWebErrorDomain, 500 },
        { "dropped", Fault::dropped, NSURLErrorDomain, QMURLErrorNetworkConnectionLost },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault is spent on one login request, so each pass injects its own and leaves nothing
        // over for the next.
        server.injectFault("/api/users/login", *c.fault);
        QMResult<QMWebUser> user = signInWithPassword(QStringLiteral("secret"));
        ASSERT_FALSE(user.ok());
        EXPECT_EQ(user.error().domain(), c.domain) << user.error().description().toStdString();
        EXPECT_EQ(user.error().code(), c.code) << user.error().description().toStdString();
        EXPECT_FALSE(services->authToken().has_value());
        EXPECT_FALSE(savedToken().has_value());
        EXPECT_TRUE(recordedEvents().isEmpty());
    }
    // The fault used up, the same sign-in goes through.
    const QMWebAuthToken issued = expectIssued(1);
    // None of the four failed attempts used up a token number, so this first success is issued
    // number 1.
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    EXPECT_EQ(savedToken(), issued);
}

TEST(QMNetServicesAuthManager, apple_id_credentials_as_the_server_takes_them)
{
    // Without a token there is no credential at all, even when a name is given. The name parts are
    // trimmed and joined by a space, and empty ones are left out: " Ada " with an empty family
    // name gives "Ada". With neither part the name is nullopt and not an empty string. A byte that
    // is not valid UTF-8 does not refuse the token but becomes U+FFFD.
    const struct {
        const char* name;
        QMAppleIDCredential credential;
        std::optional<QString> idToken;
        std::optional<QString> displayName;
    } cases[] = {
        { "noToken", { std::nullopt, QStringLiteral("Ada"), QStringLiteral("Lovelace") }, std::nullopt, std::nullopt },
        { "fullName", { QByteArray("tok"), QStringLiteral("Ada"), QStringLiteral("Lovelace") }, QStringLiteral("tok"),
            QStringLiteral("Ada Lovelace") },
        { "givenOnly", { QByteArray("tok"), QStringLiteral(" Ada "), QString() }, QStringLiteral("tok"),
            QStringLiteral("Ada") },
        { "noName", { QByteArray("tok"), std::nullopt, std::nullopt }, QStringLiteral("tok"), std::nullopt },
        { "badUTF8", { QByteArray("t\xff"), std::nullopt, std::nullopt }, QStringLiteral("t\uFFFD"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QMWebClient::SIWACredential> siwa = QMNetServicesAuthManager::siwaCredential(c.credential);
        // Checked with ASSERT, because the lines after it read both optionals. The case without a
        // token ends at the continue.
        ASSERT_EQ(siwa.has_value(), c.idToken.has_value());
        if (!siwa)
            continue;
        EXPECT_EQ(siwa->idToken, *c.idToken);
        EXPECT_EQ(siwa->name, c.displayName);
    }
}

TEST_F(QMNetServicesAuthManagerTest, an_apple_id_credential_without_token_sends_nothing)
{
    // The refusal is made locally: siwaCredential() has nothing to send without a token, so the
    // error is the sync domain's invalidCredentials and the server sees no request.
    QMResult<QMWebUser> user = signInWithAppleID({ std::nullopt, QStringLiteral("Ada"), std::nullopt });
    ASSERT_FALSE(user.ok());
    EXPECT_EQ(user.error().domain(), QMSyncErrorDomain);
    EXPECT_EQ(user.error().code(), static_cast<int>(QMSyncError::invalidCredentials));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMNetServicesAuthManagerTest, an_apple_id_credential_signs_in_to_the_existing_account)
{
    // Tells the server which Apple token to expect, and the credential below carries the same
    // bytes.
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    const QMWebAuthToken issued = expectIssued(1);
    QMResult<QMWebUser> user
        = signInWithAppleID({ QByteArray("apple-id-token"), QStringLiteral("Ada"), QStringLiteral("Lovelace") });
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(savedToken(), issued);
    // The existing-user login is enough when the account is known. Neither the question about an
    // iCloud account nor the request that creates an account may follow.
    EXPECT_EQ(requestLines({ "sign-in-with-apple", "ck-user" }),
        QList<QByteArray> { "POST /api/users/sign-in-with-apple/existing-user" });
    // The services start only after the sign-in, so the first request of all is the login. Its
    // body carries the two name parts already joined.
    EXPECT_TRUE(server.requests().constFirst().body.contains("Ada Lovelace"));
    EXPECT_EQ(recordedEvents(), QStringList { QStringLiteral("mac_user_sign_in") });
}

TEST_F(QMNetServicesAuthManagerTest, a_new_apple_id_asks_about_an_icloud_account_then_creates_one)
{
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    // A 404 from the existing-user login is how the manager learns that no account has this Apple
    // ID yet. Only that one request fails, and the later steps reach the server as usual.
    server.failNextRequests("/api/users/sign-in-with-apple/existing-user", 1, 404);
    const QMWebAuthToken issued = expectIssued(1);
    QMResult<QMWebUser> user = signInWithAppleID({ QByteArray("apple-id-token"), std::nullopt, std::nullopt });
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(savedToken(), issued);
    EXPECT_EQ(requestLines({ "sign-in-with-apple", "ck-user" }),
        (QList<QByteArray> { "POST /api/users/sign-in-with-apple/existing-user",
            "POST /api/users/ck-user-exists-without-siwa", "POST /api/users/sign-in-with-apple" }));
    // The event for the created account comes before the sign-in event, and the list comparison
    // holds the order to that.
    EXPECT_EQ(
        recordedEvents(), (QStringList { QStringLiteral("mac_account_create"), QStringLiteral("mac_user_sign_in") }));
}

TEST_F(QMNetServicesAuthManagerTest, an_apple_id_of_an_icloud_only_account_goes_to_the_upgrade)
{
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    // Makes the server answer yes to the question about an iCloud account without this sign-in.
    // That answer sends the flow to the upgrade instead of the creation of a second account.
    server.setCloudKitUserWithoutSIWA(true);
    server.failNextRequests("/api/users/sign-in-with-apple/existing-user", 1, 404);
    QMResult<QMWebUser> user = signInWithAppleID({ QByteArray("apple-id-token"), std::nullopt, std::nullopt });
    // The upgrade signs in through iCloud first, which no process here can.
    ASSERT_FALSE(user.ok());
    EXPECT_EQ(user.error().domain(), QMNetServicesAuthManagerErrorDomain);
    EXPECT_EQ(user.error().code(), static_cast<int>(QMNetServicesAuthManagerError::noICloudAccount));
    // The list ends with the question. No account is created, and no cloudkit request goes out,
    // because the upgrade stops at its first step.
    EXPECT_EQ(requestLines({ "sign-in-with-apple", "ck-user", "cloudkit" }),
        (QList<QByteArray> {
            "POST /api/users/sign-in-with-apple/existing-user", "POST /api/users/ck-user-exists-without-siwa" }));
    // The sign-in event is recorded in this flow although it ends in an error, unlike a refused
    // password, which records none.
    EXPECT_EQ(recordedEvents(), QStringList { QStringLiteral("mac_user_sign_in") });
    EXPECT_FALSE(savedToken().has_value());
}

TEST_F(QMNetServicesAuthManagerTest, a_new_apple_id_while_signed_in_creates_the_account_at_once)
{
    // A held token is what sets this flow apart from the signed-out one. The manager then takes
    // the new Apple ID as belonging to the current session and has no need to ask about an iCloud
    // account.
    holdToken();
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    server.failNextRequests("/api/users/sign-in-with-apple/existing-user", 1, 404);
    server.clearRequests();
    const QMWebAuthToken issued = expectIssued(1);
    ASSERT_TRUE(signInWithAppleID({ QByteArray("apple-id-token"), std::nullopt, std::nullopt }).ok());
    // After the same 404 as in the signed-out flow, the creating request follows directly, without
    // ck-user-exists-without-siwa in between.
    EXPECT_EQ(requestLines({ "sign-in-with-apple", "ck-user" }),
        (QList<QByteArray> {
            "POST /api/users/sign-in-with-apple/existing-user", "POST /api/users/sign-in-with-apple" }));
    EXPECT_EQ(savedToken(), issued);
}

TEST_F(QMNetServicesAuthManagerTest, the_upgrade_of_an_icloud_account_needs_an_icloud_account)
{
    std::promise<QMResult<QMWebUser>> promise;
    auto future = promise.get_future();
    services->authManager()->upgradeCloudKitAccountToSIWA(
        { QStringLiteral("apple-id-token"), std::nullopt }, [&](QMResult<QMWebUser> user) { promise.set_value(user); });
    std::optional<QMResult<QMWebUser>> user = wait(future);
    // The optional is kept here instead of being replaced by a test error, so it has to be checked
    // first: an empty one means that no answer came.
    ASSERT_TRUE(user && !user->ok());
    EXPECT_EQ(user->error().domain(), QMNetServicesAuthManagerErrorDomain);
    EXPECT_EQ(user->error().code(), static_cast<int>(QMNetServicesAuthManagerError::noICloudAccount));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(services->authToken().has_value());
}

TEST_F(QMNetServicesAuthManagerTest, unlinking_removes_the_apple_sign_ins_the_user_has_then_refreshes_the_user)
{
    holdToken();
    // Each Apple sign-in type has its own request: "Apple ID" is unlinked through cloudkit with
    // POST, "SIWA" through siwa with DELETE. With both present the cloudkit one goes first.
    // "Password" causes no request, so the last case goes straight to the refresh.
    const struct {
        const char* name;
        QByteArray authTypes;
        QList<QByteArray> requests;
    } cases[] = {
        { "both", R"(["Password", "Apple ID", "SIWA"])",
            { "POST /api/users/cloudkit/unlink", "DELETE /api/users/siwa/unlink" } },
        { "siwaOnly", R"(["SIWA"])", { "DELETE /api/users/siwa/unlink" } },
        { "appleIDOnly", R"(["Apple ID"])", { "POST /api/users/cloudkit/unlink" } },
        { "neither", R"(["Password"])", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeCurrentUser(R"({"id": "U1", "email": "ada@example.org", "credentials": )" + c.authTypes + "}");
        // The server's record already differs from the stored one, for example ["Password"]
        // against ["SIWA"]. The stored types can become ["Password"] only if the manager fetches
        // the account again and applies the reply.
        server.setUser(R"({"id": "U1", "email": "ada@example.org", "credentials": ["Password"]})");
        server.clearRequests();
        EXPECT_FALSE(unlink().has_value());
        EXPECT_EQ(requestLines({ "unlink" }), c.requests);
        // The account record is fetched after the unlinking.
        const QList<QByteArray> all = requestLines({ "/api/users" });
        ASSERT_FALSE(all.isEmpty());
        // The unlink paths also contain /api/users, so this list holds them together with the
        // fetch, and the last entry shows which came last.
        EXPECT_EQ(all.constLast(), "GET /api/users");
        EXPECT_EQ(storedAuthTypes(), QStringList { QStringLiteral("Password") });
    }
}

TEST_F(QMNetServicesAuthManagerTest, unlinking_stops_at_the_first_failure_and_needs_a_current_user)
{
    // The store has no user yet, so there are no sign-in types to go by, and the manager gives up
    // before it sends anything.
    std::optional<QMError> error = unlink();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QMNetServicesAuthManagerErrorDomain);
    EXPECT_EQ(error->code(), static_cast<int>(QMNetServicesAuthManagerError::missingCurrentUser));
    EXPECT_EQ(server.requestCount(), 0);

    holdToken();
    storeCurrentUser(R"({"id": "U1", "email": "ada@example.org", "credentials": ["Apple ID", "SIWA"]})");
    // The user has both types and the cloudkit request goes first, so failing it shows that the
    // siwa request is not sent after an error.
    server.failNextRequests("/api/users/cloudkit/unlink", 1, 500);
    server.clearRequests();
    error = unlink();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), 500);
    EXPECT_EQ(requestLines({ "unlink" }), QList<QByteArray> { "POST /api/users/cloudkit/unlink" });
    // The refresh is skipped after a failure too, so the store keeps both types and unlinking can
    // be tried again.
    EXPECT_EQ(storedAuthTypes(), (QStringList { QStringLiteral("Apple ID"), QStringLiteral("SIWA") }));
}

TEST_F(QMNetServicesAuthManagerTest, the_authorize_url_carries_the_hex_sha256_of_a_32_byte_secret)
{
    std::optional<QUrl> url = services->authManager()->generateURLForSignInWithAppleWebAuthentication();
    ASSERT_TRUE(url.has_value());
    // Read after the URL was generated, because generating it is what creates the secret.
    const QByteArray secret = services->authManager()->inProgressSIWASecretToken();
    ASSERT_EQ(secret.size(), 32);
    EXPECT_EQ(url->host(), server.baseURL().host());
    EXPECT_EQ(url->path(), QStringLiteral("/users/sign-in-with-apple/authorize"));
    const QString challenge = QUrlQuery(*url).queryItemValue(QStringLiteral("code_challenge"));
    // SHA-256 gives 32 bytes, and each byte takes two hex digits, which makes 64 characters. The
    // lower-case check matters because the challenge is compared as text.
    EXPECT_EQ(challenge.size(), 64);
    EXPECT_EQ(challenge, challenge.toLower());
    EXPECT_EQ(challenge, QString::fromLatin1(QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex()));
    // Asked again before a redirect: the same page.
    EXPECT_EQ(services->authManager()->generateURLForSignInWithAppleWebAuthentication(), url);
}

TEST_F(QMNetServicesAuthManagerTest, web_sign_in_round_trip_signs_in_and_stores_the_token)
{
    server.setWebSignIn(QStringLiteral("apple-id-token"), QStringLiteral("Ada L"));
    const QMWebAuthToken issued = expectIssued(1);
    std::optional<QUrl> authorize = services->authManager()->generateURLForSignInWithAppleWebAuthentication();
    ASSERT_TRUE(authorize);
    // Copied before the redirect, because handling the redirect clears the manager's secret and
    // the checks at the end still need it.
    const QByteArray secret = services->authManager()->inProgressSIWASecretToken();
    // Plays the browser's part: it takes the authorize URL, challenge included, and returns the
    // URL that would bring the user back to the app.
    std::optional<QUrl> back = server.authorizeInBrowser(*authorize);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->scheme(), QStringLiteral("quillmark2"));

    QMResult<QMWebUser> user = redirect(*back);
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(services->authToken(), issued);
    EXPECT_EQ(savedToken(), issued);
    EXPECT_TRUE(services->authManager()->inProgressSIWASecretToken().isEmpty());
    // Asks only whether the event is there, so other events of this flow do not fail the test.
    EXPECT_TRUE(recordedEvents().contains(QStringLiteral("mac_user_sign_in")));
    // The verifier went out, never the challenge.
    bool fetched = false;
    for (const testsupport::QMFakeRequest& request : server.requests()) {
        if (request.path == "/users/sign-in-with-apple/fetch-token") {
            fetched = true;
            // The secret travels as hex text. The server can hash it and compare the result with
            // the challenge from the authorize step, which proves that both steps come from the
            // same app.
            EXPECT_TRUE(request.body.contains(secret.toHex())) << request.body.toStdString();
            EXPECT_FALSE(request.body.contains(QMNetServicesAuthManager::codeChallenge(secret).toLatin1()));
        }
    }
    EXPECT_TRUE(fetched);
}

TEST_F(QMNetServicesAuthManagerTest, the_web_sign_in_of_a_signed_in_platform_only_account_links_the_apple_sign_in)
{
    // Signed in, with an account that so far knows only the platform sign-in.
    server.setUser(R"({"id": "U1", "email": "ada@example.org", "credentials": ["Apple ID"]})");
    holdToken();
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    std::optional<QUrl> authorize = services->authManager()->generateURLForSignInWithAppleWebAuthentication();
    ASSERT_TRUE(authorize);
    std::optional<QUrl> back = server.authorizeInBrowser(*authorize);
    ASSERT_TRUE(back);
    // Leaves out what the authorize step may have added, so the list below begins with the request
    // that the redirect causes.
    server.clearRequests();

    QMResult<QMWebUser> user = redirect(*back);
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(user->authTypes, std::optional(QStringList { QStringLiteral("Apple ID"), QStringLiteral("SIWA") }));
    // The existing-user login finds none; the account's own session makes
    // the link, without asking about an iCloud account.
    EXPECT_EQ(requestLines({ "sign-in-with-apple", "ck-user", "cloudkit" }),
        (QList<QByteArray> { "POST /users/sign-in-with-apple/fetch-token",
            "POST /api/users/sign-in-with-apple/existing-user", "POST /api/users/sign-in-with-apple" }));
    EXPECT_TRUE(server.userJSON().contains("SIWA"));
    // Only the user is compared, whichever token the session holds after the link.
    EXPECT_EQ(services->authToken()->userID, QStringLiteral("U1"));
}

TEST_F(QMNetServicesAuthManagerTest, a_redirect_with_another_challenge_or_none_in_progress_is_refused)
{
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    // The first query has a challenge of the right length, so only its value can get it refused.
    // The second has none. The third brings a well-formed challenge while no sign-in is waiting
    // for one, which relies on the earlier passes having left no secret behind.
    const struct {
        const char* name;
        bool startSignIn;
        QString query;
    } cases[] = {
        { "wrongChallenge", true, QStringLiteral("CC=") + QString(64, QLatin1Char('0')) },
        { "noChallenge", true, QStringLiteral("other=1") },
        { "nothingInProgress", false, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QUrl url(QStringLiteral("quillmark2://sign-in-with-apple"));
        if (c.startSignIn) {
            ASSERT_TRUE(services->authManager()->generateURLForSignInWithAppleWebAuthentication());
            url.setQuery(c.query);
        } else {
            url.setQuery(QStringLiteral("CC=") + QMNetServicesAuthManager::codeChallenge("whatever"));
        }
        server.clearRequests();
        QMResult<QMWebUser> user = redirect(url);
        ASSERT_FALSE(user.ok());
        EXPECT_EQ(user.error().domain(), NSURLErrorDomain);
        EXPECT_EQ(user.error().code(), QMURLErrorUnsupportedURL);
        EXPECT_EQ(server.requestCount(), 0);
        // A refused redirect also ends the sign-in it was meant for. The secret is dropped, and
        // the next attempt has to generate a new URL.
        EXPECT_TRUE(services->authManager()->inProgressSIWASecretToken().isEmpty());
        EXPECT_FALSE(services->authToken().has_value());
    }
}

TEST_F(QMNetServicesAuthManagerTest, the_icloud_sign_in_answers_that_there_is_no_icloud_account)
{
    std::promise<QMResult<QMWebUser>> promise;
    auto future = promise.get_future();
    // The answer is given before anything is sent, so the request count stays at zero. It is the
    // same error that the upgrade passes on.
    services->authManager()->authenticateWithCloudKit(true, [&](QMResult<QMWebUser> user) { promise.set_value(user); });
    std::optional<QMResult<QMWebUser>> user = wait(future);
    ASSERT_TRUE(user && !user->ok());
    EXPECT_EQ(user->error().domain(), QMNetServicesAuthManagerErrorDomain);
    EXPECT_EQ(user->error().code(), static_cast<int>(QMNetServicesAuthManagerError::noICloudAccount));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMNetServicesAuthManagerTest, a_login_reply_for_the_signed_in_user_keeps_an_equal_token_and_stores_another)
{
    const QMWebAuthToken issued = expectIssued(1);
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    // Builds a login reply by hand and gives it to the manager, so the handling of the reply is
    // tested without a login request in the server's list.
    const auto handle = [&](const QString& token) {
        QMWebUserLoginResponse reply;
        reply.user.userID = QStringLiteral("U1");
        reply.user.email = QStringLiteral("ada@example.org");
        reply.token = token;
        std::promise<QMResult<QMWebUser>> promise;
        auto future = promise.get_future();
        services->authManager()->handleLoginResult(reply, [&](QMResult<QMWebUser> user) { promise.set_value(user); });
        return wait(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    };
    // A start checks its token with GET /api/users, and the account refresher
    // it starts fetches the same record: both are the sign-in's, so they are
    // waited for before counting.
    const auto accountFetches = [&] { return requestLines({ "/api/users" }).count("GET /api/users"); };
    // Both fetches have to be in before the list is cleared, or a late one would be counted
    // against the reply handled next. Only lines that are exactly "GET /api/users" count, not
    // longer paths below it.
    ASSERT_TRUE(drainUntil([&] { return accountFetches() >= 2; })) << requestLines({ "/" }).join(", ").data();
    server.clearRequests();
    ASSERT_TRUE(handle(issued.token).ok());
    // Nothing restarted; the started services may still send requests of
    // their own, but no start's token check.
    EXPECT_EQ(accountFetches(), 0) << requestLines({ "/" }).join(", ").data();
    EXPECT_EQ(services->authToken(), issued);

    // A token the server issued elsewhere for the same user replaces it.
    server.addToken("fresh-token");
    const QMWebAuthToken fresh { QStringLiteral("U1"), QStringLiteral("fresh-token"),
        QStringLiteral("ada@example.org") };
    // Storing a different token restarts the services with it, so its client has to accept the
    // certificate before the reply is handled.
    trust(fresh);
    ASSERT_TRUE(handle(QStringLiteral("fresh-token")).ok());
    EXPECT_EQ(services->authToken(), fresh);
    EXPECT_EQ(savedToken(), fresh);
}

TEST(QMNetServicesAuthManager, input_checks)
{
    // An e-mail address needs something on both sides of the @, but no dot: "a@" fails and "a@b"
    // passes. A password needs at least five characters: "abcd" has four and fails, "abcde" has
    // five and passes.
    const struct {
        const char* text;
        bool email;
        bool password;
    } cases[] = {
        { "", false, false },
        { "a@", false, false },
        { "a@b", true, false },
        { "abcd", false, false },
        { "abcde", false, true },
        { "ada@example.org", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QMNetServicesAuthManager::isValidEmail(QString::fromUtf8(c.text)), c.email);
        EXPECT_EQ(QMNetServicesAuthManager::isValidPassword(QString::fromUtf8(c.text)), c.password);
    }
}

} // namespace auth_manager_test
