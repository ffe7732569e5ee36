#pragma once
// One key pair of an encrypted journal as its vault carries it
// (QMWebJournalKey), and the signed note of who sealed it (QMWebSignedUpdate).
//
// Sealing a journal key: the private half (PKCS#8 PEM) goes into a Q7 blob
// under the journal's 32-byte vault key; the sealing user signs the public
// key PEM bytes followed directly by the sealed bytes; the journal key itself
// signs the sealed bytes alone. Opening and checking are the crypto
// service's and the journal-key checker's work.
//
// Every field is optional: a missing key or null leaves it absent, a value of
// another JSON type fails the whole record, absent fields are left out when
// writing. `updateRecord` travels under "updated". The factories do their
// RSA and AES work on the calling thread and give no record (after a warning)
// when anything fails.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/QMWebKeyLeaves.h"

#include <QDateTime>

#include <optional>

class CryptoKeyPair;

struct QMCORESYNC_EXPORT QMWebSignedUpdate {
    static constexpr const char* jsonTypeName = "QMWebSignedUpdate";

    // The signer's user ID.
    std::optional<QString> byId;
    // When it was signed.
    std::optional<QDateTime> at;
    // The signer's key pair.
    std::optional<QMWebFingerprint> fingerprint;
    std::optional<QMWebSignature> signature;

    // `dataToSign` signed with `cryptoKey`'s private key, by `userID`, now.
    // None, logged "Unable to generate an RSA signature", when no signer can
    // be made or the key has no fingerprint. A signing failure inside the
    // cryptor gives an empty signature, as the cryptor reports it.
    static std::optional<QMWebSignedUpdate> create(
        const QByteArray& dataToSign, const CryptoKeyPair& cryptoKey, const QString& userID);

    bool operator==(const QMWebSignedUpdate&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "byId", &QMWebSignedUpdate::byId },
            QMJSONField { "at", &QMWebSignedUpdate::at },
            QMJSONField { "fingerprint", &QMWebSignedUpdate::fingerprint },
            QMJSONField { "signature", &QMWebSignedUpdate::signature });
    }
};

struct QMCORESYNC_EXPORT QMWebJournalKey {
    static constexpr const char* jsonTypeName = "QMWebJournalKey";

    // SubjectPublicKeyInfo PEM text.
    std::optional<QString> publicKey;
    // The PKCS#8 PEM sealed under the vault key (a Q7 blob of format 0).
    std::optional<QMWebLockedKey> encryptedPrivateKey;
    std::optional<QMWebFingerprint> fingerprint;
    std::optional<QMWebSignedUpdate> updateRecord;
    // The journal key's own signature over the sealed private key bytes.
    std::optional<QMWebSignature> journalSignature;

    // `key` sealed under `vaultKey` and signed by `userKey` for `userID`.
    // None, logged "Unable to access public/private key data from a key",
    // when a PEM form or the fingerprint is missing, the public PEM is not
    // UTF-8, the vault key is not 32 bytes or sealing fails; logged "Unable
    // to sign journal key" when the signed update or the journal key's own
    // signer cannot be made.
    static std::optional<QMWebJournalKey> create(
        const CryptoKeyPair& key, const QByteArray& vaultKey, const CryptoKeyPair& userKey, const QString& userID);

    // The bytes the update record's signature covers: the public key text
    // as UTF-8 followed by the sealed private key; none without either.
    std::optional<QByteArray> signedUpdateMessage() const;

    bool operator==(const QMWebJournalKey&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "publicKey", &QMWebJournalKey::publicKey },
            QMJSONField { "encryptedPrivateKey", &QMWebJournalKey::encryptedPrivateKey },
            QMJSONField { "fingerprint", &QMWebJournalKey::fingerprint },
            QMJSONField { "updated", &QMWebJournalKey::updateRecord },
            QMJSONField { "journalSignature", &QMWebJournalKey::journalSignature });
    }
};

QMCORESYNC_EXPORT size_t qHash(const QMWebSignedUpdate& update, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebJournalKey& key, size_t seed = 0);
