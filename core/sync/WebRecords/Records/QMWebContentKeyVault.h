#pragma once
// The content of the account's key record in the record sync (kind
// "contentKeys"): the user key with its private half sealed by the master
// key, every content key with its private half sealed to the user key and
// signed by it, and the fingerprint of the content key new content uses.
//
// The record envelope stores this content as plain JSON (it is not sealed as
// a whole; its secrets are sealed field by field) and codes it with the
// record-sync coders: keys as declared, bytes as padded standard Base64.
// Every field is required: a missing key, a null, a value of another JSON
// type or Base64 that does not decode strictly fails the whole record. Text
// is kept as received (fingerprints are not lower-cased here).

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct QMJuniperUserKey {
    QString fingerprint;
    // SubjectPublicKeyInfo PEM text.
    QString publicKey;
    // The PKCS#8 PEM sealed by the master-key cryptor (a Q7 blob of format
    // 0, no embedded key).
    QByteArray encryptedPrivateKey;

    bool operator==(const QMJuniperUserKey&) const = default;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "fingerprint", &QMJuniperUserKey::fingerprint },
            QMJSONField { "publicKey", &QMJuniperUserKey::publicKey },
            QMJSONField { "encryptedPrivateKey", &QMJuniperUserKey::encryptedPrivateKey });
    }
};

struct QMCORESYNC_EXPORT QMJuniperContentKey {
    QString fingerprint;
    QString publicKey;
    // The PKCS#8 PEM sealed to the user key (a Q7 blob of format 1).
    QByteArray encryptedPrivateKey;
    // The user key's signature over publicKey's bytes followed directly by
    // encryptedPrivateKey.
    QByteArray signature;

    bool operator==(const QMJuniperContentKey&) const = default;

    // The bytes the signature covers; none when publicKey is not ASCII text
    // (PEM always is, so such a key cannot have been signed by us).
    std::optional<QByteArray> signedMessage() const;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "fingerprint", &QMJuniperContentKey::fingerprint },
            QMJSONField { "publicKey", &QMJuniperContentKey::publicKey },
            QMJSONField { "encryptedPrivateKey", &QMJuniperContentKey::encryptedPrivateKey },
            QMJSONField { "signature", &QMJuniperContentKey::signature });
    }
};

struct QMWebContentKeyVault {
    QMJuniperUserKey userKey;
    QString activeContentKeyFingerprint;
    QList<QMJuniperContentKey> contentKeys;

    bool operator==(const QMWebContentKeyVault&) const = default;

    // Record content settings: "contentKeys", not sealed, no parent record.
    static QString kind() { return QStringLiteral("contentKeys"); }
    static bool requiresEncryption() { return false; }
    static bool requiresParentRecord() { return false; }

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "userKey", &QMWebContentKeyVault::userKey },
            QMJSONField { "activeContentKeyFingerprint", &QMWebContentKeyVault::activeContentKeyFingerprint },
            QMJSONField { "contentKeys", &QMWebContentKeyVault::contentKeys });
    }
};
