// Sealing a payload to an RSA key pair with a fresh locked and signed blob key, and opening it
// again.
#include "core/sync/Encryption/Blobs/QMSyncBlobSealing.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"

namespace {

// Seals a payload under a random blob key that is itself locked with an RSA key pair, and reverses
// this on opening. Sealing locks and, where possible, signs the blob key, then passes the
// resulting key info to the symmetric cryptor, which embeds it in the blob. Opening first recovers
// the blob key through a series of checks and only then decrypts the payload. Expected failures
// come back as errors in one domain, with a code for each stage.
QMError sealingError(QMSyncBlobError code, const QString& message)
{
    return QMError::withDescription(QMSyncBlobErrorDomain, code, message);
}

} // namespace

QMResult<QMSyncLockedKeyInfo> QMLockBlobKey(const QByteArray& blobKey, const RSACryptor& keyPair)
{
    const std::optional<QByteArray> locked = keyPair.encryptData(blobKey);
    // The blob format has room for exactly 256 locked bytes: 2048-bit keys.
    if (!locked || locked->size() != 256)
        return sealingError(QMSyncBlobError::invalidKey,
            QStringLiteral("Unable to lock the blob key with RSA key %1").arg(keyPair.keyFingerprint()));
    QMSyncLockedKeyInfo info;
    info.fingerprint = keyPair.keyFingerprint();
    info.lockedKey = *locked;
    // The signature covers the locked bytes, so it can be checked before anything is decrypted. If
    // the pair has no private key or signing yields nothing, the field stays unset, and unlocking
    // then skips verification.
    if (keyPair.hasPrivateKey()) {
        QByteArray signature = keyPair.signData(*locked);
        if (!signature.isEmpty())
            info.signature = std::move(signature);
    }
    return info;
}

QMResult<QByteArray> QMSealDataToKeyPair(const QByteArray& payload, const RSACryptor& keyPair, bool compress)
{
    // A new blob key is drawn for every call, so sealing the same payload twice never deliberately
    // reuses a key. Its length is the one the cryptor expects, which the assertion below relies
    // on.
    const QByteArray blobKey = dataWithRandomBytesOfLength(QMSyncSymmetricCryptor::expectedKeyLength);
    QMResult<QMSyncLockedKeyInfo> info = QMLockBlobKey(blobKey, keyPair);
    if (!info)
        return info.error();
    const std::optional<QMSyncSymmetricCryptor> cryptor = QMSyncSymmetricCryptor::initWithKeyData(blobKey);
    Q_ASSERT(cryptor);
    return cryptor->seal(payload,
        QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(
            1, compress ? 2 : 1, *info, dataWithRandomBytesOfLength(12)));
}

QMResult<QByteArray> QMUnlockBlobKey(const QByteArray& blob, const RSACryptor& keyPair)
{
    if (!QMSyncSymmetricCryptor::isDataEncrypted(blob))
        return sealingError(QMSyncBlobError::notEncrypted,
            QStringLiteral("Unable to AES decrypt: data does not have the expected magic header"));
    const std::optional<QMSyncLockedKeyInfo> info = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(blob);
    if (!info) {
        // Tells a damaged header from a format without an embedded key. Version 1 or 2 should
        // carry one, so failed extraction means malformedHeader; any other version gives
        // missingLockedKey. The size test must come first, as it guards the version read on short
        // data.
        const bool embeds = blob.size() >= 4 && (Q7BinaryVersion(blob) == 1 || Q7BinaryVersion(blob) == 2);
        return embeds ? sealingError(
                   QMSyncBlobError::malformedHeader, QStringLiteral("The embedded locked key does not fit the data"))
                      : sealingError(QMSyncBlobError::missingLockedKey,
                          QStringLiteral("The encrypted data carries no locked key"));
    }
    // Comparing fingerprints first means that a blob meant for another pair is reported as such,
    // and not as a bad signature or an unreadable key.
    if (info->fingerprint != keyPair.keyFingerprint())
        return sealingError(QMSyncBlobError::fingerprintMismatch,
            QStringLiteral("The data is locked for key %1, not %2").arg(info->fingerprint, keyPair.keyFingerprint()));
    // Unsigned blobs are written by the server and pass; a signature that is
    // there must hold, or anyone holding the public key could swap the key.
    if (info->signature && !keyPair.verifySignature(*info->signature, info->lockedKey))
        return sealingError(
            QMSyncBlobError::signatureMismatch, QStringLiteral("The signature of the locked key does not verify"));
    const std::optional<QByteArray> blobKey = keyPair.decryptData(info->lockedKey);
    // The length is checked here so that callers can build a cryptor from the result;
    // QMOpenDataSealedToKeyPair asserts that this works.
    if (!blobKey || blobKey->size() != QMSyncSymmetricCryptor::expectedKeyLength)
        return sealingError(QMSyncBlobError::lockedKeyUnreadable,
            QStringLiteral("Unable to unlock the blob key with key %1").arg(keyPair.keyFingerprint()));
    return *blobKey;
}

QMResult<QByteArray> QMOpenDataSealedToKeyPair(
    const QByteArray& blob, const RSACryptor& keyPair, QMSyncBlobPurpose purpose)
{
    QMResult<QByteArray> blobKey = QMUnlockBlobKey(blob, keyPair);
    if (!blobKey)
        return blobKey.error();
    const std::optional<QMSyncSymmetricCryptor> cryptor = QMSyncSymmetricCryptor::initWithKeyData(*blobKey);
    Q_ASSERT(cryptor);
    // The purpose sets the inflation ceiling: with the default recordContent a compressed payload
    // may inflate to 16 MiB, so larger content such as media needs its own purpose passed in.
    return cryptor->openRequiringBlob(blob, purpose);
}
