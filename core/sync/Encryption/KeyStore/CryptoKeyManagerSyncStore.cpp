// The crypto service's key store answered by the key manager: lookups, listings, imports and key
// generation by usage.
#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"

namespace {

// Copies the manager's standard vector into the Qt list that the store interface returns, keeping
// the order. An empty vector gives an empty list.
QList<CryptoKeyID> keyIDList(const std::vector<CryptoKeyID>& keyIDs)
{
    return QList<CryptoKeyID>(keyIDs.begin(), keyIDs.end());
}

} // namespace

std::shared_ptr<CryptoKeyPair> CryptoKeyManagerSyncStore::existingKeyPairWithFingerprint(const QString& fingerprint)
{
    return m_manager->existingKeyPairWithFingerprint(fingerprint);
}

QList<CryptoKeyID> CryptoKeyManagerSyncStore::existingKeyIDsForKeyUsage(const CryptoKeyUsage& usage)
{
    return keyIDList(m_manager->existingKeyIDsForKeyUsage(usage));
}

std::shared_ptr<CryptoKeyPair> CryptoKeyManagerSyncStore::existingKeyPairForKeyID(const CryptoKeyID& keyID)
{
    return m_manager->existingKeyPairForKeyID(keyID);
}

QList<CryptoKeyID> CryptoKeyManagerSyncStore::listAvailableKeys()
{
    return keyIDList(m_manager->listAvailableKeys());
}

QMSyncCryptoKeyStore::KeyPairResult CryptoKeyManagerSyncStore::importKeyPairForKeyUsage(
    const CryptoKeyUsage& usage, const QByteArray& pem)
{
    return m_manager->importKeyPairForKeyUsage(usage, pem);
}

// Bridges two callback shapes: the manager reports a pair and an optional error, the interface
// takes one KeyPairResult. The completion moves into the callback and the store itself is not
// captured, so the callback does not depend on this object's lifetime.
void CryptoKeyManagerSyncStore::generateKeyPairForKeyUsage(
    const CryptoKeyUsage& usage, platform::DispatchQueue completionQueue, std::function<void(KeyPairResult)> completion)
{
    m_manager->generateKeyPairForKeyUsage(usage, completionQueue,
        [completion = std::move(completion)](CryptoKeyManager::KeyPair pair, std::optional<QMError> error) {
            // A pair decides the outcome, whatever the error says. Without a pair the manager's
            // error is passed on, and when there is none, couldNotGenerateKey stands in, so a
            // failure never arrives without an error.
            if (pair)
                completion(KeyPairResult(std::move(pair)));
            else
                completion(
                    KeyPairResult(error.value_or(cryptoKeyManagerError(CryptoKeyManagerError::couldNotGenerateKey))));
        });
}
