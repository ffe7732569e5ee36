#pragma once
// The local store of the user's RSA key pairs: the user key, one key pair per
// encrypted journal and the content keys. Each pair lives in its own key file
// in the key directory ("SyncKeys"): its PKCS#12 container encrypted with
// AES-128-CBC (zero IV) under the 16-byte vault key kept in the keychain. A
// key file is named after its key ID: "<usage description>-<fingerprint>"
// in Unicode NFC, plus ".qmkeystorage".
//
// Instances hold no state: all of it (two caches, the directory settings) is
// process-wide, so callers make a fresh manager wherever they need one.
//
// Safety rules of this store:
// - Key files are written atomically (a crash never leaves half a key).
// - A key ID becomes a file name only when its object ID and fingerprint
//   cannot leave the key directory (see isUsableKeyID()).
// - Containers, PEM text and keys never touch a temporary file.
// - The vault key is made only when the keychain says for certain that there
//   is none; when the keychain cannot be read, nothing is created or deleted
//   and the store simply holds no usable key for now.
// - A key file that does not load is reported and kept (moved into the
//   folder "Unreadable" of the key directory, out of the listing), never
//   deleted, so a key that is merely out of reach is not lost.
//
// Any thread may use the manager. Each cache has its own lock, held only to
// read or write the cached value.

#include "qmcoresync_export.h"
#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/entities/Sharing/JournalNameDecryption.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMJournal;
namespace platform {
class ManagedObjectContext;
}

enum class CryptoKeyManagerError : int;
inline const QMErrorDomainOf<CryptoKeyManagerError> CryptoKeyManagerErrorDomain
    = QStringLiteral("QMCore.CryptoKeyManagerError");
enum class CryptoKeyManagerError : int {
    couldNotGenerateKey = 0,
    keyFileUnreadable = 1,
    anotherKeyAlreadyExists = 2,
    importError = 3,
};
// The error with its localised description.
QMCORESYNC_EXPORT QMError cryptoKeyManagerError(CryptoKeyManagerError code);

class QMCORESYNC_EXPORT CryptoKeyManager {
public:
    using KeyPair = std::shared_ptr<CryptoKeyPair>;
    using GenerationCompletion = std::function<void(KeyPair, std::optional<QMError>)>;

    CryptoKeyManager() = default;
    virtual ~CryptoKeyManager() = default;

    // The cached pair, else the pair read from its key file; none when the
    // file is missing, unreadable or undecryptable (nothing logged).
    virtual KeyPair existingKeyPairForKeyID(const CryptoKeyID& keyID);
    // The first listed key of that fingerprint (any letter case) that loads.
    // Listed keys that do not load are reported and set aside.
    virtual KeyPair existingKeyPairWithFingerprint(const QString& fingerprint);
    virtual std::vector<CryptoKeyID> existingKeyIDsForKeyUsage(const CryptoKeyUsage& usage);
    virtual bool containsKeyWithFingerprint(const QString& fingerprint, CryptoKeyUsage::KeyType type);
    virtual bool containsKeyWithFingerprint(const QString& fingerprint);

    // Makes and stores a new key pair on the global utility queue; the
    // completion runs on `completionQueue` with exactly one value present.
    virtual void generateKeyPairForKeyUsage(
        const CryptoKeyUsage& usage, const platform::DispatchQueue& completionQueue, GenerationCompletion completion);

    // Stores a PKCS#12 container as a key file and loads it. The usage comes
    // from the container's certificate name.
    virtual QMResult<KeyPair> importKeyPairFromPKCS12Data(const QByteArray& data);
    virtual QMResult<KeyPair> importKeyPairFromPKCS12File(const QString& path);
    // Wraps an RSA private key (PEM) in a new container named for `usage`,
    // stores and loads it.
    virtual QMResult<KeyPair> importKeyPairForKeyUsage(const CryptoKeyUsage& usage, const QByteArray& pemData);
    virtual QMResult<KeyPair> importKeyPairForKeyUsageWithPEMFile(const CryptoKeyUsage& usage, const QString& path);

    // Write the container, the private key PEM or the public key PEM to
    // `targetPath` (replacing any file there, mode 0600 for secrets).
    virtual bool exportPKCS12FileForKeyID(const CryptoKeyID& keyID, const QString& targetPath);
    virtual bool exportKeysForKeyID(const CryptoKeyID& keyID, const QString& targetPath);
    virtual bool exportPublicKeyForKeyID(const CryptoKeyID& keyID, const QString& targetPath);

