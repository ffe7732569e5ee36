// The drive key backup: sign-in and upload, refused redirects, imports skipping bad files, outcomes
// and withdrawal.
#include "core/sync/GoogleDrive/QMGoogleDriveKeyManager.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/GoogleDrive/QMGoogleAuthError.h"
#include "core/sync/GoogleDrive/QMGoogleDriveClient.h"
#include "core/sync/GoogleDrive/tests/QMFakeGoogleServer.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

using testsupport::QMFakeGoogleServer;
using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

const QString userID = QStringLiteral("1234");
const UserMasterKey goodKey(userID, QByteArray("ABCDEFGHJKLMNPQRTUVWXYZ23467892"));
const UserMasterKey staleKey(userID, QByteArray("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"));
const UserMasterKey otherGoodKey(userID, QByteArray("2222222222222222222222222222222"));

QByteArray sealedFile(const QByteArray& keyBytes)
{
    return QMSyncSymmetricCryptor::initWithKeyData(UserMasterKey::backupWrappingKey(userID))
        ->encryptData(keyBytes)
        .value();
}

bool isError(const QMStatus& status, QMGoogleAuthError code)
{
    return !status.ok() && status.error().domain() == QMGoogleAuthErrorDomain && status.error().code() == int(code);
}

// The sync server's side: the account's user key, sealed by the good master
// key unless told otherwise, and the storage-location calls.
class FakeAccount {
public:
    FakeAccount()
    {
        m_server.setHandler([this](const QMFakeRequest& request) {
            if (request.path == "/api/users/key" && request.method == "GET") {
                if (!m_sealedBy)
                    return QMFakeReply::errorDocument(404, 404, "No key");
                const QByteArray sealed
                    = m_sealedBy->cryptor()
                          ->encryptData("-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n")
                          .value();
                const nlohmann::json key = { { "publicKey", "-----BEGIN PUBLIC KEY-----" },
                    { "encryptedPrivateKey", sealed.toBase64().toStdString() } };
                return QMFakeReply::json(200, QByteArray::fromStdString(key.dump()));
            }
            if (request.path == "/api/users/master_key_storage")
                return m_locationStatus == 200 ? QMFakeReply::json(200, "{}")
                                               : QMFakeReply::errorDocument(m_locationStatus, 1, "no");
            return QMFakeReply::empty(404);
        });
        m_client = std::make_shared<QMWebClient>(
            QMWebSession { m_server.baseURL(), QMWebAuthToken { userID, QStringLiteral("sync-token"), std::nullopt } });
        m_client->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    }

    std::shared_ptr<QMWebClient> client() const { return m_client; }
    void sealUserKeyWith(std::optional<UserMasterKey> key) { m_sealedBy = std::move(key); }
    void failLocationCalls(int status) { m_locationStatus = status; }
    QList<QMFakeRequest> locationCalls() const
    {
        QList<QMFakeRequest> calls;
        for (const QMFakeRequest& request : m_server.requests()) {
            if (request.path == "/api/users/master_key_storage")
                calls.append(request);
        }
        return calls;
    }

private:
    QMFakeHTTPSServer m_server;
    std::shared_ptr<QMWebClient> m_client;
    std::optional<UserMasterKey> m_sealedBy = goodKey;
    int m_locationStatus = 200;
};

class QMGoogleDriveKeyManagerTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        m_google.installSettings();
    }

    QMGoogleDriveKeyManager manager(std::shared_ptr<QMWebClient> client = nullptr)
    {
        QMGoogleDriveKeyManager::Services services;
        services.googleTransport = std::make_shared<QMNetwork>(QList { QMFakeHTTPSServer::certificate() });
        std::shared_ptr<QMWebClient> sync = client ? client : m_account.client();
        services.syncClient = [sync] { return sync; };
        services.signInLimit = std::chrono::seconds(20);
        return QMGoogleDriveKeyManager(services);
    }

    std::optional<UserMasterKey> storedKey() const { return UserMasterKey::lookUpInKeychain(userID).value(); }

    void expectNoSecretsLogged()
    {
        const QStringList lines = logLines();
        for (const QString& secret : { QString::fromLatin1(goodKey.keyBytes()),
                 QString::fromLatin1(staleKey.keyBytes()), m_google.lastAccessToken(), QStringLiteral("4/code-") }) {
            if (!secret.isEmpty()) {
                EXPECT_TRUE(lines.filter(secret).isEmpty()) << secret.toStdString();
            }
        }
    }

    QMFakeGoogleServer m_google;
    FakeAccount m_account;
};

