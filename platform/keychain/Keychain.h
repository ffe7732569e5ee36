#pragma once
// The user's keychain: generic-password items kept for this user and shared
// by every process of the system.
//
// Backend: an encrypted file store in the container. All items live in one
// file ("items.qmkeychain", mode 0600, replaced atomically on every change) in
// the directory "Keychains" of the container root (mode 0700). Its content is
// sealed with libsodium's secretbox under a random 32-byte key kept in a
// separate file ("store.key", 0600) of the same directory. This protects the
// secrets against casual reading of the store file (a backup copy, a grep
// over the home directory), not against the same user or anyone who can read
// both files.
// Next step: the Secret Service (libsecret) backend when a session keyring
// exists, with this file store as the fallback.
//
// Errors: KeychainErrorItemNotFound only when the store was read and nothing
// matched (a missing store file is an empty store); KeychainErrorUnavailable
// whenever the store cannot be read, decrypted, parsed or written (the
// underlying error says why). A store that cannot be read is never
// overwritten: writes fail with KeychainErrorUnavailable as well.
//
// Thread safety: every operation may be called from any thread. Each one
// reads the file afresh and holds an advisory lock on "store.lock" for its
// duration (shared to read, exclusive to change), so threads and processes
// using the same directory see one consistent sequence of changes.

#include "platform/keychain/KeychainItem.h"

#include <QString>

#include <mutex>
#include <vector>

namespace platform {

class Keychain {
public:
    // The keychain of this user, in <container root>/Keychains. When the
    // container cannot be found every operation reports
    // KeychainErrorUnavailable.
    static Keychain& shared();

    // A keychain stored in `directory` (created with mode 0700 on the first
    // change).
    explicit Keychain(QString directory);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    const QString& directory() const { return m_directory; }
    QString storePath() const;
    QString keyPath() const;

    // Adds `item` (service required). KeychainErrorDuplicateItem when an item
    // of the same identity exists.
    QMStatus add(const KeychainItem& item);

    // The first matching item, data and attributes, in the order of adding.
    QMResult<KeychainItem> find(const KeychainQuery& query) const;

    // Every matching item, in the order of adding; KeychainErrorItemNotFound
    // when none matches (never an empty list).
    QMResult<std::vector<KeychainItem>> findAll(const KeychainQuery& query) const;

    // Applies `changes` to every matching item. KeychainErrorItemNotFound
    // when none matches; KeychainErrorDuplicateItem (and nothing changed)
    // when the result would hold two items of one identity.
    QMStatus update(const KeychainQuery& query, const KeychainItemChanges& changes);

    // Deletes every matching item; KeychainErrorItemNotFound when none
    // matches. An empty query deletes all items.
    QMStatus remove(const KeychainQuery& query);

    // Deletes every item matching `existing` and adds `item`, in one change:
    // either both happen or the store is left as it was. The usual "save"
    // (delete what is there, then add) without the window in which a failed
    // add has already lost the old item. `item` must not have the identity
    // of an item that `existing` leaves in place.
    QMStatus replace(const KeychainQuery& existing, const KeychainItem& item);

private:
    QString m_directory;
    mutable std::mutex m_mutex;
};

} // namespace platform
