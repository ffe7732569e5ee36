// The sign-in flows against the fake sync server: the e-mail sign-in, the
// web sign-in round trip, the token in the keychain, and the refusals.
#include "QMCore/NetServices/QMNetServicesAuthManager.h"

#include "QMCore/Configuration/QMUsageEvents.h"
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Encryption/tests/KeychainTestSupport.h"
#include "QMCore/NetServices/QMBaseNetServices.h"
#include "QMCore/NetServices/QMCryptoKeySyncer.h"
#include "QMCore/NetServices/QMWebAuthTokenKeychain.h"
#include "QMCore/NetServices/tests/QMNetServicesTestSupport.h"
#include "QMCore/Preferences/QMPrefs.h"
#include "QMCore/Store/QMBundleDecoding.h"
#include "QMCore/Sync/tests/QMFakeSyncServer.h"
#include "QMCore/SyncRecords/QMSyncError.h"
#include "QMCore/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QUrlQuery>

#include <mutex>

namespace auth_manager_test {

using net_services_test_support::drainUntil;
using testsupport::QMFakeSyncServer;

// Shared by the services under test and by savedToken(), so the test reads back the item the
// services wrote.
const QString kService = QStringLiteral("Quillmark Sign-In Test");

// Differs from the base in its keychain service name alone, which keeps the test's token under a
// name of its own.
class TestNetServices : public QMBaseNetServices {
public:
    using QMBaseNetServices::QMBaseNetServices;
    QString keychainServiceName() const override { return kService; }
};

// Runs a fresh server, store and set of services for each test. The helpers turn the manager's
// callbacks into return values, so a test reads as a straight line. Web clients belong to a
// session, a server address plus an optional token, so the server's certificate has to be trusted
// once for the signed-out session and again for each token a test expects.
class QMNetServicesAuthManagerTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        net_services_test_support::ensureSharedPrefs();
        // The preferences are shared by the whole process, so a pause set elsewhere would carry
        // over; a null date clears it.
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        store = std::make_unique<QMTestStore>();
        // The services are built on the store's coordinator, so the store is created before them
        // and released after them.
        services = QMBaseNetServices::create<TestNetServices>(store->coordinator(), server.baseURL());
        server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
        server.setPassword(QStringLiteral("secret"));
        // The sign-in request goes out before there is a token, so the session without one needs
        // the certificate too.
        trust(std::nullopt);
        // What installTracker returns is kept and put back in TearDown. The lambda captures the
        // fixture and must not stay installed after it is gone.
        gate = QMUsageEvents::installTracker([this](const QMPathlogEvent& event, bool) {
            // Guards the list in case an event is reported on another thread than the one that
            // reads it.
            std::lock_guard lock(eventsMutex);
            events.append(event.name);
        });
    }
    void TearDown() override
    {
        // Put back first, so that events raised during the rest of the teardown no longer reach
        // this fixture.
        QMUsageEvents::installTracker(std::move(gate));
        // stop() alone does not show that a running transfer has ended, so the teardown waits for
        // that before it releases the services and the store.
        services->cryptoKeySyncer()->stop({});
        EXPECT_TRUE(drainUntil([&] { return !services->cryptoKeySyncer()->isTransferring(); }));
        services.reset();
        // Runs the blocks still queued on the main queue while the store they may use exists.
        platform::DispatchQueue::drainMainQueue();
        store.reset();
        SharedKeychainTest::TearDown();
    }
    // The client of a session with `token` trusts the fake server.
    void trust(const std::optional<QMWebAuthToken>& token)
    {
        // Relies on clientForWebSession giving the same client for an equal address and token
        // later on, so call it before the first request of that session.
        QMWebClient::clientForWebSession({ server.baseURL(), token })
            ->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }
    // The token the next sign-in is issued, trusted in advance.
    QMWebAuthToken expectIssued(int number)
    {
        // The number has to match the count of tokens issued so far in the test: the first sign-in
        // expects issued-token-1, the second issued-token-2. The user ID and address repeat those
        // given to the server in SetUp.
        const QMWebAuthToken token { QStringLiteral("U1"), QStringLiteral("issued-token-%1").arg(number),
            QStringLiteral("ada@example.org") };
        trust(token);
        return token;
    }
    // Polls with a zero timeout, so control stays with drainUntil between checks, and calls get()
    // once the result is there. Gives nullopt when drainUntil gives up. get() empties the future,
    // so wait for each future once.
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
        // A wait that gives up becomes an error of the domain "test". The refusal tests compare
        // the domain, so a missing callback cannot pass for a real refusal.
        return wait(future).value_or(QMError(QStringLiteral("test"), 1));
    }
    // Hands the manager a URL as if the browser had just opened it, and waits for the answer as
    // signInWithPassword() does.
    QMResult<QMWebUser> redirect(const QUrl& url)
    {
        std::promise<QMResult<QMWebUser>> promise;
        auto future = promise.get_future();
        services->authManager()->authenticateWithSignInWithAppleRedirectFromWeb(
            url, [&](QMResult<QMWebUser> user) { promise.set_value(std::move(user)); });
        return wait(future).value_or(QMError(QStringLiteral("test"), 1));
    }
    // Reads the keychain directly instead of asking the services, so a test can check the stored
    // token apart from the one in memory. A failed read and a missing item both give nullopt.
    std::optional<QMWebAuthToken> savedToken() const
    {
        QMResult<std::optional<QMWebAuthToken>> saved
            = QMWebAuthTokenKeychain::savedToken(kService, QMBaseNetServices::keychainAccessGroup());
        return saved ? *saved : std::nullopt;
    }
    QStringList recordedEvents()
    {
        // Returns a copy made under the lock, which the caller can inspect while further events
        // arrive.
        std::lock_guard lock(eventsMutex);
        return events;
    }

    QMFakeSyncServer server;
    std::unique_ptr<QMTestStore> store;
    std::shared_ptr<TestNetServices> services;
    std::mutex eventsMutex;
    QStringList events;
    QMUsageEvents::Tracker gate;
};

