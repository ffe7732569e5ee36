#pragma once
// The password that locks the application's windows, with its hint, kept in
// one generic-password keychain item whose service, account and label are
// all "Quillmark App Locking Password" (shared access group, this device
// only, readable after first unlock; the hint in the item's comment).
//
// The item never holds the password itself: it holds a salted, slow hash
// (libsodium's crypto_pwhash_str, Argon2id), and candidates are checked with
// crypto_pwhash_str_verify, which compares in constant time. Anyone who can
// read the keychain file learns only the hint.
//
// Reading tells "no password was ever saved" (none) apart from "the keychain
// or the item cannot be read" (an error): a lock must never open because its
// store was out of reach.
//
// All calls are synchronous on the caller's thread. Hashing takes a good
// fraction of a second by design.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/Keychain/QMKeychainQuery.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

inline const QString QMAppLockingPasswordKeychainName = QStringLiteral("Quillmark App Locking Password");

// An item that exists but holds no hash this code can check: as unusable as
// an unreadable keychain, and reported as QMKeychainErrorUnavailable.
inline const QString QMAppLockingPasswordDamagedDescription
    = QStringLiteral("The application lock password in the keychain is damaged.");

class QMCORESYNC_EXPORT QMAppLockingPassword {
public:
    // Hashes `password` with a fresh salt. Fails only when the hashing
    // cannot get its memory.
    static QMResult<QMAppLockingPassword> lockingPasswordWithPassword(
        const QString& password, const std::optional<QString>& hint);

    // The saved password and hint; none when no item exists; an error
    // (QMKeychainErrorUnavailable) when the keychain cannot be read or the
    // item is damaged. Both failures are logged.
    static QMResult<std::optional<QMAppLockingPassword>> lockingPasswordFromKeychain();

    // A new query naming the item (service, account, label, access group).
    static WardlockQuery keychainQueryWithSharedBasicInfo();

    // True when `candidate` is the password; false for none.
    bool verifyPassword(const std::optional<QString>& candidate) const;

    // Writes the item, replacing the saved one; logged on failure, which
    // leaves the saved one in place.
    QMStatus save() const;

    const std::optional<QString>& hint() const { return m_hint; }
    void setHint(std::optional<QString> hint) { m_hint = std::move(hint); }
    // The encoded hash as stored (algorithm, parameters, salt and digest).
    const QByteArray& passwordHash() const { return m_hash; }

    // The hash text is never part of it.
    QString description() const;

    bool operator==(const QMAppLockingPassword& other) const = default;

private:
    QMAppLockingPassword(QByteArray hash, std::optional<QString> hint)
        : m_hash(std::move(hash))
        , m_hint(std::move(hint))
    {
    }

    QByteArray m_hash;
    std::optional<QString> m_hint;
};
