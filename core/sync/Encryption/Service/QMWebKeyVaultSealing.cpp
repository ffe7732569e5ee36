// Making a key vault and its grants: the vault key locked for each user with
// the user's public key, and the fingerprint that names the vault key.
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/SyncRecords/QMSyncLog.h"

namespace {

// Both forms of QMWebJournalGrant::create end here and differ only in how they build the
// encryptor. A key that gives no encryptor may be passed as nullopt: it ends in the same warning
// and empty result as a failed encryption.
std::optional<QMWebJournalGrant> lockVaultKey(
    const QString& userID, const std::optional<RSACryptor>& encryptor, const QByteArray& vaultKey)
{
    std::optional<QByteArray> locked;
    if (encryptor)
        locked = encryptor->encryptData(vaultKey);
    // The order of the two tests matters: locked is set only when there is an encryptor, so the
    // right side never dereferences an empty one.
    if (!locked || encryptor->keyFingerprint().isEmpty()) {
        QMSyncEngineLogWarn("Unable to lock journal vault key");
        return std::nullopt;
    }
    QMWebJournalGrant grant;
    grant.userId = userID;
    grant.userFingerprint = QMWebFingerprint(encryptor->keyFingerprint());
    grant.encryptedVaultKey = QMWebLockedKey(*locked);
    // Taken from the plain vault key and not from the locked bytes, so the grants of one vault key
    // share this value and it equals the fingerprint the vault stores for that key.
    grant.vaultKeyFingerprint = QMVaultKeyFingerprint(vaultKey);
    if (QMPrefs* prefs = QMPrefs::sharedPrefs(); prefs && prefs->isDeveloperDevice())
        QMSyncEngineLogWarn("[Encryption Debug] Grant for UserID %@", userID);
    return grant;
}

} // namespace

QMWebFingerprint QMVaultKeyFingerprint(const QByteArray& vaultKey)
{
    // The digest covers the raw key bytes, so equal keys give equal fingerprints wherever they are
    // computed.
    return QMWebFingerprint(qm_SHA256(vaultKey));
}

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
std::optional<QMWebKeyVault> QMWebKeyVault::create(
    const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey, const CryptoKeyPair& userKey, const QString& userID)
{
    std::optional<QMWebJournalGrant> grant = QMWebJournalGrant::create(userID, userKey, vaultKey);
    if (!grant)
        return std::nullopt;
    // The vault starts with this one grant, for the given user; without it no vault is returned.
    return create(keys, vaultKey, QList<QMWebJournalGrant> { *grant });
}

QMWebKeyVault QMWebKeyVault::create(
    const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey, const QList<QMWebJournalGrant>& grants)
{
    QMWebKeyVault vault;
    vault.keys = keys;
    vault.grants = grants;
    // The vault keeps only the fingerprint of vaultKey, not the key itself. The grants passed in
    // must lock this same key, or their fingerprints will not match the vault's.
    vault.vaultKeyFingerprint = QMVaultKeyFingerprint(vaultKey);
    return vault;
}
