// The account endpoints of the web client against the fake server: what
// each sends, what it makes of the reply, and how refusals arrive.
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <mutex>

namespace fake_sync_server_test {

using testsupport::QMFakeRequest;
using testsupport::QMFakeSyncServer;

namespace {

using Done = std::function<void(std::optional<QMError>)>;

// Makes an asynchronous client call blocking: the completion fulfils a promise, and the test waits
// on its future. An empty result means success. The call must complete at most once, because
// setting a promise a second time throws.
std::optional<QMError> run(const std::function<void(QMWebClient&, Done)>& call, QMWebClient& client)
{
    std::promise<std::optional<QMError>> promise;
    auto future = promise.get_future();
    call(client, [&](std::optional<QMError> error) { promise.set_value(std::move(error)); });
    // Two optionals are nested here. The outer one is empty when no completion was received, the
    // inner one when the call succeeded. Only the outer case is replaced by the "test" error, so a
    // call that never completes cannot pass for a success.
    return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
}

// Drops the value of a successful result and passes on only whether there was an error, which lets
// calls with different result types share one Done signature.
template <typename T> Done::result_type forward(QMResult<T> result, const Done& done)
{
    done(result ? std::nullopt : std::optional(result.error()));
}

// T has to be named at each use, since it appears only in the return type and cannot be deduced
// from the Done argument.
template <typename T> std::function<void(QMResult<T>)> asDone(Done done)
{
    return [done = std::move(done)](QMResult<T> result) { forward(std::move(result), done); };
}

// Sets just two fields, and the table's expected bodies hold just those two, so a field left unset
// must not be sent. The order 3, 1 is not ascending, so a client that sorted the list would be
// noticed.
QMWebUser profile()
{
    QMWebUser user;
    user.displayName = QStringLiteral("Ada");
    user.journalOrder = QList<qint64> { 3, 1 };
    return user;
}

// One row of the table: a client call and the request that must reach the server. The name also
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. A name that starts with "cloudkit" marks a row whose call is expected to fail.
struct EndpointCase {
    const char* name;
    std::function<void(QMWebClient&, Done)> call;
    QByteArray method;
    QByteArray target;
    // The body as JSON; null: no body at all.
    nlohmann::json body;
};

// The arguments "old" and "id-1" are tied to the password and the web sign-in that the test sets
// on its server; change them together, or those rows are refused.
std::vector<EndpointCase> endpointCases()
{
    using nlohmann::json;
    // The two cloudkit rows flip both flags at once: true, true expects the creating path and the
    // production environment, while false, false expects the existing-user path and development.
    return {
        { "cloudkitCreate",
            [](QMWebClient& c, Done d) { c.signInWithCloudKit("ck", true, true, asDone<QMWebUserLoginResponse>(d)); },
            "POST", "/api/users/cloudkit", json { { "token", "ck" }, { "environment", "production" } } },
        { "cloudkitExisting",
            [](QMWebClient& c, Done d) { c.signInWithCloudKit("ck", false, false, asDone<QMWebUserLoginResponse>(d)); },
            "POST", "/api/users/cloudkit/existing-user", json { { "token", "ck" }, { "environment", "development" } } },
        { "siwaLoginWithoutName",
            [](QMWebClient& c, Done d) {
                // Without a name, the body must leave the key out altogether; a null name would
                // not equal the expected object.
                c.loginWithSIWACredential({ "id-1", std::nullopt }, true, asDone<QMWebUserLoginResponse>(d));
            },
            "POST", "/api/users/sign-in-with-apple", json { { "token", "id-1" } } },
        { "siwaLoginExistingWithName",
            [](QMWebClient& c, Done d) {
                // A known name is sent on the existing-user path too, not only when an account may
                // be created.
                c.loginWithSIWACredential(
                    { "id-1", QStringLiteral("Ada L") }, false, asDone<QMWebUserLoginResponse>(d));
            },
            "POST", "/api/users/sign-in-with-apple/existing-user", json { { "token", "id-1" }, { "name", "Ada L" } } },
        { "ckUserExists", [](QMWebClient& c, Done d) { c.cloudKitUserExistsWithoutSIWA("_rec", asDone<bool>(d)); },
            "POST", "/api/users/ck-user-exists-without-siwa", json { { "record_id", "_rec" } } },
        { "changePassword", [](QMWebClient& c, Done d) { c.changePassword("old", "new", d); }, "POST",
            "/api/users/password", json { { "current", "old" }, { "new", "new" } } },
        { "unlinkAppleID", [](QMWebClient& c, Done d) { c.unlinkAppleID(asDone<QMWebUser>(d)); }, "POST",
            "/api/users/cloudkit/unlink", json(nullptr) },
        { "unlinkSIWA", [](QMWebClient& c, Done d) { c.unlinkSignInWithApple(asDone<QMWebUser>(d)); }, "DELETE",
            "/api/users/siwa/unlink", json(nullptr) },
        { "updateUser", [](QMWebClient& c, Done d) { c.updateUser(profile(), asDone<QMWebUser>(d)); }, "POST",
            "/api/users", json { { "displayName", "Ada" }, { "journalOrder", { 3, 1 } } } },
        { "confirmEmail", [](QMWebClient& c, Done d) { c.confirmEmailChange("tok", asDone<QMWebUser>(d)); }, "POST",
            "/api/v2/users/confirm-change-email", json { { "token", "tok" } } },
        { "addPassword", [](QMWebClient& c, Done d) { c.addPassword("pw", d); }, "POST", "/api/v2/users/add-password",
            json { { "new", "pw" } } },
        { "createUser", [](QMWebClient& c, Done d) { c.createUser(profile(), "su-1", asDone<QMWebUser>(d)); }, "POST",
            "/api/users/complete-signup/su-1", json { { "displayName", "Ada" }, { "journalOrder", { 3, 1 } } } },
        { "createUserSlashToken", [](QMWebClient& c, Done d) { c.createUser(profile(), "a/b", asDone<QMWebUser>(d)); },
            "POST", "/api/users/complete-signup/a%2Fb",
            json { { "displayName", "Ada" }, { "journalOrder", { 3, 1 } } } },
        { "beginSignUp", [](QMWebClient& c, Done d) { c.beginSignUp("ada@example.org", d); }, "POST",
            "/api/users/signup", json { { "email", "ada@example.org" } } },
        { "resetWithToken", [](QMWebClient& c, Done d) { c.changePasswordUsingToken("r-1", "pw2", d); }, "POST",
            "/api/users/complete-password-reset/r-1", json { { "password", "pw2" } } },
        { "resetClimbingToken", [](QMWebClient& c, Done d) { c.changePasswordUsingToken("../users/key", "pw2", d); },
            "POST", "/api/users/complete-password-reset/..%2Fusers%2Fkey", json { { "password", "pw2" } } },
        { "beginReset", [](QMWebClient& c, Done d) { c.beginPasswordReset("ada@example.org", d); }, "POST",
            "/api/users/recover-account", json { { "email", "ada@example.org" } } },
        { "deleteAccount",
            [](QMWebClient& c, Done d) {
                // Account deletion reports a bare bool, so a failure is given an error of its own
                // here. Its code 3 differs from the code 1 that run uses when no completion came.
                c.deleteCurrentUserAccount([d](bool deleted) {
                    d(deleted ? std::nullopt : std::optional(QMError::fromRecord(QStringLiteral("test"), 3)));
                });
            },
            "DELETE", "/api/v3/users/delete", json(nullptr) },
        { "diagnosticsLog", [](QMWebClient& c, Done d) { c.uploadDiagnosticsLogUUID("6F9619FF-8B86", d); }, "POST",
            "/api/users/device/logs", json { { "uuid", json::array({ "6F9619FF-8B86" }) } } },
    };
}

// Holds no state: each row builds its own server and device, so a password changed by one row
// cannot affect another.
class QMWebClientAccountEndpoints : public ::testing::TestWithParam<EndpointCase> { };

// Returns nothing when no request came in, so that the test stops at its assertion instead of
// taking the last element of an empty list.
std::optional<QMFakeRequest> lastRequest(QMFakeSyncServer& server)
{
    const QList<QMFakeRequest> requests = server.requests();
    return requests.isEmpty() ? std::nullopt : std::optional(requests.last());
}

} // namespace

TEST_P(QMWebClientAccountEndpoints, sends_its_method_path_and_body)
{
    const EndpointCase& c = GetParam();
    QMFakeSyncServer server;
    // Both settings serve the rows that need them: changePassword must give the right current
    // password, and the two siwaLogin rows must present a known ID token. Without them the
    // requests would look the same but be refused, and the check for no error at the end would
    // fail.
    server.setPassword(QStringLiteral("old"));
    server.setWebSignIn(QStringLiteral("id-1"), std::nullopt);
    Device device(server);
    const std::optional<QMError> error = run(c.call, *device.client);
    const std::optional<QMFakeRequest> request = lastRequest(server);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, c.method);
    // The path is compared in its encoded form. The sign-up token "a/b" must arrive as a%2Fb and
    // the reset token "../users/key" as ..%2Fusers%2Fkey, so that a slash inside a token cannot
    // lead to a different route.
    EXPECT_EQ(request->path, c.target);
    EXPECT_FALSE(request->hasQuery);
    if (c.body.is_null()) {
        EXPECT_TRUE(request->body.isEmpty()) << request->body.toStdString();
    } else {
        // With exceptions turned off, a body that is not JSON becomes a discarded value that fails
        // the comparison and prints the raw text. Comparing parsed values also makes the order of
        // keys irrelevant.
        const nlohmann::json sent = nlohmann::json::parse(request->body.toStdString(), nullptr, false);
        EXPECT_EQ(sent, c.body) << request->body.toStdString();
        EXPECT_TRUE(request->header("Content-Type").startsWith("application/json"));
    }
    // The cloudkit routes of the fake know no iCloud user; every other
    // request succeeds.
    if (QByteArray(c.name).startsWith("cloudkit"))
        EXPECT_TRUE(error.has_value());
    else
        EXPECT_FALSE(error.has_value()) << error->description().toStdString();
}

