#pragma once
// What the crypto service asks of the key store: key pairs found by
// fingerprint, usage or key ID, imported from a private-key PEM, generated
// for a usage. The service holds no key material itself; every instance of a
// store is a handle on the same stored keys of the process.
//
// Fingerprints are compared in lower case. Every member may be called from
// any thread.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QList>

#include <functional>
#include <memory>

class QMCORESYNC_EXPORT QMSyncCryptoKeyStore {
public:
    using KeyPairResult = QMResult<std::shared_ptr<CryptoKeyPair>>;

    virtual ~QMSyncCryptoKeyStore() = default;

    // The stored pair of any usage with that fingerprint; null when none.
    virtual std::shared_ptr<CryptoKeyPair> existingKeyPairWithFingerprint(const QString& fingerprint) = 0;
    // The key IDs stored for `usage`.
    virtual QList<CryptoKeyID> existingKeyIDsForKeyUsage(const CryptoKeyUsage& usage) = 0;
    // The stored pair of `keyID`; null when it is missing or cannot be loaded.
    virtual std::shared_ptr<CryptoKeyPair> existingKeyPairForKeyID(const CryptoKeyID& keyID) = 0;
    // Every stored key, in the store's listing order.
    virtual QList<CryptoKeyID> listAvailableKeys() = 0;
    // Stores the pair of a private-key PEM (kept in memory) under `usage`.
    virtual KeyPairResult importKeyPairForKeyUsage(const CryptoKeyUsage& usage, const QByteArray& pem) = 0;
    // Generates and stores a 2048-bit pair for `usage` off the caller's
    // thread, then calls `completion` on `completionQueue` with the pair or
    // the error.
    virtual void generateKeyPairForKeyUsage(const CryptoKeyUsage& usage, platform::DispatchQueue completionQueue,
        std::function<void(KeyPairResult)> completion)
        = 0;
};
