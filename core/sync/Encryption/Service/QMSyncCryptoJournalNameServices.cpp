// A session's journal-name decryption services: the current user, its key pair, and the RSA and
// blob cryptors.
#include "core/sync/Encryption/Service/QMSyncCryptoJournalNameServices.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/KeyStore/QMSyncCryptoKeyStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"

namespace {

// Lets rsaCryptor return an RSACryptor through the QMDataDecryptor interface. The cryptor is moved
// in and held by value, so the decryptor keeps no reference to the services object that made it. A
// failed decryption comes out as whatever empty optional the cryptor returns.
class RSADecryptor final : public QMDataDecryptor {
public:
    explicit RSADecryptor(RSACryptor cryptor)
        : m_cryptor(std::move(cryptor))
    {
    }
    std::optional<QByteArray> decryptData(const QByteArray& data) const override { return m_cryptor.decryptData(data); }

private:
    RSACryptor m_cryptor;
};

// The counterpart of RSADecryptor for symmetricCryptor, with the same ownership: the cryptor lives
// and dies with this object.
class BlobDecryptor final : public QMDataDecryptor {
public:
    explicit BlobDecryptor(QMSyncSymmetricCryptor cryptor)
        : m_cryptor(std::move(cryptor))
    {
    }
    std::optional<QByteArray> decryptData(const QByteArray& data) const override { return m_cryptor.decryptData(data); }

private:
    QMSyncSymmetricCryptor m_cryptor;
};

} // namespace

QMSyncCryptoJournalNameServices::QMSyncCryptoJournalNameServices(std::shared_ptr<QMSyncCryptoService> crypto)
    : m_crypto(std::move(crypto))
{
}

std::optional<QString> QMSyncCryptoJournalNameServices::currentUserID() const
{
    // Read from the store on each call, blocking until the service's work context has run. The
    // service reports a missing user as an empty string, which becomes nullopt here, so a returned
    // ID is never empty.
    const QString userID = m_crypto->currentUserID();
    if (userID.isEmpty())
        return std::nullopt;
    return userID;
}

std::optional<QMKeyPairData> QMSyncCryptoJournalNameServices::keyPair(const QString& userID) const
{
    if (userID.isEmpty())
        return std::nullopt;
    const std::shared_ptr<QMSyncCryptoKeyStore>& keyStore = m_crypto->keyStore();
    // The first pair that loads and yields both PEM halves wins, in the key store's order. With
    // three IDs, where the first does not load and the second has no private PEM, the third is
    // returned.
    for (const CryptoKeyID& keyID : keyStore->existingKeyIDsForKeyUsage(CryptoKeyUsage::forUserID(userID))) {
        const std::shared_ptr<CryptoKeyPair> pair = keyStore->existingKeyPairForKeyID(keyID);
        if (!pair)
            continue;
        std::optional<QByteArray> privateKey = pair->privateKeyPEMData();
        std::optional<QByteArray> publicKey = pair->publicKeyPEMData();
        if (privateKey && publicKey)
            return QMKeyPairData { std::move(*privateKey), std::move(*publicKey) };
    }
    return std::nullopt;
}

std::unique_ptr<QMDataDecryptor> QMSyncCryptoJournalNameServices::rsaCryptor(const QMKeyPairData& keyPair) const
{
    // Only the private PEM is used; the public half of the pair plays no part. Key text the
    // cryptor does not accept gives a null pointer, so callers must check the result before
    // decrypting.
    std::optional<RSACryptor> cryptor = RSACryptor::initWithKey(keyPair.privateKey);
    if (!cryptor)
        return nullptr;
    return std::make_unique<RSADecryptor>(std::move(*cryptor));
}

std::unique_ptr<QMDataDecryptor> QMSyncCryptoJournalNameServices::symmetricCryptor(const QByteArray& keyData) const
{
    // As with rsaCryptor, key bytes that are not accepted give null instead of a decryptor that
    // fails later.
    std::optional<QMSyncSymmetricCryptor> cryptor = QMSyncSymmetricCryptor::initWithKeyData(keyData);
    if (!cryptor)
        return nullptr;
    return std::make_unique<BlobDecryptor>(std::move(*cryptor));
}