// The last argument names each test after its row instead of its index, so a failure in
// addPassword ends in "/addPassword".
INSTANTIATE_TEST_SUITE_P(Table, QMWebClientAccountEndpoints, ::testing::ValuesIn(endpointCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMWebClientAccount, push_token_goes_out_as_lowercase_hex)
{
    QMFakeSyncServer server;
    Device device(server);
    // The bytes are chosen for the hex form: 00 must keep both its digits, and AB and FF must come
    // out in lowercase, which gives the eight characters "00abff10".
    device.client->registerForPushNotifications(QByteArray::fromHex("00AbFF10"));
    // This call takes no completion, so the test has to wait until the request has reached the
    // server before it reads the list.
    ASSERT_TRUE(server.http().waitForRequests(1));
    const QMFakeRequest request = server.requests().last();
    EXPECT_EQ(request.method, QByteArray("PUT"));
    EXPECT_EQ(request.path, QByteArray("/api/users/devices/push-token"));
    EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()), (nlohmann::json { { "token", "00abff10" } }));
}

TEST(QMWebClientAccount, tokens_that_cannot_be_one_segment_send_nothing)
{
    QMFakeSyncServer server;
    Device device(server);
    // Empty text, a space, a line break and a letter outside ASCII are each refused, whereas the
    // slash in the table above is merely encoded.
    for (const QString& token :
        { QString(), QStringLiteral("a b"), QStringLiteral("line\nbreak"), QStringLiteral("caf\u00e9") }) {
        SCOPED_TRACE(token.toStdString());
        const std::optional<QMError> created = run(
            [&](QMWebClient& c, Done d) { c.createUser(profile(), token, asDone<QMWebUser>(d)); }, *device.client);
        // The assertion guards the next line, which reads the error without a further check.
        ASSERT_TRUE(created.has_value());
        EXPECT_EQ(created->code(), QMWebClientErrorInvalidPathSegment);
        const std::optional<QMError> reset
            = run([&](QMWebClient& c, Done d) { c.changePasswordUsingToken(token, "pw", d); }, *device.client);
        ASSERT_TRUE(reset.has_value());
        EXPECT_EQ(reset->code(), QMWebClientErrorInvalidPathSegment);
    }
    // Counted after the loop, so it covers all eight calls: four tokens, each tried for sign-up
    // and for password reset. The errors must therefore come from the client itself, before
    // anything is sent.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(QMWebClientAccount, email_sign_in_gives_the_user_and_a_token_and_records_one_event)
{
    // The event's source is the sign-in's origin while one is set, else "none".
    for (const std::optional<QString>& origin :
        { std::optional<QString>(), std::optional<QString>(QStringLiteral("onboarding")) }) {
        SCOPED_TRACE(origin.value_or(QStringLiteral("no origin")).toStdString());
        // The origin is set through a static call and outlives this pass of the loop, so it is
        // cleared again below.
        QMNetServicesAuthManager::setAuthEventOrigin(origin);
        QMFakeSyncServer server;
        server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
        server.setPassword(QStringLiteral("secret"));
        std::mutex mutex;
        QStringList events;
        // The tracker refers to the local mutex and list, so it must be replaced before they go
        // out of scope. What installTracker returns is kept for that purpose and installed again
        // after the sign-in.
        QMUsageEvents::Tracker gate = QMUsageEvents::installTracker([&](const QMPathlogEvent& event, bool) {
            std::lock_guard lock(mutex);
            const QMap<QString, QString> properties = event.properties.value_or(QMap<QString, QString>());
            events.append(event.name + u' ' + properties.value(QStringLiteral("credential_type")) + u' '
                + properties.value(QStringLiteral("source"), QStringLiteral("<no source>")));
        });
        Device device(server, "");
        std::promise<QMResult<QMWebClient::SignInResult>> promise;
        auto future = promise.get_future();
        device.client->signIn("ada@example.org", "secret", [&](auto result) { promise.set_value(std::move(result)); });
        std::optional<QMResult<QMWebClient::SignInResult>> result = await(future);
        // Both resets come before the first assertion, because a failing ASSERT leaves the test at
        // once and would carry the tracker and the origin over into later tests.
        QMUsageEvents::installTracker(std::move(gate));
        QMNetServicesAuthManager::setAuthEventOrigin(std::nullopt);
        ASSERT_TRUE(result && result->ok()) << (result ? result->error().description().toStdString() : "");
        EXPECT_EQ((*result)->user.userID, QStringLiteral("U1"));
        EXPECT_EQ((*result)->token.userID, QStringLiteral("U1"));
        // Compared with the server's own record of the last token, so the test does not depend on
        // how tokens are spelled.
        EXPECT_EQ((*result)->token.token.toLatin1(), server.lastIssuedToken());
        EXPECT_EQ((*result)->token.email, QStringLiteral("ada@example.org"));
        // The whole list is compared, so a second event would fail the test just as a missing one
        // would.
        EXPECT_EQ(events,
            QStringList {
                QStringLiteral("mac_user_sign_in email_and_password ") + origin.value_or(QStringLiteral("none")) });
        const nlohmann::json sent = nlohmann::json::parse(server.requests().last().body.toStdString());
        EXPECT_EQ(sent, (nlohmann::json { { "login", "ada@example.org" }, { "password", "secret" } }));
    }
}

TEST(QMWebClientAccount, email_sign_in_refusals)
{
    QMFakeSyncServer server;
    server.setPassword(QStringLiteral("secret"));
    Device device(server, "");
    // Keeps the full result, where run would reduce it to an error. If no completion comes, the
    // error has the domain "test", which fails the domain checks below instead of passing for a
    // refusal.
    const auto signIn = [&](const QString& password) {
        std::promise<QMResult<QMWebClient::SignInResult>> promise;
        auto future = promise.get_future();
        device.client->signIn(
            "writer@example.com", password, [&](auto result) { promise.set_value(std::move(result)); });
        return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    };
    QMResult<QMWebClient::SignInResult> wrong = signIn(QStringLiteral("nope"));
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().domain(), QMWebErrorDomain);
    // The code comes from the error document in the reply, not from its HTTP status, which is 401.
    EXPECT_EQ(wrong.error().code(), 1401);

    // A reply whose user has no identifier is no sign-in.
    server.setUser(R"({"email": "writer@example.com"})");
    // The password is right and the record still holds the e-mail that the login compares, so the
    // server answers 200 with a token. The refusal can then only come from the client's own look
    // at the reply.
    QMResult<QMWebClient::SignInResult> anonymous = signIn(QStringLiteral("secret"));
    ASSERT_FALSE(anonymous.ok());
    EXPECT_EQ(anonymous.error().domain(), QMWebErrorDomain);
    EXPECT_EQ(anonymous.error().code(), QMWebErrorInvalidResponse);
}