TEST_F(QMNetServicesAuthManagerTest, email_sign_in_stores_the_token_and_records_the_event_once)
{
    // Has to come before the sign-in, because requests with the new token may follow at once.
    const QMWebAuthToken issued = expectIssued(1);
    QMResult<QMWebUser> user = signInWithPassword(QStringLiteral("secret"));
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(services->authToken(), issued);
    EXPECT_EQ(savedToken(), issued);
    // Comparing the whole list rules out a second sign-in event as well as events of other names.
    EXPECT_EQ(recordedEvents(), QStringList { QStringLiteral("mac_user_sign_in") });
}

TEST_F(QMNetServicesAuthManagerTest, email_sign_in_of_the_same_user_replaces_the_token)
{
    const QMWebAuthToken first = expectIssued(1);
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    ASSERT_EQ(services->authToken(), first);
    // The second token makes a new session with its own client, so the trust given for the first
    // does not cover it.
    const QMWebAuthToken second = expectIssued(2);
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    EXPECT_EQ(services->authToken(), second);
    EXPECT_EQ(savedToken(), second);
}

TEST_F(QMNetServicesAuthManagerTest, a_wrong_password_stores_nothing)
{
    QMResult<QMWebUser> user = signInWithPassword(QStringLiteral("wrong"));
    ASSERT_FALSE(user.ok());
    // The web domain shows that the request was made and turned down, not that the wait ran out.
    EXPECT_EQ(user.error().domain(), QMWebErrorDomain);
    EXPECT_FALSE(services->authToken().has_value());
    EXPECT_FALSE(savedToken().has_value());
    EXPECT_TRUE(recordedEvents().isEmpty());
}

TEST_F(QMNetServicesAuthManagerTest, the_authorize_url_carries_the_hex_sha256_of_a_32_byte_secret)
{
    std::optional<QUrl> url = services->authManager()->generateURLForSignInWithAppleWebAuthentication();
    ASSERT_TRUE(url.has_value());
    // Read after the URL was generated, since that call starts the sign-in and sets the secret.
    const QByteArray secret = services->authManager()->inProgressSIWASecretToken();
    ASSERT_EQ(secret.size(), 32);
    EXPECT_EQ(url->host(), server.baseURL().host());
    EXPECT_EQ(url->path(), QStringLiteral("/users/sign-in-with-apple/authorize"));
    const QString challenge = QUrlQuery(*url).queryItemValue(QStringLiteral("code_challenge"));
    EXPECT_EQ(challenge.size(), 64);
    EXPECT_EQ(challenge, challenge.toLower());
    // The hash is taken over the 32 raw bytes, not over their hex form. SHA-256 gives 32 bytes,
    // hence the 64 hex digits checked above.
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
    // Copied now because a successful redirect clears it, and the request check at the end still
    // needs it.
    const QByteArray secret = services->authManager()->inProgressSIWASecretToken();
    // Plays the browser's part: takes the authorize URL and gives back the redirect that the app
    // would be opened with.
    std::optional<QUrl> back = server.authorizeInBrowser(*authorize);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->scheme(), QStringLiteral("quillmark2"));

    QMResult<QMWebUser> user = redirect(*back);
    ASSERT_TRUE(user.ok()) << user.error().description().toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(services->authToken(), issued);
    EXPECT_EQ(savedToken(), issued);
    EXPECT_TRUE(services->authManager()->inProgressSIWASecretToken().isEmpty());
    // Checks for the event by name and leaves room for others, unlike the e-mail test, which
    // compares the whole list.
    EXPECT_TRUE(recordedEvents().contains(QStringLiteral("mac_user_sign_in")));
    // The verifier went out, never the challenge.
    bool fetched = false;
    for (const testsupport::QMFakeRequest& request : server.requests()) {
        if (request.path == "/users/sign-in-with-apple/fetch-token") {
            fetched = true;
            // The secret travels as hex text. The server saw its hash in the authorize URL and can
            // now match the two.
            EXPECT_TRUE(request.body.contains(secret.toHex())) << request.body.toStdString();
            EXPECT_FALSE(request.body.contains(QMNetServicesAuthManager::codeChallenge(secret).toLatin1()));
        }
    }
    // Without this the test would pass if no fetch-token request had been sent, as the checks in
    // the loop would not run.
    EXPECT_TRUE(fetched);
}

