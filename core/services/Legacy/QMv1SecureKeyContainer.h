#pragma once
// The password container of a password-protected legacy journal package
// (its "security.plist", dictionary "secureContainers" → "master"). It only
// proves whether a typed password is the journal's: the key is PBKDF2 with
// HMAC-SHA1 (2000 rounds, 16 bytes) of the password over the salt, the
// payload AES-128-CBC under that key, and its plaintext ends in the SHA-1
// of the bytes before. Existing files open only with exactly these values.
// Nothing is ever written or encrypted here. Thread-safe.

#include "qmcoreservices_export.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class QMCORESERVICES_EXPORT QMv1SecureKeyContainer {
public:
    // None when the file is no readable property-list dictionary or holds
    // no dictionary at "secureContainers" → "master".
    static std::shared_ptr<QMv1SecureKeyContainer> fromSecurityFileURL(const QUrl& url);
    // The "master" dictionary: "salt" (data), "passwordHint" (string),
    // "encryptedPayload" (data), "lastModDate" (date); a missing or
    // mistyped key leaves its field empty.
    explicit QMv1SecureKeyContainer(const QVariantMap& container);

    static QByteArray deriveKeyWithPassword(const QString& password, const QByteArray& salt);
    QByteArray deriveKey(const QString& password) const;

    // True when the password opens the payload; it is then kept as the
    // verified password. Any failure (null password, bad padding, short or
    // mismatching plaintext) is false and keeps the earlier verified one.
    bool verifyPassword(const QString& password);

    QByteArray salt() const;
    QByteArray payload() const;
    QString passwordHint() const;
    QDateTime lastModDate() const;
    // Null before a password passed verifyPassword().
    QString verifiedPassword() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_salt;
    QByteArray m_payload;
    QString m_passwordHint;
    QDateTime m_lastModDate;
    QString m_verifiedPassword;
};
