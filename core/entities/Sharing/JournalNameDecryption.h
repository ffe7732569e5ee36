#pragma once
// The pieces of end-to-end encryption that decrypting a deleted journal's
// name needs: the current user, that user's key pair, an RSA cryptor over
// the pair and the symmetric cryptor of sync blobs. The encryption
// subsystem provides them by installing its services with setShared();
// until it does, no key pair is known and every decryption fails (and is
// logged) cleanly.

#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A user's stored key pair as key bytes (PEM or DER).
struct QMKeyPairData {
    QByteArray privateKey;
    QByteArray publicKey;
};

// One decryption step: the plain data, or none when it fails.
class QMCOREENTITIES_EXPORT QMDataDecryptor {
public:
    virtual ~QMDataDecryptor() = default;
    virtual std::optional<QByteArray> decryptData(const QByteArray& data) const = 0;
};

class QMCOREENTITIES_EXPORT QMJournalNameDecryptionServices {
public:
    virtual ~QMJournalNameDecryptionServices() = default;

    // The userID of the current user in the main context; none without one.
    virtual std::optional<QString> currentUserID() const = 0;
    // The stored key pair of `userID` (CryptoKeyManager keyPair(for:)).
    virtual std::optional<QMKeyPairData> keyPair(const QString& userID) const = 0;
    // RSACryptor initWithKey:; null when the pair cannot be used.
    virtual std::unique_ptr<QMDataDecryptor> rsaCryptor(const QMKeyPairData& keyPair) const = 0;
    // QMSyncSymmetricCryptor initWithKeyData:; null when the key is unusable.
    virtual std::unique_ptr<QMDataDecryptor> symmetricCryptor(const QByteArray& keyData) const = 0;

    // The installed services; services that know no user before any are
    // installed. Thread-safe.
    static std::shared_ptr<QMJournalNameDecryptionServices> shared();
    // Installs `services` for the process; null restores the default.
    static void setShared(std::shared_ptr<QMJournalNameDecryptionServices> services);
};
