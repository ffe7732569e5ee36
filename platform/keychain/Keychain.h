#pragma once
// The user's keychain: generic-password items kept for this user and shared
// by every process of the system.
//
// Backend (chosen at first use of shared(), for the life of the process):
// the session's Secret Service when a keyring answers on the session bus
// (KeychainSecretService.h), otherwise the encrypted file store in the
// directory "Keychains" of the container root (KeychainFileBackend.h), which
// is logged once as protected by file permissions only. The environment
// variable QM_KEYCHAIN_STORE=file forces the file store (tests use it so
// they never touch the user's keyring).
//
// The first time a keyring answers, the file store's items move into it and
// the file store is marked as moved (KeychainStoreMove.h). In a container so
// marked, a run without a keyring gets a keychain that reports
// KeychainErrorUnavailable until one answers (KeychainAwaitedSecretService.h):
// the secrets are in the keyring, so an empty file store must not stand in.
//
// Errors: KeychainErrorItemNotFound only when the store was read and nothing
// matched (a missing store file is an empty store); KeychainErrorUnavailable
// whenever the store cannot be read, decrypted, parsed or written, or the
// keyring is locked (the underlying error says why). A store that cannot be
// read is never overwritten: writes fail with KeychainErrorUnavailable too.
//
// Thread safety: every operation may be called from any thread.

#include "platform_keychain_export.h"
#include "platform/keychain/KeychainBackend.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class PLATFORM_KEYCHAIN_EXPORT Keychain {
public:
    // The keychain of this user, in <container root>/Keychains. When the
    // container cannot be found every operation reports
    // KeychainErrorUnavailable.
    static Keychain& shared();

    // Replaces the backend of shared() (tests: a backend that fails); null
    // chooses again at the next use.
    static void setSharedBackend(std::shared_ptr<KeychainBackend> backend);
    // What each program's composition installs: shared() takes the system's
    // backend, chosen at its first use (the session's Secret Service when a
    // keyring answers, else the file store), as choosing asks the session
    // bus and logs what it took. With `installed` false shared() is not
    // installed again: a use then is a wiring fault, reported, after which
    // it chooses all the same.
    static void setSystemBackendInstalled(bool installed);

    // A file-store keychain in `directory` (created with mode 0700 on the
    // first change).
    explicit Keychain(QString directory);
    explicit Keychain(std::shared_ptr<KeychainBackend> backend);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    std::shared_ptr<KeychainBackend> backend() const;
    // The file store's directory and files; empty for other backends.
    QString directory() const;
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
    Keychain() = default;

    mutable std::mutex m_mutex;
    mutable std::shared_ptr<KeychainBackend> m_backend; // chosen on first need when null
};

} // namespace platform
