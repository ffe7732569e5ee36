// Moving a file store's items into the Secret Service once, then marking the file store
// unavailable.
#include "platform/keychain/KeychainStoreMove.h"

#include "platform/keychain/KeychainFileStore.h"

namespace platform {

namespace {

QMStatus copyItem(const KeychainItem& item, KeychainBackend& target)
{
    const KeychainQuery identity = keychainIdentityQuery(item);
    const QMResult<std::vector<KeychainItem>> present = target.findAll(identity);
    if (present) {
        if (present->front().modificationDate >= item.modificationDate)
            return {};
        return target.replace(identity, item);
    }
    if (!present.error().is(KeychainErrorDomain, KeychainErrorItemNotFound))
        return present.error();
    return target.add(item);
}

} // namespace

QMStatus moveFileStoreItems(const QString& directory, KeychainBackend& target)
{
    const KeychainFileStore store(directory);
    QMResult<FileLock> lock = store.lock(LockMode::Exclusive, true);
    if (!lock)
        return lock.error();
    if (store.isMovedToSecretService())
        return {};
    const QMResult<std::vector<KeychainItem>> items = store.load();
    if (!items)
        return items.error();
    for (const KeychainItem& item : *items) {
        if (QMStatus copied = copyItem(item, target); !copied)
            return copied;
    }
    return store.markMovedToSecretService();
}

} // namespace platform
