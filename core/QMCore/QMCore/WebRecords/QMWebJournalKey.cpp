#include "QMCore/WebRecords/QMWebJournalKey.h"

#include "QMCore/Encryption/QMKeyIdentity.h"
#include "QMCore/Encryption/QMSyncSymmetricCryptor.h"
#include "QMCore/Encryption/RSACryptor.h"
#include "QMCore/Logging/QMLog.h"

#include <QStringDecoder>

namespace {

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QMWebSignedUpdate> QMWebSignedUpdate::create(
    const QByteArray& dataToSign, const CryptoKeyPair& cryptoKey, const QString& userID)
{
    const std::optional<RSACryptor> signer = QMRSACryptorForKeyPair(cryptoKey);
    const std::optional<QString> keyFingerprint = cryptoKey.keyFingerprint();
    if (!signer || !signer->hasPrivateKey() || !keyFingerprint) {
        QMLogWarn("Unable to generate an RSA signature");
        return std::nullopt;
    }
    QMWebSignedUpdate update;
    update.byId = userID;
    update.at = QDateTime::currentDateTimeUtc();
    update.fingerprint = QMWebFingerprint(*keyFingerprint);
    update.signature = QMWebSignature(signer->signData(dataToSign));
    return update;
}

void QMWebSignedUpdate::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("byId", byId);
    container.decode("at", at);
    container.decode("fingerprint", fingerprint);
    container.decode("signature", signature);
}

void QMWebSignedUpdate::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("byId", byId);
    container.encode("at", at);
    container.encode("fingerprint", fingerprint);
    container.encode("signature", signature);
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
    const std::optional<QString> publicText = utf8Text(*publicPEM);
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
    journalKey.journalSignature = QMWebSignature(journalSigner->signData(*sealed));
    return journalKey;
}

std::optional<QByteArray> QMWebJournalKey::signedUpdateMessage() const
{
    if (!publicKey || !encryptedPrivateKey)
        return std::nullopt;
    return publicKey->toUtf8() + encryptedPrivateKey->data;
}

void QMWebJournalKey::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("publicKey", publicKey);
    container.decode("encryptedPrivateKey", encryptedPrivateKey);
    container.decode("fingerprint", fingerprint);
    container.decode("updated", updateRecord);
    container.decode("journalSignature", journalSignature);
}

void QMWebJournalKey::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("publicKey", publicKey);
    container.encode("encryptedPrivateKey", encryptedPrivateKey);
    container.encode("fingerprint", fingerprint);
    container.encode("updated", updateRecord);
    container.encode("journalSignature", journalSignature);
}

size_t qHash(const QMWebSignedUpdate& update, size_t seed)
{
    seed = QMHashOptionalField(seed, update.byId);
    seed = QMHashOptionalField(seed, update.at);
    seed = QMHashOptionalField(seed, update.fingerprint);
    return QMHashOptionalField(seed, update.signature);
}

size_t qHash(const QMWebJournalKey& key, size_t seed)
{
    seed = QMHashOptionalField(seed, key.publicKey);
    seed = QMHashOptionalField(seed, key.encryptedPrivateKey);
    seed = QMHashOptionalField(seed, key.fingerprint);
    seed = QMHashOptionalField(seed, key.updateRecord);
    return QMHashOptionalField(seed, key.journalSignature);
}
