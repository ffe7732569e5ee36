// Cloud service facts: environment tokens, settings-only API tokens, web sign-in, return URLs and
// redirect replies.
#include "core/sync/Encryption/QMCloudKit.h"

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrlQuery>

#include <future>

namespace {

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

// Sets up one of three states: nullopt leaves no store file, an invalid QVariant writes a record
// without the environment field, and a valid one writes its value into that field, whatever its
// type.
void storeEnvironment(const std::optional<QVariant>& value)
{
    platform::CloudDatabase database = QMCloudKit::loginContainer().publicDatabase();
    // Removing the file first keeps the record of an earlier case or test from showing through;
    // for nullopt this is the whole job.
    QFile::remove(database.storePath());
    if (!value)
        return;
    platform::CloudRecord record;
    record.recordType = QStringLiteral("CloudKitEnvironment");
    record.recordName = QStringLiteral("CloudKitEnvironment");
    if (value->isValid())
        record.fields.insert(QStringLiteral("environment"), *value);
    else
        record.fields.insert(QStringLiteral("other"), QStringLiteral("x"));
    // On failure this returns from the helper only, and the calling test goes on.
    ASSERT_FALSE(database.modify({ record }, {}).error);
}

// Turns the callback interface into a plain return value by blocking until the answer comes. It
// relies on exactly one callback: with none the wait would not end, and a second set_value() would
// throw.
std::pair<QString, QString> apiTokenNow()
{
    std::promise<std::pair<QString, QString>> answer;
    // The lambda holds the promise by reference, which works because get() keeps this frame alive
    // until the answer has been set.
    QMCloudKit::fetchAPIToken([&](QString token, QString name) { answer.set_value({ token, name }); });
    return answer.get_future().get();
}

// The two texts differ, so a test can tell from the answer which environment was chosen.
const QString productionToken = QStringLiteral("5b0c9e1d7a3f6b2e8d4c1a9f7e3b5d0c2a8e6f4b1d9c7a5e3f0b8d6c4a2e1f9d");
const QString developmentToken = QStringLiteral("c3e1a7f50d9b2e4a6f8c1b3de5a0c7f29b4d6e1a8c3f5b7d0e2a9c4f6d1b8e3a");

// The two tokens set as a deployment sets them, for one test.
struct ConfiguredTokens {
    // The defaults are shared by the whole process. Tying both settings to an object's lifetime
    // removes them even when a fatal assertion leaves the test early, and other tests here count
    // on finding no token.
    ConfiguredTokens()
    {
        platform::UserDefaults::standard().setObjectForKey(
            productionToken, QStringLiteral("QMCloudKitProductionAPIToken"));
        platform::UserDefaults::standard().setObjectForKey(
            developmentToken, QStringLiteral("QMCloudKitDevelopmentAPIToken"));
    }
    ~ConfiguredTokens()
    {
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QMCloudKitProductionAPIToken"));
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QMCloudKitDevelopmentAPIToken"));
    }
};

TEST(QMCloudKit, the_environment_record_picks_the_token_and_anything_unexpected_is_production)
{
    const ConfiguredTokens tokens;
    // The match is exact and depends on case: "Development" with a capital falls back to
    // production, as do a number, a missing field and a missing record. A damaged record therefore
    // cannot switch a user to the development environment.
    const struct {
        const char* label;
        std::optional<QVariant> field; // nullopt: no record; invalid: no field
        QString token;
        QString name;
    } cases[] = {
        { "development", QVariant(QStringLiteral("development")), developmentToken, QStringLiteral("development") },
        { "production", QVariant(QStringLiteral("production")), productionToken, QStringLiteral("production") },
        { "capitals", QVariant(QStringLiteral("Production")), productionToken, QStringLiteral("production") },
        { "capital development", QVariant(QStringLiteral("Development")), productionToken,
            QStringLiteral("production") },
        { "a number", QVariant(qint64(1)), productionToken, QStringLiteral("production") },
        { "no field", QVariant(), productionToken, QStringLiteral("production") },
        { "no record", std::nullopt, productionToken, QStringLiteral("production") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        storeEnvironment(c.field);
        const auto [token, name] = apiTokenNow();
        EXPECT_EQ(token, c.token);
        // The name comes from the chosen environment and is not copied from the record: the field
        // "Production" still gives "production".
        EXPECT_EQ(name, c.name);
    }
    // Leaves no record behind for the tests that follow.
    storeEnvironment(std::nullopt);
}

TEST(QMCloudKit, the_api_tokens_are_settings_and_none_is_built_in)
{
    // Holds only if earlier tests have removed their settings, which is what the destructor of
    // ConfiguredTokens does.
    EXPECT_TRUE(QMCloudKit::apiToken(CloudKitEnvironment::Production).isEmpty());
    EXPECT_TRUE(QMCloudKit::apiToken(CloudKitEnvironment::Development).isEmpty());
    platform::UserDefaults::standard().setObjectForKey(
        QStringLiteral("ab12"), QStringLiteral("QMCloudKitProductionAPIToken"));
    // The new value shows at once and is gone right after its removal, so the setting is read on
    // each call and not cached. The development token stays empty meanwhile: neither setting
    // stands in for the other.
    EXPECT_EQ(QMCloudKit::apiToken(CloudKitEnvironment::Production), QStringLiteral("ab12"));
    EXPECT_TRUE(QMCloudKit::apiToken(CloudKitEnvironment::Development).isEmpty());
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QMCloudKitProductionAPIToken"));
    EXPECT_TRUE(QMCloudKit::apiToken(CloudKitEnvironment::Production).isEmpty());
}

TEST(QMCloudKit, without_a_token_no_web_sign_in_is_asked_for)
{
    QMFakeHTTPSServer server;
    // A good reply is waiting, so an empty answer cannot be blamed on the server. The request
    // count of zero below then shows that the call gave up before using the network.
    server.enqueue(QMFakeReply::json(200, R"({"redirectURL":"https://sign.in/abc"})"));
    platform::UserDefaults::standard().setObjectForKey(
        server.baseURL().toString(), QStringLiteral("QMCloudKitWebServicesURL"));
    // The transport is given the fake server's certificate, without which the TLS connection to it
    // would not be accepted.
    QMCloudKit::setTransport(std::make_shared<QMNetwork>(QList { QMFakeHTTPSServer::certificate() }));

    std::promise<std::optional<QUrl>> answer;
    QMCloudKit::fetchWebAuthURL([&](std::optional<QUrl> url) { answer.set_value(url); });
    EXPECT_EQ(answer.get_future().get(), std::nullopt);
    EXPECT_EQ(server.requestCount(), 0);

    // Transport and service URL outlive the test, so both are undone here.
    QMCloudKit::setTransport(nullptr);
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QMCloudKitWebServicesURL"));
}

TEST(QMCloudKit, web_sign_in_return_urls_give_their_first_session_token)
{
    // The two questions are independent. The scheme alone decides whether a URL is a web sign-in
    // return, while the token is read from any URL: the example.com row gives "abc" and is still
    // no return URL. Callers that need both facts have to ask both. Percent escapes are decoded,
    // so abc%2Fdef gives abc/def, and a key without a value counts as no token.
    const struct {
        const char* url;
        bool isWebAuth;
        std::optional<QString> token;
    } cases[] = {
        { "cloudkit-icloud.com.quillmarkapp.quillmark://done?ckSession=abc%2Fdef", true, QStringLiteral("abc/def") },
        { "cloudkit-icloud.com.quillmarkapp.quillmark://done?ckSession=one&ckSession=two", true,
            QStringLiteral("one") },
        { "cloudkit-icloud.com.quillmarkapp.quillmark://done?ckSession", true, std::nullopt },
        { "cloudkit-icloud.com.quillmarkapp.quillmark://done?other=1", true, std::nullopt },
        { "cloudkit-icloud.com.quillmarkapp.quillmark://done", true, std::nullopt },
        { "https://example.com/?ckSession=abc", false, QStringLiteral("abc") },
        { "done?ckSession=abc", false, QStringLiteral("abc") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(QMCloudKit::urlIsCloudKitWebAuthURL(url), c.isWebAuth);
        EXPECT_EQ(QMCloudKit::authTokenFromWebAuthResponse(url), c.token);
    }
}

TEST(QMCloudKit, login_credentials_from_a_url_without_token_answer_nothing_at_once)
{
    // A plain flag is enough because the callback has to run before fetchLoginCredentials()
    // returns. If this path became asynchronous, the check after the call would fail.
    bool called = false;
    QMCloudKit::fetchLoginCredentials(QUrl(QStringLiteral("cloudkit-icloud.com.quillmarkapp.quillmark://x?a=1")),
        [&](std::optional<QString> token, std::optional<QString> environment) {
            called = true;
            EXPECT_FALSE(token);
            EXPECT_FALSE(environment);
        });
    EXPECT_TRUE(called);

    // With a session token present the environment is looked up too. No API token is configured in
    // this test, so the environment name has to arrive without one.
    storeEnvironment(QVariant(QStringLiteral("development")));
    std::promise<std::pair<std::optional<QString>, std::optional<QString>>> answer;
    QMCloudKit::fetchLoginCredentials(
        QUrl(QStringLiteral("cloudkit-icloud.com.quillmarkapp.quillmark://x?ckSession=tok")),
        [&](std::optional<QString> token, std::optional<QString> environment) {
            answer.set_value({ token, environment });
        });
    const auto [token, environment] = answer.get_future().get();
    EXPECT_EQ(token, QStringLiteral("tok"));
    EXPECT_EQ(environment, QStringLiteral("development"));
    storeEnvironment(std::nullopt);
}

TEST(QMCloudKit, web_service_replies_give_a_redirect_only_from_an_object_of_texts)
{
    // One value that is not a text spoils the whole object: "count":3 rejects a reply whose
    // redirectURL is good. A redirectURL that is no usable URL gives nothing, just like a body
    // that is an array, broken JSON or empty.
    const struct {
        const char* body;
        std::optional<QUrl> url;
    } cases[] = {
        { R"({"redirectURL":"https://sign.in/here?x=1","other":"y"})",
            QUrl(QStringLiteral("https://sign.in/here?x=1")) },
        { R"({"redirectURL":"https://sign.in/","count":3})", std::nullopt },
        { R"({"other":"y"})", std::nullopt },
        { R"({"redirectURL":"not a url"})", std::nullopt },
        { R"(["https://sign.in/"])", std::nullopt },
        { "not json", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(QMCloudKit::redirectURLFromReply(QByteArray(c.body)), c.url);
    }
    // No body at all is a separate input from the empty body in the table, and gives nothing too.
    EXPECT_FALSE(QMCloudKit::redirectURLFromReply(std::nullopt));
}

TEST(QMCloudKit, the_web_sign_in_url_is_asked_of_the_web_services_with_the_api_token)
{
    // Both tokens are set, so the query check below can tell whether the one matching the
    // environment was sent.
    const ConfiguredTokens tokens;
    QMFakeHTTPSServer server;
    server.enqueue(QMFakeReply::json(200, R"({"redirectURL":"https://sign.in/abc"})"));
    platform::UserDefaults::standard().setObjectForKey(
        server.baseURL().toString(), QStringLiteral("QMCloudKitWebServicesURL"));
    QMCloudKit::setTransport(std::make_shared<QMNetwork>(QList { QMFakeHTTPSServer::certificate() }));
    // Development is used because production is also the fallback; a lookup that did not work
    // would otherwise go unnoticed.
    storeEnvironment(QVariant(QStringLiteral("development")));

    std::promise<std::optional<QUrl>> answer;
    QMCloudKit::fetchWebAuthURL([&](std::optional<QUrl> url) { answer.set_value(url); });
    EXPECT_EQ(answer.get_future().get(), QUrl(QStringLiteral("https://sign.in/abc")));
    // Fatal, because first() on an empty list has no element to return.
    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::QMFakeRequest request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    // The environment stands in the path as well as in the choice of token, and the two have to
    // agree: a development path goes with the development token.
    EXPECT_EQ(request.path, "/database/1/iCloud.com.quillmarkapp.quillmark/development/public/users/current");
    EXPECT_EQ(request.query, "ckAPIToken=" + developmentToken.toLatin1());

    QMCloudKit::setTransport(nullptr);
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QMCloudKitWebServicesURL"));
    storeEnvironment(std::nullopt);
}

TEST(QMCloudKit, the_user_record_name_is_cached_unless_forced)
{
    QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
    ASSERT_TRUE(prefs.ok());
    // Replaces the shared preferences with a test instance, so the cached name is not written to
    // real ones.
    QMPrefs::setSharedPrefs(*prefs);
    // Asks once and waits for the answer. The first argument is a text that no expected result
    // contains, so it would show if it leaked into an answer.
    auto ask = [](bool force) {
        std::promise<std::optional<QString>> answer;
        QMCloudKit::fetchUserRecordIDIfNecessary(
            QStringLiteral("ignored"), force, [&](std::optional<QString> name) { answer.set_value(name); });
        return answer.get_future().get();
    };
    // Asks the container directly for the true name, to compare with what comes through the cache.
    const QMResult<QString> local = QMCloudKit::loginContainer().currentUserRecordName();
    ASSERT_TRUE(local.ok());

    // The planted name differs from the real one, so the answer tells its source: unforced gives
    // "_cached", forced gives the container's name and also overwrites the cache. An empty cached
    // name counts as none and is fetched again.
    QMPrefs::shared().setCloudKitUserID(QStringLiteral("_cached"));
    EXPECT_EQ(ask(false), QStringLiteral("_cached"));
    EXPECT_EQ(ask(true), *local);
    EXPECT_EQ(QMPrefs::shared().cloudKitUserID(), *local);
    QMPrefs::shared().setCloudKitUserID(QString());
    EXPECT_EQ(ask(false), *local);
}

TEST(QMCloudKit, the_local_store_is_available_but_offers_no_native_token)
{
    EXPECT_FALSE(QMCloudKit::supportsNativeWebAuthFlow());
    std::promise<bool> available;
    QMCloudKit::checkCloudKitAvailability([&](bool value) { available.set_value(value); });
    EXPECT_TRUE(available.get_future().get());
    std::promise<std::optional<QString>> token;
    // Even without native support the callback is answered, with no token, so a waiting caller is
    // not left hanging.
    QMCloudKit::fetchWebAuthToken([&](std::optional<QString> value) { token.set_value(value); });
    EXPECT_FALSE(token.get_future().get());
}

} // namespace
