// The file keychain backend: each operation reads the encrypted store afresh under a shared or
// exclusive lock, never overwriting an unreadable store.
#include "platform/keychain/KeychainFileBackend.h"

#include "platform/foundation/WallClock.h"
#include "platform/keychain/KeychainFileStore.h"

#include <algorithm>

namespace platform {

namespace {

// Runs each operation on a freshly loaded item list, under the object's mutex and then the store's
// file lock. The changing methods pass a function to changeStore(), which loads the list, lets the
// function edit it in memory and saves it only if that succeeds, so a refused change leaves the
// file untouched. findAll() takes the shared lock and returns copies of the matching items.
// Nothing is cached between calls.
QMError missingService()
{
    return keychainError(KeychainErrorParameter);
}

QDateTime now()
{
    return platform::WallClock::nowUtc();
}

// The store's items, read under its file lock; the lock is held as long as
// the result lives.
struct LockedItems {
    FileLock lock;
    std::vector<KeychainItem> items;
};

QMResult<LockedItems> loadLocked(const KeychainFileStore& store, LockMode mode, bool createLockFile)
{
    // The lock comes before the load, so no other holder can change the file between reading it
    // and acting on what was read.
    QMResult<FileLock> lock = store.lock(mode, createLockFile);
    if (!lock)
        return lock.error();
    QMResult<std::vector<KeychainItem>> items = store.load();
    if (!items)
        return items.error();
    return LockedItems { std::move(*lock), std::move(*items) };
}

// Adds `item`, dated now, unless an item of the same identity exists.
QMStatus appendNewItem(std::vector<KeychainItem>& items, const KeychainItem& item)
{
    const bool exists = std::any_of(
        items.begin(), items.end(), [&](const KeychainItem& other) { return sameKeychainIdentity(item, other); });
    if (exists)
        return keychainError(KeychainErrorDuplicateItem);
    KeychainItem added = item;
    // One clock reading serves both fields, so a new item starts with equal dates and any dates
    // set by the caller are overwritten.
    added.creationDate = added.modificationDate = now();
    items.push_back(std::move(added));
    return {};
}

// Runs `change` on the loaded items under the exclusive store lock and saves
// the result when it succeeds.
template <typename Change> QMStatus changeStore(std::mutex& mutex, const QString& directory, Change&& change)
{
    const std::lock_guard guard(mutex);
    const KeychainFileStore store(directory);
    // An unreadable store ends the change here, before save() could replace it. `loaded` must
    // outlive the save below, because it owns the file lock.
    QMResult<LockedItems> loaded = loadLocked(store, LockMode::Exclusive, true);
    if (!loaded)
        return loaded.error();
    if (QMStatus changed = change(loaded->items); !changed)
        return changed;
    return store.save(loaded->items);
}

} // namespace

KeychainFileBackend::KeychainFileBackend(QString directory)
    : m_directory(std::move(directory))
{
}

QMStatus KeychainFileBackend::add(const KeychainItem& item)
{
    if (item.service.isEmpty())
        return missingService();
    return changeStore(
        m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus { return appendNewItem(items, item); });
}

QMResult<std::vector<KeychainItem>> KeychainFileBackend::findAll(const KeychainQuery& query) const
{
    const std::lock_guard guard(m_mutex);
    // Reading creates no directory: when there is none yet, the load gives an empty list and the
    // caller gets "not found".
    QMResult<LockedItems> loaded = loadLocked(KeychainFileStore(m_directory), LockMode::Shared, false);
    if (!loaded)
        return loaded.error();
    std::vector<KeychainItem> matching;
    std::copy_if(loaded->items.begin(), loaded->items.end(), std::back_inserter(matching),
        [&](const KeychainItem& item) { return query.matches(item); });
    if (matching.empty())
        return keychainError(KeychainErrorItemNotFound);
    return matching;
}

QMStatus KeychainFileBackend::update(const KeychainQuery& query, const KeychainItemChanges& changes)
{
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        bool found = false;
        const QDateTime modified = now();
        std::vector<KeychainItem> changed = items;
        for (KeychainItem& item : changed) {
            if (!query.matches(item))
                continue;
            found = true;
            applyKeychainChanges(item, changes);
            item.modificationDate = modified;
        }
        if (!found)
            return keychainError(KeychainErrorItemNotFound);
        // Checked once all matches are changed, because the changes themselves can cause a clash:
        // two items differing only in access group, both moved to group "g", become the same
        // identity, and the whole update is refused.
        if (hasDuplicateKeychainIdentities(changed))
            return keychainError(KeychainErrorDuplicateItem);
        items = std::move(changed);
        return {};
    });
}

QMStatus KeychainFileBackend::remove(const KeychainQuery& query)
{
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        const auto removed
            = std::remove_if(items.begin(), items.end(), [&](const KeychainItem& item) { return query.matches(item); });
        if (removed == items.end())
            return keychainError(KeychainErrorItemNotFound);
        items.erase(removed, items.end());
        return {};
    });
}

QMStatus KeychainFileBackend::replace(const KeychainQuery& existing, const KeychainItem& item)
{
    if (item.service.isEmpty())
        return missingService();
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        // Matching nothing is no error here, so replace() then acts as a plain add. If `item`
        // still clashes with an item that `existing` did not select, the append fails and the
        // erasure is never saved.
        std::erase_if(items, [&](const KeychainItem& other) { return existing.matches(other); });
        return appendNewItem(items, item);
    });
}

} // namespace platform