TEST_F(QMGoogleDriveKeyManagerTest, upload_signs_in_with_pkce_and_state_then_uploads_and_records_drive)
{
    ASSERT_TRUE(goodKey.saveToKeychain().ok());
    QMGoogleDriveKeyManager keys = manager();
    const QMStatus status = keys.uploadKeyIfNeededNow(m_google.browser());
    ASSERT_TRUE(status.ok()) << status.error().description().toStdString();

    const QList<QMFakeRequest> authorizations = m_google.requestsTo("/o/oauth2/v2/auth");
    ASSERT_EQ(authorizations.size(), 1);
    const QUrlQuery query(QString::fromLatin1(authorizations[0].query));
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(redirect.path(), QStringLiteral("/quillmark2"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(m_google.tokensIssued(), 1) << "the token endpoint accepted the verifier";

    const QList<QMFakeRequest> uploads = m_google.requestsTo("/upload/drive/v3/files");
    ASSERT_EQ(uploads.size(), 1);
    const QMFakeRequest& upload = uploads[0];
    EXPECT_EQ(upload.query, "uploadType=multipart&spaces=appDataFolder");
    EXPECT_EQ(upload.header("Content-Length"), QByteArray::number(upload.body.size()));
    const QByteArray contentType = upload.header("Content-Type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=Boundary-"));
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    EXPECT_EQ(upload.body.count("--" + boundary + "\r\n"), 2);
    EXPECT_TRUE(upload.body.endsWith("--" + boundary + "--\r\n"));
    EXPECT_TRUE(upload.body.contains(R"(Content-Disposition: form-data; name="metadata"; filename="metadata")"));
    EXPECT_TRUE(upload.body.contains(
        R"({"mimeType":"application/octet-stream","name":"Master Key - 1234","parents":["appDataFolder"]})"));
    // The key part opens to the local key under the wrapping key.
    const QByteArray keyHeader = "filename=\"Master Key - 1234\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const qsizetype start = upload.body.indexOf(keyHeader);
    ASSERT_GE(start, 0);
    const qsizetype contentStart = start + keyHeader.size();
    const QByteArray content
        = upload.body.mid(contentStart, upload.body.indexOf("\r\n--" + boundary + "--") - contentStart);
    EXPECT_EQ(QMGoogleDriveKeyManager::keyFromFile(content, userID), goodKey);
    EXPECT_FALSE(upload.body.contains(goodKey.keyBytes()));
    // The whole body, byte for byte, as Drive has always been sent it.
    EXPECT_EQ(upload.body,
        "--" + boundary
            + "\r\n"
              "Content-Disposition: form-data; name=\"metadata\"; filename=\"metadata\"\r\n"
              "Content-Type: application/json; charset=UTF-8\r\n\r\n"
              R"({"mimeType":"application/octet-stream","name":"Master Key - 1234","parents":["appDataFolder"]})"
              "\r\n--"
            + boundary
            + "\r\n"
              "Content-Disposition: form-data; name=\"Master Key - 1234\"; filename=\"Master Key - 1234\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n"
            + content + "\r\n--" + boundary + "--\r\n");

    const QList<QMFakeRequest> locations = m_account.locationCalls();
    ASSERT_EQ(locations.size(), 1);
    EXPECT_EQ(locations[0].method, "POST");
    EXPECT_EQ(locations[0].body, "\"drive\"");
    expectNoSecretsLogged();
}

TEST_F(QMGoogleDriveKeyManagerTest, a_redirect_with_a_wrong_or_missing_state_is_refused_before_any_token_request)
{
    const std::function<QUrl(QUrl)> tampers[] = {
        [](QUrl url) {
            QUrlQuery query(url);
            query.removeAllQueryItems(QStringLiteral("state"));
            query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
            url.setQuery(query);
            return url;
        },
        [](QUrl url) {
            QUrlQuery query(url);
            query.removeAllQueryItems(QStringLiteral("state"));
            url.setQuery(query);
            return url;
        },
    };
    for (const auto& tamper : tampers) {
        m_google.setRedirectTamper(tamper);
        QMGoogleDriveKeyManager keys = manager();
        EXPECT_TRUE(isError(keys.importKeyNow(m_google.browser()), QMGoogleAuthError::stateMismatch));
    }
    EXPECT_TRUE(m_google.requestsTo("/token").isEmpty());
    EXPECT_TRUE(m_google.requestsTo("/drive/").isEmpty());
}

TEST_F(QMGoogleDriveKeyManagerTest, import_skips_a_bad_and_a_stale_file_and_saves_the_good_one)
{
    m_google.addFile({ QStringLiteral("bad"), QStringLiteral("Master Key - 1234"), QByteArray("not a sealed key") });
    m_google.addFile({ QStringLiteral("stale"), QStringLiteral("Master Key - 1234"), sealedFile(staleKey.keyBytes()) });
    m_google.addFile(
        { QStringLiteral("other-user"), QStringLiteral("Master Key - 12345"), sealedFile(goodKey.keyBytes()) });
    m_google.addFile({ QStringLiteral("good"), QStringLiteral("Master Key - 1234"), sealedFile(goodKey.keyBytes()) });
    m_google.addFile(
        { QStringLiteral("later"), QStringLiteral("Master Key - 1234"), sealedFile(otherGoodKey.keyBytes()) });

    QMGoogleDriveKeyManager keys = manager();
    const QMStatus status = keys.importKeyNow(m_google.browser());
    ASSERT_TRUE(status.ok()) << status.error().description().toStdString();
    EXPECT_EQ(storedKey(), goodKey);
    QList<QByteArray> downloaded;
    for (const QMFakeRequest& request : m_google.requestsTo("/drive/v3/files/"))
        downloaded.append(request.path.mid(16));
    EXPECT_EQ(downloaded, (QList<QByteArray> { "bad", "stale", "good" })) << "the first valid file wins";
    EXPECT_TRUE(m_account.locationCalls().isEmpty());
    expectNoSecretsLogged();
}

TEST_F(QMGoogleDriveKeyManagerTest, import_outcomes_by_the_files_and_the_key_on_this_device)
{
    const struct {
        const char* label;
        QList<QByteArray> fileKeys; // sealed key bytes; "junk" is not sealed
        std::optional<UserMasterKey> local;
        std::optional<UserMasterKey> accountSealedBy;
        std::optional<QMGoogleAuthError> error;
        std::optional<UserMasterKey> storedAfter;
    } cases[] = {
        { "only junk", { "junk" }, std::nullopt, goodKey, QMGoogleAuthError::couldNotDecryptKey, std::nullopt },
        { "only stale", { staleKey.keyBytes() }, std::nullopt, goodKey, QMGoogleAuthError::noValidKeyFound,
            std::nullopt },
        { "not of the alphabet", { QByteArray(31, 'I') }, std::nullopt, goodKey, QMGoogleAuthError::couldNotDecryptKey,
            std::nullopt },
        { "too short", { QByteArray(30, 'A') }, std::nullopt, goodKey, QMGoogleAuthError::couldNotDecryptKey,
            std::nullopt },
        { "a stale local key is replaced", { goodKey.keyBytes() }, staleKey, goodKey, std::nullopt, goodKey },
        { "a verified local key outlives a stale copy", { staleKey.keyBytes() }, goodKey, goodKey,
            QMGoogleAuthError::noValidKeyFound, goodKey },
        { "the same key", { goodKey.keyBytes() }, goodKey, goodKey, std::nullopt, goodKey },
        { "the account was sealed anew", { otherGoodKey.keyBytes() }, goodKey, otherGoodKey, std::nullopt,
            otherGoodKey },
        { "an account without user key", { goodKey.keyBytes() }, std::nullopt, std::nullopt,
            QMGoogleAuthError::noValidKeyFound, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        reset();
        QMFakeGoogleServer google;
        google.installSettings();
        for (qsizetype i = 0; i < c.fileKeys.size(); ++i)
            google.addFile({ QStringLiteral("f%1").arg(i), QStringLiteral("Master Key - 1234"),
                c.fileKeys[i] == "junk" ? QByteArray("junk") : sealedFile(c.fileKeys[i]) });
        if (c.local) {
            ASSERT_TRUE(c.local->saveToKeychain().ok());
        }
        m_account.sealUserKeyWith(c.accountSealedBy);
        QMGoogleDriveKeyManager keys = manager();
        const QMStatus status = keys.importKeyNow(google.browser());
        if (c.error)
            EXPECT_TRUE(isError(status, *c.error)) << (status.ok() ? "ok" : status.error().description().toStdString());
        else
            EXPECT_TRUE(status.ok()) << status.error().description().toStdString();
        EXPECT_EQ(storedKey(), c.storedAfter);
    }
}

TEST_F(QMGoogleDriveKeyManagerTest, import_without_key_files_withdraws_drive_even_when_that_fails)
{
    m_google.addFile({ QStringLiteral("x"), QStringLiteral("Master Key - 12"), sealedFile(goodKey.keyBytes()) });
    for (const int locationStatus : { 200, 500 }) {
        SCOPED_TRACE(locationStatus);
        m_account.failLocationCalls(locationStatus);
        QMGoogleDriveKeyManager keys = manager();
        EXPECT_TRUE(isError(keys.importKeyNow(m_google.browser()), QMGoogleAuthError::noKeysFoundMatchingUserID));
    }
    const QList<QMFakeRequest> calls = m_account.locationCalls();
    ASSERT_EQ(calls.size(), 2);
    for (const QMFakeRequest& call : calls) {
        EXPECT_EQ(call.method, "DELETE");
        EXPECT_EQ(call.body, "\"drive\"");
    }
    EXPECT_FALSE(storedKey());
}

TEST_F(QMGoogleDriveKeyManagerTest, upload_with_an_existing_file_only_records_drive)
{
    ASSERT_TRUE(goodKey.saveToKeychain().ok());
    m_google.addFile({ QStringLiteral("old"), QStringLiteral("Master Key - 1234"), QByteArray("whatever") });
    m_google.setNextPageToken(QStringLiteral("more"));
    QMGoogleDriveKeyManager keys = manager();
    ASSERT_TRUE(keys.uploadKeyIfNeededNow(m_google.browser()).ok());
    EXPECT_TRUE(m_google.requestsTo("/upload/").isEmpty());
    ASSERT_EQ(m_account.locationCalls().size(), 1);
    EXPECT_EQ(m_account.locationCalls()[0].method, "POST");
    EXPECT_EQ(
        linesWith(QStringLiteral("Skipping key upload because we already have a key file for userID: 1234")).size(), 1);
    EXPECT_EQ(linesWith(QStringLiteral("We just pulled 1 files")).size(), 1);
}

TEST_F(QMGoogleDriveKeyManagerTest, failures_before_and_during_the_sign_in)
{
    // Signed out: nothing is opened or sent.
    QMGoogleDriveKeyManager::Services signedOut;
    signedOut.googleTransport = std::make_shared<QMNetwork>(QList { QMFakeHTTPSServer::certificate() });
    signedOut.syncClient = [] { return std::shared_ptr<QMWebClient>(); };
    EXPECT_TRUE(isError(QMGoogleDriveKeyManager(signedOut).importKeyNow(m_google.browser()),
        QMGoogleAuthError::quillmarkUserNotSignedIn));
    // No window to show the sign-in over.
    EXPECT_TRUE(isError(manager().uploadKeyIfNeededNow({}), QMGoogleAuthError::missingPresentationAnchor));
    EXPECT_EQ(m_google.http().requestCount(), 0);

    // Upload without a local key.
    EXPECT_TRUE(
        isError(manager().uploadKeyIfNeededNow(m_google.browser()), QMGoogleAuthError::missingLocalEncryptionKey));
    // The Drive listing fails: the error is passed on, nothing is saved.
    m_google.addFile({ QStringLiteral("good"), QStringLiteral("Master Key - 1234"), sealedFile(goodKey.keyBytes()) });
    m_google.failNext("/drive/v3/files", { 500, false });
    EXPECT_FALSE(manager().importKeyNow(m_google.browser()).ok());
    m_google.failNext("/drive/v3/files/good", { 0, true });
    EXPECT_FALSE(manager().importKeyNow(m_google.browser()).ok());
    EXPECT_FALSE(storedKey());
}

TEST(QMGoogleDriveKeyFiles, names_match_the_user_as_a_whole_word)
{
    const struct {
        std::optional<QString> name;
        bool matches;
    } cases[] = {
        { QStringLiteral("Master Key - u1"), true },
        { QStringLiteral("backup u1 copy"), true },
        { QStringLiteral("tab\tu1\nline"), true },
        { QStringLiteral("Master Key - u12"), false },
        { QStringLiteral("Master Key -u1"), false },
        { QStringLiteral("Master Key - U1"), false },
        { std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(QMGoogleDriveKeyManager::nameMatchesUser(c.name, QStringLiteral("u1")), c.matches);
    }
}

TEST(QMGoogleDriveKeyFiles, the_file_list_reply_needs_its_required_fields)
{
    const struct {
        const char* body;
        bool ok;
        int files;
    } cases[] = {
        { R"({"files":[{"id":"a","name":"n","mimeType":"m"},{"mimeType":"m"}],"incompleteSearch":false})", true, 2 },
        { R"({"files":[],"incompleteSearch":false,"nextPageToken":"t"})", true, 0 },
        { R"({"files":[{"id":"a"}],"incompleteSearch":false})", false, 0 },
        { R"({"files":[],"nextPageToken":"t"})", false, 0 },
        { R"({"files":[{"id":7,"mimeType":"m"}],"incompleteSearch":false})", false, 0 },
        { R"([])", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const QMResult<GoogleFilesResponse> response = GoogleFilesResponse::decode(c.body);
        ASSERT_EQ(response.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(response->files.size(), c.files);
        }
    }
}

} // namespace
