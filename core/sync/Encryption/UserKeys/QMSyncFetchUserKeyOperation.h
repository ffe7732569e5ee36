#pragma once
// Downloads the account's user key (GET "/api/users/key"), opens its private
// half with the master key and stores the pair as the user key of the
// master key's user ID. The decrypted key goes from memory into the key
// store; it never touches a file.
//
// Outcomes (result()): key — downloaded and stored; noKey — the server holds
// no user key for the account (it answers 404); error — the request failed,
// the reply has no sealed private key (missingRequiredInformation), the
// master key does not open it (decryptionFailed) or the import failed;
// incomplete — cancelled before it ran, or the master key gives no cryptor.
// The operation never changes the master key: the owner of the outcome
// decides what a key that does not open means for the account.
//
// The request completes on the web client's delegate queue, where the
// import and the result write happen; result() may be read from any thread
// (the completion block reads it after the operation has finished).

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

#include "platform/foundation/QMError.h"

#include <memory>
#include <mutex>
#include <optional>

class QMWebClient;

class QMCORESYNC_EXPORT QMSyncFetchUserKeyOperation : public QMAsynchronousOperation {
public:
    struct Result {
        enum class Kind { incomplete, key, error, noKey };

        Kind kind = Kind::incomplete;
        std::shared_ptr<CryptoKeyPair> key; // for `key`
        std::optional<QMError> error; // for `error`

        static Result keyPair(std::shared_ptr<CryptoKeyPair> pair) { return { Kind::key, std::move(pair), {} }; }
        static Result failure(QMError error) { return { Kind::error, nullptr, std::move(error) }; }
        static Result noKeyOnAccount() { return { Kind::noKey, nullptr, {} }; }

        // "incomplete", "noKey", "key(<fingerprint>)" or "error(<error>)".
        QString description() const;
    };

    // The web client of `session` is the process's registered one
    // (QMWebClient::clientForWebSession).
    QMSyncFetchUserKeyOperation(
        UserMasterKey masterKey, QMWebSession session, std::shared_ptr<QMSyncCryptoKeyStore> keyStore);
    QMSyncFetchUserKeyOperation() = delete;

    const UserMasterKey& masterKey() const { return m_masterKey; }
    const QMWebSession& session() const { return m_session; }

    Result result() const;
    void setResult(Result result);

    const char* typeName() const override { return "QMSyncFetchUserKeyOperation"; }

    // The result of a GET "/api/users/key" reply: none for 404 (no key on
    // the account), else the standard checks and the basalt record decoder.
    static QMResult<std::optional<QMWebUserKey>> parseReply(const QMURLRequest& request, const QMDataTaskResult& reply);
    // The result of a decoded user key opened with `masterKey` and imported
    // into `keyStore`.
    static Result unlockAndStore(
        const QMWebUserKey& userKey, const UserMasterKey& masterKey, QMSyncCryptoKeyStore& keyStore);

protected:
    void main() override;

private:
    UserMasterKey m_masterKey;
    QMWebSession m_session;
    std::shared_ptr<QMSyncCryptoKeyStore> m_keyStore;

    mutable std::mutex m_resultMutex;
    Result m_result;
};
