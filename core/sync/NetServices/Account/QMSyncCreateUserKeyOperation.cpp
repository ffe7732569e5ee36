// Creating the account's user key on first encryption: finding or generating the pair, the master
// key, and registering it.
#include "core/sync/NetServices/Account/QMSyncCreateUserKeyOperation.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include "platform/dispatch/DispatchQueue.h"

namespace {

// The shared crypto service, when the operation uses its key store.
std::shared_ptr<QMSyncCryptoService> sharedServiceUnless(const std::shared_ptr<QMSyncCryptoKeyStore>& keyStore)
{
    // A caller's own store leaves this null, and obtainUserKeyPair takes that null as the sign to
    // generate on the store directly instead of through the service.
    return keyStore ? nullptr : QMSyncCryptoService::shared();
}

// Picks the store in a fixed order: the caller's, then the shared service's, then a new device
// store. The middle choice makes the operation list the same keys as the service that will
// generate for it.
std::shared_ptr<QMSyncCryptoKeyStore> keyStoreOrDevice(
    std::shared_ptr<QMSyncCryptoKeyStore> keyStore, const std::shared_ptr<QMSyncCryptoService>& service)
{
    if (keyStore)
        return keyStore;
    if (service)
        return service->keyStore();
    return std::make_shared<CryptoKeyManagerSyncStore>();
}

} // namespace

// The initialisers depend on their order: m_cryptoService is declared before m_keyStore, so
// sharedServiceUnless still sees the argument before it is moved from, and keyStoreOrDevice can
// already read the finished m_cryptoService. Swapping the two members in the class would break
// both.
QMSyncCreateUserKeyOperation::QMSyncCreateUserKeyOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_cryptoService(sharedServiceUnless(keyStore))
    , m_keyStore(keyStoreOrDevice(std::move(keyStore), m_cryptoService))
{
}

QMSyncCreateUserKeyOperation::QMSyncCreateUserKeyOperation(
    platform::ManagedObjectContext& context, std::shared_ptr<QMSyncCryptoKeyStore> keyStore)
    : QMAsynchronousSyncOperation(context)
    , m_cryptoService(sharedServiceUnless(keyStore))
    , m_keyStore(keyStoreOrDevice(std::move(keyStore), m_cryptoService))
{
}

