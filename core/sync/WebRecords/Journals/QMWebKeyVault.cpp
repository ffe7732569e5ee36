// A journal's key vault: whether it holds a participant's grant, and coding its "encryption"
// member.
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"

bool QMWebKeyVault::hasGrant(const QString& userID) const
{
    // An absent grant list counts as holding no grants.
    if (!grants)
        return false;
    for (const QMWebJournalGrant& grant : *grants) {
        // A grant without a user ID matches nobody, not even an empty `userID`.
        if (grant.userId && *grant.userId == userID)
            return true;
    }
    return false;
}

void QMWebJournalEncryptionInfo::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("vault", vault);
}

void QMWebJournalEncryptionInfo::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("vault", vault);
}

// Each result seeds the next call. The defaulted equality picks up a new field by itself, but this
// hash has to be extended by hand, here and in the vault's hash below.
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

size_t qHash(const QMWebJournalEncryptionInfo& info, size_t seed)
{
    return QMHashOptionalField(seed, info.vault);
}