TEST(QMWebClientAccount, web_sign_in_round_trip_fetches_the_credential_with_the_verifier)
{
    QMFakeSyncServer server;
    server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    Device device(server, "");
    const QByteArray verifier = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // Computed as the server does it: SHA-256 over the 32 raw bytes, not over their hex text, and
    // written as lowercase hex.
    const QString challenge
        = QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toHex());
    QUrl authorize = server.baseURL();
    authorize.setPath(QStringLiteral("/users/sign-in-with-apple/authorize"));
    authorize.setQuery(QStringLiteral("code_challenge=") + challenge);
    // Leaves the challenge pending on the server. Without this step, the first fetch would be
    // refused as an unknown verifier.
    ASSERT_TRUE(server.authorizeInBrowser(authorize));

    const auto fetch = [&](const QByteArray& bytes) {
        std::promise<QMResult<QMWebClient::SIWACredential>> promise;
        auto future = promise.get_future();
        device.client->fetchSIWACredential(bytes, [&](auto result) { promise.set_value(std::move(result)); });
        return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
    };
    QMResult<QMWebClient::SIWACredential> credential = fetch(verifier);
    ASSERT_TRUE(credential.ok()) << credential.error().description().toStdString();
    EXPECT_EQ(credential->idToken, QStringLiteral("apple-id-token"));
    EXPECT_FALSE(credential->name.has_value());
    const QMFakeRequest request = server.requests().last();
    EXPECT_EQ(request.path, QByteArray("/users/sign-in-with-apple/fetch-token"));
    // The client sends the verifier itself, as 64 hex digits; the server derives the challenge
    // from it and looks for a match.
    EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()),
        (nlohmann::json { { "code_verifier", verifier.toHex().toStdString() } }));
    // A challenge is good for one fetch only.
    EXPECT_FALSE(fetch(verifier).ok());
}

