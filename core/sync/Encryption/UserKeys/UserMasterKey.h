#pragma once
// The user's master key: 31 characters from a 30-character alphabet, from
// which the key that locks the user's private key on the server is derived.
// This file holds the key value, its user string, link and QR code, its
// items in the user's keychain (one synchronizable, one kept on the device)
// and its copy in the user's private cloud database.
//
// Keychain items: generic passwords of the service
// "Quillmark Master Encryption Key" + serviceSuffix(), account = the account
// ID (older versions used "<host> - <account ID>"), data = the user string in
// UTF-8, access group QMKeychain::accessGroup(). All operations run
// synchronously on the caller's thread.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMSyncSymmetricCryptor;
struct QMWebSession;
namespace platform {
class ManagedObjectContext;
struct CloudRecord;
} // namespace platform

class QMCORESYNC_EXPORT UserMasterKey {
public:
    // "ABCDEFGHJKLMNPQRTUVWXYZ2346789"
    static const QString& alphabet();

    UserMasterKey(QString accountID, QByteArray keyBytes)
        : m_accountID(std::move(accountID))
        , m_keyBytes(std::move(keyBytes))
    {
    }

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

    // "quillmark2://masterkey?userString=" + userString(), unescaped.
    QUrl url() const;
    // The key of a link as written: scheme exactly "quillmark2", host
    // exactly "masterkey" (case-sensitive), and a query item "userString"
    // that parses.
    static std::optional<UserMasterKey> fromURL(const QString& link);

    // The QR code of url() (its text in ISO Latin-1, error correction M),
    // one pixel per module with a quiet zone of four modules, then scaled
    // up without smoothing by the smallest whole factor that makes it at
    // least 200 pixels wide, so each module stays a sharp square. Black
    // modules on white, 8-bit grey. A null image when no code can be made
    // (never a made-up one).
    QImage urlQRCode() const;
    // The same code before scaling.
    QImage urlQRCodeModules() const;

    // The cryptor the master key keys: AES-256 under PBKDF2-HMAC-SHA256
    // (100,000 rounds) of keyBytes() salted with the UTF-8 account ID. It
    // seals and opens the user's private key on the server.
    std::optional<QMSyncSymmetricCryptor> cryptor() const;

    // The 32 bytes that wrap the copies kept outside the device: PBKDF2-
    // HMAC-SHA256 (100,000 rounds) of UTF-8(password prefix + userID) salted
    // with UTF-8(salt prefix + userID). The prefixes are the settings
    // QMMasterKeyBackupPasswordPrefix and QMMasterKeyBackupSaltPrefix (three
    // and five characters; their defaults are what every copy was written
    // with), never built into the derivation itself.
    static QByteArray backupWrappingKey(const QString& userID);
    static QString backupPasswordPrefix();
    static QString backupSaltPrefix();

    // Whether the current user's storage locations name "cloudkit" or
    // "drive"; false without user or list. Pass the data model's main
    // context; call on its queue.
    static bool isInCloudKit(platform::ManagedObjectContext& mainContext);
    static bool isInDrive(platform::ManagedObjectContext& mainContext);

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

    // Deletes the items of accountID() (both kinds, legacy store included).
    QMStatus deleteFromKeychain() const;

    // The key stored for `userID`. When the current item is there as UTF-8
    // text, its parse is the answer (none when it does not parse). When the
    // keychain says there is no such item (or its data is no text), the items
    // of the older host-scoped form are tried (legacyHosts(), in order) and
    // the first key found is saved in the current form. Logs "No user key
    // was found in keychain." when nothing is found.
    //
    // A keychain that cannot be read is not an empty one: lookUpInKeychain
    // then fails with the keychain's error, tries no older item and saves
    // nothing; fromKeychain gives none (logged as a warning).
    static QMResult<std::optional<UserMasterKey>> lookUpInKeychain(const QString& userID);
    static std::optional<UserMasterKey> fromKeychain(const QString& userID);
    // The key of the item "<host> - <userID>", saved in the current form
    // when found (a failed save is only logged); the keychain's error when
    // it cannot be read.
    static QMResult<std::optional<UserMasterKey>> lookUpLegacyKeychainItem(const QString& userID, const QString& host);
    static std::optional<UserMasterKey> fromLegacyKeychainItem(const QString& userID, const QString& host);
    // The hosts of older item accounts: the legacy web domain, then the
    // current one.
    static QStringList legacyHosts();

    // fromKeychain() for the session's signed-in user; none without a token.
    static std::optional<UserMasterKey> fromKeychain(const QMWebSession& session);
    // The same for a session that should be there: none (logged as an
    // error) without one.
    static std::optional<UserMasterKey> keyForSession(const QMWebSession* session);

    // The signed-in account's key: fromKeychain() for the user ID the
    // installed provider gives; none when signed out (no provider, or it
    // gives none). The net services install the provider of their session.
    static std::optional<UserMasterKey> keyForCurrentUser();
    using SignedInUserIDProvider = std::function<std::optional<QString>()>;
    static void setSignedInUserIDProvider(SignedInUserIDProvider provider);

    // ---- The copy in the private cloud database ----
    //
    // Record "Master Key - <account ID>" of type "UserMasterKey" in the
    // default zone of the private database of the container
    // cloudContainerIdentifier(); its field "encryptedMasterKey" holds
    // keyBytes() sealed (blob without key information) under
    // backupWrappingKey(accountID). Completions run on the cloud database's
    // callback queue, never on the main queue.

    static QString cloudContainerIdentifier();
    static QString cloudRecordType();
    static QString cloudRecordName(const QString& userID);
    // The user ID of a record name: exactly "Master Key - " followed by one
    // or more decimal digits; none otherwise.
    static std::optional<QString> userIDFromRecordName(const QString& recordName);
    // The key a record holds: the user ID from its name, the bytes its field
    // opens to under that user's wrapping key (unchecked). None when the
    // name, the field or the opening fails.
    static std::optional<UserMasterKey> fromCloudRecord(const platform::CloudRecord& record);

    using CloudCompletion = std::function<void(std::optional<QMError>)>;
    // Saves the record under the default save policy: a record of that name
    // already in the database fails with the database's "server record
    // changed" error, which callers read as an existing copy. The first
    // per-record error of a partial failure is what the completion gets.
    // encryptionFailed (a sync error) when sealing fails (logged).
    void saveToCloudKit(CloudCompletion completion) const;
    // Deletes the record, reporting errors as saveToCloudKit does.
    void deleteFromCloudKit(CloudCompletion completion) const;
    using CloudKeyCompletion = std::function<void(std::optional<UserMasterKey>, std::optional<QMError>)>;
    // The key of `userID`'s record. No record: neither key nor error; a
    // record that gives no key: neither; other failures: the error.
    static void fetchCloudKitRecord(const QString& userID, CloudKeyCompletion completion);
    // Every key of every "UserMasterKey" record, in the database's order;
    // records that give no key are skipped, and a failed query gives an
    // empty list. Never fails.
    static void fetchAllKeysFromCloudKit(std::function<void(QList<UserMasterKey>)> completion);

    // Deletes every master-key item of every account; errors are ignored.
    static void deleteAllKeys();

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

// For callers that only need to know whether a key is at hand.
class UserMasterKeyObjC {
public:
    UserMasterKeyObjC() = delete;
    static bool localMasterKeyExists() { return UserMasterKey::keyForCurrentUser().has_value(); }
    static void deleteAllKeys() { UserMasterKey::deleteAllKeys(); }
};
