/*
 * Codes a journal's encryption info to and from JSON, answers whether a user holds a grant, and
 * hashes the records. The types nest: the info holds a vault, and the vault holds the keys and the
 * grants. Coding and hashing follow the same nesting, each type handling its own fields and
 * passing the inner ones on.
 */
#include "QMCore/WebRecords/QMWebKeyVault.h"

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

// Looks through the grants in order and stops at the first match. The comparison is exact, case
// included, and rests on the user id alone: neither the user's fingerprint nor the vault key's is
// looked at.
bool QMWebKeyVault::hasGrant(const QString& userID) const
{
    // A vault without a grant list gives the same answer as one whose list is empty.
    if (!grants)
        return false;
    for (const QMWebJournalGrant& grant : *grants) {
        // A grant without a user id matches nobody, not even an empty userID.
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
    // Keys and grants are hashed along with the fingerprint, so the cost grows with the size of
    // both lists.
    seed = QMHashOptionalField(seed, vault.vaultKeyFingerprint);
    seed = QMHashOptionalField(seed, vault.keys);
    return QMHashOptionalField(seed, vault.grants);
}

size_t qHash(const QMWebJournalEncryptionInfo& info, size_t seed) { return QMHashOptionalField(seed, info.vault); }
