#pragma once
// The content of the account's key record in the record sync (kind
// "contentKeys"): the user key with its private half sealed by the master
// key, every content key with its private half sealed to the user key and
// signed by it, and the fingerprint of the content key new content uses.
//
// Every field is required: a missing key, a null, a value of another JSON
// type or Base64 that does not decode strictly fails the whole record. Text
// is kept as received (fingerprints are not lower-cased here). Byte fields
// are standard Base64 with padding and no line breaks.

#include "platform/foundation/QMError.h"

#include <nlohmann/json.hpp>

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

    nlohmann::ordered_json toJSON() const;
    static QMResult<QMJuniperUserKey> fromJSON(const nlohmann::json& json, const QString& codingPath = {});
};

struct QMJuniperContentKey {
    QString fingerprint;
    QString publicKey;
    // The PKCS#8 PEM sealed to the user key (a Q7 blob of format 1).
    QByteArray encryptedPrivateKey;
    // The user key's signature over publicKey's bytes followed directly by
    // encryptedPrivateKey.
    QByteArray signature;

    bool operator==(const QMJuniperContentKey&) const = default;

    // The bytes the signature covers.
    QByteArray signedMessage() const { return publicKey.toUtf8() + encryptedPrivateKey; }

    nlohmann::ordered_json toJSON() const;
    static QMResult<QMJuniperContentKey> fromJSON(const nlohmann::json& json, const QString& codingPath = {});
};

struct QMWebContentKeyVault {
    QMJuniperUserKey userKey;
    QString activeContentKeyFingerprint;
    QList<QMJuniperContentKey> contentKeys;

    bool operator==(const QMWebContentKeyVault&) const = default;

    // Record content settings: the envelope stores this content as plain
    // JSON; its secrets are sealed field by field.
    static QString kind() { return QStringLiteral("contentKeys"); }
    static constexpr bool requiresEncryption = false;
    static constexpr bool requiresParentRecord = false;

    nlohmann::ordered_json toJSON() const;
    QByteArray toJSONData() const;
    static QMResult<QMWebContentKeyVault> fromJSON(const nlohmann::json& json, const QString& codingPath = {});
    static QMResult<QMWebContentKeyVault> fromJSONData(const QByteArray& data);
};
