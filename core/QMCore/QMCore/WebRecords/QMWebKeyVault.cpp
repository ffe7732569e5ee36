#include "QMCore/WebRecords/QMWebKeyVault.h"

#include "QMCore/Encryption/QMDataDigests.h"
#include "QMCore/Encryption/QMKeyIdentity.h"
#include "QMCore/Encryption/RSACryptor.h"
#include "QMCore/Preferences/QMPrefs.h"
#include "QMCore/SyncRecords/QMSyncLog.h"

namespace {

std::optional<QMWebJournalGrant> lockVaultKey(
    const QString& userID, const std::optional<RSACryptor>& encryptor, const QByteArray& vaultKey)
{
    std::optional<QByteArray> locked;
    if (encryptor)
        locked = encryptor->encryptData(vaultKey);
    if (!locked || encryptor->keyFingerprint().isEmpty()) {
        QMSyncEngineLogWarn("Unable to lock journal vault key");
        return std::nullopt;
    }
    QMWebJournalGrant grant;
    grant.userId = userID;
    grant.userFingerprint = QMWebFingerprint(encryptor->keyFingerprint());
    grant.encryptedVaultKey = QMWebLockedKey(*locked);
    grant.vaultKeyFingerprint = QMVaultKeyFingerprint(vaultKey);
    if (QMPrefs* prefs = QMPrefs::sharedPrefs(); prefs && prefs->isDeveloperDevice())
        QMSyncEngineLogWarn("[Encryption Debug] Grant for UserID %@", userID);
    return grant;
}

} // namespace

QMWebFingerprint QMVaultKeyFingerprint(const QByteArray& vaultKey) { return QMWebFingerprint(qm_SHA256(vaultKey)); }

std::optional<QMWebJournalGrant> QMWebJournalGrant::create(
    const QString& userID, const QString& publicKey, const QByteArray& vaultKey)
{
    return lockVaultKey(userID, RSACryptor::initWithPublicKeyString(publicKey), vaultKey);
}

std::optional<QMWebJournalGrant> QMWebJournalGrant::create(
    const QString& userID, const CryptoKeyPair& userKey, const QByteArray& vaultKey)
{
    return lockVaultKey(userID, QMRSACryptorForKeyPair(userKey), vaultKey);
}

void QMWebJournalGrant::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("userId", userId);
    container.decode("userFingerprint", userFingerprint);
    container.decode("encryptedVaultKey", encryptedVaultKey);
    container.decode("vaultKeyFingerprint", vaultKeyFingerprint);
}

void QMWebJournalGrant::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("userId", userId);
    container.encode("userFingerprint", userFingerprint);
    container.encode("encryptedVaultKey", encryptedVaultKey);
    container.encode("vaultKeyFingerprint", vaultKeyFingerprint);
}

std::optional<QMWebKeyVault> QMWebKeyVault::create(
    const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey, const CryptoKeyPair& userKey, const QString& userID)
{
    std::optional<QMWebJournalGrant> grant = QMWebJournalGrant::create(userID, userKey, vaultKey);
    if (!grant)
        return std::nullopt;
    return create(keys, vaultKey, QList<QMWebJournalGrant> { *grant });
}

QMWebKeyVault QMWebKeyVault::create(
    const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey, const QList<QMWebJournalGrant>& grants)
{
    QMWebKeyVault vault;
    vault.keys = keys;
    vault.grants = grants;
    vault.vaultKeyFingerprint = QMVaultKeyFingerprint(vaultKey);
    return vault;
}

bool QMWebKeyVault::hasGrant(const QString& userID) const
{
    if (!grants)
        return false;
    for (const QMWebJournalGrant& grant : *grants) {
        if (grant.userId && *grant.userId == userID)
            return true;
    }
    return false;
}

void QMWebKeyVault::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("vaultKeyFingerprint", vaultKeyFingerprint);
    container.decode("keys", keys);
    container.decode("grants", grants);
}

void QMWebKeyVault::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("vaultKeyFingerprint", vaultKeyFingerprint);
    container.encode("keys", keys);
    container.encode("grants", grants);
}

void QMWebJournalEncryptionInfo::decodeJSON(QMJSONKeyedDecoder& container) { container.decode("vault", vault); }

void QMWebJournalEncryptionInfo::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("vault", vault);
}

size_t qHash(const QMWebJournalGrant& grant, size_t seed)
{
    seed = QMHashOptionalField(seed, grant.userId);
    seed = QMHashOptionalField(seed, grant.userFingerprint);
    seed = QMHashOptionalField(seed, grant.encryptedVaultKey);
    return QMHashOptionalField(seed, grant.vaultKeyFingerprint);
}

size_t qHash(const QMWebKeyVault& vault, size_t seed)
{
    seed = QMHashOptionalField(seed, vault.vaultKeyFingerprint);
    seed = QMHashOptionalField(seed, vault.keys);
    return QMHashOptionalField(seed, vault.grants);
}

size_t qHash(const QMWebJournalEncryptionInfo& info, size_t seed) { return QMHashOptionalField(seed, info.vault); }
