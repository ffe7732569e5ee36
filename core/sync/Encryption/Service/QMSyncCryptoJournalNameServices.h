#pragma once
// The journal-name decryption services of a signed-in session, on the sync's
// crypto service: the current user as its store knows it, that user's key
// pair from its key store, and the RSA and blob cryptors the sync opens its
// own records with. The net services install them for the session
// (QMNetServices::setQuillmarkServices) and take them down with it.

#include "qmcoresync_export.h"
#include "core/entities/Sharing/JournalNameDecryption.h"

#include <memory>

class QMSyncCryptoService;

class QMCORESYNC_TESTING_EXPORT QMSyncCryptoJournalNameServices final : public QMJournalNameDecryptionServices {
public:
    explicit QMSyncCryptoJournalNameServices(std::shared_ptr<QMSyncCryptoService> crypto);

    std::optional<QString> currentUserID() const override;
    // The stored user key of `userID` as PEM text; none when no user key of
    // that user is stored or it does not load now.
    std::optional<QMKeyPairData> keyPair(const QString& userID) const override;
    std::unique_ptr<QMDataDecryptor> rsaCryptor(const QMKeyPairData& keyPair) const override;
    std::unique_ptr<QMDataDecryptor> symmetricCryptor(const QByteArray& keyData) const override;

private:
    std::shared_ptr<QMSyncCryptoService> m_crypto;
};
