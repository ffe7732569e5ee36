// User key uploads: the PUT body with keys, a fresh nonce and signature, uploads that cannot be
// made, and failures.
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/tests/QMWebClientFakeServerTest.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <future>

using testsupport::QMFakeReply;

namespace web_client_user_key_test {

using json = nlohmann::json;

// Used both for the uploads and for opening the sealed private key afterwards. The two must be the
// same key, or decryption in the first test would fail.
const UserMasterKey kMasterKey(QStringLiteral("u"), QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));

// The pair is fetched on the first call and then kept, so the tests share one pair. Sharing also
// makes comparisons valid: the keys read from a request body are checked against this same pair.
const std::shared_ptr<CryptoKeyPair>& userKey()
{
    static const std::shared_ptr<CryptoKeyPair> pair = crypto_test::processWidePair();
    return pair;
}

// A pair holding only the public half of userKey(): it can neither export
// nor sign a private key.
std::shared_ptr<CryptoKeyPair> publicOnlyPair()
{
    // Has to stay alive until parsing is done, because a memory BIO reads from this buffer and
    // makes no copy of it.
    const QByteArray pem = *userKey()->publicKeyPEMData();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    // Creates a key object of its own, so the BIO can be freed straight afterwards. A parse
    // failure gives null, which ends up as a null pair that the caller has to check for.
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key ? std::make_shared<CryptoKeyPair>(key) : nullptr;
}

// Turns the completion-based call into a blocking one. The lambda holds a reference to the local
// promise, which is valid because get() does not return before the completion has set a value. It
// works whether the completion runs during the call or later on another thread, but the completion
// must run exactly once: no call would block for good, and a second one would throw.
QMResult<QMWebUserKeyResponse> upload(QMWebClient& client, const CryptoKeyPair& pair)
{
    std::promise<QMResult<QMWebUserKeyResponse>> reply;
    client.addUserKeyToAccount(
        pair, kMasterKey, [&reply](QMResult<QMWebUserKeyResponse> result) { reply.set_value(std::move(result)); });
    return reply.get_future().get();
}

class QMWebClientUserKeyTest : public QMWebClientFakeServerTest { };

TEST_F(QMWebClientUserKeyTest, the_upload_is_a_put_of_the_public_key_the_sealed_private_key_a_nonce_and_its_signature)
{
    server.enqueue(QMFakeReply::json(200, R"({"accepted":true,"fingerprint":"ABCD"})"));
    const QMResult<QMWebUserKeyResponse> reply = upload(client, *userKey());
    ASSERT_TRUE(reply.ok()) << reply.error().description().toStdString();
    // The server answers "ABCD" and the expected fingerprint is built from "abcd", so fingerprints
    // match regardless of letter case.
    EXPECT_EQ(*reply, (QMWebUserKeyResponse { true, QMWebFingerprint(QStringLiteral("abcd")) }));

    const testsupport::QMFakeRequest request = onlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target(), "/api/users/key");
    EXPECT_EQ(request.header("Authorization"), "T0K");
    const json body = json::parse(request.body.toStdString());
    ASSERT_TRUE(body.is_object());
    // The size check makes the four fields read below the complete body; an additional field, such
    // as an unsealed key, would fail here.
    EXPECT_EQ(body.size(), 4u) << body.dump();
    EXPECT_EQ(QByteArray::fromStdString(body.value("publicKey", "")), *userKey()->publicKeyPEMData());

    // With this option malformed base64 gives an empty array, whereas the default skips bad
    // characters and could hide a damaged field.
    const QByteArray sealed = QByteArray::fromBase64(
        QByteArray::fromStdString(body.value("encryptedPrivateKey", "")), QByteArray::AbortOnBase64DecodingErrors);
    // Opening the blob and comparing it with the exported private key proves both that it was
    // sealed and what was sealed.
    const std::optional<QByteArray> opened = kMasterKey.cryptor()->decryptData(sealed);
    ASSERT_TRUE(opened) << "sealed by the master key's cryptor";
    EXPECT_EQ(*opened, *userKey()->privateKeyPEMData());

    const std::string nonceText = body.value("nonce", "");
    // Sixteen bytes need six base64 groups of four characters, padding included, which gives 24.
    EXPECT_EQ(nonceText.size(), 24u);
    const QByteArray nonce
        = QByteArray::fromBase64(QByteArray::fromStdString(nonceText), QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_EQ(nonce.size(), 16);
    const QByteArray signature = QByteArray::fromBase64(
        QByteArray::fromStdString(body.value("signature", "")), QByteArray::AbortOnBase64DecodingErrors);
    // Built from the public key alone, as a receiver of the upload would have to do it.
    const std::optional<RSACryptor> verifier
        = RSACryptor::initWithPublicKeyString(QString::fromUtf8(*userKey()->publicKeyPEMData()));
    ASSERT_TRUE(verifier);
    // The signature covers the 16 decoded bytes; checking it against the 24-character text would
    // fail.
    EXPECT_TRUE(verifier->verifySignature(signature, nonce)) << "the key signs the raw nonce bytes";
}

