// Making a journal key record and its signed updates: sealing the private
// key with the vault key and signing with the user's and journal's keys.
#include "core/sync/WebRecords/Journals/QMWebJournalKey.h"

#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/foundation/Text/QMStrictUTF8.h"

// Builds the signed records that accompany a journal key. One function signs given bytes with a
// pair and notes user, time and fingerprint; the other seals a journal's private key with the
// vault key and calls the first for the user's signature. The journal's key then adds a second
// signature over different bytes. Both log a warning and return none when a key part they need is
// unavailable.
std::optional<QMWebSignedUpdate> QMWebSignedUpdate::create(
    const QByteArray& dataToSign, const CryptoKeyPair& cryptoKey, const QString& userID)
{
    const std::optional<RSACryptor> signer = QMRSACryptorForKeyPair(cryptoKey);
    const std::optional<QString> keyFingerprint = cryptoKey.keyFingerprint();
    // A pair may hold only its public half, which cannot sign, so this is tested before signData
    // is called.
    if (!signer || !signer->hasPrivateKey() || !keyFingerprint) {
        QMLogWarn("Unable to generate an RSA signature");
        return std::nullopt;
    }
    QMWebSignedUpdate update;
    update.byId = userID;
    update.at = QMClock::currentDateUtc();
    update.fingerprint = QMWebFingerprint(*keyFingerprint);
    update.signature = QMWebSignature(signer->signData(dataToSign));
    return update;
}
std::optional<QMWebJournalKey> QMWebJournalKey::create(
    const CryptoKeyPair& key, const QByteArray& vaultKey, const CryptoKeyPair& userKey, const QString& userID)
{
    auto keyDataMissing = [] {
        QMLogWarn("Unable to access public/private key data from a key");
        return std::nullopt;
    };
    const std::optional<QByteArray> publicPEM = key.publicKeyPEMData();
    if (!publicPEM)
        return keyDataMissing();
    const std::optional<QString> publicText = QMStrictUTF8Text(*publicPEM);
    if (!publicText)
        return keyDataMissing();
    // The vault key's length is tested before the private key is read.
    const std::optional<QMSyncSymmetricCryptor> sealer = QMSyncSymmetricCryptor::initWithKeyData(vaultKey);
    if (!sealer)
        return keyDataMissing();
    const std::optional<QByteArray> privatePEM = key.privateKeyPEMData();
    if (!privatePEM)
        return keyDataMissing();
    const std::optional<QByteArray> sealed = sealer->encryptData(*privatePEM);
    if (!sealed)
        return keyDataMissing();
    const std::optional<QString> keyFingerprint = key.keyFingerprint();
    if (!keyFingerprint)
        return keyDataMissing();

    // The user signs the public PEM joined directly with the sealed private key, so sealing has to
    // be done by now and a verifier must join the same bytes in the same order.
    const std::optional<QMWebSignedUpdate> update = QMWebSignedUpdate::create(*publicPEM + *sealed, userKey, userID);
    const std::optional<RSACryptor> journalSigner = QMRSACryptorForKeyPair(key);
    if (!update || !journalSigner) {
        QMLogWarn("Unable to sign journal key");
        return std::nullopt;
    }

    QMWebJournalKey journalKey;
    journalKey.publicKey = *publicText;
    journalKey.encryptedPrivateKey = QMWebLockedKey(*sealed);
    journalKey.fingerprint = QMWebFingerprint(*keyFingerprint);
    journalKey.updateRecord = *update;
    // The journal's own key signs the sealed bytes alone, without the public PEM, so the two
    // signatures of a record are not interchangeable.
    journalKey.journalSignature = QMWebSignature(journalSigner->signData(*sealed));
    return journalKey;
}
