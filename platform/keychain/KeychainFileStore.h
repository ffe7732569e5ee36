#pragma once
// The encrypted file behind Keychain: loading and saving the whole item list
// of one keychain directory. Used by Keychain only, always under the store
// lock it hands out.
//
// Store file: "QMKC", one version byte (1), a 24-byte nonce, then the
// secretbox (XSalsa20-Poly1305) of a JSON document listing the items. A new
// nonce is drawn for every save.

#include "platform_keychain_export.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/keychain/KeychainItem.h"

#include <QString>

#include <vector>

namespace platform {

class PLATFORM_KEYCHAIN_TESTING_EXPORT KeychainFileStore {
public:
    explicit KeychainFileStore(QString directory);

    QString storePath() const;
    QString keyPath() const;
    QString lockPath() const;
    // Present once the items of this directory are kept by the session's
    // Secret Service: the store then reads as unavailable, never as empty.
    QString movedMarkerPath() const;
    bool isMovedToSecretService() const;

    // The store lock: shared to read, exclusive to change. With `create`
    // false and no directory yet, an unlocked FileLock (nothing to guard).
    QMResult<FileLock> lock(LockMode mode, bool create) const;

    // The items of the store: none when the store file does not exist;
    // KeychainErrorUnavailable when it cannot be read, its key is missing or
    // wrong, its content is not a valid item list, or its items were moved
    // to the Secret Service.
    QMResult<std::vector<KeychainItem>> load() const;

    // Replaces the store with `items`, creating the directory (0700) and the
    // key file (0600) when missing. KeychainErrorUnavailable on any failure;
    // the previous store is then left as it was.
    QMStatus save(const std::vector<KeychainItem>& items) const;

    // Writes the moved marker, then removes the store and its key. Called
    // under the exclusive store lock once every item was copied.
    QMStatus markMovedToSecretService() const;

    // The plain-text form of the item list and its parser (none for anything
    // that is not exactly such a list).
    static QByteArray encodeItems(const std::vector<KeychainItem>& items);
    static std::optional<std::vector<KeychainItem>> decodeItems(const QByteArray& json);

private:
    QMResult<QByteArray> readKey() const;
    QMResult<QByteArray> readOrCreateKey() const;
    QMStatus ensureDirectory() const;

    QString m_directory;
};

} // namespace platform
