/*
 * Makes the account's user key on one device and opens it on another, turning callback and
 * operation based work into plain calls that return a fingerprint or an error. The creating path
 * generates a pair in the key store, builds a signed record with the private half sealed, and
 * uploads it. The downloading path leaves fetching and opening to an operation and checks its
 * result. Both wait by running the main queue, so they have to be called from the main thread.
 */
#include "QMCore/Sync/tests/e2eclient/QMSyncE2EUserKey.h"

#include "QMCore/Encryption/QMDataDigests.h"
#include "QMCore/Encryption/QMSyncFetchUserKeyOperation.h"
#include "QMCore/Encryption/QMSyncSymmetricCryptor.h"
#include "QMCore/Encryption/RSACryptor.h"
#include "QMCore/Sync/QMSyncError.h"
#include "QMCore/Sync/tests/e2eclient/QMSyncE2EOutput.h"
#include "QMCore/WebClient/QMWebClient.h"
#include "QMCore/WebRecords/QMJSONEncoding.h"
#include "QMCore/WebRecords/QMWebUserKey.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

#include <atomic>
#include <optional>

namespace e2eclient {

namespace {

// All local failures share one domain and code, so only the text tells them apart.
QMError failure(const QString& what)
{
    return QMError::withDescription(QStringLiteral("QMSyncE2EClient"), 1, what);
}

// The callback is asked for on the main queue, which waitOnMain() runs. It stores the result
// before setting the flag, so `made` holds a value whenever the wait succeeds.
QMResult<std::shared_ptr<CryptoKeyPair>> generatePair(const CryptoKeyUsage& usage, QMSyncCryptoKeyStore& keyStore)
{
    std::atomic<bool> done = false;
    std::optional<QMSyncCryptoKeyStore::KeyPairResult> made;
    keyStore.generateKeyPairForKeyUsage(usage, platform::DispatchQueue::main(), [&](QMSyncCryptoKeyStore::KeyPairResult result) {
        made = std::move(result);
        done = true;
    });
    if (!waitOnMain([&] { return done.load(); }))
        return failure(QStringLiteral("the user key was not generated"));
    return *made;
}

// The server's record of `pair`: public half, private half sealed by the
// master key, and a signed random nonce that shows the sender holds the
// private half.
QMResult<QByteArray> userKeyBody(const CryptoKeyPair& pair, const UserMasterKey& masterKey)
{
    const std::optional<QByteArray> publicPEM = pair.publicKeyPEMData();
    std::optional<QByteArray> privatePEM = pair.privateKeyPEMData();
    const std::optional<QMSyncSymmetricCryptor> sealer = masterKey.cryptor();
    if (!publicPEM || !privatePEM || !sealer)
        return failure(QStringLiteral("the user key cannot be written"));
    // The cryptor and the signer both need the readable private key, so they are used and built
    // before it is overwritten below. The overwriting comes ahead of the check, so the error
    // return passes through it too.
    const std::optional<QByteArray> sealed = sealer->encryptData(*privatePEM);
    const std::optional<RSACryptor> signer = RSACryptor::initWithKey(*privatePEM);
    privatePEM->fill('\0');
    const QMResult<QByteArray> nonce = randomBytesOfLength(16);
    if (!sealed || !signer || !nonce)
        return failure(QStringLiteral("the user key cannot be sealed"));
    const QByteArray signature = signer->signData(*nonce);
    // An empty signature is how a failed signing shows here, and it must not go into the record.
    if (signature.isEmpty())
        return failure(QStringLiteral("the user key's nonce cannot be signed"));

    QMWebUserKey record;
    record.publicKey = QString::fromUtf8(*publicPEM);
    record.fingerprint = QMWebFingerprint(*pair.keyFingerprint());
    record.encryptedPrivateKey = QMWebLockedKey(*sealed);
    // The signature covers the 16 raw bytes, not this text: Base64 turns them into 24 characters,
    // so whoever verifies it must decode the nonce first.
    record.nonce = QString::fromLatin1(nonce->toBase64());
    record.signature = QMWebSignature(signature);
    return QMJSONEncoder::basaltRecordEncoder().encode(record);
}

} // namespace

QMResult<QString> createAndUploadUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, QMSyncCryptoKeyStore& keyStore)
{
    QMResult<std::shared_ptr<CryptoKeyPair>> pair
        = generatePair(CryptoKeyUsage::forUserID(masterKey.accountID()), keyStore);
    if (!pair)
        return pair.error();
    // Built before a request exists, so a pair that cannot be exported, sealed or signed sends
    // nothing to the server.
    const QMResult<QByteArray> body = userKeyBody(**pair, masterKey);
    if (!body)
        return body.error();

    const std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(session);
    const QMURLRequest request = client->buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/key"),
        std::nullopt, QMap<QByteArray, QByteArray> { { "Content-Type", "application/json" } }, *body);
    std::atomic<bool> done = false;
    // Two layers: the optional is empty until an answer arrives, and the result inside it holds
    // either the decoded reply or the request's error.
    std::optional<QMResult<QMWebUserKeyResponse>> reply;
    client->executeDecoding<QMWebUserKeyResponse>(
        request, QMJSONDecoder::basaltRecordDecoder(), [&](QMResult<QMWebUserKeyResponse> answer) {
            reply = std::move(answer);
            done = true;
        });
    if (!waitOnMain([&] { return done.load(); }))
        return failure(QStringLiteral("no reply to the user key upload"));
    if (!*reply)
        return reply->error();
    // A request can succeed and still be turned down: a decoded reply without acceptance is an
    // error here, so no fingerprint is returned for a key the server did not take.
    if (!(*reply)->accepted)
        return failure(QStringLiteral("the server holds another user key"));
    return *(*pair)->keyFingerprint();
}

QMResult<QString> downloadUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
{
    platform::OperationQueue queue(QStringLiteral("e2e.userKey"));
    // The pointer is kept here as well as in the queue, so the result can still be read after the
    // operation has finished.
    auto operation = std::make_shared<QMSyncFetchUserKeyOperation>(masterKey, session, std::move(keyStore));
    queue.addOperation(operation);
    if (!waitOnMain([&] { return operation->isFinished(); }))
        return failure(QStringLiteral("the user key download did not end"));
    const QMSyncFetchUserKeyOperation::Result result = operation->result();
    // Finishing is not success: the result must be of the key kind and actually hold a key before
    // it is dereferenced below. Any other outcome becomes an error carrying its description.
    if (result.kind != QMSyncFetchUserKeyOperation::Result::Kind::key || !result.key)
        return failure(QStringLiteral("user key: ") + result.description());
    return *result.key->keyFingerprint();
}

} // namespace e2eclient
