#pragma once
// The user's master key: 31 characters from a 30-character alphabet, from
// which the key that locks the user's private key on the server is derived.
// This file holds the key value, its user string, and its items in the
// user's keychain (one synchronizable, one kept on the device).
//
// Keychain items: generic passwords of the service
// "Quillmark Master Encryption Key" + serviceSuffix(), account = the account
// ID (older versions used "<host> - <account ID>"), data = the user string in
// UTF-8, access group QMKeychain::accessGroup(). All operations run
// synchronously on the caller's thread.

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <optional>

class UserMasterKey {
public:
    // "ABCDEFGHJKLMNPQRTUVWXYZ2346789"
    static const QString& alphabet();

    UserMasterKey(QString accountID, QByteArray keyBytes)
        : m_accountID(std::move(accountID)), m_keyBytes(std::move(keyBytes)) {}

    const QString& accountID() const { return m_accountID; }
    const QByteArray& keyBytes() const { return m_keyBytes; }
    bool operator==(const UserMasterKey&) const = default;

    // A new key for `userID`: 31 characters drawn uniformly from the
    // alphabet with the system's cryptographic random source
    // (QRandomGenerator::system()).
    static UserMasterKey randomKey(const QString& userID);

    // "Q7-<account ID>-" followed by the 31 key characters in groups of 6, 5,
    // 5, 5, 5 and 5 joined by "-". Expects 31 key bytes.
    QString userString() const;
    // The key of a user string: eight "-"-separated parts, the first "Q7",
    // the second the account ID, the remaining six together exactly 31
    // characters of the alphabet (case-sensitive; group sizes unchecked).
    static std::optional<UserMasterKey> fromUserString(const QString& userString);

    // " (Tests)" in a test run, else " (Dev)" when the main bundle identifier
    // ends in "-debug", else empty; computed on each call.
    static QString serviceSuffix();
    // "Quillmark Master Encryption Key" + serviceSuffix().
    static QString keychainService();

    // Saves the synchronizable item, then the device-only one (each
    // replacing the item of the same kind; accessible after first unlock).
    // Fails only when the first save fails; a failure of the second is logged
    // "Unable to save encyrption key to keychain: %@" and swallowed.
    // On full success posts encryptionKeyStatusDidChangeNotification
    // asynchronously on the main queue.
    QMStatus saveToKeychain() const;

    // Rewrites every master-key item with the synchronizable flag `flag` and
    // the shared access group: each item's data is read back and the items
    // of its account are replaced by one item in a single store change, so a
    // failure never loses a key. Logs "Unable to toggle synchronizability: "
    // followed by the error's description and returns false when the items
    // cannot be listed (including when there are none), or when one cannot
    // be read or rewritten (the items after it stay unchanged); true
    // otherwise.
    static bool markAllKeysSynchronizable(bool flag);

    // Saves every key stored in the older host-scoped form (account
    // "<host> - <account ID>") in the current form (saveToKeychain), logging
    // "Migrated key for <account ID> to modern hostname" or "Unable to
    // migrate master key to new hostname: <error>". Items that cannot be
    // read or parsed are skipped; the old items stay. When the items cannot
    // be listed logs "Unable to migrate master key to remove hostname: "
    // followed by the error's description.
    static void migrateAllKeysToRemoveHostname();

private:
    QString m_accountID;
    QByteArray m_keyBytes;
};