TEST_F(QMNetServicesAuthManagerTest, a_redirect_with_another_challenge_or_none_in_progress_is_refused)
{
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    const struct {
        const char* name;
        bool startSignIn;
        QString query;
    } cases[] = {
        { "wrongChallenge", true, QStringLiteral("CC=") + QString(64, QLatin1Char('0')) },
        { "noChallenge", true, QStringLiteral("other=1") },
        { "nothingInProgress", false, QString() },
    };
    // The cases share one manager and their order matters: each refusal clears the secret, so the
    // last case, which starts no sign-in, really finds none in progress.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QUrl url(QStringLiteral("quillmark2://sign-in-with-apple"));
        if (c.startSignIn) {
            ASSERT_TRUE(services->authManager()->generateURLForSignInWithAppleWebAuthentication());
            url.setQuery(c.query);
        } else {
            // A well-formed challenge, so the refusal comes from the missing sign-in and not from
            // the query.
            url.setQuery(QStringLiteral("CC=") + QMNetServicesAuthManager::codeChallenge("whatever"));
        }
        server.clearRequests();
        QMResult<QMWebUser> user = redirect(url);
        ASSERT_FALSE(user.ok());
        EXPECT_EQ(user.error().domain(), NSURLErrorDomain);
        EXPECT_EQ(user.error().code(), QMURLErrorUnsupportedURL);
        // The redirect is turned down locally, before a request is made.
        EXPECT_EQ(server.requestCount(), 0);
        EXPECT_TRUE(services->authManager()->inProgressSIWASecretToken().isEmpty());
        EXPECT_FALSE(services->authToken().has_value());
    }
}

TEST_F(QMNetServicesAuthManagerTest, the_icloud_sign_in_answers_that_there_is_no_icloud_account)
{
    std::promise<QMResult<QMWebUser>> promise;
    auto future = promise.get_future();
    services->authManager()->authenticateWithCloudKit(true, [&](QMResult<QMWebUser> user) { promise.set_value(user); });
    std::optional<QMResult<QMWebUser>> user = wait(future);
    // Here the wait's own nullopt is checked, so a callback that did not come is told apart from
    // an error answer.
    ASSERT_TRUE(user && !user->ok());
    EXPECT_EQ(user->error().domain(), QMNetServicesAuthManagerErrorDomain);
    EXPECT_EQ(user->error().code(), static_cast<int>(QMNetServicesAuthManagerError::noICloudAccount));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMNetServicesAuthManagerTest, a_login_reply_for_the_signed_in_user_keeps_an_equal_token_and_stores_another)
{
    const QMWebAuthToken issued = expectIssued(1);
    ASSERT_TRUE(signInWithPassword(QStringLiteral("secret")).ok());
    // Builds a login reply by hand and passes it straight to handleLoginResult(), so no sign-in
    // request is involved and the token can be chosen freely.
    const auto handle = [&](const QString& token) {
        QMWebUserLoginResponse reply;
        reply.user.userID = QStringLiteral("U1");
        reply.user.email = QStringLiteral("ada@example.org");
        reply.token = token;
        std::promise<QMResult<QMWebUser>> promise;
        auto future = promise.get_future();
        services->authManager()->handleLoginResult(reply, [&](QMResult<QMWebUser> user) { promise.set_value(user); });
        return wait(future).value_or(QMError(QStringLiteral("test"), 1));
    };
    server.clearRequests();
    ASSERT_TRUE(handle(issued.token).ok());
    // An equal token leads to no request at all.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(services->authToken(), issued);

    // A token the server issued elsewhere for the same user replaces it.
    server.addToken("fresh-token");
    const QMWebAuthToken fresh { QStringLiteral("U1"), QStringLiteral("fresh-token"), QStringLiteral("ada@example.org") };
    trust(fresh);
    ASSERT_TRUE(handle(QStringLiteral("fresh-token")).ok());
    EXPECT_EQ(services->authToken(), fresh);
    EXPECT_EQ(savedToken(), fresh);
}

TEST(QMNetServicesAuthManager, input_checks)
{
    // The rows bracket the password limit: four characters fail and five pass. For addresses, "a@"
    // fails and "a@b" passes, so no dot is required after the sign.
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
