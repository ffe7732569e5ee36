#pragma once
// Makes sure this device holds the account's user key when it holds the
// master key: answers at once when the key store already has the key with
// the signed-in user's fingerprint, otherwise downloads, opens and stores it
// (QMSyncFetchUserKeyOperation) and reports the outcome. The sync engine
// calls it when it starts and after it obtained the master key; the user
// refresher calls it without a completion.
//
// One download at a time: while the fetcher's queue holds a fetch
// operation, further requests are dropped without a completion. Otherwise
// the completion runs exactly once, except when the downloaded key's
// fingerprint differs from the user's (the key stays stored, a warning is
// logged and the caller hears nothing).
//
// A master key that does not open the user key is reported as the sync
// error decryptionFailed and left where it is: a key that is merely wrong
// for this account is no reason to lose it; the engine shows the account as
// needing its master key (masterKeyRequired).
//
// fetchUserKey may be called from any thread; it reads the user
// synchronously on the fetcher's own context. Completions run on the thread
// that finishes the download (the web client's delegate queue), or on the
// caller's thread when no download is needed.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/UserKeys/QMSyncFetchUserKeyOperation.h"

#include "platform/dispatch/OperationQueue.h"

#include <functional>
#include <memory>
#include <mutex>

class QMManagedObjectContext;
namespace platform {
class PersistentStoreCoordinator;
}

class QMCORESYNC_TESTING_EXPORT QMUserKeyFetcher {
public:
    struct UserKeyResult {
        enum class Kind { existingKey, downloadedNewKey, error, noKeyOnAccount };

        Kind kind = Kind::error;
        std::shared_ptr<CryptoKeyPair> keyPair; // existingKey, downloadedNewKey
        std::optional<QMError> error; // error

        static UserKeyResult existing(std::shared_ptr<CryptoKeyPair> pair)
        {
            return { Kind::existingKey, std::move(pair), {} };
        }
        static UserKeyResult downloaded(std::shared_ptr<CryptoKeyPair> pair)
        {
            return { Kind::downloadedNewKey, std::move(pair), {} };
        }
        static UserKeyResult failure(QMError error) { return { Kind::error, nullptr, std::move(error) }; }
        static UserKeyResult noKey() { return { Kind::noKeyOnAccount, nullptr, {} }; }

        // The master key at hand does not open the account's user key: the
        // account needs the right master key (masterKeyRequired).
        bool masterKeyDoesNotOpenUserKey() const;
    };
    using Completion = std::function<void(const UserKeyResult&)>;

    // `queue` runs the downloads; none gives a queue of createQueue().
    // `keyStore` holds the keys; none gives the device's key store.
    QMUserKeyFetcher(platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<platform::OperationQueue> queue = nullptr,
        std::shared_ptr<QMSyncCryptoKeyStore> keyStore = nullptr);
    ~QMUserKeyFetcher();
    QMUserKeyFetcher(const QMUserKeyFetcher&) = delete;
    QMUserKeyFetcher& operator=(const QMUserKeyFetcher&) = delete;

    // A serial queue (one operation at a time) of utility quality of service.
    static std::shared_ptr<platform::OperationQueue> createQueue();

    platform::OperationQueue& queue() const { return *m_queue; }
    const std::shared_ptr<QMSyncCryptoKeyStore>& keyStore() const { return m_keyStore; }

    // Without a signed-in user or user fingerprint: encryptionKeyNotFound.
    // With the key in the store: existingKey. Otherwise a download for
    // `masterKey` through `session`, unless one is already queued.
    void fetchUserKey(const UserMasterKey& masterKey, const QMWebSession& session, Completion completion = {});

private:
    // The signed-in user's user key fingerprint, lower-cased; none without
    // user or fingerprint.
    std::optional<QString> userKeyFingerprint();
    QMManagedObjectContext& context();

    platform::PersistentStoreCoordinator& m_coordinator;
    std::shared_ptr<platform::OperationQueue> m_queue;
    std::shared_ptr<QMSyncCryptoKeyStore> m_keyStore;

    std::once_flag m_contextOnce;
    std::unique_ptr<QMManagedObjectContext> m_context;
    // Makes "is a download queued? then add one" a single step.
    std::mutex m_enqueueMutex;
};
