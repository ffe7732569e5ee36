// The owner's signature of a shared journal's public key.
#include "core/entities/Journals/QMJournal.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"

// Signs the PEM form of the owner's public key with the private key of the same pair, so a
// verifier needs exactly those PEM bytes. It yields none as soon as a step fails: the journal
// belongs to someone else, the owner ID is null, or the key pair, PEM data or signer cannot be
// had.
std::optional<QByteArray> QMJournal::ownerKeyRSASignature()
{
    if (!isOwnedByCurrentUser())
        return std::nullopt;
    const QString owner = ownerID();
    if (owner.isNull())
        return std::nullopt;
    const std::optional<QMKeyPairData> pair = CryptoKeyManager::keyPair(owner);
    if (!pair)
        return std::nullopt;
    const std::optional<QByteArray> publicKeyPEM = CryptoKeyManager::publicKeyPEMData(*pair);
    if (!publicKeyPEM)
        return std::nullopt;
    const std::optional<RSACryptor> signer = RSACryptor::initWithKey(pair->privateKey);
    if (!signer)
        return std::nullopt;
    return signer->signData(*publicKeyPEM);
}
