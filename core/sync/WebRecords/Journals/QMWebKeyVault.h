#pragma once
// The key material an encrypted journal's record carries (its "encryption"
// member): the vault of journal keys and of grants, one grant per
// participant holding the 32-byte vault key locked with that participant's
// RSA public key (RSA-OAEP).
//
// Whoever holds the vault key opens every journal key of the vault; a
// participant gets the vault key only from the grant carrying their user ID.
// Every field is optional, coded like the journal key's (QMWebJournalKey.h).

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/Journals/QMWebJournalKey.h"

#include <QList>

struct QMCORESYNC_EXPORT QMWebJournalGrant {
    static constexpr const char* jsonTypeName = "QMWebJournalGrant";

    std::optional<QString> userId;
    // The RSA key the vault key was locked with.
    std::optional<QMWebFingerprint> userFingerprint;
    std::optional<QMWebLockedKey> encryptedVaultKey;
    // Lower-case hex SHA-256 of the raw vault key.
    std::optional<QMWebFingerprint> vaultKeyFingerprint;

    // `vaultKey` locked for `userID` with a SubjectPublicKeyInfo PEM text,
    // or with the participant's own key pair. None, logged to the sync
    // context "Unable to lock journal vault key", when the key cannot be
    // read, encryption fails or there is no fingerprint. On a developer
    // device the grant's user ID is logged, never key material.
    static std::optional<QMWebJournalGrant> create(
        const QString& userID, const QString& publicKey, const QByteArray& vaultKey);
    static std::optional<QMWebJournalGrant> create(
        const QString& userID, const CryptoKeyPair& userKey, const QByteArray& vaultKey);

    bool operator==(const QMWebJournalGrant&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "userId", &QMWebJournalGrant::userId },
            QMJSONField { "userFingerprint", &QMWebJournalGrant::userFingerprint },
            QMJSONField { "encryptedVaultKey", &QMWebJournalGrant::encryptedVaultKey },
            QMJSONField { "vaultKeyFingerprint", &QMWebJournalGrant::vaultKeyFingerprint });
    }
};

struct QMCORESYNC_EXPORT QMWebKeyVault {
    static constexpr const char* jsonTypeName = "QMWebKeyVault";

    std::optional<QMWebFingerprint> vaultKeyFingerprint;
    std::optional<QList<QMWebJournalKey>> keys;
    std::optional<QList<QMWebJournalGrant>> grants;

    // `keys` with one grant for `userID` made with `userKey`; none when
    // that grant cannot be made (its own warning is the report).
    static std::optional<QMWebKeyVault> create(const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey,
        const CryptoKeyPair& userKey, const QString& userID);
    // `keys` with the given grants. Never fails.
    static QMWebKeyVault create(
        const QList<QMWebJournalKey>& keys, const QByteArray& vaultKey, const QList<QMWebJournalGrant>& grants);

    // Whether a grant carries exactly `userID` (case matters).
    bool hasGrant(const QString& userID) const;

    bool operator==(const QMWebKeyVault&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "vaultKeyFingerprint", &QMWebKeyVault::vaultKeyFingerprint },
            QMJSONField { "keys", &QMWebKeyVault::keys }, QMJSONField { "grants", &QMWebKeyVault::grants });
    }
};

// The fingerprint of a vault key: lower-case hex SHA-256 of its bytes.
QMCORESYNC_EXPORT QMWebFingerprint QMVaultKeyFingerprint(const QByteArray& vaultKey);

// Compared by value: two infos are equal when their vaults are.
struct QMCORESYNC_EXPORT QMWebJournalEncryptionInfo {
    static constexpr const char* jsonTypeName = "QMWebJournalEncryptionInfo";

    std::optional<QMWebKeyVault> vault;

    QMWebJournalEncryptionInfo() = default;
    explicit QMWebJournalEncryptionInfo(QMWebKeyVault keyVault)
        : vault(std::move(keyVault))
    {
    }

    bool operator==(const QMWebJournalEncryptionInfo&) const = default;

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebJournalGrant& grant, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebKeyVault& vault, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebJournalEncryptionInfo& info, size_t seed = 0);