std::optional<QMError> QMSyncCreateUserKeyOperation::error() const
{
    // The value is copied out under the lock because the steps that write it run on other queues
    // than the readers.
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::optional<QString> QMSyncCreateUserKeyOperation::userID() const
{
    std::lock_guard lock(m_mutex);
    return m_userID;
}

void QMSyncCreateUserKeyOperation::setError(std::optional<QMError> error)
{
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
}

void QMSyncCreateUserKeyOperation::setUserID(std::optional<QString> userID)
{
    std::lock_guard lock(m_mutex);
    m_userID = std::move(userID);
}

// Needs an operation that is already owned by a shared_ptr, because shared_from_this has nothing
// to share otherwise. Create it with make_shared and never on the stack.
std::shared_ptr<QMSyncCreateUserKeyOperation> QMSyncCreateUserKeyOperation::self()
{
    // Every step holds the operation until the next one has taken over: the
    // queue lets go of it once it has finished.
    return std::static_pointer_cast<QMSyncCreateUserKeyOperation>(shared_from_this());
}

void QMSyncCreateUserKeyOperation::main()
{
    // Marked before the hop: the block may run, and even fail and finish, before perform returns,
    // and a later mark would then follow markFinished.
    markExecuting();
    context().perform([self = self()] { self->run(); });
}

void QMSyncCreateUserKeyOperation::run()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services || !services->authToken()) {
        fail(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    QMUser* user = QMUser::currentUserInContext(context());
    if (!user) {
        fail(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    // The ID is copied out of the managed object here, on the context's queue, since the later
    // steps run on other queues where the object must not be touched. An empty ID is stored as
    // none, so those steps need to test for absence only.
    const QString userID = user->userID();
    setUserID(userID.isEmpty() ? std::nullopt : std::optional(userID));
    // Tested before anything is generated or the keychain is touched, so an account that already
    // names a key leaves no new pair or master key behind.
    if (!user->userKeyFingerprint().isEmpty()) {
        QMSyncEngineLogWarn("Attempted to generate user key, but there's already a key on the user account!");
        fail(QMSyncErrorMake(QMSyncError::userKeyAlreadyExists));
        return;
    }
    QMSyncEngineLogInfo("Generating new master key");
    obtainUserKeyPair();
}

// Ends in one of three ways: a stored pair goes straight to uploadUserKey, a generation reports to
// handleKeyPairResult later, and a failure goes to handleKeyPairResult at once so that it is
// logged and finishes the operation like a failed generation.
void QMSyncCreateUserKeyOperation::obtainUserKeyPair()
{
    const std::optional<QString> userID = this->userID();
    if (!userID) {
        QMSyncEngineLogWarn("Unable to generate key pair because there is no current user ID");
        handleKeyPairResult(QMSyncErrorMake(QMSyncError::undefinedClientError));
        return;
    }
    for (const CryptoKeyID& keyID : m_keyStore->listAvailableKeys()) {
        // Both the type and the owner must match, since the store may list keys of other kinds or
        // of another user. The first match decides, because the body below returns whether or not
        // the pair loads.
        if (keyID.keyUsage.keyType != CryptoKeyUsage::KeyType::user || keyID.keyUsage.objectID != *userID)
            continue;
        // The device's own user key is registered again, never replaced;
        // one that is out of reach for now is no reason to make another.
        std::shared_ptr<CryptoKeyPair> stored = m_keyStore->existingKeyPairForKeyID(keyID);
        if (!stored) {
            handleKeyPairResult(cryptoKeyManagerError(CryptoKeyManagerError::keyFileUnreadable));
            return;
        }
        uploadUserKey(stored);
        return;
    }
    // After a generation the keychain access and the upload run on this queue and not on whichever
    // one the generator calls back from. The service takes no queue, so its callback hops here
    // itself; the store is handed the queue as an argument.
    const platform::DispatchQueue continuation
        = platform::DispatchQueue::global(platform::QualityOfService::UserInitiated);
    if (m_cryptoService) {
        m_cryptoService->generateKeyForUsage(CryptoKeyUsage::forUserID(*userID),
            [self = self(), continuation](QMSyncCryptoKeyStore::KeyPairResult result) {
                continuation.async([self, result] { self->handleKeyPairResult(result); });
            });
        return;
    }
    m_keyStore->generateKeyPairForKeyUsage(CryptoKeyUsage::forUserID(*userID), continuation,
        [self = self()](QMSyncCryptoKeyStore::KeyPairResult result) { self->handleKeyPairResult(std::move(result)); });
}

void QMSyncCreateUserKeyOperation::handleKeyPairResult(QMSyncCryptoKeyStore::KeyPairResult result)
{
    // Two tests for three outcomes: a usable pair is uploaded, a success holding a null pointer
    // becomes undefinedClientError, and an error is passed on as it is.
    if (result && *result) {
        uploadUserKey(*result);
        return;
    }
    const QMError error = result ? QMSyncErrorMake(QMSyncError::undefinedClientError) : result.error();
    QMSyncEngineLogError("%@", QStringLiteral("Error generating a keypair: ") + error.description());
    fail(error);
}

QMResult<UserMasterKey> QMSyncCreateUserKeyOperation::obtainMasterKey(const QString& userID)
{
    // Only a keychain that answered "no such key" gets a new one: saving
    // over a key that could not be read would lose the key that opens the
    // user's private key on the server.
    QMResult<std::optional<UserMasterKey>> stored = UserMasterKey::lookUpInKeychain(userID);
    if (!stored)
        return stored.error();
    // The outer layer says whether the keychain could be read, the inner one whether it held a
    // key. The first star opens the result, the second the optional.
    if (*stored)
        return **stored;
    const UserMasterKey fresh = UserMasterKey::randomKey(userID);
    // Saved before it is returned: a key that could not be kept must not seal a private key that
    // then goes to the server, as nothing could open it later.
    if (QMStatus saved = fresh.saveToKeychain(); !saved) {
        QMSyncEngineLogError("%@",
            QStringLiteral("Unable to generate master key for user ID ") + userID + QStringLiteral(": ")
                + saved.error().description());
        return saved.error();
    }
    QMSyncEngineLogInfo("Generated user master key for user ID: %@", userID);
    return fresh;
}

void QMSyncCreateUserKeyOperation::uploadUserKey(const std::shared_ptr<CryptoKeyPair>& keyPair)
{
    const std::optional<QString> userID = this->userID();
    if (!userID) {
        replyFailed(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    const QMResult<UserMasterKey> masterKey = obtainMasterKey(*userID);
    if (!masterKey) {
        replyFailed(masterKey.error());
        return;
    }
    // Looked up again and not carried over from run(), because a generation may lie between the
    // two and the user may have signed out meanwhile.
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services) {
        replyFailed(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    const std::shared_ptr<QMWebClient> client
        = QMWebClient::clientForWebSession(QMWebSession { services->serverURL(), services->authToken() });
    client->addUserKeyToAccount(*keyPair, *masterKey,
        [self = self()](QMResult<QMWebUserKeyResponse> reply) { self->handleReply(std::move(reply)); });
}

void QMSyncCreateUserKeyOperation::handleReply(QMResult<QMWebUserKeyResponse> reply)
{
    if (!reply) {
        replyFailed(reply.error());
        return;
    }
    // An answer that arrived can still be a refusal, so it is checked separately from a failed
    // request. The check also records the fingerprint, which therefore happens before succeed()
    // lets the completion block run.
    if (const std::optional<QMError> failure = handleAddKeyResponse(*reply)) {
        QMSyncEngineLogWarn("%@", QStringLiteral("Unable to add key to account: ") + failure->description());
        fail(*failure);
        return;
    }
    QMSyncEngineLogInfo("Generated user key");
    succeed();
}

std::optional<QMError> QMSyncCreateUserKeyOperation::handleAddKeyResponse(const QMWebUserKeyResponse& response)
{
    // The encoding serves the log alone; when it fails, "(null)" is logged and the outcome is
    // unaffected.
    const QMResult<QByteArray> json = QMJSONEncoder::basaltRecordEncoder().encode(response);
    QMSyncEngineLogInfo(
        "Added crypto key to server with response: %@", json ? QString::fromUtf8(*json) : QStringLiteral("(null)"));
    // Comes before the fingerprint is looked at, so one sent along with a refusal is not recorded.
    if (!response.accepted)
        return QMSyncErrorMake(QMSyncError::userKeyAlreadyExists);
    // An accepted answer without a fingerprint still counts as success, but the local user record
    // is then left as it was.
    if (response.fingerprint)
        recordUserKeyFingerprint(response.fingerprint->string());
    return std::nullopt;
}

void QMSyncCreateUserKeyOperation::recordUserKeyFingerprint(const QString& fingerprint)
{
    const std::optional<QString> userID = this->userID();
    // The lambda captures by reference, which is sound only because performAndWait blocks until it
    // has run. An asynchronous perform would need copies and a hold on the operation.
    context().performAndWait([&] {
        // Another user signed in meanwhile: the key is not theirs.
        QMUser* user = QMUser::currentUserInContext(context());
        if (!user || !userID || user->userID() != *userID)
            return;
        user->setUserKeyFingerprint(fingerprint);
        saveIfPossible(context());
    });
}

void QMSyncCreateUserKeyOperation::replyFailed(const QMError& error)
{
    QMSyncEngineLogError("%@", QStringLiteral("Error adding key to account: ") + error.description());
    fail(error);
}

void QMSyncCreateUserKeyOperation::fail(const QMError& error)
{
    QMLogInfo("Error adding crypto key to server: %@", error.description());
    // The error must be in place before markFinished, because the completion block reads error()
    // as soon as the operation is finished. succeed() keeps the same order.
    setError(error);
    markFinished();
}

void QMSyncCreateUserKeyOperation::succeed()
{
    setError(std::nullopt);
    markFinished();
}
