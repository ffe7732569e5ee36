#pragma once
// One place that keeps keychain items. Keychain talks to exactly one backend:
// the Secret Service of the user's session when a keyring answers there, the
// encrypted file store otherwise. Every backend reports the same errors (see
// Keychain.h): "not found" only after the store was read and nothing matched,
// "unavailable" whenever it could not be read or changed.

#include "platform_keychain_export.h"
#include "platform/keychain/KeychainItem.h"

#include <QString>

#include <vector>

namespace platform {

class PLATFORM_KEYCHAIN_EXPORT KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // A short name for logs ("file", "secret-service", ...).
    virtual QString name() const = 0;

    virtual QMStatus add(const KeychainItem& item) = 0;
    virtual QMResult<std::vector<KeychainItem>> findAll(const KeychainQuery& query) const = 0;
    virtual QMStatus update(const KeychainQuery& query, const KeychainItemChanges& changes) = 0;
    virtual QMStatus remove(const KeychainQuery& query) = 0;
    virtual QMStatus replace(const KeychainQuery& existing, const KeychainItem& item) = 0;
};

} // namespace platform
