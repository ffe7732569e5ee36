#include "platform/keychain/Keychain.h"

#include "platform/foundation/Container.h"
#include "platform/keychain/KeychainFileStore.h"

#include <QDir>

#include <algorithm>

namespace platform {

namespace {

QString sharedDirectory()
{
    const QMResult<QString> root = Container::root(true);
    return root ? QDir(*root).filePath(QStringLiteral("Keychains")) : QString();
}

QMError missingService()
{
    return keychainError(KeychainErrorParameter);
}

bool hasDuplicateIdentities(const std::vector<KeychainItem>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (sameKeychainIdentity(items[i], items[j]))
                return true;
        }
    }
    return false;
}

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

// The store's items, read under its file lock; the lock is held as long as
// the result lives.
struct LockedItems {
    FileLock lock;
    std::vector<KeychainItem> items;
};

QMResult<LockedItems> loadLocked(const KeychainFileStore& store, LockMode mode, bool createLockFile)
{
    QMResult<FileLock> lock = store.lock(mode, createLockFile);
    if (!lock)
        return lock.error();
    QMResult<std::vector<KeychainItem>> items = store.load();
    if (!items)
        return items.error();
    return LockedItems{std::move(*lock), std::move(*items)};
}

// Adds `item`, dated now, unless an item of the same identity exists.
QMStatus appendNewItem(std::vector<KeychainItem>& items, const KeychainItem& item)
{
    const bool exists = std::any_of(
        items.begin(), items.end(), [&](const KeychainItem& other) { return sameKeychainIdentity(item, other); });
    if (exists)
        return keychainError(KeychainErrorDuplicateItem);
    KeychainItem added = item;
    added.creationDate = added.modificationDate = now();
    items.push_back(std::move(added));
    return {};
}

// Runs `change` on the loaded items under the exclusive store lock and saves
// the result when it succeeds.
template <typename Change>
QMStatus changeStore(std::mutex& mutex, const QString& directory, Change&& change)
{
    const std::lock_guard guard(mutex);
    const KeychainFileStore store(directory);
    QMResult<LockedItems> loaded = loadLocked(store, LockMode::Exclusive, true);
    if (!loaded)
        return loaded.error();
    if (QMStatus changed = change(loaded->items); !changed)
        return changed;
    return store.save(loaded->items);
}

} // namespace

Keychain& Keychain::shared()
{
    static Keychain keychain(sharedDirectory());
    return keychain;
}

Keychain::Keychain(QString directory) : m_directory(std::move(directory)) {}

QString Keychain::storePath() const { return KeychainFileStore(m_directory).storePath(); }
QString Keychain::keyPath() const { return KeychainFileStore(m_directory).keyPath(); }

QMStatus Keychain::add(const KeychainItem& item)
{
    if (item.service.isEmpty())
        return missingService();
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        return appendNewItem(items, item);
    });
}

QMResult<KeychainItem> Keychain::find(const KeychainQuery& query) const
{
    QMResult<std::vector<KeychainItem>> all = findAll(query);
    if (!all)
        return all.error();
    return all->front();
}

QMResult<std::vector<KeychainItem>> Keychain::findAll(const KeychainQuery& query) const
{
    const std::lock_guard guard(m_mutex);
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

QMStatus Keychain::update(const KeychainQuery& query, const KeychainItemChanges& changes)
{
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        bool found = false;
        const QDateTime modified = now();
        std::vector<KeychainItem> changed = items;
        for (KeychainItem& item : changed) {
            if (!query.matches(item))
                continue;
            found = true;
            if (changes.data)
                item.data = *changes.data;
            if (changes.label)
                item.label = *changes.label;
            if (changes.comment)
                item.comment = *changes.comment;
            if (changes.accessGroup)
                item.accessGroup = *changes.accessGroup;
            if (changes.synchronizable)
                item.synchronizable = *changes.synchronizable;
            if (changes.accessibility)
                item.accessibility = *changes.accessibility;
            item.modificationDate = modified;
        }
        if (!found)
            return keychainError(KeychainErrorItemNotFound);
        if (hasDuplicateIdentities(changed))
            return keychainError(KeychainErrorDuplicateItem);
        items = std::move(changed);
        return {};
    });
}

QMStatus Keychain::remove(const KeychainQuery& query)
{
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        const auto removed = std::remove_if(
            items.begin(), items.end(), [&](const KeychainItem& item) { return query.matches(item); });
        if (removed == items.end())
            return keychainError(KeychainErrorItemNotFound);
        items.erase(removed, items.end());
        return {};
    });
}

QMStatus Keychain::replace(const KeychainQuery& existing, const KeychainItem& item)
{
    if (item.service.isEmpty())
        return missingService();
    return changeStore(m_mutex, m_directory, [&](std::vector<KeychainItem>& items) -> QMStatus {
        std::erase_if(items, [&](const KeychainItem& other) { return existing.matches(other); });
        return appendNewItem(items, item);
    });
}

} // namespace platform