    // The key IDs of the key files in the key directory, in directory order
    // (cached until the next change through the manager).
    virtual std::vector<CryptoKeyID> listAvailableKeys();
    // Removes that key file and clears both caches.
    virtual void deleteKey(const CryptoKeyID& keyID);
    // One line per listed key on standard output (diagnostics).
    virtual void printKeys();

    // The user key of the journal's owner, only when the current user owns
    // the journal and it names an owner.
    virtual KeyPair ownerKeyPairIfOwnedByMe(QMJournal& journal);
    // The user key of the context's current user.
    virtual KeyPair keyPairForCurrentUser(platform::ManagedObjectContext& context);
    // The user key of `userID`: the first listed user key of that object ID.
    virtual KeyPair keyPairFor(const QString& userID);

    // ---- Process-wide settings ----

    // Replaces the key directory (used as it is, never created); empty
    // clears the override.
    static void setOverriddenKeyStorageURL(const QString& path);
    // The shared container; the key directory is its folder "SyncKeys".
    static void setAppGroupContainer(const QString& path);
    // Where a program kept its key files before they lived in the shared
    // container: "SyncKeys" in its own data folder.
    static QString perProgramKeyDirectory();
    // Moves the key files of `from` into `to`, once: each file `to` lacks
    // moves over; a file `to` holds with the same bytes is removed from
    // `from`; one whose bytes differ stays in `from` (the copy in `to` is the
    // one used) and its path is logged. `from` is removed once empty.
    // Nothing happens when `from` does not exist or is `to`.
    static void moveKeyFiles(const QString& from, const QString& to);
    // The key directory: the override, else "SyncKeys" in the container,
    // else "SyncKeys" in this application's data directory (both created on
    // every call). Empty, after the error "Unable to find app support
    // directory.", when there is none: every operation then finds no key.
    static QString keyDirectoryURL();
    // The key file of `keyID`; none when isUsableKeyID() refuses it.
    static std::optional<QString> keyFileURL(const CryptoKeyID& keyID);
    // Whether the key ID can name a key file: an object ID of 1 to 256
    // characters without "/", "\", control characters or a leading ".", and
    // a non-empty fingerprint of hexadecimal digits.
    static bool isUsableKeyID(const CryptoKeyID& keyID);
    // The diagnostics line of printKeys() (without its newline).
    static QString listingLine(const CryptoKeyID& keyID);
    // Empties both caches.
    static void clearCaches();
    // Removes the file, ignoring any failure.
    static void removeTemporaryFile(const QString& path);

    // ---- The vault key and the whole store ----

    // " (Tests)" in a test run, else " (Dev)" when the main bundle identifier
    // contains "-debug", else empty (computed once per process).
    static QString serviceSuffix();
    static QString serviceSuffix(bool testRun, const QString& mainBundleIdentifier);
    // The vault key item: service "Quillmark Vault Key" + serviceSuffix(),
    // account "Quillmark", the shared access group, accessible after first
    // unlock on this device only, any synchronisation; kept in the legacy
    // keychain by a test runner named "xctest".
    static QString vaultKeyService();
    static QString vaultKeyAccount();

    // The vault key. Made (16 random bytes) and stored only when the
    // keychain was read and holds none; any other failure is an error and
    // changes nothing.
    static QMResult<QByteArray> vaultKey();
    // Stores `key` as the vault key item, replacing any vault key item.
    static QMStatus saveVaultKey(const QByteArray& key);
    // Stores the vault key again through saveVaultKey, so that it carries the
    // shared access group. Succeeds without change when there is none; fails
    // with the keychain's error when it cannot be read or stored.
    static QMStatus resaveVaultKey();

    // Removes everything in the key directory (the folder itself stays),
    // logging "Unable to remove encryption key: " and the error for each
    // entry that cannot be removed, and the items of the older key store
    // (service "Quillmark Sync Encryption Key" + serviceSuffix()), logging
    // "Unable to remove keys from keychain: " and the error when the keychain
    // cannot be read or changed. The vault key stays. Clears both caches.
    static void deleteAllKeys();

    // ---- Journal code's view of a user's key (bytes, not a live key) ----

    // The stored RSA key pair of `owner` (a user identifier); none for an
    // empty identifier or when no pair is stored. Thread-safe.
    static std::optional<QMKeyPairData> keyPair(const QString& owner);

    // The pair's public key (PEM or DER, PKCS#1 or SubjectPublicKeyInfo)
    // written as SubjectPublicKeyInfo PEM text; none when it does not parse.
    // When only the private key is held, the public key is taken from it.
    static std::optional<QByteArray> publicKeyPEMData(const QMKeyPairData& pair);
};
