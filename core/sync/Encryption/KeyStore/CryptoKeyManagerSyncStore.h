/*
 * Adapts a shared CryptoKeyManager to the key store interface by forwarding each call to it; the
 * manager pointer is its only state, with no cache or lock of its own.
 */
#pragma once
// The key manager as the crypto service's key store: the service asks through
// QMSyncCryptoKeyStore, the stored keys answer through CryptoKeyManager.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"

class QMCORESYNC_EXPORT CryptoKeyManagerSyncStore final : public QMSyncCryptoKeyStore {
public:
    // The manager must not be null, because every override dereferences it unchecked. Without an
    // argument the store makes a manager of its own.
    explicit CryptoKeyManagerSyncStore(std::shared_ptr<CryptoKeyManager> manager = std::make_shared<CryptoKeyManager>())
        : m_manager(std::move(manager))
    {
    }

    std::shared_ptr<CryptoKeyPair> existingKeyPairWithFingerprint(const QString& fingerprint) override;
    QList<CryptoKeyID> existingKeyIDsForKeyUsage(const CryptoKeyUsage& usage) override;
    std::shared_ptr<CryptoKeyPair> existingKeyPairForKeyID(const CryptoKeyID& keyID) override;
    QList<CryptoKeyID> listAvailableKeys() override;
    KeyPairResult importKeyPairForKeyUsage(const CryptoKeyUsage& usage, const QByteArray& pem) override;
    void generateKeyPairForKeyUsage(const CryptoKeyUsage& usage, platform::DispatchQueue completionQueue,
        std::function<void(KeyPairResult)> completion) override;

private:
    // Shared, so a caller that passed a manager in can go on using it beside the store.
    std::shared_ptr<CryptoKeyManager> m_manager;
};