// Calls the body builder directly, without a server. Key and master key are the same both times,
// so a differing nonce has to come from the builder, and the signature changes along with it.
TEST_F(QMWebClientUserKeyTest, every_body_carries_a_fresh_nonce)
{
    const QMResult<json> first = QMWebClient::userKeyUploadParameters(*userKey(), kMasterKey);
    const QMResult<json> second = QMWebClient::userKeyUploadParameters(*userKey(), kMasterKey);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE((*first)["nonce"], (*second)["nonce"]);
    EXPECT_NE((*first)["signature"], (*second)["signature"]);
}

TEST_F(QMWebClientUserKeyTest, uploads_that_cannot_be_made_send_nothing)
{
    // Has to exist before the uploads, since the log checks read what was captured during them.
    const QMSyncLogCapture log;
    // Uses the real server address and lacks just the token, so a request sent by mistake would
    // show up in the count at the end.
    QMWebClient signedOut(QMWebSession { server.baseURL(), std::nullopt });
    const QMResult<QMWebUserKeyResponse> withoutToken = upload(signedOut, *userKey());
    ASSERT_FALSE(withoutToken.ok());
    EXPECT_TRUE(QMSyncErrorIs(withoutToken.error(), QMSyncError::notSignedIn));
    EXPECT_TRUE(log.logged(QStringLiteral("Attempted to add a crypto key when not logged in.")));

    const std::shared_ptr<CryptoKeyPair> publicOnly = publicOnlyPair();
    ASSERT_TRUE(publicOnly);
    // Goes through the signed-in client, which leaves the missing private key as the reason for
    // the refusal.
    const QMResult<QMWebUserKeyResponse> withoutPrivateKey = upload(client, *publicOnly);
    ASSERT_FALSE(withoutPrivateKey.ok());
    EXPECT_TRUE(QMSyncErrorIs(withoutPrivateKey.error(), QMSyncError::invalidEncryptionKey));
    // Exactly one message: the signed-out attempt must not log this text, and the failed
    // preparation must not log it twice.
    EXPECT_EQ(log.messages().filter(QStringLiteral("Unable to prepare key for sending to server: ")).size(), 1);

    // Both clients point at this server, so zero covers both attempts.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMWebClientUserKeyTest, server_and_reply_failures_reach_the_completion)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        QString domain; // empty: any decoding error
        int code;
    };
    // In the refusal the code comes from the error document, 4001, and not from the HTTP status
    // 400. The second reply has status 200 but lacks the accepted flag, and that alone must make
    // the upload fail.
    const Case cases[] = {
        { "a refusal", QMFakeReply::errorDocument(400, 4001, "Bad key"), QMWebErrorDomain, 4001 },
        { "no accepted flag", QMFakeReply::json(200, R"({"fingerprint":"ab"})"), {}, 0 },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server.enqueue(testCase.reply);
        const QMResult<QMWebUserKeyResponse> reply = upload(client, *userKey());
        ASSERT_FALSE(reply.ok());
        // An empty domain skips both comparisons, so the decoding row checks just that an error
        // arrives.
        if (!testCase.domain.isEmpty()) {
            EXPECT_EQ(reply.error().domain(), testCase.domain) << reply.error().description().toStdString();
            EXPECT_EQ(reply.error().code(), testCase.code) << reply.error().description().toStdString();
        }
    }
}

} // namespace web_client_user_key_test
