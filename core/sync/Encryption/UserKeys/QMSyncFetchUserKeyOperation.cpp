// Downloading the user key from "/api/users/key", opening it with the master key and storing it in
// memory only.
#include "core/sync/Encryption/UserKeys/QMSyncFetchUserKeyOperation.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/QMWebClient.h"

namespace {

// Adapts the static parseReply to the parser object that executeParsing takes. It holds no state,
// so a temporary is enough.
struct UserKeyReplyParser {
    QMResult<std::optional<QMWebUserKey>> parse(const QMURLRequest& request, const QMDataTaskResult& reply) const
    {
        return QMSyncFetchUserKeyOperation::parseReply(request, reply);
    }
};

} // namespace

QString QMSyncFetchUserKeyOperation::Result::description() const
{
    switch (kind) {
    case Kind::incomplete:
        return QStringLiteral("incomplete");
    case Kind::noKey:
        return QStringLiteral("noKey");
    case Kind::key:
        // The two fallbacks look different in a log: a missing pair gives "key()", a pair without
        // a fingerprint gives "key((null))".
        return QStringLiteral("key(%1)").arg(
            key ? key->keyFingerprint().value_or(QStringLiteral("(null)")) : QString());
    case Kind::error:
        return QStringLiteral("error(%1)").arg(error ? error->description() : QString());
    }
    // Reached only by a value outside the four enumerators, since each case above returns.
    return {};
}

QMSyncFetchUserKeyOperation::QMSyncFetchUserKeyOperation(
    UserMasterKey masterKey, QMWebSession session, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
    : m_masterKey(std::move(masterKey))
    , m_session(std::move(session))
    , m_keyStore(std::move(keyStore))
{
}

QMSyncFetchUserKeyOperation::Result QMSyncFetchUserKeyOperation::result() const
{
    // The copy is made while the lock is held, so a reader gets a whole result even if the reply
    // is being stored at that moment.
    std::lock_guard lock(m_resultMutex);
    return m_result;
}

void QMSyncFetchUserKeyOperation::setResult(Result result)
{
    std::lock_guard lock(m_resultMutex);
    m_result = std::move(result);
}

void QMSyncFetchUserKeyOperation::main()
{
    // A cancelled operation still has to be marked finished. Its result stays at the default,
    // incomplete, which QMUserKeyFetcher reports as a cancellation.
    if (isCancelled()) {
        markFinished();
        return;
    }
    markExecuting();
    const std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(m_session);
    const QMURLRequest request = client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/users/key"));
    // The operation stays alive until the reply came: the queue holds it
    // only until it finishes.
    auto self = std::static_pointer_cast<QMSyncFetchUserKeyOperation>(shared_from_this());
    client->executeParsing<std::optional<QMWebUserKey>>(
        request, UserKeyReplyParser {}, [self](QMResult<std::optional<QMWebUserKey>> reply) {
            // The reply has two layers: the outer result tells failure from success, the inner
            // optional tells whether the account has a key. A 404 arrives as a success holding an
            // empty optional and so becomes noKey, not error.
            if (!reply)
                self->setResult(Result::failure(reply.error()));
            else if (!*reply)
                self->setResult(Result::noKeyOnAccount());
            else
                self->setResult(unlockAndStore(**reply, self->m_masterKey, *self->m_keyStore));
            // This must come after setResult, because the completion block reads result() once the
            // operation has finished.
            self->markFinished();
        });
}

QMResult<std::optional<QMWebUserKey>> QMSyncFetchUserKeyOperation::parseReply(
    const QMURLRequest& request, const QMDataTaskResult& reply)
{
    // Tested before the standard checks so that 404 becomes an answer instead of passing through
    // them. A reply that carries a transport error does not count as "no key", whatever its
    // status.
    if (!reply.error && reply.response && reply.response->isHTTP && reply.response->statusCode == QMHTTPStatusNotFound)
        return std::optional<QMWebUserKey>();
    QMResult<QMWebUserKey> key
        = QMResponseChecks::standard<QMWebUserKey>(request, reply, QMJSONDecoder::basaltRecordDecoder());
    if (!key)
        return key.error();
    return std::optional<QMWebUserKey>(std::move(*key));
}

QMSyncFetchUserKeyOperation::Result QMSyncFetchUserKeyOperation::unlockAndStore(
    const QMWebUserKey& userKey, const UserMasterKey& masterKey, QMSyncCryptoKeyStore& keyStore)
{
    if (!userKey.encryptedPrivateKey)
        return Result::failure(QMSyncErrorMake(QMSyncError::missingRequiredInformation));
    const std::optional<QMSyncSymmetricCryptor> cryptor = masterKey.cryptor();
    // The default result, incomplete: nothing was tried, so this is kept apart from
    // decryptionFailed, which says that the master key is the wrong one.
    if (!cryptor)
        return {};
    std::optional<QByteArray> pem = cryptor->decryptData(userKey.encryptedPrivateKey->data);
    if (!pem)
        return Result::failure(QMSyncErrorMake(QMSyncError::decryptionFailed));
    // The pair is filed under the account ID of the master key that opened it; no ID is taken from
    // the downloaded record.
    QMSyncCryptoKeyStore::KeyPairResult imported
        = keyStore.importKeyPairForKeyUsage(CryptoKeyUsage::forUserID(masterKey.accountID()), *pem);
    // The plain private key is not left behind in freed memory.
    pem->fill('\0');
    // Looked at only after the wipe above, so a failed import clears the buffer as well.
    if (!imported)
        return Result::failure(imported.error());
    return Result::keyPair(*imported);
}
