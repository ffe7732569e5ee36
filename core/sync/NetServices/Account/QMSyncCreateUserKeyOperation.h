#pragma once
// Creates the account's user key when end-to-end encryption is turned on
// for the first time: finds the user's stored key pair or generates one,
// makes sure a master key exists (a new random one saved in the keychain
// when the account has none), registers the pair with the server (PUT
// "/api/users/key", its private half sealed by the master key) and records
// the fingerprint the server confirms on the local user record.
//
// The signed-in state comes from the process's shared net services; the
// user is the current user of the operation's context. The operation ends
// once on every path, with error() none after success and the failure
// otherwise; it checks no cancellation once started. Failures:
//   notSignedIn (5)          no net services or token, no current user, no
//                            user ID when registering, or the web client's
//                            own refusal without token
//   userKeyAlreadyExists (23) the user already names a key, or the server
//                            did not accept this one
//   undefinedClientError (1) no user ID for a generation, or a generation
//                            that failed without an error
//   the key store's, keychain's or web client's error otherwise
// A listed user key of this user that does not load, and a keychain that
// cannot be read, fail the operation: neither is taken for "no key", so no
// second key pair and no second master key is ever made over one that is
// merely out of reach. What was saved (master key, key pair) stays when the
// server later refuses the key.
//
// Threads: the run starts on the context's queue, continues on the global
// user-initiated queue after a generation and on the web client's delegate
// queue with the reply, from where the fingerprint is recorded by a
// synchronous hop onto the context's queue. error() and userID() may be
// read from any thread; the caller reads error() in the completion block.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

#include "platform/foundation/QMError.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QMSyncCryptoService;

class QMCORESYNC_TESTING_EXPORT QMSyncCreateUserKeyOperation : public QMAsynchronousSyncOperation {
public:
    // `keyStore` holds the user's key pairs; none gives the shared crypto
    // service's key store, whose generations this operation then joins (so
    // the key syncer and this operation never make two user keys), else the
    // device's key store (CryptoKeyManager).
    explicit QMSyncCreateUserKeyOperation(std::shared_ptr<platform::ManagedObjectContext> context,
        std::shared_ptr<QMSyncCryptoKeyStore> keyStore = nullptr);
    // Does not own the context: the caller keeps it alive until the
    // operation has finished.
    explicit QMSyncCreateUserKeyOperation(
        platform::ManagedObjectContext& context, std::shared_ptr<QMSyncCryptoKeyStore> keyStore = nullptr);

    // None while running and after success; the failure otherwise.
    std::optional<QMError> error() const;
    // The signed-in user's ID, taken from the user record at the start of
    // the run.
    std::optional<QString> userID() const;

    const char* typeName() const override { return "QMSyncCreateUserKeyOperation"; }

protected:
    // Schedules the run on the context's queue and returns at once.
    void main() override;

private:
    std::shared_ptr<QMSyncCreateUserKeyOperation> self();
    void setError(std::optional<QMError> error);
    void setUserID(std::optional<QString> userID);

    void run();
    void obtainUserKeyPair();
    void handleKeyPairResult(QMSyncCryptoKeyStore::KeyPairResult result);
    void uploadUserKey(const std::shared_ptr<CryptoKeyPair>& keyPair);
    // The master key of the operation's user: the stored one, else a new
    // one saved in the keychain; the keychain's error when it cannot be
    // read or the new key not saved.
    QMResult<UserMasterKey> obtainMasterKey(const QString& userID);
    void handleReply(QMResult<QMWebUserKeyResponse> reply);
    // The reply's check: the failure, or none after the confirmed
    // fingerprint was recorded.
    std::optional<QMError> handleAddKeyResponse(const QMWebUserKeyResponse& response);
    void recordUserKeyFingerprint(const QString& fingerprint);
    void replyFailed(const QMError& error);
    void fail(const QMError& error);
    void succeed();

    std::shared_ptr<QMSyncCryptoService> m_cryptoService;
    std::shared_ptr<QMSyncCryptoKeyStore> m_keyStore;
    mutable std::mutex m_mutex;
    std::optional<QMError> m_error;
    std::optional<QString> m_userID;
};