TEST(QMWebClientAccount, a_fetch_token_reply_without_the_token_fails_to_decode)
{
    // Decodes the replies directly, with no server involved. The ID token is required, while a
    // null name, which the fake sends when none is set, decodes to no name.
    QMResult<QMWebClient::SIWACredential> missing
        = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebClient::SIWACredential>(
            QByteArray(R"({"name": "A"})"));
    EXPECT_FALSE(missing.ok());
    QMResult<QMWebClient::SIWACredential> named
        = QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebClient::SIWACredential>(
            QByteArray(R"({"id_token": "t", "name": null})"));
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named->idToken, QStringLiteral("t"));
    EXPECT_FALSE(named->name.has_value());
}

TEST(QMWebClientAccount, server_refusals_arrive_as_the_web_errors_callers_test)
{
    // Pairs each fault with the error the client must make of it. The 401 and the 500 keep their
    // HTTP status as code, but the 403 for a deleted user becomes QMWebErrorDeletedUser because of
    // the header that comes with it.
    const struct {
        const char* name;
        QMFakeSyncServer::InjectedFault fault;
        int code;
        bool invalidToken;
    } cases[] = {
        { "invalidToken", QMFakeSyncServer::InjectedFault::invalidToken, 401, true },
        { "deletedUser", QMFakeSyncServer::InjectedFault::deletedUser, QMWebErrorDeletedUser, false },
        { "serverError", QMFakeSyncServer::InjectedFault::serverError, 500, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMFakeSyncServer server;
        Device device(server);
        // The fault is tied to this exact path, so it must be the one confirmEmailChange requests;
        // otherwise the first call would succeed and the assertion below would fail.
        server.injectFault("/api/v2/users/confirm-change-email", c.fault);
        const std::optional<QMError> error
            = run([](QMWebClient& client, Done d) { client.confirmEmailChange("tok", asDone<QMWebUser>(d)); },
                *device.client);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain(), QMWebErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        // Only the 401 may count as an invalid token; a deleted account or a server failure must
        // not be taken for one.
        EXPECT_EQ(QMWebErrorIsInvalidToken(*error), c.invalidToken);
        // Used up: the next request goes through.
        EXPECT_FALSE(run(
            [](QMWebClient& client, Done d) { client.confirmEmailChange("tok", asDone<QMWebUser>(d)); }, *device.client)
                         .has_value());
    }
}

TEST(QMWebClientAccount, a_dropped_connection_fails_without_a_web_error)
{
    QMFakeSyncServer server;
    Device device(server);
    server.injectFault("/api/users/password", QMFakeSyncServer::InjectedFault::dropped);
    // The current password is right, so without the fault this call would succeed.
    server.setPassword(QStringLiteral("old"));
    const std::optional<QMError> error
        = run([](QMWebClient& c, Done d) { c.changePassword("old", "new", d); }, *device.client);
    ASSERT_TRUE(error.has_value());
    // No HTTP reply arrived, so the error must not look like an answer from the server, nor like a
    // token that was turned down.
    EXPECT_NE(error->domain(), QMWebErrorDomain);
    EXPECT_FALSE(QMWebErrorIsInvalidToken(*error));
}

} // namespace fake_sync_server_test
